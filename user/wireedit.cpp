#include "wireedit.h"

#include <algorithm>
#include <vector>

#include "ads/ads.h"
#include "db/dbopened.h"
#include "geomutil.h"
#include "entry/lispargs.h"
#include "workers.h"

namespace vida {

namespace {

// The id of the set's member i; null when it cannot be read.
AcDbObjectId MemberId(const ads_name ss, long i) {
  ads_name ename;
  AcDbObjectId id;
  if (acedSSName(ss, i, ename) != RTNORM || acdbGetObjectId(id, ename) != Acad::eOk) return AcDbObjectId();
  return id;
}

// The new start of an open path: vertex 0 reflected through vertex 1; false
// when the polyline does not qualify.
bool ReflectedStart(AcDbObjectId id, AcGePoint2d& q) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  bool ok = !pl->isClosed() && pl->numVerts() >= 2;
  AcGePoint2d p0, p1;
  if (ok) {
    pl->getPointAt(0, p0);
    pl->getPointAt(1, p1);
    ok = !p0.isEqualTo(p1);
  }
  pl.close();
  if (!ok) return false;
  const double a = Forms::GetSegAngle(p0.x, p0.y, 0.0, p1.x, p1.y, 0.0);
  const double d = GetDist3d(p0.x, p0.y, 0.0, p1.x, p1.y, 0.0);
  const AcGePoint3d r = GetPolarPoint(p1.x, p1.y, 0.0, a, d);
  q.set(r.x, r.y);
  return true;
}

// Puts p into segment seg.index of the polyline (open for write): the
// segment's bulge becomes b1 and p, with bulge b2, is inserted as vertex
// seg.next.
void InsertVertex(AcDbPolyline* pl, const stPlineSegInfo& seg, const AcGePoint2d& p, double b1, double b2) {
  pl->setBulgeAt(static_cast<unsigned>(seg.index), b1);
  pl->addVertexAt(static_cast<unsigned>(seg.next), p, b2, -1.0, -1.0);
}

// The bulges of the two parts of an arc segment split at p, or 0 and 0 for
// a line.
void SplitBulges(const stPlineSegInfo& seg, const AcGePoint2d& p, double& b1, double& b2) {
  b1 = b2 = 0.0;
  if (seg.segType != AcDbPolyline::kArc) return;
  b1 = GetPartialArcBulge(seg.arc, p.x, p.y, true);
  b2 = GetPartialArcBulge(seg.arc, p.x, p.y, false);
}

void BreakAtPoint(AcDbObjectId id, const AcGePoint3d& point) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  stPlineSegInfo seg;
  const bool found = GetSegInfoOnPoint2d(pl, point, seg);
  pl.close();
  if (!found || point.isEqualTo(seg.start) || point.isEqualTo(seg.end)) return;
  const AcGePoint2d p(point.x, point.y);
  double b1 = 0.0, b2 = 0.0;
  SplitBulges(seg, p, b1, b2);
  if (pl.open(id, AcDb::kForWrite) != Acad::eOk) return;
  // On the closing segment of a closed polyline next is 0: p becomes the
  // new vertex 0.
  InsertVertex(pl, seg, p, b1, b2);
  pl.close();
}

void BreakAtLongestSegment(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  std::vector<stPlineSegInfo> table;
  const bool closed = pl->isClosed();
  if (closed) GetPlineSegTable(pl, table);
  pl.close();
  if (table.empty()) return;
  const stPlineSegInfo longest = *std::max_element(
      table.begin(), table.end(), [](const stPlineSegInfo& a, const stPlineSegInfo& b) { return a.length < b.length; });
  // A ring of coincident vertices has no segment to break.
  if (longest.segType != AcDbPolyline::kLine && longest.segType != AcDbPolyline::kArc) return;
  if (pl.open(id, AcDb::kForWrite) != Acad::eOk) return;
  OpenAtLongestSegment(pl, longest);
  pl.close();
}

}  // namespace

