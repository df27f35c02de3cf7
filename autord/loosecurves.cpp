#include "loosecurves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "commonrules.h"
#include "db/dbopened.h"
#include "db/dbspatial.h"
#include "editor/ssget.h"
#include "picks.h"
#include "plseg.h"
#include "sysvarguard.h"

SegmentClass SegmentClassOf(const AcRxClass* cls) {
  if (cls->isDerivedFrom(AcDbLine::desc())) return SegmentClass::kLine;
  if (cls->isDerivedFrom(AcDbPolyline::desc())) return SegmentClass::kPolyline;
  return SegmentClass::kOther;
}

namespace {

std::vector<AcDbObjectId> SetIds(const ads_name ss) {
  std::vector<AcDbObjectId> ids;
  Adesk::Int32 n = 0;
  if (acedSSLength(ss, &n) != RTNORM) return ids;
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) ids.push_back(id);
  }
  return ids;
}

bool CurveEnds(AcDbObjectId id, AcGePoint3d& s, AcGePoint3d& e, bool& closedCircle) {
  closedCircle = false;
  dv::Opened<AcDbCurve> curve(id, AcDb::kForRead);
  if (!curve) return false;
  closedCircle = AcDbCircle::cast(curve) != nullptr;
  const bool ok = curve->getStartPoint(s) == Acad::eOk && curve->getEndPoint(e) == Acad::eOk;
  curve.close();
  return ok;
}

double LineAngle(const AcGePoint3d& a, const AcGePoint3d& b) {
  return autord::Forms::GetSegAngle(a.x, a.y, a.z, b.x, b.y, b.z);
}

// GetLineEnds of an open entity of class kind (SegmentClassOf).
bool LineEndsOf(const AcDbEntity* ent, SegmentClass kind, AcGePoint3d& start, AcGePoint3d& end) {
  if (kind == SegmentClass::kLine) {
    const auto* line = static_cast<const AcDbLine*>(ent);
    start = line->startPoint();
    end = line->endPoint();
    return true;
  }
  if (kind != SegmentClass::kPolyline) return false;
  if (const auto* pl = static_cast<const AcDbPolyline*>(ent); pl->numVerts() == 2) {
    double bulge = 0.0;
    pl->getBulgeAt(0, bulge);
    if (std::fabs(bulge) < kStraightBulgeTol) {
      pl->getPointAt(0, start);
      pl->getPointAt(1, end);
      return true;
    }
  }
  return false;
}

// GetLineEnds of an open entity.
bool LineEndsOf(const AcDbEntity* ent, AcGePoint3d& start, AcGePoint3d& end) {
  const AcRxClass* cls = ent != nullptr ? ent->isA() : nullptr;
  return cls != nullptr && LineEndsOf(ent, SegmentClassOf(cls), start, end);
}

// A straight segment found at the point goes into its slot (vertical, or
// other) when the slot is empty or the segment is longer than the one there.
void TakeCenterLine(const stCenterLine& seg, stCenterLine& vertical, stCenterLine& other) {
  stCenterLine& slot = std::fabs(seg.start.x - seg.end.x) > kCenterLineVerticalTol ? other : vertical;
  if (slot.found && seg.start.distanceTo(seg.end) <= slot.start.distanceTo(slot.end)) return;
  slot = seg;
}

}  // namespace

bool GetLineEnds(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  return ent && LineEndsOf(ent, start, end);
}

int PickCurveEndsAtPoint(const AcGePoint3d& p, ads_name ss, bool freeSet) {
  CSysVarGuard pickbox;
  pickbox.SaveAndSetShort(L"PICKBOX", kCurveEndPickbox, true);
  const ads_point at = {p.x, p.y, p.z};
  ads_name picked;
  if (acedSSGet(L":E", at, nullptr, nullptr, picked) != RTNORM) {
    pickbox.Restore();
    return 0;
  }
  int n = 0;
  acedSSAdd(nullptr, nullptr, ss);
  for (const AcDbObjectId& id : SetIds(picked)) {
    AcGePoint3d s, e;
    bool circle = false;
    if (!CurveEnds(id, s, e, circle) || circle) continue;
    if (!s.isEqualTo(p) && !e.isEqualTo(p)) continue;
    ads_name ent;
    if (acdbGetAdsName(ent, id) == Acad::eOk && acedSSAdd(ent, ss, ss) == RTNORM) ++n;
  }
  acedSSFree(picked);
  if (freeSet || n == 0) acedSSFree(ss);
  pickbox.Restore();
  return n;
}

