#pragma once
// Cutting order: contours grouped by area (ascending or descending), and
// inside each group of equal area chained by nearest neighbour from a
// start point, each group going on from the last contour of the one before.
//
// qev_sortwcarea    (records "S"/other point): records (point "handle") in
//                   cutting order, as a list of such records
// qev_sortwcarea_ss (ss "S"/other point): the set's LWPOLYLINEs, by their
//                   vertex centroids, as a new selection set
//
// Areas are sorted as they are (a strict weak order), then cut into runs of
// areas equal within the library tolerance to the run's first one.

#include "adsentity.h"
#include "gepoint.h"
#include "mfc/carray.h"

class CEnttitySortwcarea {
 public:
  CEnttitySortwcarea() = default;

  // The absolute area of an LWPOLYLINE, read from the drawing once (0 for
  // other entities, read again at each call).
  double GetArea();
  // Appends (point "handle") as one bracketed sublist.
  void ToList(CAdsResbuf& list) const;

  CAdsResbufEntity m_entity;
  CGePiont m_point;
  double m_dKey = 0.0;
};

class CSortwcarea : public CArray<CEnttitySortwcarea, const CEnttitySortwcarea&> {
 public:
  CSortwcarea() = default;
  virtual ~CSortwcarea() = default;

  // Sorts by area: direction 1 ascending, 0 descending; equal areas keep
  // their order.
  void SortByKey(int direction);
  void GroupByKey(const CGePiont& start, int direction);
  // Orders the elements first..end-1 by nearest neighbour from p; among
  // distances equal within the tolerance the earlier element stays first.
  void ChainNearest(CGePiont p, INT_PTR first, INT_PTR end);
  void ChainAll(const CGePiont& p) { ChainNearest(p, 0, GetSize()); }
  void SwapElements(INT_PTR a, INT_PTR b);
  void AddToSelectionSet(CAdsSelectionSets& set) const;
  // The records' sublists one after the other (acedRetList makes them one
  // list).
  void ToResultList(CAdsResbuf& list) const;

  int m_nFlag = 1;
};

int LispSortWcArea();
int LispSortWcAreaSS();
