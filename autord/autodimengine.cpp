#include "autodimengine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/rblist.h"
#include "commonrules.h"
#include "db/dbopened.h"
#include "dbnames.h"
#include "dbxdata.h"
#include "extremepts.h"
#include "loosecurves.h"

namespace {

// The entities of model space the tables of a collection file (the chain
// ends take lines and arcs, the centre lines straight segments).
std::initializer_list<const AcRxClass*> TableClasses() {
  // The list's array lives as long as the static list.
  static const std::initializer_list<const AcRxClass*> classes = {AcDbLine::desc(), AcDbArc::desc(),
                                                                  AcDbPolyline::desc()};
  return classes;
}

// The mark codes of DORVANEMARK that make a block's point a mark point.
constexpr const wchar_t* kMarkCodes[] = {L"10", L"20", L"30", L"40", L"50", L"60",
                                         L"70", L"90", L"00", L"X0", L"B0", L"C0"};

// Items 3 (the code) and 5 (the size) of the block's DORVANEMARK xdata.
bool ReadMark(const AcDbEntity* ent, CString& code, double& size) {
  dv::RbPtr list(ent->xData(L"DORVANEMARK"));
  if (!list) return false;
  int index = 1;
  for (const resbuf* rb = list.get(); rb; rb = rb->rbnext, ++index) {
    if (index == 3 && rb->restype == 1000 && rb->resval.rstring) code = rb->resval.rstring;
    if (index == 5 && (rb->restype == 1040 || rb->restype == 1041 || rb->restype == 1042)) size = rb->resval.rreal;
  }
  return true;
}

bool IsMarkCode(const CString& code) {
  return std::any_of(std::begin(kMarkCodes), std::end(kMarkCodes), [&](const wchar_t* c) { return code == c; });
}

// The polyline rules read vertices and bulges straight from the path
// (AcDbPolyline::path()), the same values the polyline's getters give.
bool IsArc(const dv::PlinePath& pl, int i) {
  return std::fabs(pl.v[static_cast<std::size_t>(i)].bulge) > kArcBulgeTol;
}

AcGePoint3d Vertex(const dv::PlinePath& pl, int i) {
  const AcGePoint2d& p = pl.v[static_cast<std::size_t>(i)].pt;
  return AcGePoint3d(p.x, p.y, 0.0);
}

AcGePoint3d ArcCentre(const dv::PlinePath& pl, int i) {
  AcGeCircArc2d arc;
  if (i < pl.numSegments()) pl.arcSeg(i, arc);
  return AcGePoint3d(arc.center().x, arc.center().y, 0.0);
}

// A chain polyline's extents. A chain of straight pieces in the world's
// plane is boxed by its vertices, added as a polyline's own extents add
// them (the same values, in the same order); one with an arc or out of the
// plane is measured.
void ChainExtents(const AcDbPolyline* chain, AcDbExtents& ext) {
  const dv::PlinePath& path = chain->path();
  const bool straight = path.normal.x == 0.0 && path.normal.y == 0.0 && path.normal.z == 1.0 && !path.v.empty() &&
                        std::none_of(path.v.begin(), path.v.end(), [](const dv::PathVertex& v) { return v.bulge != 0.0; });
  if (!straight) {
    chain->getGeomExtents(ext);
    return;
  }
  ext = AcDbExtents();
  for (const dv::PathVertex& v : path.v) ext.addPoint(AcGePoint3d(v.pt.x, v.pt.y, path.elevation));
}

double SegAngle(const AcGePoint3d& a, const AcGePoint3d& b) {
  return autord::Forms::GetSegAngle(a.x, a.y, a.z, b.x, b.y, b.z);
}

// The crossing of the infinite lines through (a, b) and (c, d).
bool LinesMeet(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c, const AcGePoint3d& d,
               AcGePoint3d& k) {
  const double d1x = b.x - a.x, d1y = b.y - a.y, d2x = d.x - c.x, d2y = d.y - c.y;
  const double den = d1x * d2y - d1y * d2x;
  if (std::fabs(den) <= AcGeContext::gTol.equalVector() * std::hypot(d1x, d1y) * std::hypot(d2x, d2y)) return false;
  const double t = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / den;
  k = AcGePoint3d(a.x + t * d1x, a.y + t * d1y, 0.0);
  return true;
}

// The first tests of segment i's chamfer test (ChamferSegment), by the
// segment's place and length: false for most segments (longer than a
// chamfer), which need no more.
bool MayBeChamfer(const dv::PlinePath& pl, int i, double chamferDist) {
  const int n = pl.numVerts();
  if (n < 3) return false;
  const bool closed = pl.closed;
  const int segs = closed ? n : n - 1;
  if (i >= segs || (!closed && (i == 0 || i == segs - 1))) return false;
  const int next = i + 1 == n ? 0 : i + 1;
  return !(Vertex(pl, i).distanceTo(Vertex(pl, next)) > chamferDist);
}

// Segment i's chamfer test (steps 1 and 2): a short line at 45 degrees
// between two perpendicular lines, equally far from their corner K.
bool ChamferSegment(const dv::PlinePath& pl, int i, double chamferDist, AcGePoint3d& k) {
  if (!MayBeChamfer(pl, i, chamferDist)) return false;
  const int n = pl.numVerts();
  const int next = i + 1 == n ? 0 : i + 1;
  const AcGePoint3d a = Vertex(pl, i), b = Vertex(pl, next);
  const int prev = i == 0 ? n - 1 : i - 1, after = next + 1 == n ? 0 : next + 1;
  if (IsArc(pl, i) || IsArc(pl, prev) || IsArc(pl, next)) return false;
  const AcGePoint3d p0 = Vertex(pl, prev), n1 = Vertex(pl, after);
  const AcGeVector3d u = (a - p0), w = (n1 - b);
  if (u.isZeroLength() || w.isZeroLength()) return false;
  if (std::fabs(u.normal().dotProduct(w.normal())) > kChamferTol) return false;
  if (!LinesMeet(p0, a, b, n1, k)) return false;
  double angle = SegAngle(a, b);
  while (angle > kPi / 2) angle -= kPi / 2;
  if (std::fabs(angle - kPi / 4) > kChamferAngleTol) return false;
  return std::fabs(k.distanceTo(a) - k.distanceTo(b)) < kChamferTol;
}

}  // namespace

