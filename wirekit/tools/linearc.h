#pragma once
// qev_key_linearc: lightweight polylines of many short segments rebuilt into
// fewer lines and arcs. A run of consecutive segments that one line (within
// the line tolerance) or one arc (within the arc tolerance, radius not above
// the largest radius) follows is replaced by it; the work is done on a copy
// of each polyline, which goes on the given layer into model space.

#include <vector>

#include "db/dbpl.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "mfc/cstring.h"

// The parameters of one call.
class CMyCmd_LineArc {
 public:
  CMyCmd_LineArc() = default;
  virtual ~CMyCmd_LineArc() = default;

  double m_dArcTol = 0.0;      // largest deviation from a replacing arc; sagitta of divided arcs
  double m_dLineTol = 0.0;     // largest deviation from a replacing line
  double m_dMaxSegLen = 0.0;   // first pass: only segments up to this long join runs
  CString m_strLayer = L"0";   // layer of the result
  CString m_strErase = L"N";   // "Y" erases the source
  double m_dMaxRadius = 10000.0;  // largest replacing arc; input arcs above it become chords
  bool m_bLinesOnly = false;   // second pass: lines only, any length, no arcs fitted
};

// One member of a run (its segment's end points and line or arc), or the
// result of a fit.
struct stFitRun {
  std::vector<AcGePoint2d> points;
  int kind = 0;  // 0 none, 1 line, 2 arc
  AcGeCircArc2d arc;
  AcGeLineSeg2d line;
};

// One pass over pl (not in a database).
void RefitPolyline(AcDbPolyline* pl, const CMyCmd_LineArc& prm);
// Whether one line or arc replaces the run; fills result.
bool RefitVertexRuns(const AcDbPolyline* pl, const CMyCmd_LineArc& prm, const std::vector<stFitRun>& run,
                     stFitRun& result);
// Appends the chord points of arc (start, interior points, end) for chords of
// sagitta t.
bool DivideArcByChord(const AcGeCircArc2d& arc, std::vector<AcGePoint2d>& points, double t);

double GetCurveLineDeviation(const AcGeLineSeg2d& chord, const AcGeLineSeg2d& line);
double GetCurveArcDeviation(const AcGeLineSeg2d& chord, const AcGeCircArc2d& arc);
double GetArcLineDeviation(const AcGeCircArc2d& arc, const AcGeLineSeg2d& line);
double GetArcArcDeviation(const AcGeCircArc2d& candidate, const AcGeCircArc2d& member);
