// Free placement: where a record's leader end goes before any search, the
// overlap test of a dimension's text against the drawing, the search of a
// free text position, the move of a leader end beyond the extents and the
// final pass that restaggers the placed records of one axis and straightens
// their jogged leaders where a straight one is free.

#include "freeplace.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ads/ads.h"
#include "ads/selset.h"
#include "db/dbopened.h"
#include "db/dbhittest.h"
#include "db/dbspatial.h"
#include "editor/ssget.h"
#include "editor/ucs.h"
#include "ge/geboxindex.h"

namespace {

// A dimension of x measures x and its leader runs along y; one of y is the
// mirror case. The coordinate is the measured one, along the other.
double FreeCoord(bool x, const AcGePoint3d& p) { return x ? p.x : p.y; }
double FreeAlong(bool x, const AcGePoint3d& p) { return x ? p.y : p.x; }
AcGePoint3d FreeAt(bool x, double coord, double along, double z = 0.0) {
  return x ? AcGePoint3d(coord, along, z) : AcGePoint3d(along, coord, z);
}

// The entities a crossing polygon through the four corners selects (shown
// entities of model space, found through the model-space index).
std::vector<AcDbObjectId> FreeCrossing(const AcGePoint3d (&c)[4]) {
  const ads_point p0 = {c[0].x, c[0].y, 0.0}, p1 = {c[1].x, c[1].y, 0.0}, p2 = {c[2].x, c[2].y, 0.0},
                  p3 = {c[3].x, c[3].y, 0.0};
  resbuf* polygon = acutBuildList(RT3DPOINT, p0, RT3DPOINT, p1, RT3DPOINT, p2, RT3DPOINT, p3, 0);
  ads_name ss = {0, 0};
  const int rc = acedSSGet(L"CP", polygon, nullptr, nullptr, ss);
  acutRelRb(polygon);
  std::vector<AcDbObjectId> out;
  if (rc != RTNORM) return out;
  Adesk::Int32 n = 0;
  acedSSLength(ss, &n);
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) out.push_back(id);
  }
  acedSSFree(ss);
  return out;
}

bool FreeIsOrdinateDim(AcDbObjectId id) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return false;
  const bool dim = AcDbOrdinateDimension::cast(ent) != nullptr;
  ent.close();
  return dim;
}

// The defining point, leader end and axis of a dimension; false when it
// does not open.
bool FreeReadDim(AcDbObjectId id, AcGePoint3d& d, AcGePoint3d& l, bool& x) {
  dv::Opened<AcDbOrdinateDimension> dim;
  if (id.isNull() || dim.open(id, AcDb::kForRead) != Acad::eOk) return false;
  d = dim->definingPoint();
  l = dim->leaderEndPoint();
  x = dim->isUsingXAxis();
  dim.close();
  return true;
}

template <typename Edit>
bool FreeEditDim(AcDbObjectId id, Edit edit) {
  if (id.isNull()) return false;
  dv::Opened<AcDbOrdinateDimension> dim(id, AcDb::kForWrite);
  if (!dim) return false;
  edit(dim);
  dim->draw();
  dim.close();
  NoteDimChanged(id);
  return true;
}

// The overlap test's two polygons: the text box grown by kTextBoxGrowth,
// and the strip along the leader from d to l, short of both ends.
void FreeTextPolygon(const AcDbExtents& box, AcGePoint3d (&c)[4]) {
  const double g = kTextBoxGrowth;
  const AcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  c[0] = {hi.x + g, hi.y + g, 0.0};
  c[1] = {lo.x - g, hi.y + g, 0.0};
  c[2] = {lo.x - g, lo.y - g, 0.0};
  c[3] = {hi.x + g, lo.y - g, 0.0};
}
void FreeLeaderPolygon(const AcGePoint3d& d, const AcGePoint3d& l, bool x, AcGePoint3d (&c)[4]) {
  const double g = kTextBoxGrowth;
  const double dir = FreeAlong(x, l) >= FreeAlong(x, d) ? 1.0 : -1.0;
  const double a0 = FreeAlong(x, d) + dir * kLeaderStripInset, a1 = FreeAlong(x, l) - dir * kLeaderStripInset;
  c[0] = FreeAt(x, FreeCoord(x, d) + g, a0);
  c[1] = FreeAt(x, FreeCoord(x, d) - g, a0);
  c[2] = FreeAt(x, FreeCoord(x, l) - g, a1);
  c[3] = FreeAt(x, FreeCoord(x, l) + g, a1);
}