CAutoDimEngine::CAutoDimEngine(const ads_name ss, const CAutoDimConfig& cfg, bool withDims)
    : m_config(cfg), m_bWithDims(withDims) {
  std::vector<AcDbObjectId> ids;
  Adesk::Int32 n = 0;
  if (acedSSLength(ss, &n) == RTNORM) {
    for (Adesk::Int32 i = 0; i < n; ++i) {
      ads_name ent;
      AcDbObjectId id;
      if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
      if (id.objectClass() == AcDbLine::desc() && IsLooseLine(id)) continue;
      ids.push_back(id);
    }
  }
  CollectFeaturePoints(ids, cfg);
}

CAutoDimEngine::CAutoDimEngine(const std::vector<AcDbObjectId>& ids, const CAutoDimConfig& cfg, bool withDims)
    : m_config(cfg), m_bWithDims(withDims) {
  CollectFeaturePoints(ids, cfg);
}

CAutoDimEngine::~CAutoDimEngine() {
  for (std::size_t index : m_madeItems) {
    if (index >= m_items.size()) continue;
    const CDimEntityItem& item = m_items[index];
    if (item.m_bKeep) continue;
    dv::Opened<AcDbEntity> ent(item.m_id, AcDb::kForWrite);
    if (!ent) continue;
    ent->erase();
    ent.close();
  }
}

