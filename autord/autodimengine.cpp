#include "autodimengine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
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

// Segment i's chamfer test (steps 1 and 2): a short line at 45 degrees
// between two perpendicular lines, equally far from their corner K.
bool ChamferSegment(const dv::PlinePath& pl, int i, double chamferDist, AcGePoint3d& k) {
  const int n = pl.numVerts();
  if (n < 3) return false;
  const bool closed = pl.closed;
  const int segs = closed ? n : n - 1;
  if (i >= segs || (!closed && (i == 0 || i == segs - 1))) return false;
  const int prev = i == 0 ? n - 1 : i - 1, next = (i + 1) % n, after = (next + 1) % n;
  // The length first: most segments are longer than a chamfer.
  const AcGePoint3d a = Vertex(pl, i), b = Vertex(pl, next);
  if (a.distanceTo(b) > chamferDist) return false;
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
  for (const CDimEntityItem& item : m_items) {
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
  autord::GetIdsExtents(ids, candidates, all, true, &measured);
  const std::unordered_set<AcDbObjectId> outlineIds(candidates.begin(), candidates.end());
  const auto isOutline = [&](AcDbObjectId id) { return outlineIds.count(id) != 0; };
  m_items.reserve(m_items.size() + ids.size());

  for (std::size_t k = 0; k < ids.size(); ++k) {
    const AcDbObjectId& id = ids[k];
    const bool known = k < measured.size() && measured[k].first;
    if (known && m_config.m_bLineAutoDim) {
      // A line measured above needs no opening here: its item comes from
      // the measure, and the chain reads the line itself.
      const AcRxClass* cls = id.objectClass();
      if (cls != nullptr && cls->isDerivedFrom(AcDbLine::desc())) {
        CDimEntityItem item;
        item.m_id = id;
        item.m_strClass = cls->name();
        item.m_extents = measured[k].second;
        const AcGePoint3d lo = item.m_extents.minPoint(), hi = item.m_extents.maxPoint();
        item.m_ptCentre = AcGePoint3d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0.0);
        m_items.push_back(std::move(item));
        ChainCurve(id, isOutline(id), outlineIds);
        continue;
      }
    }
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    CDimEntityItem item;
    item.m_id = id;
    item.m_strClass = ent->isA()->name();
    if (known) item.m_extents = measured[k].second;
    if (known || ent->getGeomExtents(item.m_extents) == Acad::eOk) {
      const AcGePoint3d lo = item.m_extents.minPoint(), hi = item.m_extents.maxPoint();
      item.m_ptCentre = AcGePoint3d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0.0);
    }
    m_items.push_back(std::move(item));
    CFeaturePoint tmpl;
    tmpl.m_nEntity = static_cast<int>(m_items.size()) - 1;

    if (m_config.m_bLineAutoDim && AcDbLine::cast(ent)) {
      ent.close();
      ChainCurve(id, isOutline(id), outlineIds);
      continue;
    }
    if (m_config.m_bArcAutoDim && AcDbArc::cast(ent)) {
      const AcGePoint3d centre = AcDbArc::cast(ent)->center();
      ent.close();
      ChainCurve(id, isOutline(id), outlineIds);
      if (!m_chained.contains(id)) {
        CFeaturePoint p = tmpl;
        p.m_bCentre = 1;
        CentreLineRule(centre, p, false, 0.0);
      }
      continue;
    }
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
      if (m_config.m_bBplineAutoDim && !candidates.empty() && outline) {
        CollectPlinePoints(pl, tmpl, Mode::kBoundary, true, m_config.m_bPlineAutoDim, m_config.m_bOplineAutoDim);
        FindPlineChamfers(pl);
      } else if (m_config.m_bPlineAutoDim) {
        CollectPlinePoints(pl, tmpl, Mode::kOrdinary, outline, true, m_config.m_bOplineAutoDim);
        if (outline) FindPlineChamfers(pl);
      } else if (m_config.m_bOplineAutoDim) {
        CollectPlinePoints(pl, tmpl, Mode::kOrdinary, outline, false, true);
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

void CAutoDimEngine::ChainCurve(AcDbObjectId id, bool outline, const std::unordered_set<AcDbObjectId>& outlineIds) {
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
    for (std::size_t i = before; i < m_chained.size() && !outline; ++i) outline = outlineIds.count(m_chained[i]) != 0;
  }
  chain->setClosed(true);
  // The chain's extents and points are read while it is still the run's
  // own (appending changes neither), and taken back should the append fail.
  CDimEntityItem item;
  item.m_bKeep = false;
  item.m_bMade = true;
  item.m_strClass = L"AcDbPolyline";
  chain->getGeomExtents(item.m_extents);
  const std::size_t sizes[] = {m_pointsXY.size(), m_pointsX.size(), m_pointsY.size(), m_dropX.size(), m_dropY.size()};
  CFeaturePoint tmpl;
  tmpl.m_nEntity = static_cast<int>(m_items.size());
  CollectPlinePoints(chain, tmpl, Mode::kOrdinary, outline, true, false);
  item.m_id = AppendToModelSpace(chain);
  if (item.m_id.isNull()) {
    std::vector<CFeaturePoint>* lists[] = {&m_pointsXY, &m_pointsX, &m_pointsY, &m_dropX, &m_dropY};
    for (std::size_t i = 0; i < std::size(lists); ++i) lists[i]->resize(sizes[i]);
    return;
  }
  owned.release();
  m_items.push_back(std::move(item));
}

void CAutoDimEngine::ReadModelSpaceTables() {
  m_chainEnds = std::make_unique<dv::ChainEndTable>();
  m_centreLines = std::make_unique<CCenterLineTable>();
  if (dv::picksAnswerableFromTable()) {
    dv::forEachPickableInModelSpace({AcDbLine::desc(), AcDbArc::desc(), AcDbPolyline::desc()},
                                    [&](AcDbObjectId id, const AcDbEntity* ent) {
                                      m_chainEnds->add(id, ent);
                                      m_centreLines->Add(id, ent);
                                    });
  }
  m_chainEnds->seal();
  m_centreLines->Seal();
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

void CAutoDimEngine::CollectPlinePoints(const AcDbPolyline* source, const CFeaturePoint& tmpl, Mode mode,
                                        bool outline, bool plineOn, bool oplineOn) {
  // The points are read from the polyline's path; a copy of it (vertices,
  // bulges, closed flag: all the rules read) is made only where the rules
  // change it: a last vertex on the first, an open polyline's last bulge.
  const dv::PlinePath* pl = &source->path();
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
  std::optional<AcDbPolyline> made;
  if (outline && m_config.m_bOutPlineBSide) return ExtremePoints(asPolyline(made), tmpl);
  if (mode == Mode::kOrdinary && !plineOn) return;
  if (!outline && m_config.m_bHolePlineBSide) return ExtremePoints(asPolyline(made), tmpl);

  thread_local std::vector<bool> hit;
  hit.assign(static_cast<std::size_t>(n), false);
  for (int v = 0; v < n; ++v) {
    if (ChamferCorner(*pl, v, tmpl)) {
      hit[static_cast<std::size_t>(v)] = true;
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

int CAutoDimEngine::BuildXRecords(std::vector<CDimPointRecord>& out) { return BuildRecords(out, true); }
int CAutoDimEngine::BuildYRecords(std::vector<CDimPointRecord>& out) { return BuildRecords(out, false); }

int CAutoDimEngine::BuildRecords(std::vector<CDimPointRecord>& out, bool byX) {
  const std::vector<CFeaturePoint>& only = byX ? m_pointsX : m_pointsY;
  const std::size_t base = m_pointsXY.size();
  m_pointsXY.insert(m_pointsXY.end(), only.begin(), only.end());
  const auto key = [byX](const CFeaturePoint& p) { return byX ? p.m_pt.x : p.m_pt.y; };
  const auto other = [byX](const CFeaturePoint& p) { return byX ? p.m_pt.y : p.m_pt.x; };
  // A point goes into the first record, in list order, whose first point's
  // coordinate is not more than the tolerance below its own: into that
  // record when it lies within the tolerance, before it otherwise (after
  // the last record when there is none), its place among the record's
  // points the first whose other coordinate is not the tolerance below its
  // own.
  const auto passes = [&](const CFeaturePoint& p, const CFeaturePoint& q) {
    return !(other(p) - other(q) < kRecordMergeTol);
  };
  const auto addTo = [&](CDimPointRecord& rec, const CFeaturePoint& p) {
    rec.m_points.insert(std::find_if_not(rec.m_points.begin(), rec.m_points.end(),
                                         [&](const CFeaturePoint& q) { return passes(p, q); }),
                        p);
  };
  // The same in a record whose points' other coordinates do not fall along
  // it: the points passed over are a prefix, found by bisection. False when
  // the point broke that order.
  const auto addToRising = [&](CDimPointRecord& rec, const CFeaturePoint& p) {
    auto& pts = rec.m_points;
    // Most points come after every point of their record (a point the
    // last one lets pass, all do).
    const auto place = pts.empty() || passes(p, pts.back())
                           ? pts.end()
                           : std::partition_point(pts.begin(), pts.end(),
                                                  [&](const CFeaturePoint& q) { return passes(p, q); });
    const auto at = pts.insert(place, p);
    return (at == pts.begin() || other(*std::prev(at)) <= other(p)) &&
           (std::next(at) == pts.end() || other(p) <= other(*std::next(at)));
  };
  const auto rising = [&](const CDimPointRecord& rec) {
    return std::adjacent_find(rec.m_points.begin(), rec.m_points.end(),
                              [&](const CFeaturePoint& a, const CFeaturePoint& b) { return !(other(a) <= other(b)); }) ==
               rec.m_points.end() &&
           std::none_of(rec.m_points.begin(), rec.m_points.end(),
                        [&](const CFeaturePoint& q) { return std::isnan(other(q)); });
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

  // While the records' first coordinates rise strictly along the list, the
  // records the scan passes over are those below a bound, and the list is a
  // map from first coordinate to record, bisected. A merge that moves a
  // record's first point past a neighbour's (the tolerance lets chains of
  // close points drift) ends that: the rest goes by the plain scan.
  struct Passed {  // a first coordinate the scan passes over for a point at v
    double v;
  };
  struct Order {
    using is_transparent = void;
    bool operator()(double a, double b) const { return a < b; }
    bool operator()(double front, Passed p) const { return p.v - front > kRecordMergeTol; }
    bool operator()(Passed p, double front) const { return !(p.v - front > kRecordMergeTol); }
  };
  std::vector<CDimPointRecord> recs;
  recs.swap(out);
  std::map<double, std::size_t, Order> fronts;
  std::vector<char> risingPoints;  // of each record of recs
  bool ordered = true;
  for (std::size_t i = 0; i < recs.size() && ordered; ++i) {
    const double k = key(recs[i].m_points.front());
    ordered = !std::isnan(k) && (fronts.empty() || std::prev(fronts.end())->first < k);
    fronts.emplace_hint(fronts.end(), k, i);
    risingPoints.push_back(rising(recs[i]) ? 1 : 0);
  }
  const auto listed = [&] {
    std::vector<CDimPointRecord> list;
    list.reserve(recs.size());
    if (!ordered) list.swap(recs);
    else
      for (const auto& f : fronts) list.push_back(std::move(recs[f.second]));
    return list;
  };
  // True when k fits strictly between the neighbours of a place in the map.
  const auto fits = [&](auto before, auto after, double k) {
    return (before == fronts.end() || before->first < k) && (after == fronts.end() || k < after->first);
  };
  if (!ordered) out = listed();

  int merged = 0;
  for (const CFeaturePoint& p : m_pointsXY) {
    ++merged;
    const double k = key(p);
    if (ordered && std::isnan(k)) {
      out = listed();
      ordered = false;
    }
    if (!ordered) {
      scan(out, p);
      continue;
    }
    auto it = fronts.lower_bound(Passed{k});
    const auto before = it == fronts.begin() ? fronts.end() : std::prev(it);
    if (it != fronts.end() && std::fabs(k - it->first) <= kRecordMergeTol) {
      CDimPointRecord& rec = recs[it->second];
      char& risen = risingPoints[it->second];
      if (!risen) addTo(rec, p);
      else if (!addToRising(rec, p)) risen = 0;
      const double front = key(rec.m_points.front());
      if (front == it->first) continue;
      if (fits(before, std::next(it), front)) {
        const std::size_t index = it->second;
        fronts.emplace_hint(fronts.erase(it), front, index);
        continue;
      }
      out = listed();
      ordered = false;
      continue;
    }
    if (!fits(before, it, k)) {
      out = listed();
      ordered = false;
      scan(out, p);
      continue;
    }
    fronts.emplace_hint(it, k, recs.size());
    recs.push_back(fresh(p));
    risingPoints.push_back(std::isnan(other(p)) ? 0 : 1);
  }
  if (ordered) out = listed();
  m_pointsXY.resize(base);
  return merged;
}
