/*
 * Caches, for a closed polyline whose direction dv::plineDirection can settle, each vertex's
 * point, the kind of segment starting there and a two-digit corner code, and derives from them
 * segment directions, corner angles, bisectors and runs of right-angled line corners. Attach or
 * AttachById must come first: each rebuilds every cache through Build, while the bulge and arc
 * queries read the polyline again through Access. AnalyseRightAngles sorts line segments into two-
 * and three-segment right-angle features, longer runs and skewed segments. COpmStateGuard closes
 * the properties palette while it lives when OPMSTATE reads 1.
 */
#include "plcorner.h"

#include <cmath>

#include "ads/rbutil.h"
#include "db/dbopened.h"
#include "editor/command.h"
#include "editor/sysvars.h"
#include "geomutil.h"
#include "pldir.h"

namespace {

// Into [0, 2pi].
double wrap(double a) {
  while (a < 0.0) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  return a;
}

double sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// -1 is the "no angle" mark and passes through unconverted, so the Deg variants keep it.
double toDegrees(double a) { return a == -1.0 ? -1.0 : a * 180.0 / kPi; }

}  // namespace

// m_pPline and m_sourceId are left alone; the Attach methods set them.
void CPlineCornerAnalyzer::Clear() {
  m_points.clear();
  m_kinds.clear();
  m_codes.clear();
  m_values.clear();
  m_bValid = false;
  m_n = 0;
  m_nDirection = -1;
  m_id.setNull();
  m_three.clear();
  m_two.clear();
  m_runs.clear();
  m_skewed.clear();
}

void CPlineCornerAnalyzer::Attach(AcDbPolyline* pl) {
  m_pPline = pl;
  m_sourceId.setNull();
  Build(pl);
}

bool CPlineCornerAnalyzer::AttachById(const AcDbObjectId& id) {
  m_pPline = nullptr;
  m_sourceId.setNull();
  Clear();
  dv::Opened<AcDbPolyline> pl;
  // On failure the analyzer stays cleared with no source, so every query reports nothing.
  if (id.isNull() || pl.open(id, AcDb::kForRead) != Acad::eOk) return false;
  m_sourceId = id;
  Build(pl);
  pl.close();
  return true;
}

void CPlineCornerAnalyzer::Build(AcDbPolyline* pl) {
  Clear();
  if (pl == nullptr) return;
  m_n = static_cast<int>(pl->numVerts());
  const std::size_t size = static_cast<std::size_t>(m_n) + 1;
  m_points.assign(size, AcGePoint3d());
  m_kinds.assign(size, 0);
  m_codes.assign(size, 0);
  m_values.assign(size, 0.0);
  // An open polyline keeps the zeroed arrays and m_bValid false, so every corner code stays 0 and
  // corner queries return -1.
  if (!pl->isClosed()) return;
  const int direction = dv::plineDirection(pl, m_vote);
  if (direction < 0) return;
  m_nDirection = direction;
  m_bValid = true;
  for (int i = 0; i < m_n; ++i) {
    const unsigned k = static_cast<unsigned>(i);
    pl->getPointAt(k, m_points[k]);
    const AcDbPolyline::SegType type = pl->segType(k);
    // 2 arc, 1 line (a zero-length segment counts as a line), -1 anything else.
    m_kinds[k] = type == AcDbPolyline::kArc ? 2 : (type == AcDbPolyline::kLine || type == AcDbPolyline::kCoincident ? 1 : -1);
  }
  for (int i = 0; i < m_n; ++i) {
    const int before = m_kinds[static_cast<std::size_t>(PrevIndex(i))];
    const int at = m_kinds[static_cast<std::size_t>(i)];
    m_codes[static_cast<std::size_t>(i)] = before == 1 || before == 2 ? 10 * before + (at == 1 || at == 2 ? at : 0) : 0;
  }
  m_id = pl->objectId();
}