void CAutoDimEngine::CollectFeaturePoints(const std::vector<AcDbObjectId>& ids, const CAutoDimConfig& cfg) {
  m_config = cfg;
  if (ids.empty()) return;
  std::vector<AcDbObjectId> candidates;
  AcDbExtents all;
  // Every entity's extents, measured once here (block references are left
  // out of them and measured below).
  std::vector<std::pair<bool, AcDbExtents>> measured;
  // What the tests below need of lines, arcs, points and circles is read in
  // the same pass, so that those are not opened again.
  enum class Kind : unsigned char { kOther, kLine, kArc, kPoint, kCircle, kPolyline };
  struct Seen {
    const AcRxClass* cls = nullptr;
    Kind kind = Kind::kOther;
    bool closed = false;  // a polyline's closed flag
    std::uint32_t first = 0, count = 0;  // a polyline's vertices in verts
    AcGePoint3d at;  // an arc's or circle's centre, a point's position
  };
  // Made as the walk reaches them (those it passes over, which did not open
  // as entities, stay as made): the table is written once, not cleared first.
  std::vector<Seen> seen;
  seen.reserve(ids.size());
  // The polylines' vertices, one after another, kept for the polyline rules
  // while the walk has them at hand (the rules read nothing else of most).
  std::vector<dv::PathVertex> verts;
  const bool plineRules = m_config.m_bBplineAutoDim || m_config.m_bPlineAutoDim || m_config.m_bOplineAutoDim;
  // The lines and arcs seen (each chain takes two or more) and the points
  // the selection is likely to give (about one an entity, one a polyline's
  // vertex): the items and the points are made room for at once, not moved
  // again and again through a large selection.
  std::size_t curves = 0, likelyPoints = 0;
  const AcRxClass* const lineClass = AcDbLine::desc();
  const AcRxClass* const arcClass = AcDbArc::desc();
  const AcRxClass* const blockClass = AcDbBlockReference::desc();
  const AcRxClass* const pointClass = AcDbPoint::desc();
  const AcRxClass* const circleClass = AcDbCircle::desc();
  const AcRxClass* const polylineClass = AcDbPolyline::desc();
  // The kind of each class met, tested once (the kinds in turn, as their
  // casts would test them): a block reference is none of the others.
  dv::ClassMemo<Kind> kinds;
  const auto kindOf = [&](const AcRxClass* cls) {
    if (m_config.m_bLineAutoDim && cls->isDerivedFrom(lineClass)) return Kind::kLine;
    if (m_config.m_bArcAutoDim && cls->isDerivedFrom(arcClass)) return Kind::kArc;
    if (m_config.m_bBlockAutoDim && cls->isDerivedFrom(blockClass)) return Kind::kOther;
    if (m_config.m_bPointAutoDim && cls->isDerivedFrom(pointClass)) return Kind::kPoint;
    if (m_config.m_bCircleAutoDim && cls->isDerivedFrom(circleClass)) return Kind::kCircle;
    if (plineRules && cls->isDerivedFrom(polylineClass)) return Kind::kPolyline;
    return Kind::kOther;
  };
  const auto look = [&](std::size_t k, const AcDbEntity* ent) {
    while (seen.size() < k) seen.emplace_back();
    Seen& s = seen.emplace_back();
    const AcRxClass* cls = ent->isA();
    s.cls = cls;
    const Kind kind = kinds.get(cls, kindOf);
    switch (kind) {
      case Kind::kLine:
        ++curves;
        break;
      case Kind::kArc:
        s.at = static_cast<const AcDbArc*>(ent)->center();
        ++curves;
        break;
      case Kind::kPoint:
        s.at = static_cast<const AcDbPoint*>(ent)->position();
        break;
      case Kind::kCircle:
        s.at = static_cast<const AcDbCircle*>(ent)->center();
        break;
      case Kind::kPolyline: {
        const dv::PlinePath& path = static_cast<const AcDbPolyline*>(ent)->path();
        // Kept while they can be counted in 32 bits; the rest are read again.
        if (path.v.size() > std::numeric_limits<std::uint32_t>::max() - verts.size()) return;
        s.closed = path.closed;
        s.first = static_cast<std::uint32_t>(verts.size());
        s.count = static_cast<std::uint32_t>(path.v.size());
        verts.insert(verts.end(), path.v.begin(), path.v.end());
        break;
      }
      case Kind::kOther:
        break;
    }
    s.kind = kind;
    likelyPoints += s.kind == Kind::kPolyline ? s.count : 1;
  };
  // The chain and centre-line questions are answered from tables of model
  // space; when the selection lies in model space in its order (as a
  // selection of the whole drawing does), they are filed in the same walk
  // that measures it.
  bool measuredAll = false;
  if (!m_chainEnds && dv::picksAnswerableFromTable() &&
      (m_config.m_bLineAutoDim || m_config.m_bArcAutoDim || m_config.m_bCircleAutoDim || m_config.m_bBlockAutoDim)) {
    m_chainEnds = std::make_unique<dv::ChainEndTable>();
    m_centreLines = std::make_unique<CCenterLineTable>();
    measuredAll = dv::filterModelSpaceIdsByExtents(ids, candidates, all, autord::Rules::kBlocksSkipped, &measured,
                                                   look, TableClasses(),
                                                   [&](AcDbObjectId id, const AcDbEntity* ent) { FileInTables(id, ent); });
    if (measuredAll) {
      m_chainEnds->seal();
      m_centreLines->Seal();
    } else {
      m_chainEnds.reset();
      m_centreLines.reset();
    }
  }
  if (!measuredAll) autord::GetIdsExtents(ids, candidates, all, true, &measured, look);
  const dv::IdSet outlineIds(candidates.begin(), candidates.end());
  const auto isOutline = [&](AcDbObjectId id) { return outlineIds.contains(id); };
  m_items.reserve(m_items.size() + ids.size() + curves / 2);
  m_pointsXY.reserve(m_pointsXY.size() + likelyPoints);

  for (std::size_t k = 0; k < ids.size(); ++k) {
    const AcDbObjectId& id = ids[k];
    if (k >= seen.size()) break;  // the rest did not open as entities
    const Seen& s = seen[k];
    if (s.cls == nullptr) continue;  // it did not open as an entity
    const bool known = k < measured.size() && measured[k].first;
    const auto addItem = [&](const AcDbEntity* ent) {
      CDimEntityItem item;
      item.m_id = id;
      item.m_strClass = s.cls->name();
      if (known) item.m_extents = measured[k].second;
      if (known || (ent != nullptr && ent->getGeomExtents(item.m_extents) == Acad::eOk)) {
        const AcGePoint3d lo = item.m_extents.minPoint(), hi = item.m_extents.maxPoint();
        item.m_ptCentre = AcGePoint3d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0.0);
      }
      m_items.push_back(std::move(item));
      CFeaturePoint tmpl;
      tmpl.m_nEntity = static_cast<int>(m_items.size()) - 1;
      return tmpl;
    };
    // Lines, arcs, points and circles need nothing more than the walk read
    // (an entity whose extents it could not read has none).
    switch (s.kind) {
      case Kind::kLine:
        addItem(nullptr);
        ChainCurve(id, isOutline(id), outlineIds);
        continue;
      case Kind::kArc: {
        CFeaturePoint p = addItem(nullptr);
        ChainCurve(id, isOutline(id), outlineIds);
        if (!m_chained.contains(id)) {
          p.m_bCentre = 1;
          CentreLineRule(s.at, p, false, 0.0);
        }
        continue;
      }
      case Kind::kPoint: {
        CFeaturePoint p = addItem(nullptr);
        p.m_pt = s.at;
        m_pointsXY.push_back(p);
        continue;
      }
      case Kind::kCircle: {
        CFeaturePoint p = addItem(nullptr);
        p.m_bCentre = 1;
        CentreLineRule(s.at, p, false, 0.0);
        continue;
      }
      case Kind::kPolyline: {
        // The rules that read an outline or a hole polyline whole (its
        // chamfers, its extreme points) get the polyline itself, below; the
        // rest read the vertices the walk kept.
        if (isOutline(id) || m_config.m_bHolePlineBSide) break;
        const CFeaturePoint tmpl = addItem(nullptr);
        thread_local dv::PlinePath kept;
        kept.v.assign(verts.begin() + s.first, verts.begin() + s.first + s.count);
        kept.closed = s.closed;
        if (m_config.m_bPlineAutoDim) {
          CollectPlinePoints(kept, nullptr, tmpl, Mode::kOrdinary, false, true, m_config.m_bOplineAutoDim);
        } else if (m_config.m_bOplineAutoDim) {
          CollectPlinePoints(kept, nullptr, tmpl, Mode::kOrdinary, false, false, true);
        }
        continue;
      }
      case Kind::kOther:
        break;
    }
    // The rest is read from the entity itself; a block reference, which the
    // walk leaves without extents, is measured here.
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    const CFeaturePoint tmpl = addItem(ent);

    if (m_config.m_bBlockAutoDim && AcDbBlockReference::cast(ent)) {
      const AcGePoint3d at = AcDbBlockReference::cast(ent)->position();
      CString code;
      double size = 0.0;
      ReadMark(ent, code, size);
      ent.close();
      CString name;
      GetBlockName(id, name);
      name.MakeUpper();
      if (name.Find(L"ARROW_") >= 0) continue;
      CFeaturePoint p = tmpl;
      p.m_bBlock = 1;
      p.m_bMark = IsMarkCode(code) ? 1 : 0;
      CentreLineRule(AcGePoint3d(at.x, at.y, at.z), p, true, size);
      continue;
    }
    if (m_config.m_bPointAutoDim && AcDbPoint::cast(ent)) {
      CFeaturePoint p = tmpl;
      p.m_pt = AcDbPoint::cast(ent)->position();
      m_pointsXY.push_back(p);
      ent.close();
      continue;
    }
    if (m_config.m_bCircleAutoDim && AcDbCircle::cast(ent)) {
      CFeaturePoint p = tmpl;
      p.m_bCentre = 1;
      const AcGePoint3d centre = AcDbCircle::cast(ent)->center();
      ent.close();
      CentreLineRule(centre, p, false, 0.0);
      continue;
    }
    if (auto* pl = AcDbPolyline::cast(ent)) {
      const bool outline = isOutline(id);
      const dv::PlinePath& path = pl->path();
      if (m_config.m_bBplineAutoDim && !candidates.empty() && outline) {
        CollectPlinePoints(path, pl, tmpl, Mode::kBoundary, true, m_config.m_bPlineAutoDim, m_config.m_bOplineAutoDim);
        FindPlineChamfers(pl);
      } else if (m_config.m_bPlineAutoDim) {
        CollectPlinePoints(path, pl, tmpl, Mode::kOrdinary, outline, true, m_config.m_bOplineAutoDim);
        if (outline) FindPlineChamfers(pl);
      } else if (m_config.m_bOplineAutoDim) {
        CollectPlinePoints(path, pl, tmpl, Mode::kOrdinary, outline, false, true);
      }
      ent.close();
      continue;
    }
    if (m_bWithDims) {
      if (auto* dim = AcDbOrdinateDimension::cast(ent)) {
        CFeaturePoint p = tmpl;
        p.m_pt = dim->definingPoint();
        p.m_nDimDec = dim->dimInt(L"DIMDEC");
        m_pointsXY.push_back(p);
      }
    }
    ent.close();
  }

  m_chainEnds.reset();
  m_centreLines.reset();
  DropChamferPoints();
  m_nPointCount = static_cast<int>(m_pointsXY.size());
  m_nItemCount = static_cast<int>(m_items.size());
}