// ---- the run's index ----

using Key = dv::BoxIndex2d::Key;

bool FreeSamePoint(const AcGePoint3d& a, const AcGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A polygon of the overlap test as the crossing selection takes it (its
// corners from the UCS to the WCS), and the box the selection asks the
// model-space index about.
struct FreePolygon {
  AcGePoint2dArray corners;
  dv::Box2d box;
  explicit FreePolygon(const AcGePoint3d (&c)[4]) {
    for (const AcGePoint3d& p : c) {
      const ads_point u = {p.x, p.y, 0.0};
      ads_point w = {0.0, 0.0, 0.0};
      acdbUcs2Wcs(u, w, false);
      corners.append(AcGePoint2d(w[0], w[1]));
    }
    box = dv::Box2d(corners[0], corners[0]);
    for (const AcGePoint2d& p : corners) {
      box.min.set(std::min(box.min.x, p.x), std::min(box.min.y, p.y));
      box.max.set(std::max(box.max.x, p.x), std::max(box.max.y, p.y));
    }
    box = dv::spatialQueryBox(box);
  }
};

CFreePlaceIndex* g_freeIndex = nullptr;  // the index alive, if any

// Too many steps for an int: the search would never end anyway.
int FreeStepCount(double distance, double step) {
  const double n = std::floor(std::fabs(distance) / step);
  return n < static_cast<double>(INT_MAX) ? static_cast<int>(n) : INT_MAX;
}

}  // namespace

bool GetDimTextExtents(AcDbObjectId dimId, AcDbExtents& box) {
  dv::Opened<AcDbOrdinateDimension> dim;
  if (dimId.isNull() || dim.open(dimId, AcDb::kForRead) != Acad::eOk) return false;
  AcDbVoidPtrArray pieces;
  const bool exploded = dim->explode(pieces) == Acad::eOk;
  dim.close();
  bool found = false, seen = false;
  for (void* p : pieces) {
    std::unique_ptr<AcDbEntity> ent(static_cast<AcDbEntity*>(p));
    if (seen || AcDbMText::cast(ent.get()) == nullptr) continue;
    seen = true;  // the first text piece is the dimension's text
    AcDbExtents e;
    if (ent->getGeomExtents(e) == Acad::eOk) {
      box = e;
      found = true;
    }
  }
  return exploded && found;
}

bool IsDimTextBlocked(AcDbObjectId dimId, bool checkLeader) {
  if (g_freeIndex != nullptr) return g_freeIndex->IsTextBlocked(dimId, checkLeader);
  AcGePoint3d d, l;
  bool x = true;
  if (!FreeReadDim(dimId, d, l, x)) return false;
  AcDbExtents box;
  // No text piece: nothing of the dimension can hide anything.
  if (!GetDimTextExtents(dimId, box)) return false;
  AcGePoint3d text[4];
  FreeTextPolygon(box, text);
  const std::vector<AcDbObjectId> under = FreeCrossing(text);
  const bool blocked = under.size() >= 2 || (under.size() == 1 && under.front() != dimId);
  if (blocked || !checkLeader) return blocked;

  // A strip along the leader, short of both ends, meets another dimension.
  AcGePoint3d strip[4];
  FreeLeaderPolygon(d, l, x, strip);
  const std::vector<AcDbObjectId> along = FreeCrossing(strip);
  return std::any_of(along.begin(), along.end(),
                     [&](const AcDbObjectId& id) { return id != dimId && FreeIsOrdinateDim(id); });
}

// One shown entity of model space in the index. An ordinate dimension
// carries its picture: the exploded pieces with their boxes, its text's box
// and the two points it was exploded for; any other entity is opened and
// hit-tested when a polygon comes near it.
struct FreeEntry {
  struct Piece {
    std::unique_ptr<AcDbEntity> ent;
    bool bounded = false;
    dv::Box2d box;
  };
  AcDbObjectId id;
  bool shown = false;
  bool bounded = false;  // box holds the entity's box; otherwise it is asked about everywhere
  dv::Box2d box;
  bool dim = false;  // an ordinate dimension, with its picture below
  AcGePoint3d d, l;
  bool x = true;
  std::vector<Piece> pieces;
  bool hasText = false;
  AcDbExtents text;
  int textBlocked = -1;  // the last answer for the text, -1 while there is none
};

struct CFreePlaceIndex::Impl {
  std::unordered_map<Key, FreeEntry> entries;
  dv::BoxIndex2d shown;                  // the shown entries with a box
  std::unordered_set<Key> unbounded;     // the shown entries without one
  dv::BoxIndex2d answered;               // the text polygons' boxes of the remembered answers
  std::vector<AcDbObjectId> noted;       // to look at again

  static FreeEntry Read(const AcDbEntity* ent, AcDbObjectId id);
  void Index(const FreeEntry& e);
  void Unindex(const FreeEntry& e);
  void Forget(const dv::Box2d& box, bool everywhere);
  void Update(AcDbObjectId id);
  void CatchUp();
  bool Crosses(const FreeEntry& e, const FreePolygon& polygon) const;
  bool AnyCrosses(const FreePolygon& polygon, Key self, bool dimsOnly) const;
};

FreeEntry CFreePlaceIndex::Impl::Read(const AcDbEntity* ent, AcDbObjectId id) {
  FreeEntry e;
  e.id = id;
  e.shown = dv::isShownToSelections(ent);
  const auto* dim = AcDbOrdinateDimension::cast(ent);
  if (dim == nullptr) {
    e.bounded = dv::spatialBoxOf(ent, e.box);
    return e;
  }
  e.dim = true;
  e.d = dim->definingPoint();
  e.l = dim->leaderEndPoint();
  e.x = dim->isUsingXAxis();
  AcDbVoidPtrArray pieces;
  const bool exploded = dim->explode(pieces) == Acad::eOk;
  bool seen = false, any = false;
  e.bounded = true;
  for (void* p : pieces) {
    FreeEntry::Piece piece;
    piece.ent.reset(static_cast<AcDbEntity*>(p));
    // An explode that fails shows nothing: its pieces are left out.
    if (!exploded) continue;
    if (!seen && AcDbMText::cast(piece.ent.get()) != nullptr) {
      seen = true;  // the first text piece is the dimension's text
      e.hasText = piece.ent->getGeomExtents(e.text) == Acad::eOk;
    }
    piece.bounded = dv::spatialBoxOf(piece.ent.get(), piece.box);
    if (!piece.bounded) e.bounded = false;
    else e.box = any ? e.box.joined(piece.box) : piece.box;
    any = any || piece.bounded;
    e.pieces.push_back(std::move(piece));
  }
  // Nothing to show: nothing to find either.
  if (e.pieces.empty()) e.shown = false;
  return e;
}

void CFreePlaceIndex::Impl::Index(const FreeEntry& e) {
  if (!e.shown) return;
  const Key key = e.id.handleValue();
  if (e.bounded) shown.insert(key, e.box);
  else unbounded.insert(key);
  Forget(e.box, !e.bounded);
}

void CFreePlaceIndex::Impl::Unindex(const FreeEntry& e) {
  const Key key = e.id.handleValue();
  answered.remove(key);  // its own answer goes with it
  if (!e.shown) return;
  shown.remove(key);
  unbounded.erase(key);
  Forget(e.box, !e.bounded);
}

// The remembered answers of the texts near box (everywhere: all of them).
void CFreePlaceIndex::Impl::Forget(const dv::Box2d& box, bool everywhere) {
  std::vector<Key> keys;
  if (everywhere) {
    for (auto& [key, e] : entries) e.textBlocked = -1;
    answered.clear();
    return;
  }
  answered.query(box, keys);
  for (Key key : keys) {
    answered.remove(key);
    if (auto it = entries.find(key); it != entries.end()) it->second.textBlocked = -1;
  }
}

void CFreePlaceIndex::Impl::Update(AcDbObjectId id) {
  const Key key = id.handleValue();
  auto it = entries.find(key);
  dv::Opened<AcDbEntity> ent;
  if (id.isNull() || ent.open(id, AcDb::kForRead) != Acad::eOk) {
    if (it != entries.end()) {
      Unindex(it->second);
      entries.erase(it);
    }
    return;
  }
  // A dimension whose two points are as they were keeps its picture.
  if (it != entries.end() && it->second.dim) {
    const auto* dim = AcDbOrdinateDimension::cast(ent);
    if (dim != nullptr && FreeSamePoint(dim->definingPoint(), it->second.d) &&
        FreeSamePoint(dim->leaderEndPoint(), it->second.l) && dim->isUsingXAxis() == it->second.x) {
      return;
    }
  }
  FreeEntry fresh = Read(ent, id);
  ent.close();
  if (it != entries.end()) {
    Unindex(it->second);
    it->second = std::move(fresh);
  } else {
    it = entries.emplace(key, std::move(fresh)).first;
  }
  Index(it->second);
}

void CFreePlaceIndex::Impl::CatchUp() {
  std::vector<AcDbObjectId> work;
  work.swap(noted);
  for (const AcDbObjectId& id : work) Update(id);
}

bool CFreePlaceIndex::Impl::Crosses(const FreeEntry& e, const FreePolygon& polygon) const {
  if (e.dim) {
    return std::any_of(e.pieces.begin(), e.pieces.end(), [&](const FreeEntry::Piece& p) {
      return (!p.bounded || p.box.meets(polygon.box)) && dv::entityCrossesPolygon(p.ent.get(), polygon.corners);
    });
  }
  dv::Opened<AcDbEntity> ent(e.id, AcDb::kForRead);
  return ent && dv::entityCrossesPolygon(ent, polygon.corners);
}

bool CFreePlaceIndex::Impl::AnyCrosses(const FreePolygon& polygon, Key self, bool dimsOnly) const {
  std::vector<Key> keys;
  shown.query(polygon.box, keys);
  keys.insert(keys.end(), unbounded.begin(), unbounded.end());
  return std::any_of(keys.begin(), keys.end(), [&](Key key) {
    if (key == self) return false;
    const auto it = entries.find(key);
    return it != entries.end() && (!dimsOnly || it->second.dim) && Crosses(it->second, polygon);
  });
}

CFreePlaceIndex::CFreePlaceIndex() : m_impl(std::make_unique<Impl>()) {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  std::vector<AcDbObjectId> ids;
  if (db != nullptr) {
    if (dv::Opened<AcDbBlockTableRecord> ms(db->modelSpaceId(), AcDb::kForRead); ms) ids = ms->entityIds();
  }
  std::vector<std::pair<Key, dv::Box2d>> boxes;
  for (const AcDbObjectId& id : ids) {
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    FreeEntry e = Impl::Read(ent, id);
    ent.close();
    if (!e.shown) continue;  // nothing changes it while the index lives
    const Key key = id.handleValue();
    if (e.bounded) boxes.emplace_back(key, e.box);
    else m_impl->unbounded.insert(key);
    m_impl->entries.emplace(key, std::move(e));
  }
  m_impl->shown.build(std::move(boxes));
  g_freeIndex = this;
}

CFreePlaceIndex::~CFreePlaceIndex() {
  if (g_freeIndex == this) g_freeIndex = nullptr;
}

void CFreePlaceIndex::Note(AcDbObjectId id) { m_impl->noted.push_back(id); }

bool CFreePlaceIndex::IsTextBlocked(AcDbObjectId dimId, bool checkLeader) {
  if (dimId.isNull()) return false;
  Impl& m = *m_impl;
  m.CatchUp();
  const Key key = dimId.handleValue();
  auto it = m.entries.find(key);
  if (it == m.entries.end()) {  // not shown: read for its own text
    m.Update(dimId);
    it = m.entries.find(key);
  }
  if (it == m.entries.end() || !it->second.dim || !it->second.hasText) return false;
  FreeEntry& e = it->second;
  if (e.textBlocked < 0) {
    AcGePoint3d c[4];
    FreeTextPolygon(e.text, c);
    const FreePolygon text(c);
    e.textBlocked = m.AnyCrosses(text, key, false) ? 1 : 0;
    m.answered.insert(key, text.box);
  }
  if (e.textBlocked != 0 || !checkLeader) return e.textBlocked != 0;
  AcGePoint3d c[4];
  FreeLeaderPolygon(e.d, e.l, e.x, c);
  return m.AnyCrosses(FreePolygon(c), key, true);
}

void NoteDimChanged(AcDbObjectId id) {
  if (g_freeIndex != nullptr && !id.isNull()) g_freeIndex->Note(id);
}

bool SetDimLeaderEnd(AcDbObjectId dimId, const AcGePoint3d& p) {
  return FreeEditDim(dimId, [&](AcDbOrdinateDimension* dim) { dim->setLeaderEndPoint(p); });
}

bool SetDimDefiningPoint(AcDbObjectId dimId, const AcGePoint3d& p) {
  return FreeEditDim(dimId, [&](AcDbOrdinateDimension* dim) { dim->setDefiningPoint(p); });
}

bool FindFreeTextPosition(AcDbObjectId dimId, const AcGePoint3d& d, const AcGePoint3d& l, CDimPointRecord& rec,
                          int levels, int k, int n, double b, double c, bool useXAxis, bool firstCall) {
  if (k >= levels) return false;
  if (k > 0) n /= 2;
  const bool x = useXAxis;
  const double f = k * c;
  // The trial point, as its cross and along coordinates.
  double pc = FreeCoord(x, l) + f, pa = FreeAlong(x, l);
  const double t0 = FreeAlong(x, l) - FreeAlong(x, d);
  const auto freeAt = [&](double shift) {
    SetDimLeaderEnd(dimId, FreeAt(x, pc, pa, l.z));
    if (IsDimTextBlocked(dimId, false)) return false;
    rec.m_dShift = shift;
    return true;
  };
  int i = firstCall ? (k > 0 && k < 31 ? n >> k : 0) : std::max(n - 1, 0);
  for (; i < n; ++i) {
    const double o = i * b;
    pa = FreeAlong(x, l) + o;  // along the leader from its end
    if (freeAt(f)) return true;
    const double t = o + t0;
    pa = FreeAlong(x, d) - t;  // mirrored through the defining point
    if (freeAt(f)) return true;
    pa = FreeAlong(x, d) + t;  // both again, shifted the other way across
    pc = FreeCoord(x, d) - f;
    if (freeAt(-f)) return true;
    pa = FreeAlong(x, d) - t;
    if (freeAt(-f)) return true;
    pc = FreeCoord(x, d) + f;
    pa = FreeAlong(x, d) + t;
    if (i > 0 && (i + 1) % 2 == 0 &&
        FindFreeTextPosition(dimId, d, l, rec, levels, k + 1, (i + 1) / 2, b, c, useXAxis, false))
      return true;
  }
  return false;
}

AcDbObjectId CAutoDimEngine::CreateDimForRecordFree(bool useXAxis, std::vector<CDimPointRecord>& records, int index,
                                                    const AcDbExtents& ext, bool datumFirst) {
  const CDimLayoutConfig& lay = m_config.m_layout;
  if (lay.m_strDimType != L"A" || index < 0 || static_cast<std::size_t>(index) >= records.size())
    return AcDbObjectId::kNull;
  const std::size_t at = static_cast<std::size_t>(index);
  if (records[at].m_points.empty()) return AcDbObjectId::kNull;
  const bool x = useXAxis;
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  const AcGePoint3d& datum = lay.m_ptDatum;
  CDimPointRecord* rec = &records[at];
  rec->m_bLowSide = 1;

  // First and last, as indices into the record's points: the datum point
  // first when the record lies on the datum's coordinate and holds it.
  const std::vector<CFeaturePoint>& pts = rec->m_points;
  std::size_t first = 0, last = pts.size() - 1;
  if (datumFirst && std::fabs(FreeCoord(x, pts.front().m_pt) - FreeCoord(x, datum)) < kRecordMergeTol) {
    for (std::size_t j = 0; j < pts.size(); ++j) {
      if (std::fabs(FreeAlong(x, pts[j].m_pt) - FreeAlong(x, datum)) < kRecordMergeTol) {
        first = last = j;
        break;
      }
    }
  }
  const AcGePoint3d pFirst = pts[first].m_pt, pLast = pts[last].m_pt;
  // The end nearer its edge of the extents defines the dimension.
  const bool useLast =
      std::fabs(FreeAlong(x, pLast) - FreeAlong(x, hi)) < std::fabs(FreeAlong(x, pFirst) - FreeAlong(x, lo));
  rec->m_nDefPointIndex = static_cast<int>(useLast ? last : first);
  const CFeaturePoint def = pts[useLast ? last : first];
  const double defAlong = FreeAlong(x, def.m_pt);
  rec->m_bLowSide = defAlong <= (x ? lay.m_dOabs177MidY : lay.m_dOabs177MidX) ? 1 : 0;

  if (lay.m_nOabs177IO == 1 && pts.size() > 1) {
    rec->m_bLowSide = rec->m_bLowSide ? 0 : 1;
  } else if (std::fabs(FreeAlong(x, pFirst) - FreeAlong(x, pLast)) > lay.m_dTowp) {
    // Too long for one dimension: the other end gets its own, next.
    CDimPointRecord other;
    other.m_points.push_back(pts[useLast ? first : last]);
    other.m_dTextOffset = 0.0;
    other.m_bLowSide = 1;
    records.insert(records.begin() + index + 1, other);
    rec = &records[at];
  }

  // Just outside the engine-made outline the point lies on, unless that
  // outline is the whole part.
  double a = 0.0;
  if (def.m_nEntity >= 0 && static_cast<std::size_t>(def.m_nEntity) < m_items.size()) {
    const CDimEntityItem& item = m_items[static_cast<std::size_t>(def.m_nEntity)];
    const bool whole = item.m_extents.minPoint().isEqualTo(lo) && item.m_extents.maxPoint().isEqualTo(hi);
    if (item.m_bMade && !item.m_extents.isEmpty() && !whole) {
      const double oLo = FreeAlong(x, item.m_extents.minPoint()), oHi = FreeAlong(x, item.m_extents.maxPoint());
      rec->m_bLowSide = (oLo + oHi) / 2 > defAlong ? 1 : 0;
      a = rec->m_bLowSide ? defAlong - oLo : oHi - defAlong;
    }
  }
  rec->m_dTextOffset = 0.0;

  const double exl = lay.m_dDimExl;
  const double lowEdge = FreeAlong(x, lo), highEdge = FreeAlong(x, hi);
  const bool nearEdge =
      std::fabs(defAlong - lowEdge) <= lay.m_dOabs177L || std::fabs(highEdge - defAlong) <= lay.m_dOabs177L;
  AcGePoint3d end;
  if (lay.m_nOabs177 == 1 || nearEdge || def.m_pt.isEqualTo(datum)) {
    rec->m_bPlaced = 1;
    rec->m_bLowSide = (lowEdge + highEdge) / 2 > defAlong ? 1 : 0;
    end = FreeAt(x, FreeCoord(x, def.m_pt) + rec->m_dTextOffset, rec->m_bLowSide ? lowEdge - exl : highEdge + exl);
  } else {
    rec->m_bPlaced = 0;
    end = FreeAt(x, FreeCoord(x, def.m_pt) + rec->m_dTextOffset,
                 rec->m_bLowSide ? defAlong - a - exl : defAlong + a + exl);
  }
  rec->m_idDim = MakeRecordDim(useXAxis, *rec, end);
  if (rec->m_idDim.isNull() || rec->m_bPlaced) return rec->m_idDim;

  // The text sits inside the part: search a free place for it, in steps
  // of a quarter of its length toward the edge on its side.
  AcDbExtents text;
  if (!GetDimTextExtents(rec->m_idDim, text)) return rec->m_idDim;
  const double step = (FreeAlong(x, text.maxPoint()) - FreeAlong(x, text.minPoint())) / 4.0;
  if (!(step > 0.0)) return rec->m_idDim;
  const double t = rec->m_bLowSide ? FreeAlong(x, text.minPoint()) : FreeAlong(x, text.maxPoint());
  const double e = rec->m_bLowSide ? lowEdge : highEdge;
  const int n = FreeStepCount(t - e, step);
  const double b = e < t ? -step : step;
  for (int k = 0; k < kFreeSearchLevels; ++k) {
    if (FindFreeTextPosition(rec->m_idDim, def.m_pt, end, *rec, kFreeSearchLevels, k, n, b, RowSpacing(), useXAxis,
                             true))
      break;
  }
  return rec->m_idDim;
}

AcDbObjectId CAutoDimEngine::UpdateLeaderEnd(std::vector<CDimPointRecord>& records, int index, const AcDbExtents& ext,
                                             bool /*unused*/) {
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return AcDbObjectId::kNull;
  CDimPointRecord& rec = records[static_cast<std::size_t>(index)];
  const double exl = m_config.m_layout.m_dDimExl;
  const bool low = rec.m_bLowSide != 0;
  const bool edited = FreeEditDim(rec.m_idDim, [&](AcDbOrdinateDimension* dim) {
    const bool x = dim->isUsingXAxis();
    AcGePoint3d l = dim->leaderEndPoint();
    const double a = low ? FreeAlong(x, ext.minPoint()) - exl : FreeAlong(x, ext.maxPoint()) + exl;
    (x ? l.y : l.x) = a;
    dim->setLeaderEndPoint(l);
  });
  if (!edited) return AcDbObjectId::kNull;
  rec.m_bPlaced = 1;
  return rec.m_idDim;
}

void CAutoDimEngine::ArrangeLeaders(std::vector<CDimPointRecord>& records, const AcDbExtents& ext) {
  // The records laid out beyond the extents, by their index.
  std::vector<std::size_t> placed;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].m_bPlaced) placed.push_back(i);
  if (placed.empty()) return;
  AcGePoint3d q0, l0;
  bool x = true;
  if (!FreeReadDim(records[placed.front()].m_idDim, q0, l0, x)) return;

  const CDimLayoutConfig& lay = m_config.m_layout;
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  const double midCoord = (FreeCoord(x, lo) + FreeCoord(x, hi)) / 2;
  const double midAlong = (FreeAlong(x, lo) + FreeAlong(x, hi)) / 2;
  const double lowEdge = FreeAlong(x, lo), highEdge = FreeAlong(x, hi);
  const double exl = lay.m_dDimExl, s = RowSpacing();
  const int count = static_cast<int>(placed.size());
  const auto recAt = [&](int h) -> CDimPointRecord& { return records[placed[static_cast<std::size_t>(h)]]; };

  int start = -1;
  for (int h = 0; h < count && start < 0; ++h)
    if (FreeCoord(x, recAt(h).m_points.front().m_pt) >= midCoord - kRowSideTol) start = h;
  if (start < 0) return;

  // The offset of record h on a side from the nearest placed record on that
  // side back toward the start, as the rows stagger.
  const auto lookBack = [&](int h, int d, unsigned char side, double defCoord) {
    if (h == start) return 0.0;
    for (int w = h - d; d > 0 ? w >= start : w <= start; w -= d) {
      const CDimPointRecord& prev = recAt(w);
      if (!prev.m_bPlaced || prev.m_bLowSide != side) continue;
      double off = d * (s + std::fabs(prev.m_dTextOffset)) + FreeCoord(x, prev.m_points.front().m_pt) - defCoord;
      if (d > 0 ? off <= kRowDeadBand : off >= -kRowDeadBand) off = 0.0;
      return off;
    }
    return 0.0;
  };
  const auto beyond = [&](unsigned char low, double coord) {
    return FreeAt(x, coord, low ? lowEdge - exl : highEdge + exl);
  };
  // A straight leader from p to the other side: DIMEXL beyond p, or DIMEXL
  // beyond the far edge when that lies within half of DIMEXL.
  const auto otherSide = [&](const AcGePoint3d& p, unsigned char low, bool& outside) {
    double a = FreeAlong(x, p) + (low ? exl : -exl);
    outside = low ? a >= highEdge - kFarEdgeShare * exl : a <= lowEdge + kFarEdgeShare * exl;
    if (outside) a = low ? highEdge + exl : lowEdge - exl;
    return FreeAt(x, FreeCoord(x, p), a);
  };
  const auto reverseTo = [](CDimPointRecord& rec, bool p2First) {
    if (!p2First) std::reverse(rec.m_points.begin(), rec.m_points.end());
  };

  const auto arrange = [&](int h, int d) {
    CDimPointRecord& rec = recAt(h);
    const AcDbObjectId id = rec.m_idDim;
    AcGePoint3d q, l;
    bool axis = x;
    if (!FreeReadDim(id, q, l, axis)) return;
    rec.m_dTextOffset = lookBack(h, d, rec.m_bLowSide, FreeCoord(x, q));
    l = beyond(rec.m_bLowSide, FreeCoord(x, q) + rec.m_dTextOffset);
    if (rec.m_dTextOffset != 0.0 && lay.m_strDimType == L"A") {
      bool outside = false;
      // A: a straight leader on the other side.
      SetDimLeaderEnd(id, otherSide(q, rec.m_bLowSide, outside));
      if (!IsDimTextBlocked(id, true)) {
        rec.m_bLowSide = rec.m_bLowSide ? 0 : 1;
        rec.m_bPlaced = outside ? 1 : 0;
        rec.m_dTextOffset = 0.0;
        return;
      }
      // B: from the record's other end point, on the other side.
      const bool qFirst = q.isEqualTo(rec.m_points.front().m_pt);
      const AcGePoint3d p2 = qFirst ? rec.m_points.back().m_pt : rec.m_points.front().m_pt;
      const bool p2First = !qFirst;
      SetDimDefiningPoint(id, p2);
      SetDimLeaderEnd(id, otherSide(p2, rec.m_bLowSide, outside));
      if (!IsDimTextBlocked(id, true)) {
        rec.m_bLowSide = rec.m_bLowSide ? 0 : 1;
        rec.m_bPlaced = outside ? 1 : 0;
        rec.m_dTextOffset = 0.0;
        reverseTo(rec, p2First);
        return;
      }
      // C: from the other end point, on the same side.
      SetDimLeaderEnd(id, l);
      if (!IsDimTextBlocked(id, true)) {
        rec.m_bPlaced = 0;
        reverseTo(rec, p2First);
        return;
      }
      // D: from the other end point, on its nearer side, when that is the
      // other side or the part is too low for rows on both sides.
      const unsigned char nearLow = FreeAlong(x, p2) < midAlong ? 1 : 0;
      if (nearLow != rec.m_bLowSide || highEdge - lowEdge < kSmallExtentsFactor * exl) {
        const double oldOffset = rec.m_dTextOffset;
        const unsigned char oldSide = rec.m_bLowSide;
        const unsigned char newSide = oldSide ? 0 : 1;
        const double newOffset = lookBack(h, d, newSide, FreeCoord(x, p2));
        if (std::fabs(newOffset) <= std::fabs(oldOffset) + kRowSideTol) {
          reverseTo(rec, p2First);
          rec.m_bLowSide = newSide;
          rec.m_dTextOffset = newOffset;
          SetDimLeaderEnd(id, beyond(newSide, FreeCoord(x, p2) + newOffset));
          if (!IsDimTextBlocked(id, true)) return;
          reverseTo(rec, p2First);
          rec.m_bLowSide = oldSide;
          rec.m_dTextOffset = oldOffset;
        }
      }
    }
    SetDimDefiningPoint(id, q);
    SetDimLeaderEnd(id, l);
  };
  for (int h = start; h < count; ++h) arrange(h, +1);
  for (int h = start - 1; h >= 0; --h) arrange(h, -1);
}