AcGePoint3d CPlineCornerAnalyzer::GetVertex(int i) const {
  return InRange(i) ? m_points[static_cast<std::size_t>(i)] : AcGePoint3d();
}

int CPlineCornerAnalyzer::GetKind(int i) const { return InRange(i) ? m_kinds[static_cast<std::size_t>(i)] : -1; }

int CPlineCornerAnalyzer::GetCornerCode(int i) const {
  return InRange(i) ? m_codes[static_cast<std::size_t>(i)] : 0;
}

double CPlineCornerAnalyzer::GetBulgeAt(int i) const {
  if (i < 0) return 0.0;
  Access a(*this);
  double bulge = 0.0;
  // 0 stands both for a straight segment and for a failed read.
  if (a.get() == nullptr || a.get()->getBulgeAt(static_cast<unsigned>(i), bulge) != Acad::eOk) return 0.0;
  return bulge;
}

int CPlineCornerAnalyzer::NextIndex(int i) const {
  if (!InRange(i)) return -1;
  return i == m_n - 1 ? 0 : i + 1;
}

int CPlineCornerAnalyzer::PrevIndex(int i) const {
  if (!InRange(i)) return -1;
  return i == 0 ? m_n - 1 : i - 1;
}

double CPlineCornerAnalyzer::GetValue(int i) const { return InRange(i) ? m_values[static_cast<std::size_t>(i)] : 0.0; }

void CPlineCornerAnalyzer::SetValue(int i, double value) {
  if (InRange(i)) m_values[static_cast<std::size_t>(i)] = value;
}

double CPlineCornerAnalyzer::GetLineLength(int i) const {
  if (GetKind(i) != 1) return -1.0;
  return GetVertex(i).distanceTo(GetVertex(NextIndex(i)));
}

bool CPlineCornerAnalyzer::ArcCenter(int i, AcGePoint3d& center) const {
  Access a(*this);
  AcGeCircArc2d arc;
  if (a.get() == nullptr || a.get()->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk) return false;
  center.set(arc.center().x, arc.center().y, 0.0);
  return true;
}

double CPlineCornerAnalyzer::GetSegDirection(int i) const {
  const int kind = GetKind(i);
  if (kind == 1) return wrap(dv::adsAngle(GetVertex(i), GetVertex(NextIndex(i))));
  AcGePoint3d c;
  if (kind != 2 || !ArcCenter(i, c)) return -1.0;
  // Tangent at the arc's start: the radius to the start vertex turned a quarter turn by the
  // bulge's sign; center (0,0), start (1,0) and a positive bulge give pi/2.
  return wrap(dv::adsAngle(c, GetVertex(i)) + kHalfPi * sign(GetBulgeAt(i)));
}

double CPlineCornerAnalyzer::GetSegDirectionDeg(int i) const { return toDegrees(GetSegDirection(i)); }

bool CPlineCornerAnalyzer::CornerDirections(int i, double& a1, double& a2) const {
  const int code = GetCornerCode(i);
  if (code != 11 && code != 12 && code != 21 && code != 22) return false;
  const AcGePoint3d V = GetVertex(i);
  const int prev = PrevIndex(i), next = NextIndex(i);
  AcGePoint3d c;
  // a1 points from V back along the incoming segment (for an arc, its tangent at V reversed); a2
  // points forward along the outgoing one.
  if (code / 10 == 1) {
    a1 = dv::adsAngle(V, GetVertex(prev));
  } else {
    if (!ArcCenter(prev, c)) return false;
    a1 = dv::adsAngle(c, V) - kHalfPi * sign(GetBulgeAt(prev));
  }
  if (code % 10 == 1) {
    a2 = dv::adsAngle(V, GetVertex(next));
  } else {
    if (!ArcCenter(i, c)) return false;
    a2 = dv::adsAngle(c, V) + kHalfPi * sign(GetBulgeAt(i));
  }
  return true;
}