bool OpenAtLongestSegment(AcDbPolyline* pl, const stPlineSegInfo& longest) {
  AcGePoint2d m;
  double b1 = 0.0, b2 = 0.0;
  if (longest.segType == AcDbPolyline::kArc) {
    AcGePoint3d mid;
    ArcMidPoint(mid, longest.arc);
    m.set(mid.x, mid.y);
    SplitBulges(longest, m, b1, b2);
  } else {
    m.set((longest.start.x + longest.end.x) / 2.0, (longest.start.y + longest.end.y) / 2.0);
  }
  InsertVertex(pl, longest, m, b1, b2);
  // Turn the vertices round until m is vertex 0, then close the ring at m
  // and open it.
  for (int k = 0; k < longest.next; ++k) {
    AcGePoint2d v;
    double bulge = 0.0;
    pl->getPointAt(0, v);
    pl->getBulgeAt(0, bulge);
    pl->addVertexAt(pl->numVerts(), v, bulge, -1.0, -1.0);
    pl->removeVertexAt(0);
  }
  pl->addVertexAt(pl->numVerts(), m, 0.0, -1.0, -1.0);
  pl->setClosed(false);
  return true;
}

}  // namespace vida

void MoveStartPoint(const resbuf* args) {
  using namespace vida;
  CMyCmd_MoveSP cmd;
  dv::entry::WorkSet set;
  if (!dv::entry::ArgCursor(args).workSet(set)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  cmd.m_ss[0] = set.name()[0];
  cmd.m_ss[1] = set.name()[1];
  const long length = set.length();
  for (long i = 0; i < length; ++i) {
    const AcDbObjectId id = MemberId(cmd.m_ss, i);
    AcGePoint2d q;
    if (id.isNull() || !ReflectedStart(id, q)) continue;
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
    if (!pl) continue;
    pl->setPointAt(0, q);
    pl.close();
  }
}

void BreakWirePolyline(const resbuf* args) {
  using namespace vida;
  dv::entry::ArgCursor a(args);
  if (a.atEnd()) {
    acutPrintf(L"\nParam error!");
    return;
  }
  CMyCmd_WBreak cmd;
  dv::entry::WorkSet set;
  if (!a.workSet(set)) {
    // Anything else is an empty set, and the function goes on.
    a.skip();
    ads_name empty;
    if (acedSSAdd(nullptr, nullptr, empty) == RTNORM) set.adopt(empty);
  }
  if (!a.upperText(cmd.m_strMode)) {
    acutPrintf(L"\nParam error!");
    return;
  }
  const bool modeA = cmd.m_strMode == L"A";
  // The point may be left out in mode "A" alone; given, it must be finite.
  AcGePoint3d point;
  const bool pointGiven = a.is(RTPOINT) || a.is(RT3DPOINT);
  if (pointGiven ? !a.point(point) : !modeA) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  if (pointGiven) {
    cmd.m_dX = point.x;
    cmd.m_dY = point.y;
    cmd.m_dZ = point.z;
  }
  if (cmd.m_strMode == L"P") {
    // What lies under the point, picked with VIDA's growing pick box, takes
    // the place of the given set (a set made from a name is freed).
    set.release();
    ads_name picked = {0, 0};
    if (Forms::SelectAtPointGrowPickbox(AcGePoint3d(cmd.m_dX, cmd.m_dY, cmd.m_dZ), picked) > 0) set.adopt(picked);
  }
  if (!set.valid()) return;
  cmd.m_ss[0] = set.name()[0];
  cmd.m_ss[1] = set.name()[1];
  const long length = set.length();
  for (long i = 0; i < length; ++i) {
    const AcDbObjectId id = MemberId(cmd.m_ss, i);
    if (id.isNull()) continue;
    if (modeA) BreakAtLongestSegment(id);
    else BreakAtPoint(id, AcGePoint3d(cmd.m_dX, cmd.m_dY, cmd.m_dZ));
  }
}
