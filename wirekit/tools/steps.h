#pragma once
// qev_spop: lines, arcs, circles and lightweight polylines copied as a
// stepped outline: along the contour, steps of a given length alternate
// between the contour and a tooth raised by a given depth to one side
// (straight teeth on lines, concentric arc teeth on arcs). Pattern "S"
// centres an odd number of steps on each segment; pattern "C" runs them on
// from segment to segment, carrying the leftover length. On a polyline the
// work may be limited to the stretch between two vertices.

#include <cstddef>
#include <vector>

#include "base/userbreak.h"
#include "entry/lispargs.h"
#include "ge/gepolyline.h"
#include "ge/gevec.h"

// One vertex of the new polyline: its point and the bulge of the segment
// that starts there.
struct stStepVertex {
  AcGePoint3d point;
  double bulge = 0.0;
  // The same vertex in the bulge form of ge/gepolyline.h (z left out).
  dv::GeBulgeVertex vertex() const { return {point.convert2d(), bulge}; }
};

// The vertices of one stepped copy, listed against the call's budget of
// what it may make (entry/lispargs.h): push_back asks the budget for each
// vertex, and a segment asks fits() for its steps before it lists them. A
// vertex the budget refuses, or a segment whose steps could not fit, marks
// the list full (the call is then refused). While vertices are listed the
// user's break is polled, once every BreakPoller::kDefaultEvery vertices; a
// break marks the list broken. A full or broken list takes no more
// vertices: push_back answers false for the vertex it did not take, and
// the builders stop there.
class StepPoints {
 public:
  explicit StepPoints(dv::entry::MadeBudget& budget) : m_budget(&budget) {}

  bool empty() const { return m_v.empty(); }
  std::size_t size() const { return m_v.size(); }
  const stStepVertex& back() const { return m_v.back(); }
  stStepVertex& back() { return m_v.back(); }
  std::vector<stStepVertex>::const_iterator begin() const { return m_v.begin(); }
  std::vector<stStepVertex>::const_iterator end() const { return m_v.end(); }

  // Lists v; false, listing nothing, when the list is or becomes full or
  // broken.
  [[nodiscard]] bool push_back(const stStepVertex& v);
  // Whether `count` more vertices (a count worked out in floating point)
  // would fit in what the call may still make.
  bool fits(double count) const { return m_budget->fits(count); }
  void markFull() { m_full = true; }
  bool full() const { return m_full; }
  bool broken() const { return m_broken; }
  bool stopped() const { return m_full || m_broken; }

 private:
  std::vector<stStepVertex> m_v;
  dv::entry::MadeBudget* m_budget;
  dv::BreakPoller m_poller;
  bool m_full = false;
  bool m_broken = false;
};

// Side 0 puts the teeth on the right of the direction of travel, 1 on the
// left. Each builder appends from A (when the list does not end there) up
// to, not including, B.
void BuildLineStepsS(const AcGePoint3d& a, const AcGePoint3d& b, int side, double depth, double len, StepPoints& pts);
double BuildLineStepsC(const AcGePoint3d& a, const AcGePoint3d& b, int side, double depth, double len, double carry,
                       StepPoints& pts);
void BuildArcStepsS(const AcGePoint3d& centre, const AcGePoint3d& a, const AcGePoint3d& b, double bulge, int side,
                    double depth, double len, StepPoints& pts);
double BuildArcStepsC(const AcGePoint3d& centre, const AcGePoint3d& a, const AcGePoint3d& b, double bulge, int side,
                      double depth, double len, double carry, StepPoints& pts);