double CPlineCornerAnalyzer::GetCornerAngle(int i) const {
  double a1 = 0.0, a2 = 0.0;
  if (!CornerDirections(i, a1, a2)) return -1.0;
  // Incoming from (0,0) to V=(1,0) and outgoing to (1,1) give a1 = pi, a2 = pi/2, so 3pi/2 when
  // m_nDirection is 1 and pi/2 when it is 0.
  if (m_nDirection == 1) return wrap(a2 - a1);
  if (m_nDirection == 0) return wrap(a1 - a2);
  return kTwoPi - 1.0;
}

double CPlineCornerAnalyzer::GetCornerAngleDeg(int i) const { return toDegrees(GetCornerAngle(i)); }

double CPlineCornerAnalyzer::GetBisector(int i) const {
  double a1 = 0.0, a2 = 0.0;
  if (!CornerDirections(i, a1, a2) || m_nDirection < 0) return -1.0;
  // Half the swept angle, measured as in GetCornerAngle, added to the first ray: a1 = pi, a2 =
  // pi/2 with m_nDirection 1 gives pi + 3pi/4 = 7pi/4.
  if (m_nDirection == 1) return wrap(a1 + wrap(a2 - a1) / 2);
  return wrap(a2 + wrap(a1 - a2) / 2);
}

int CPlineCornerAnalyzer::IsArcOutward(int i) const {
  if (i < 0 || m_nDirection < 0) return -1;
  const double bulge = GetBulgeAt(i);
  if (bulge == 0.0) return -1;
  return (bulge > 0.0 && m_nDirection == 1) || (bulge <= 0.0 && m_nDirection == 0) ? 1 : 0;
}

int CPlineCornerAnalyzer::CountArcs() const {
  int count = 0;
  for (int i = 0; i < m_n; ++i) count += GetKind(i) == 2 ? 1 : 0;
  return count;
}

int CPlineCornerAnalyzer::GetArcs(AcArray<AcGeCircArc3d>& arcs) const {
  Access a(*this);
  int count = 0;
  for (int i = 0; i < m_n && a.get() != nullptr; ++i) {
    AcGeCircArc3d arc;
    if (GetKind(i) != 2 || a.get()->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk) continue;
    arcs.append(arc);
    ++count;
  }
  return count;
}

int CPlineCornerAnalyzer::GetNthArc(int k, AcGeCircArc3d& arc) const {
  if (k < 1) return -1;
  for (int i = 0, seen = 0; i < m_n; ++i) {
    // Short-circuit: seen counts only arc segments, so k is 1-based among arcs and the result is
    // that arc's vertex index.
    if (GetKind(i) != 2 || ++seen != k) continue;
    Access a(*this);
    if (a.get() == nullptr || a.get()->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk) return -1;
    return i;
  }
  return -1;
}

int CPlineCornerAnalyzer::FindVertexNearPoint(const AcGePoint3d& point, int& startIndex) const {
  startIndex = -1;
  stPlineSeg seg;
  {
    Access a(*this);
    if (a.get() == nullptr) return -1;
    GetSegAtPoint(a.get(), point, seg);
  }
  if (seg.kind == 0) return -1;
  const auto vertexAt = [this](const AcGePoint3d& p) {
    for (int i = 0; m_bValid && i < m_n; ++i) {
      if (GetVertex(i).isEqualTo(p)) return i;
    }
    return -1;
  };
  startIndex = vertexAt(seg.start);
  // The vertex at whichever end of the found segment lies nearer point; startIndex gets the
  // segment's start vertex. Either is -1 when no cached vertex equals that end.
  return vertexAt(point.distanceTo(seg.start) <= point.distanceTo(seg.end) ? seg.start : seg.end);
}

bool CPlineCornerAnalyzer::MakeRegion(AcDbRegion*& region) const {
  Access a(*this);
  if (a.get() == nullptr) return false;
  AcDbVoidPtrArray curves, regions;
  curves.append(const_cast<AcDbPolyline*>(a.get()));
  if (AcDbRegion::createFromCurves(curves, regions) != Acad::eOk || regions.isEmpty()) return false;
  region = static_cast<AcDbRegion*>(regions[0]);
  // Only the first region goes to the caller, who then owns it; any others are deleted here.
  for (int i = 1; i < regions.length(); ++i) delete static_cast<AcDbRegion*>(regions[i]);
  return true;
}

