#pragma once
// Bridges of wire-cut contours: qev_ipartang (pt1 pt2 width distance layer)
// gives the segments of a contour's stretch a width and draws the
// stretch's parallel at the distance outside the contour; the parallel's
// handle and the stretch's end points are recorded in the contour's
// "QEV_PARTANG" xdata as triples (1010 p1) (1010 p2) (1005 handle), so that
// a later call on the same stretch erases the old parallel first (its
// handle then reads "").

#include "adspline.h"

class CPartang {
 public:
  CPartang() = default;
  virtual ~CPartang() = default;

  // Reads the entity with all xdata; 0 (after "\n不是Polyline!\n") when it
  // is no LWPOLYLINE.
  int SetPolyline(const CAdsName& entity);
  // The vertex at the point, splitting its segment when there is none (in
  // memory); -1 when the point lies on no segment.
  int GetVertexIndex(const CGePiont& p);
  // Erases the parallels recorded for the stretch from p1 to p2 and empties
  // their handles; the walk stays inside the contour's own block. Writes
  // the contour; 0 when there is nothing to look at.
  int RemoveBridges(const CGePiont& p1, const CGePiont& p2);
  // Appends one record to the block in memory (the block made when
  // missing); 1.
  int AddBridgeXData(const CGePiont& p1, const CGePiont& p2, const CString& handle);

  CAdsResbufPolyline m_contour;
};

// qev_parthat (distance PtS Pt2 Pt3 layer scale): erases the stretch's
// recorded parallels the same way and hatches (ANSI31) the band between the
// stretch that holds Pt3 and its parallel at the distance outside.
int LispIPartAng();
int LispPartHat();
int HatchBridge(const CAdsName& contour, double distance, CGePiont ptS, CGePiont pt2, const CGePiont& pt3,
                const CString& layer, double scale);
int InsertBridge(const CAdsName& contour, CGePiont p1, CGePiont p2, double width, double distance,
                 const CString& layer);