void CAutoDimEngine::DropChamferPoints() {
  if (m_dropX.empty() && m_dropY.empty()) return;
  // Each dropped point takes out the first point of both axes still there
  // from its entity at its place: looked for among that entity's points
  // only, and taken out together at the end.
  std::unordered_map<int, std::vector<std::size_t>> byEntity;
  for (std::size_t i = 0; i < m_pointsXY.size(); ++i) byEntity[m_pointsXY[i].m_nEntity].push_back(i);
  std::vector<bool> gone(m_pointsXY.size(), false);
  for (const std::vector<CFeaturePoint>* list : {&m_dropX, &m_dropY}) {
    for (const CFeaturePoint& d : *list) {
      const auto it = byEntity.find(d.m_nEntity);
      if (it == byEntity.end()) continue;
      for (std::size_t i : it->second) {
        if (gone[i] || !m_pointsXY[i].m_pt.isEqualTo(d.m_pt)) continue;
        gone[i] = true;
        break;
      }
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_pointsXY.size(); ++i)
    if (!gone[i]) m_pointsXY[kept++] = m_pointsXY[i];
  m_pointsXY.resize(kept);
}

void CAutoDimEngine::ChainCurve(AcDbObjectId id, bool outline, const dv::IdSet& outlineIds) {
  if (m_chained.contains(id)) return;
  const std::size_t before = m_chained.size();
  AcDbPolyline* chain = nullptr;
  if (!m_chainEnds) ReadModelSpaceTables();
  // Autord's chain rule, with the run's table of chain ends.
  if (!dv::chainPickedCurves(id, chain, m_chained, autord::Rules::kChainPieces, m_chainEnds.get()) ||
      chain == nullptr) {
    delete chain;
    return;
  }
  std::unique_ptr<AcDbPolyline> owned(chain);
  if (chain->numVerts() < 3) return;
  if (!outline) {
    for (std::size_t i = before; i < m_chained.size() && !outline; ++i) outline = outlineIds.contains(m_chained[i]);
  }
  chain->setClosed(true);
  // The chain's extents and points are read while it is still the run's
  // own (appending changes neither), and taken back should the append fail.
  CDimEntityItem item;
  item.m_bKeep = false;
  item.m_bMade = true;
  item.m_strClass = L"AcDbPolyline";
  ChainExtents(chain, item.m_extents);
  const std::size_t sizes[] = {m_pointsXY.size(), m_pointsX.size(), m_pointsY.size(), m_dropX.size(), m_dropY.size()};
  CFeaturePoint tmpl;
  tmpl.m_nEntity = static_cast<int>(m_items.size());
  CollectPlinePoints(chain->path(), chain, tmpl, Mode::kOrdinary, outline, true, false);
  item.m_id = AppendToModelSpace(chain);
  if (item.m_id.isNull()) {
    std::vector<CFeaturePoint>* lists[] = {&m_pointsXY, &m_pointsX, &m_pointsY, &m_dropX, &m_dropY};
    for (std::size_t i = 0; i < std::size(lists); ++i) lists[i]->resize(sizes[i]);
    return;
  }
  owned.release();
  m_madeItems.push_back(m_items.size());
  m_items.push_back(std::move(item));
}

void CAutoDimEngine::ReadModelSpaceTables() {
  m_chainEnds = std::make_unique<dv::ChainEndTable>();
  m_centreLines = std::make_unique<CCenterLineTable>();
  if (dv::picksAnswerableFromTable()) {
    dv::forEachPickableInModelSpace(TableClasses(),
                                    [&](AcDbObjectId id, const AcDbEntity* ent) { FileInTables(id, ent); });
  }
  m_chainEnds->seal();
  m_centreLines->Seal();
}

void CAutoDimEngine::FileInTables(AcDbObjectId id, const AcDbEntity* ent) {
  m_chainEnds->add(id, ent);
  m_centreLines->Add(id, ent);
}

void CAutoDimEngine::CentreLineRule(const AcGePoint3d& p, const CFeaturePoint& tmpl, bool block, double markSize) {
  stCenterLine vertical, other;
  if (!m_centreLines) ReadModelSpaceTables();
  FindCenterLinesAtPoint(p, vertical, other, m_centreLines.get());
  const auto add = [&](std::vector<CFeaturePoint>& list, const AcGePoint3d& at) {
    CFeaturePoint fp = tmpl;
    fp.m_pt = at;
    list.push_back(fp);
  };
  if (vertical.found) {
    add(m_pointsX, vertical.start);
    add(m_pointsX, vertical.end);
  }
  if (other.found) {
    add(m_pointsY, other.start);
    add(m_pointsY, other.end);
  }
  if (vertical.found && other.found) return;
  if (vertical.found) return add(m_pointsY, p);
  if (other.found) return add(m_pointsX, p);
  if (block && markSize > kMarkSizeTol) {
    const double h = markSize / 2;
    add(m_pointsY, AcGePoint3d(p.x - h, p.y, 0.0));
    add(m_pointsY, AcGePoint3d(p.x + h, p.y, 0.0));
    add(m_pointsX, AcGePoint3d(p.x, p.y - h, 0.0));
    add(m_pointsX, AcGePoint3d(p.x, p.y + h, 0.0));
    return;
  }
  add(m_pointsXY, p);
}

void CAutoDimEngine::ExtremePoints(const AcDbPolyline* pl, const CFeaturePoint& tmpl) {
  stExtremeLists lists;
  GetPolylineExtremePoints(pl, lists);
  const auto add = [&](std::vector<CFeaturePoint>& list, const std::vector<AcGePoint3d>& pts) {
    for (const AcGePoint3d& at : pts) {
      CFeaturePoint fp = tmpl;
      fp.m_pt = at;
      list.push_back(fp);
    }
  };
  add(m_pointsY, lists.top);
  add(m_pointsY, lists.bottom);
  add(m_pointsX, lists.left);
  add(m_pointsX, lists.right);
}

void CAutoDimEngine::CollectPlinePoints(const dv::PlinePath& path, const AcDbPolyline* source,
                                        const CFeaturePoint& tmpl, Mode mode, bool outline, bool plineOn,
                                        bool oplineOn) {
  // The points are read from the polyline's path; a copy of it (vertices,
  // bulges, closed flag: all the rules read) is made only where the rules
  // change it: a last vertex on the first, an open polyline's last bulge.
  const dv::PlinePath* pl = &path;
  thread_local dv::PlinePath copy;
  const auto editable = [&]() -> dv::PlinePath& {
    if (pl != &copy) {
      copy = *pl;
      pl = &copy;
    }
    return copy;
  };
  int n = pl->numVerts();
  if (n < 2) return;
  if (Vertex(*pl, 0).isEqualTo(Vertex(*pl, n - 1))) {
    dv::PlinePath& edit = editable();
    edit.v.pop_back();
    edit.closed = true;
    --n;
  }
  // The rules that read a whole polyline get the source itself, or a
  // polyline made from the copy.
  const auto asPolyline = [&](std::optional<AcDbPolyline>& made) -> const AcDbPolyline* {
    if (pl != &copy) return source;
    made.emplace();
    for (int i = 0; i < n; ++i) {
      const dv::PathVertex& v = copy.v[static_cast<std::size_t>(i)];
      made->addVertexAt(static_cast<unsigned>(i), v.pt, v.bulge);
    }
    made->setClosed(copy.closed);
    return &*made;
  };
  const auto add = [&](const AcGePoint3d& at, bool centre) {
    CFeaturePoint fp = tmpl;
    fp.m_pt = at;
    fp.m_bCentre = centre ? 1 : 0;
    m_pointsXY.push_back(fp);
  };
  if (mode == Mode::kOrdinary && !pl->closed && oplineOn) {
    if (n >= 3 && AcGePoint2d(Vertex(*pl, 1).x, Vertex(*pl, 1).y).isEqualTo(AcGePoint2d(Vertex(*pl, n - 1).x, Vertex(*pl, n - 1).y)))
      add(Vertex(*pl, 0), false);
    return;
  }
  // An outline's extreme points come first; a hole's, after the polyline
  // rule's own switch.
  const bool off = mode == Mode::kOrdinary && !plineOn;
  if ((outline && m_config.m_bOutPlineBSide) || (!off && !outline && m_config.m_bHolePlineBSide)) {
    std::optional<AcDbPolyline> made;
    return ExtremePoints(asPolyline(made), tmpl);
  }
  if (off) return;

  thread_local std::vector<unsigned char> hit;  // the chamfered corners' first vertices
  hit.assign(static_cast<std::size_t>(n), 0);
  for (int v = 0; v < n; ++v) {
    if (MayBeChamfer(*pl, v, m_config.m_layout.m_dChamferDist) && ChamferCorner(*pl, v, tmpl)) {
      hit[static_cast<std::size_t>(v)] = 1;
      ++v;
    }
  }
  bool arcs = false;
  for (int i = 0; i < n; ++i) arcs = arcs || IsArc(*pl, i);
  if (!arcs) {
    for (int i = 0; i < n; ++i)
      if (!hit[static_cast<std::size_t>(i)]) add(Vertex(*pl, i), false);
    return;
  }
  if (!pl->closed) editable().v[static_cast<std::size_t>(n - 1)].bulge = 0.0;
  for (int i = 0; i < n; ++i) {
    if (hit[static_cast<std::size_t>(i)]) continue;
    const int m = (i + 1) % n, nn = (m + 1) % n;
    if (IsArc(*pl, i)) {
      if (i != 0) {
        add(ArcCentre(*pl, i), true);
      } else {
        const double b0 = pl->v[0].bulge;
        if (IsArc(*pl, n - 1) || IsArc(*pl, m) || std::fabs(b0) >= 1.0 || !pl->closed) add(ArcCentre(*pl, 0), false);
      }
      continue;
    }
    if (!IsArc(*pl, m)) {
      add(Vertex(*pl, m), false);
      continue;
    }
    if (IsArc(*pl, nn)) {
      add(ArcCentre(*pl, m), true);
    } else {
      AcGePoint3d k;
      if (LinesMeet(Vertex(*pl, i), Vertex(*pl, m), Vertex(*pl, (nn + 1) % n), Vertex(*pl, nn), k)) add(k, false);
      else add(ArcCentre(*pl, m), true);
    }
    ++i;  // vertex M is skipped
  }
}

bool CAutoDimEngine::ChamferCorner(const dv::PlinePath& pl, int v, const CFeaturePoint& tmpl) {
  AcGePoint3d k;
  if (!ChamferSegment(pl, v, m_config.m_layout.m_dChamferDist, k)) return false;
  const int n = pl.numVerts();
  const AcGePoint3d a = Vertex(pl, v), b = Vertex(pl, (v + 1) % n);
  double before = SegAngle(Vertex(pl, v == 0 ? n - 1 : v - 1), a);
  if (before > kPi) before -= kPi;
  if (before > kPi / 2) before = kPi - before;
  CFeaturePoint pa = tmpl, pb = tmpl;
  pa.m_pt = a;
  pb.m_pt = b;
  if (before <= kPi / 4) {
    m_pointsY.push_back(pa);
    m_dropY.push_back(pa);
    m_pointsX.push_back(pb);
    m_dropX.push_back(pb);
  } else {
    m_pointsX.push_back(pa);
    m_dropX.push_back(pa);
    m_pointsY.push_back(pb);
    m_dropY.push_back(pb);
  }
  return true;
}

bool CAutoDimEngine::FindPlineChamfers(const AcDbPolyline* pl) {
  const int n = static_cast<int>(pl->numVerts());
  AcDbExtents ext;
  pl->getGeomExtents(ext);
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  for (int i = 0; i < n; ++i) {
    AcGePoint3d k;
    if (!ChamferSegment(pl->path(), i, m_config.m_layout.m_dChamferDist, k)) continue;
    const AcGePoint3d a = Vertex(pl->path(), i), b = Vertex(pl->path(), (i + 1) % n);
    CChamferEntry entry;
    entry.m_dSize = k.distanceTo(a);
    entry.m_ptMid = AcGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0);
    const bool right = std::fabs(entry.m_ptMid.x - hi.x) < std::fabs(entry.m_ptMid.x - lo.x);
    const bool top = std::fabs(entry.m_ptMid.y - hi.y) < std::fabs(entry.m_ptMid.y - lo.y);
    entry.m_nCorner = top ? (right ? 3 : 0) : (right ? 2 : 1);
    m_chamfers.push_back(entry);
  }
  return !m_chamfers.empty();
}