bool IsLooseLine(AcDbObjectId id) {
  AcGePoint3d a, b;
  if (!GetLineEnds(id, a, b)) return false;
  const double angle = LineAngle(a, b);
  for (const AcGePoint3d& p : {a, b}) {
    ads_name ss;
    const int n = PickCurveEndsAtPoint(p, ss, false);
    bool loose = true;
    if (n > 1) {
      for (const AcDbObjectId& other : SetIds(ss)) {
        if (other == id) continue;
        AcGePoint3d s2, e2;
        if (GetLineEnds(other, s2, e2)) {
          const double diff = std::fabs(angle - LineAngle(s2, e2));
          if (diff > kLooseAngleTol && std::fabs(diff - kPi) > kLooseAngleTol) loose = false;
          const bool same = (s2.isEqualTo(a) && e2.isEqualTo(b)) || (s2.isEqualTo(b) && e2.isEqualTo(a));
          if ((s2.isEqualTo(p) || e2.isEqualTo(p)) && !same) loose = false;
          continue;
        }
        dv::Opened<AcDbEntity> ent(other, AcDb::kForRead);
        if (!ent) continue;
        const bool circle = AcDbCircle::cast(ent) != nullptr;
        ent.close();
        if (circle) continue;
        loose = false;  // an arc ending here, or any other curve
      }
    }
    if (n > 0) acedSSFree(ss);
    if (!loose) return false;
  }
  return true;
}

namespace {

// The grid takes a segment whose box touches at most this many cells; the
// longer ones go to the box index.
constexpr int kGridCellsPerSegment = 4;
// The grid is given up for the box index when a look-up at a filed box
// would meet more than this many boxes on average (drawings crowded into a
// few cells of their extents).
constexpr double kGridCrowding = 32.0;
// The cell along one axis of a coordinate, clamped to the grid; rises with
// v, so boxes that meet share a cell.
int CellOf(double v, double lo, double inverseCell, int n) {
  const double f = (v - lo) * inverseCell;
  if (!(f > 0.0)) return 0;
  if (f >= n - 1) return n - 1;
  return static_cast<int>(f);
}

}  // namespace

CCenterLineTable::CCenterLineTable() : m_bUsable(dv::picksAnswerableFromTable()) {}

void CCenterLineTable::Add(AcDbObjectId id, const AcDbEntity* ent) {
  const AcRxClass* cls = ent != nullptr ? ent->isA() : nullptr;
  if (!m_bUsable || m_bSealed || cls == nullptr) return;
  AcGePoint3d start, end;
  if (!LineEndsOf(ent, m_classes.get(cls, SegmentClassOf), start, end)) return;
  const bool first = m_count == m_unbounded.size();  // no box yet
  if (m_count % kSegmentBlock == 0) m_blocks.push_back(std::make_unique<Segment[]>(kSegmentBlock));
  Segment& seg = m_blocks.back()[m_count % kSegmentBlock];
  ++m_count;
  seg.id = id;
  if (!dv::spatialBoxOf(ent, seg.box)) {
    m_unbounded.push_back(m_count - 1);
    return;
  }
  if (first) {
    m_all = seg.box;
    return;
  }
  m_all.min.x = std::min(m_all.min.x, seg.box.min.x);
  m_all.min.y = std::min(m_all.min.y, seg.box.min.y);
  m_all.max.x = std::max(m_all.max.x, seg.box.max.x);
  m_all.max.y = std::max(m_all.max.y, seg.box.max.y);
}

bool CCenterLineTable::BuildGrid() {
  const std::size_t boxed = m_count - m_unbounded.size();
  if (boxed == 0 || m_count >= std::numeric_limits<std::uint32_t>::max() / kGridCellsPerSegment) {
    return false;
  }
  // About one cell a segment, and no more along a side than there are
  // segments.
  const double n = static_cast<double>(boxed);
  const double w = m_all.max.x - m_all.min.x, h = m_all.max.y - m_all.min.y;
  double cell = std::max(std::sqrt(w * h / n), std::max(w, h) / n);
  if (!(cell > 0.0) || !std::isfinite(cell) || !std::isfinite(1.0 / cell)) cell = 1.0;
  m_gridLo = m_all.min;
  m_inverseCell = 1.0 / cell;
  m_nx = static_cast<int>(std::min(w * m_inverseCell, n)) + 1;
  m_ny = static_cast<int>(std::min(h * m_inverseCell, n)) + 1;

  struct Span {
    int x0, x1, y0, y1;
  };
  // The grid's measures as locals: the counts written below could alias
  // the members, which the loops would then read again at every step.
  const int nx = m_nx, ny = m_ny;
  const AcGePoint2d lo = m_gridLo;
  const double inverse = m_inverseCell;
  const auto spanOf = [&](const dv::Box2d& box) {
    return Span{CellOf(box.min.x, lo.x, inverse, nx), CellOf(box.max.x, lo.x, inverse, nx),
                CellOf(box.min.y, lo.y, inverse, ny), CellOf(box.max.y, lo.y, inverse, ny)};
  };
  const auto isShort = [](const Span& s) { return (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1) <= kGridCellsPerSegment; };
  // Counted, then laid out cell by cell in database order; the spans of
  // the segments without a box are never read.
  std::vector<Span> spans(m_count);
  m_cellStart.assign(static_cast<std::size_t>(nx) * ny + 1, 0);
  std::uint32_t* const counts = m_cellStart.data() + 1;
  ForEachBoxed([&](std::size_t k, const dv::Box2d& box) {
    const Span& s = spans[k] = spanOf(box);
    if (!isShort(s)) return;
    for (int j = s.y0; j <= s.y1; ++j)
      for (int i = s.x0; i <= s.x1; ++i) ++counts[static_cast<std::size_t>(j) * nx + i];
  });
  double crowding = 0.0;
  for (std::size_t c = 1; c < m_cellStart.size(); ++c) {
    crowding += static_cast<double>(m_cellStart[c]) * m_cellStart[c];
    m_cellStart[c] += m_cellStart[c - 1];
  }
  if (crowding > kGridCrowding * n) {
    m_cellStart.clear();
    return false;
  }
  m_cells.resize(m_cellStart.back());
  std::vector<std::uint32_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
  std::uint32_t* const cells = m_cells.data();
  std::uint32_t* const nextOf = next.data();
  std::vector<std::pair<dv::BoxIndex2d::Key, dv::Box2d>> longOnes;
  ForEachBoxed([&](std::size_t k, const dv::Box2d& box) {
    const Span& s = spans[k];
    if (!isShort(s)) {
      longOnes.emplace_back(k, box);
      return;
    }
    for (int j = s.y0; j <= s.y1; ++j)
      for (int i = s.x0; i <= s.x1; ++i)
        cells[nextOf[static_cast<std::size_t>(j) * nx + i]++] = static_cast<std::uint32_t>(k);
  });
  m_bAnyLong = !longOnes.empty();
  if (m_bAnyLong) m_long.buildDistinct(std::move(longOnes));
  return true;
}

