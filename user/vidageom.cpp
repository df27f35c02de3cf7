/*
 * Measures the segments of lightweight polylines and arcs, and finds the install folder. Both
 * polyline routines number each segment by the vertex it starts at and take its neighbours from
 * fillNeighbours. A line's length is its chord, and an arc's is its radius times 4 atan|bulge|.
 * GetSegInfoOnPoint2d stops at the first segment that holds the point, while GetPlineSegTable
 * records every vertex.
 */
#include "vidageom.h"

#include <cmath>

#include "geomutil.h"
#include "ge/gelinear3d.h"
#include "ge/getol.h"
#include "win/winenv.h"

namespace vida {

namespace {

// A wrap of angle differences: a difference below this is taken round once
// more, so that an arc's sweep from start to end is never negative.
constexpr double kSweepWrapTol = 0.00001;

// Radius x sweep of the arc segment whose bulge is given.
double arcLength(const AcGeCircArc2d& arc, double bulge) { return arc.radius() * 4.0 * std::atan(std::fabs(bulge)); }

// Indices wrap round: with n = 4, i = 3 gives next 0 and prev 2, and i = 0 gives next 1 and prev
// 3.
void fillNeighbours(int i, int n, stPlineSegInfo& rec) {
  rec.index = i;
  rec.next = i + 1 >= n ? 0 : i + 1;
  rec.prev = i == 0 ? n - 1 : i - 1;
}

}  // namespace

CString GetInstallDir() {
  ACHAR value[kInstallDirChars] = {0};
  if (GetEnvironmentVariableW(L"DORVANE", value, kInstallDirChars) == 0) return CString();
  CString folder(value);
  folder.TrimRight(L' ');
  folder.TrimRight(L'\\');
  folder.TrimRight(L'/');
  return folder;
}

bool GetSegInfoOnPoint2d(const AcDbPolyline* pl, const AcGePoint3d& p, stPlineSegInfo& info) {
  if (pl == nullptr) return false;
  const int n = static_cast<int>(pl->numVerts());
  const int count = pl->isClosed() ? n : n - 1;
  for (int i = 0; i < count; ++i) {
    const AcDbPolyline::SegType type = pl->segType(static_cast<unsigned>(i));
    info.segType = type;
    bool on = false;
    double length = 0.0;
    if (type == AcDbPolyline::kLine) {
      AcGeLineSeg3d seg;
      if (pl->getLineSegAt(static_cast<unsigned>(i), seg) != Acad::eOk) continue;
      on = seg.isOn(p, AcGeContext::gTol);
      length = seg.startPoint().distanceTo(seg.endPoint());
    } else if (type == AcDbPolyline::kArc) {
      // The arc is written straight into info.arc, so when nothing matches, info.arc holds the
      // last arc examined.
      if (pl->getArcSegAt(static_cast<unsigned>(i), info.arc) != Acad::eOk) continue;
      on = info.arc.isOn(AcGePoint2d(p.x, p.y), AcGeContext::gTol);
      double bulge = 0.0;
      pl->getBulgeAt(static_cast<unsigned>(i), bulge);
      // A bulge of 1 is a half circle: 4 atan(1) = pi, so the length is pi times the radius.
      length = arcLength(info.arc, bulge);
    }
    if (!on) continue;
    fillNeighbours(i, n, info);
    info.length = length;
    pl->getPointAt(static_cast<unsigned>(i), info.start);
    // On the closing segment next is 0, so end is vertex 0.
    pl->getPointAt(static_cast<unsigned>(info.next), info.end);
    return true;
  }
  return false;
}

void GetPlineSegTable(const AcDbPolyline* pl, std::vector<stPlineSegInfo>& table) {
  if (pl == nullptr) return;
  const int n = static_cast<int>(pl->numVerts());
  for (int i = 0; i < n; ++i) {
    stPlineSegInfo rec;
    fillNeighbours(i, n, rec);
    pl->getPointAt(static_cast<unsigned>(i), rec.start);
    pl->getPointAt(static_cast<unsigned>(rec.next), rec.end);
    rec.segType = pl->segType(static_cast<unsigned>(i));
    if (rec.segType == AcDbPolyline::kLine) {
      rec.length = rec.start.distanceTo(rec.end);
    } else if (rec.segType == AcDbPolyline::kArc && pl->getArcSegAt(static_cast<unsigned>(i), rec.arc) == Acad::eOk) {
      double bulge = 0.0;
      pl->getBulgeAt(static_cast<unsigned>(i), bulge);
      rec.length = arcLength(rec.arc, bulge);
    }
    table.push_back(rec);
  }
}

AcGePoint3d& ArcMidPoint(AcGePoint3d& out, const AcGeCircArc2d& arc) {
  const AcGePoint2d c = arc.center();
  const AcGePoint2d s = arc.startPoint();
  const AcGePoint2d e = arc.endPoint();
  const double a1 = Forms::GetSegAngle(c.x, c.y, 0.0, s.x, s.y, 0.0);
  const double a2 = Forms::GetSegAngle(c.x, c.y, 0.0, e.x, e.y, 0.0);
  double d = a2 - a1;
  while (d < -kSweepWrapTol) d += kTwoPi;
  double a = a1 + d / 2.0;
  // For a clockwise arc, the counter-clockwise middle from start to end lies on the far side of
  // the circle, so half a turn moves it onto the arc.
  if (arc.isClockWise()) a += kPi;
  AcGePoint3d p;
  GetPolarPointTo(c.x, c.y, 0.0, a, arc.radius(), p);
  out.set(p.x, p.y, 0.0);
  return out;
}

}  // namespace vida
