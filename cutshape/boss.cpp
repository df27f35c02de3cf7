// qev_udboss: a boss (tab) or notch inserted into the straight edge of a
// polyline picked at a point: rectangular, with rounded flanks (shape 1) or
// with S-shaped flanks (any other shape with a radius), centred on the
// edge's middle.

#include <cmath>
#include <cwchar>
#include <vector>

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "commonrules.h"
#include "db/acdb.h"
#include "extents.h"
#include "geomutil.h"
#include "workers.h"

namespace cutshape {

namespace {

// A radius or depth below this counts as none.
constexpr double kSizeTol = 0.0001;
// A rounded boss wider than this share of the edge is narrowed to 2/3 of it.
constexpr double kMaxRoundedShare = 0.7;

struct CMyCmd_UdBoss {
  AcGePoint3d m_pt;
  double m_dWidth = 0.0;
  double m_dDepth = 0.0;
  double m_dRadius = 0.0;
  int m_nShape = 0;
};

// The pick point, three sizes and the shape; each number may be a string
// read as an integer.
bool ParseBossArgs(const resbuf* args, CMyCmd_UdBoss& cmd) {
  using dv::entry::TextNumber;
  dv::entry::ArgCursor a(args);
  return a.point(cmd.m_pt) && a.number(cmd.m_dWidth, TextNumber::integer) &&
         a.number(cmd.m_dDepth, TextNumber::integer) && a.number(cmd.m_dRadius, TextNumber::integer) &&
         a.integer(cmd.m_nShape, dv::entry::IntForm::any);
}

struct NewVertex {
  AcGePoint3d pt;
  double bulge;
};

AcGePoint3d Pt(const AcGePoint3d& x, double a, double d) { return GetPolarPoint(x, a, d); }

void InsertBoss(AcDbObjectId id, const CMyCmd_UdBoss& cmd) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  stPlineSeg seg;
  const double xy[2] = {cmd.m_pt.x, cmd.m_pt.y};
  GetSegAtPointClosed(pl, xy, seg);
  if (seg.kind != 1) {  // no segment, or an arc
    pl.close();
    return;
  }
  const bool ccw = GetPlineDirectionByOffset(pl) == 1;
  pl.close();

  const AcGePoint3d s = seg.start, e = seg.end;
  const double len = s.distanceTo(e);
  const double t = Forms::GetSegAngle(s.x, s.y, s.z, e.x, e.y, e.z);
  const AcGePoint3d m((s.x + e.x) / 2, (s.y + e.y) / 2, (s.z + e.z) / 2);
  double n = ccw ? t - kHalfPi : t + kHalfPi;
  double h = cmd.m_dDepth;
  if (h < -kSizeTol) {
    n += kPi;
    h = -h;
  }
  double w = cmd.m_dWidth;
  const double r = cmd.m_dRadius;
  const bool rounded = std::fabs(r) >= kSizeTol;
  if (!rounded && w >= len) return;
  if (rounded && w >= kMaxRoundedShare * len) w = 2 * len / 3;
  const AcGePoint3d f = Pt(m, n, h);
  // Arcs turn toward the normal when it lies left of the edge.
  const double turn = std::sin(n - t) > 0 ? 1.0 : -1.0;

  std::vector<NewVertex> verts;
  if (!rounded || cmd.m_nShape == 0) {
    verts = {{Pt(m, t, -w / 2), 0}, {Pt(f, t, -w / 2), 0}, {Pt(f, t, w / 2), 0}, {Pt(m, t, w / 2), 0}};
  } else if (cmd.m_nShape == 1) {
    // Flanks of radius r tangent to the edge; a depth beyond 2r has none.
    const double rad = r * r - (r - h) * (r - h);
    if (rad < 0) return;
    const double s1 = std::sqrt(rad);
    const double b = turn * std::tan(std::acos((r - h) / r) / 4);
    verts = {{Pt(m, t, -(w / 2 + s1)), b}, {Pt(f, t, -w / 2), 0}, {Pt(f, t, w / 2), b}, {Pt(m, t, w / 2 + s1), 0}};
  } else {
    // S-shaped flanks: tangent to the edge, then to the top; a depth beyond
    // 4r has none.
    const double rad = r * r - (r - h / 2) * (r - h / 2);
    if (rad < 0) return;
    const double s2 = std::sqrt(rad);
    const double b = turn * std::tan(std::acos((r - h / 2) / r) / 4);
    const AcGePoint3d half = Pt(m, n, h / 2);
    verts = {{Pt(m, t, -(w / 2 + s2)), b}, {Pt(half, t, -w / 2), -b}, {Pt(f, t, -(w / 2 - s2)), 0},
             {Pt(f, t, w / 2 - s2), -b},   {Pt(half, t, w / 2), b},   {Pt(m, t, w / 2 + s2), 0}};
  }

  if (pl.open(id, AcDb::kForWrite) != Acad::eOk) return;
  unsigned at = static_cast<unsigned>(seg.index) + 1;
  for (const NewVertex& v : verts) pl->addVertexAt(at++, AcGePoint2d(v.pt.x, v.pt.y), v.bulge, -1.0, -1.0);
  pl.close();
}

}  // namespace

void UdBossCmd(const resbuf* args) {
  CMyCmd_UdBoss cmd;
  if (!ParseBossArgs(args, cmd)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  ads_name ss = {0, 0};
  const int count = PickEntityAtPointKeep(cmd.m_pt, ss);
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) InsertBoss(id, cmd);
  }
  acedSSFree(ss);
}

}  // namespace cutshape

void BossNotchCmd(const resbuf* args) { cutshape::UdBossCmd(args); }