namespace {

// The first coordinates of records whose fronts rise strictly, each with
// its record, in order: sorted blocks of bounded size under a list of the
// blocks' last coordinates, so that filing a record anywhere moves at most
// one block and the short list (most come at the end or near it).
class RecordFronts {
 public:
  struct Front {
    double key;
    std::size_t rec;
  };
  struct Pos {
    std::size_t block, at;  // block == blocks' count: past the last front
  };

  bool empty() const { return blocks_.empty(); }
  double lastKey() const { return lasts_.back(); }
  // The first front a scan stops at for a point at k, the first for which
  // k - front is not above the tolerance (k a number): answers it (null
  // when there is none) and its place in pos (past the last for none).
  // Most points repeat a front exactly: a small cache of such answers by
  // coordinate holds while no front is filed or moved.
  const Front* find(double k, Pos& pos) {
    Slot& slot = cache_[SlotOf(k)];
    if (slot.changes == changes_ && slot.key == k) {
      pos = slot.pos;
      return slot.front;
    }
    pos = search(k);
    if (isEnd(pos)) return nullptr;
    const Front* f = &at(pos);
    if (f->key == k) slot = {k, pos, f, changes_};
    return f;
  }
  bool isEnd(Pos p) const { return p.block == blocks_.size(); }
  const Front& at(Pos p) const { return blocks_[p.block][p.at]; }
  // The fronts before and after a place (null: none).
  const Front* before(Pos p) const {
    if (isEnd(p)) return empty() ? nullptr : &blocks_.back().back();
    if (p.at > 0) return &blocks_[p.block][p.at - 1];
    return p.block > 0 ? &blocks_[p.block - 1].back() : nullptr;
  }
  const Front* after(Pos p) const {
    if (p.at + 1 < blocks_[p.block].size()) return &blocks_[p.block][p.at + 1];
    return p.block + 1 < blocks_.size() ? &blocks_[p.block + 1].front() : nullptr;
  }
  // A new key for the front at p that keeps the order.
  void setKey(Pos p, double key) {
    ++changes_;
    blocks_[p.block][p.at].key = key;
    if (p.at + 1 == blocks_[p.block].size()) lasts_[p.block] = key;
  }
  void append(Front f) { insert({blocks_.size(), 0}, f); }
  // Files f at p (before the front there), which keeps the order.
  void insert(Pos p, Front f) {
    ++changes_;
    if (blocks_.empty()) {
      blocks_.emplace_back();
      lasts_.push_back(f.key);
      p = {0, 0};
    } else if (isEnd(p)) {
      p = {blocks_.size() - 1, blocks_.back().size()};
    }
    std::vector<Front>& block = blocks_[p.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(p.at), f);
    lasts_[p.block] = block.back().key;
    if (block.size() < 2 * kBlock) return;
    std::vector<Front> upper(block.begin() + kBlock, block.end());
    block.resize(kBlock);
    lasts_[p.block] = block.back().key;
    const auto next = static_cast<std::ptrdiff_t>(p.block + 1);
    lasts_.insert(lasts_.begin() + next, upper.back().key);
    blocks_.insert(blocks_.begin() + next, std::move(upper));
  }
  template <class F>
  void forEach(F&& f) const {
    for (const std::vector<Front>& block : blocks_)
      for (const Front& front : block) f(front);
  }