bool CPlineCornerAnalyzer::IsRightCorner(int i) const {
  return GetCornerCode(i) == 11 && std::fabs(GetCornerAngleDeg(i) - 90.0) <= 0.5;
}

int CPlineCornerAnalyzer::FeatureClass(int first, int after) const {
  // A corner under 179.5 degrees counts as a turn, and so does a failed angle (-1). 0: both turn,
  // 1: only the later, 2: only the first, 3: neither.
  const bool t = GetCornerAngleDeg(first) < 179.5, u = GetCornerAngleDeg(after) < 179.5;
  if (t && u) return 0;
  if (!t && u) return 1;
  if (t && !u) return 2;
  return 3;
}

void CPlineCornerAnalyzer::AnalyseRightAngles() {
  m_three.clear();
  m_two.clear();
  m_runs.clear();
  m_skewed.clear();
  if (!m_bValid) return;
  // Each line segment i is read with the corners after it (j, then k, then m); how many right
  // corners follow in a row picks the feature, and i jumps past the segments taken in.
  for (int i = 0; i < m_n; ++i) {
    if (GetKind(i) != 1) continue;
    const int j = NextIndex(i);
    if (!IsRightCorner(j)) {
      double dir = GetSegDirectionDeg(i);
      while (dir > 0.5) dir -= 90.0;
      if (std::fabs(dir) > 0.5) m_skewed.push_back({dir, i});
      continue;
    }
    const int k = NextIndex(j);
    if (!IsRightCorner(k)) {
      stCornerFeature2 f;
      f.vertex = i;
      f.cls = FeatureClass(i, k);
      f.direction[0] = GetSegDirectionDeg(i);
      f.direction[1] = GetSegDirectionDeg(j);
      f.length[0] = GetLineLength(i);
      f.length[1] = GetLineLength(j);
      m_two.push_back(f);
      i += 1;
      continue;
    }
    const int m = NextIndex(k);
    if (!IsRightCorner(m)) {
      stCornerFeature3 f;
      f.vertex = i;
      f.cls = FeatureClass(i, m);
      const int segs[3] = {i, j, k};
      for (int s = 0; s < 3; ++s) {
        f.length[s] = GetLineLength(segs[s]);
        f.direction[s] = GetSegDirectionDeg(segs[s]);
      }
      m_three.push_back(f);
      i += 2;
      continue;
    }
    int count = 4;
    // count is the number of segments joined by right corners; the bound stops a fully rectangular
    // outline, so a square (m_n 4) stays at 4.
    for (int x = NextIndex(m); count < m_n && IsRightCorner(x); x = NextIndex(x)) ++count;
    m_runs.push_back({i, count});
    // With the loop's ++i, the next segment read is i + count, the first after the run.
    i += count - 1;
  }
}

COpmStateGuard::COpmStateGuard() {
  resbuf rb{};
  if (acedGetVar(L"opmstate", &rb) == RTNORM && rb.restype == RTSHORT) m_saved = rb.resval.rint;
  if (m_saved == 1) acedCommand(RTSTR, L"_propertiesclose", RTNONE);
}

COpmStateGuard::~COpmStateGuard() { Restore(); }

void COpmStateGuard::Restore() {
  if (m_restored) return;
  m_restored = true;
  if (m_saved != 1) return;
  resbuf rb{};
  // Reopens only if the palette was open at construction and is closed now, and at most once,
  // whether called directly or from the destructor.
  if (acedGetVar(L"opmstate", &rb) == RTNORM && rb.restype == RTSHORT && rb.resval.rint == 0) {
    acedCommand(RTSTR, L"_properties", RTNONE);
  }
}
