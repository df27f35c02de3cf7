#pragma once
// VIDA's own geometry helpers beside the CAD utility library: the install
// folder, two point builders, the segment of a polyline at a point and the
// table of its segments (with VIDA's segment record, whose arc is a 2D arc),
// and the point halfway along an arc.
//
// The polyline routines take a polyline the caller has opened (for read at
// least) and only query it; none shows a message.

#include <vector>

#include "commonrules.h"
#include "db/dbpl.h"
#include "ge/gearc2d.h"
#include "mfc/cstring.h"

namespace vida {

// The segment that starts at a vertex, with its neighbours (VIDA's form of
// the library's record: its arc is the 2D arc of the segment).
struct stPlineSegInfo {
  int index = 0;
  int next = 0;  // index + 1, or 0 after the last vertex
  int prev = 0;  // index - 1, or the last vertex for vertex 0
  AcGePoint3d start;
  AcGePoint3d end;
  AcGeCircArc2d arc;  // set for arcs only
  AcDbPolyline::SegType segType = AcDbPolyline::kEmpty;
  double length = 0.0;  // chord of a line, radius x sweep of an arc, else 0
};

// The folder DORVANE names (read into a buffer of kInstallDirChars
// characters), its trailing " " trimmed, then its trailing "\", then its
// trailing "/"; empty when the variable is missing or too long.
inline constexpr int kInstallDirChars = 255;
CString GetInstallDir();

inline AcGePoint3d MakePoint3d(double x, double y) { return AcGePoint3d(x, y, 0.0); }
inline AcGePoint2d MakePoint2d(double x, double y) { return AcGePoint2d(x, y); }

// The first segment (n of a closed polyline, n - 1 of an open one, in index
// order) whose geometry holds p within the global tolerance: a line in 3D,
// an arc by (p.x, p.y). The record's segment type is written for every
// segment examined; a match fills the rest and answers true. A point at a
// shared vertex matches the earlier segment.
bool GetSegInfoOnPoint2d(const AcDbPolyline* pl, const AcGePoint3d& p, stPlineSegInfo& info);
// One record per vertex, in order (a segment that is neither a line nor an
// arc, such as the end of an open polyline or coincident vertices, has
// length 0 and no arc).
void GetPlineSegTable(const AcDbPolyline* pl, std::vector<stPlineSegInfo>& table);
// The point halfway along the arc (z 0), written to out and answered.
AcGePoint3d& ArcMidPoint(AcGePoint3d& out, const AcGeCircArc2d& arc);

}  // namespace vida