 private:
  struct Slot {
    double key = 0.0;
    Pos pos{0, 0};
    const Front* front = nullptr;  // the front at pos, while nothing changes
    std::uint64_t changes = 0;     // changes_ when the slot was written
  };
  static constexpr std::size_t kBlock = 64;
  static constexpr int kSlotBits = 11;

  static std::size_t SlotOf(double k) {
    return static_cast<std::size_t>((std::bit_cast<std::uint64_t>(k) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }
  Pos search(double k) const {
    const auto passed = [k](double front) { return k - front > kRecordMergeTol; };
    const std::size_t b = static_cast<std::size_t>(std::partition_point(lasts_.begin(), lasts_.end(), passed) -
                                                   lasts_.begin());
    if (b == blocks_.size()) return {b, 0};
    const std::vector<Front>& block = blocks_[b];
    const auto at = std::partition_point(block.begin(), block.end(), [&](const Front& f) { return passed(f.key); });
    return {b, static_cast<std::size_t>(at - block.begin())};
  }

  std::vector<std::vector<Front>> blocks_;
  std::vector<double> lasts_;
  std::uint64_t changes_ = 1;  // counts the fronts filed and moved
  std::vector<Slot> cache_ = std::vector<Slot>(std::size_t{1} << kSlotBits);
};

}  // namespace

int CAutoDimEngine::BuildXRecords(std::vector<CDimPointRecord>& out) { return BuildRecords(out, true); }
int CAutoDimEngine::BuildYRecords(std::vector<CDimPointRecord>& out) { return BuildRecords(out, false); }

int CAutoDimEngine::BuildRecords(std::vector<CDimPointRecord>& out, bool byX) {
  double AcGePoint3d::*const keyOf = byX ? &AcGePoint3d::x : &AcGePoint3d::y;
  double AcGePoint3d::*const otherOf = byX ? &AcGePoint3d::y : &AcGePoint3d::x;
  const auto key = [keyOf](const CFeaturePoint& p) { return p.m_pt.*keyOf; };
  const auto other = [otherOf](const CFeaturePoint& p) { return p.m_pt.*otherOf; };
  // A point goes into the first record, in list order, whose first point's
  // coordinate is not more than the tolerance below its own: into that
  // record when it lies within the tolerance, before it otherwise (after
  // the last record when there is none), its place among the record's
  // points the first whose other coordinate is not the tolerance below its
  // own. The points for both axes come first, then this axis's own.
  const auto passes = [&](const CFeaturePoint& p, const CFeaturePoint& q) {
    return !(other(p) - other(q) < kRecordMergeTol);
  };
  const auto addTo = [&](CDimPointRecord& rec, const CFeaturePoint& p) {
    rec.m_points.insert(std::find_if_not(rec.m_points.begin(), rec.m_points.end(),
                                         [&](const CFeaturePoint& q) { return passes(p, q); }),
                        p);
  };
  const auto fresh = [](const CFeaturePoint& p) {
    CDimPointRecord rec;
    rec.m_points.push_back(p);
    return rec;
  };
  const auto scan = [&](std::vector<CDimPointRecord>& list, const CFeaturePoint& p) {
    for (auto rec = list.begin(); rec != list.end(); ++rec) {
      const double d = key(p) - key(rec->m_points.front());
      if (std::fabs(d) <= kRecordMergeTol) return addTo(*rec, p);
      if (d <= -kRecordMergeTol) {
        list.insert(rec, fresh(p));
        return;
      }
    }
    list.push_back(fresh(p));
  };
  const std::vector<CFeaturePoint>& own = byX ? m_pointsX : m_pointsY;
  const std::vector<CFeaturePoint>* const lists[] = {&m_pointsXY, &own};
  const int filed = static_cast<int>(m_pointsXY.size() + own.size());

  // While the records' first coordinates rise strictly along the list, the
  // records the scan passes over are those below a bound, and the list is
  // kept as its sorted first coordinates, bisected. A merge that moves a
  // record's first point past a neighbour's (the tolerance lets chains of
  // close points drift) ends that: the rest goes by the plain scan.
  std::vector<CDimPointRecord> recs;
  recs.swap(out);
  // While the fronts stay in order, a record is drafted as the addresses
  // of its points, in order (the points stay where they are: in the lists
  // and in the records handed in, which are not changed meanwhile), with
  // what is known of its points' other coordinates: the largest (NaN left
  // out; minus infinity for none), the last one's, and whether they rise
  // along it (none NaN), which lets a point find its place by bisection.
  // Each record's points are copied once, when the drafts become records.
  struct Draft {
    std::vector<const CFeaturePoint*> points;
    double top, last;
    bool rising;
  };
  const auto draftOf = [&](Draft& d) {
    d.top = -std::numeric_limits<double>::infinity();
    d.rising = true;
    for (auto q = d.points.begin(); q != d.points.end(); ++q) {
      const double o = other(**q);
      if (std::isnan(o) || (q != d.points.begin() && !(other(**std::prev(q)) <= o))) d.rising = false;
      if (o > d.top) d.top = o;
    }
    d.last = other(*d.points.back());
  };
  std::vector<Draft> drafts;  // recs' records first, then the new ones
  RecordFronts fronts;
  bool ordered = true;
  for (std::size_t i = 0; i < recs.size() && ordered; ++i) {
    const double k = key(recs[i].m_points.front());
    ordered = !std::isnan(k) && (fronts.empty() || fronts.lastKey() < k);
    fronts.append({k, i});
  }
  if (!ordered) {
    out.swap(recs);
    for (const std::vector<CFeaturePoint>* points : lists)
      for (const CFeaturePoint& p : *points) scan(out, p);
    return filed;
  }
  drafts.resize(recs.size());
  for (std::size_t i = 0; i < recs.size(); ++i) {
    for (const CFeaturePoint& p : recs[i].m_points) drafts[i].points.push_back(&p);
    draftOf(drafts[i]);
  }
  // Files p in the draft (not empty) and updates what is known of it.
  constexpr int kBackwardTries = 8;
  // A new record gets room for this many points at once: most records
  // gather many, and growing from one point reallocated their lists over
  // and over.
  constexpr std::size_t kDraftRoom = 16;
  const auto file = [&](Draft& d, const CFeaturePoint& p) {
    auto& pts = d.points;
    const double o = other(p);
    const auto passed = [&](const CFeaturePoint* q) { return passes(p, *q); };
    if (std::isnan(o) || o - d.top >= kRecordMergeTol) {
      // Most points come the tolerance above every point of their record:
      // they pass all (as NaN does).
      d.rising = d.rising && d.last <= o;
      pts.push_back(&p);
    } else if (!d.rising) {
      pts.insert(std::find_if_not(pts.begin(), pts.end(), passed), &p);
    } else {
      // In a rising record the points passed over are a prefix; its end
      // lies mostly among the last few points (a corner drawn just before
      // its neighbour), so those are tried first.
      auto place = pts.end();
      for (int tries = 0; place != pts.begin() && !passed(*std::prev(place)); ++tries, --place) {
        if (tries == kBackwardTries) {
          place = std::partition_point(pts.begin(), place, passed);
          break;
        }
      }
      const auto at = pts.insert(place, &p);
      d.rising = (at == pts.begin() || other(**std::prev(at)) <= o) &&
                 (std::next(at) == pts.end() || o <= other(**std::next(at)));
    }
    d.last = other(*pts.back());
    if (o > d.top) d.top = o;
  };
  bool inListOrder = true;  // every record filed after the last
  // The drafts as records, in list order.
  const auto listed = [&] {
    std::vector<CDimPointRecord> list;
    list.reserve(drafts.size());
    const auto take = [&](std::size_t i) {
      CDimPointRecord& rec = i < recs.size() ? list.emplace_back(std::move(recs[i])) : list.emplace_back();
      std::vector<CFeaturePoint> pts;
      pts.reserve(drafts[i].points.size());
      for (const CFeaturePoint* q : drafts[i].points) pts.push_back(*q);
      rec.m_points = std::move(pts);  // after the copy: drafts may point into the old ones
      drafts[i].points = {};
    };
    if (inListOrder) {
      for (std::size_t i = 0; i < drafts.size(); ++i) take(i);
    } else {
      fronts.forEach([&](const RecordFronts::Front& f) { take(f.rec); });
    }
    return list;
  };
  // True when k fits strictly between two neighbouring fronts.
  const auto fits = [](const RecordFronts::Front* before, const RecordFronts::Front* after, double k) {
    return (before == nullptr || before->key < k) && (after == nullptr || k < after->key);
  };

  // Files points from it on while the fronts stay in order; answers the
  // first point left for the scan (end when none).
  const auto fileOrdered = [&](const CFeaturePoint* it, const CFeaturePoint* end) {
    for (; it != end; ++it) {
      const CFeaturePoint& p = *it;
      const double k = p.m_pt.*keyOf;
      if (std::isnan(k)) return it;
      RecordFronts::Pos at;
      const RecordFronts::Front* const f = fronts.find(k, at);
      if (f != nullptr && std::fabs(k - f->key) <= kRecordMergeTol) {
        Draft& d = drafts[f->rec];
        const double o = p.m_pt.*otherOf;
        if (!std::isnan(o) && o - d.top >= kRecordMergeTol) {
          // The common case of file(): the point passes all, and the
          // record's front stays.
          d.rising = d.rising && d.last <= o;
          d.top = d.last = o;
          d.points.push_back(&p);
          continue;
        }
        file(d, p);
        const double front = key(*d.points.front());
        if (front == f->key) continue;
        if (!fits(fronts.before(at), fronts.after(at), front)) return it + 1;
        fronts.setKey(at, front);
        continue;
      }
      if (!fits(fronts.before(at), f, k)) return it;
      inListOrder = inListOrder && f == nullptr;
      fronts.insert(at, {k, drafts.size()});
      Draft& d = drafts.emplace_back();
      d.points.reserve(kDraftRoom);
      d.points.push_back(&p);
      draftOf(d);
    }
    return end;
  };
  for (const std::vector<CFeaturePoint>* points : lists) {
    const CFeaturePoint* it = points->data();
    const CFeaturePoint* const end = it + points->size();
    if (ordered) {
      it = fileOrdered(it, end);
      if (it != end) {
        out = listed();
        ordered = false;
      }
    }
    for (; it != end; ++it) scan(out, *it);
  }
  if (ordered) out = listed();
  return filed;
}