void CCenterLineTable::Seal() {
  m_bSealed = true;
  if (BuildGrid()) return;
  std::vector<std::pair<dv::BoxIndex2d::Key, dv::Box2d>> all;
  all.reserve(m_count - m_unbounded.size());
  ForEachBoxed([&](std::size_t k, const dv::Box2d& box) { all.emplace_back(k, box); });
  m_bAnyLong = !all.empty();
  m_long.buildDistinct(std::move(all));
}

bool CCenterLineTable::SegmentsAt(const AcGePoint3d& p, std::vector<stCenterLine>& out) const {
  out.clear();
  if (!m_bUsable || !m_bSealed || !dv::picksAnswerableFromTable() || !std::isfinite(p.x) || !std::isfinite(p.y) ||
      !std::isfinite(p.z)) {
    return false;
  }
  // In the world UCS the pick looks at p's x and y as they are.
  const AcGePoint2d at(p.x, p.y);
  const dv::Box2d area = dv::spatialQueryBox(dv::pickArea(at, dv::kZeroPickDistance));
  std::vector<dv::BoxIndex2d::Key> keys;
  if (!m_cellStart.empty()) {
    const int x0 = CellOf(area.min.x, m_gridLo.x, m_inverseCell, m_nx);
    const int x1 = CellOf(area.max.x, m_gridLo.x, m_inverseCell, m_nx);
    const int y0 = CellOf(area.min.y, m_gridLo.y, m_inverseCell, m_ny);
    const int y1 = CellOf(area.max.y, m_gridLo.y, m_inverseCell, m_ny);
    for (int j = y0; j <= y1; ++j) {
      for (int i = x0; i <= x1; ++i) {
        const std::size_t c = static_cast<std::size_t>(j) * m_nx + i;
        for (std::uint32_t e = m_cellStart[c]; e < m_cellStart[c + 1]; ++e)
          if (At(m_cells[e]).box.meets(area)) keys.push_back(m_cells[e]);
      }
    }
  }
  if (m_bAnyLong) m_long.query(area, keys);
  keys.insert(keys.end(), m_unbounded.begin(), m_unbounded.end());
  // A segment filed in several cells the area touches comes once.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (dv::BoxIndex2d::Key k : keys) {
    const AcDbObjectId id = At(k).id;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    stCenterLine seg{true, id, AcGePoint3d(), AcGePoint3d()};
    if (ent && dv::pickReaches(ent, at, dv::kZeroPickDistance) && LineEndsOf(ent, seg.start, seg.end))
      out.push_back(seg);
  }
  return true;
}

bool FindCenterLinesAtPoint(const AcGePoint3d& p, stCenterLine& vertical, stCenterLine& other,
                            const CCenterLineTable* table) {
  std::vector<stCenterLine> segments;
  // A table answers with the segments alone: when it finds none, the pick
  // may still have found other entities, which clears the vertical slot;
  // with both slots empty that makes no difference.
  if (table != nullptr && table->SegmentsAt(p, segments) && (!segments.empty() || (!vertical.found && !other.found))) {
    if (segments.empty()) return false;
    vertical.found = false;
    for (const stCenterLine& seg : segments) TakeCenterLine(seg, vertical, other);
    return vertical.found || other.found;
  }
  ads_name ss;
  if (PickEntityAtPoint(p, ss, false) <= 0) return false;
  vertical.found = false;
  for (const AcDbObjectId& id : SetIds(ss)) {
    stCenterLine seg{true, id, AcGePoint3d(), AcGePoint3d()};
    if (GetLineEnds(id, seg.start, seg.end)) TakeCenterLine(seg, vertical, other);
  }
  acedSSFree(ss);
  return vertical.found || other.found;
}
