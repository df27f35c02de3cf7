// qev_fixdim: ordinate dimensions already in the drawing laid out again in
// rows on levels. Each keeps the point it dimensions and its own DIMDEC; the
// new ones measure from the origin, and carry the DIMLFAC, of the first
// selected entity when that is a dimension. Real dimensions (ADIM_STYLE not
// 0) are replaced by new ones; dimensions turned into plain entities
// (ADIM_STYLE 0: a leader and a text) get a new leader and their text moved
// to its end. An old dimension, or an old leader, goes only once its
// replacement is in the drawing, and the dimensions of each axis are laid
// out on their own, as if the selection held only them.

#include "fixdim.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "ads/ads.h"
#include "base/rblist.h"
#include "commonrules.h"
#include "dazcfg.h"
#include "db/dbopened.h"
#include "entityhelpers.h"
#include "explodedim.h"
#include "workers.h"
#include "entry/lispargs.h"

namespace {

// ADIM_STYLE when the file does not give it (or is missing): real
// dimensions, as the function's argument is documented to be.
constexpr int kFixDefaultAdimStyle = 1;

// What the first selected entity gives every new dimension when it is an
// ordinate dimension.
struct FixStart {
  AcGePoint3d origin;
  int dec = 0;
  double lfac = 1.0;
};

// The settings of one axis's run: levels and mid lines from its extents
// unless the file gives them, then the axis, origin and precision of the
// run whatever the file says.
CAutoDimConfig FixAxisSettings(const CString& path, const AcDbExtents& ext, const FixStart& start, bool useX) {
  CAutoDimConfig cfg;
  cfg.SetCommonDefaults();
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  cfg.m_layout.m_dOabs177MidX = (lo.x + hi.x) / 2;
  cfg.m_layout.m_dOabs177MidY = (lo.y + hi.y) / 2;
  cfg.m_layout.m_dVDimLevel = hi.y + kDimLevelBeyond;
  cfg.m_layout.m_dHDimLevel = hi.x + kDimLevelBeyond;
  if (!ReadDazCfg(path, cfg)) cfg.SetMissingFileFlags();
  cfg.m_layout.m_strDimType = useX ? L"X" : L"Y";
  cfg.m_layout.m_ptDatum = start.origin;
  cfg.m_text.m_nDimPrec = start.dec;
  cfg.m_text.m_nBlockDec = start.dec;
  return cfg;
}

// DIMLFAC of the run, and the DIMDEC of the dimension that gave the
// record's first point when there was one.
void FixKeepSettings(const CDimPointRecord& rec, double lfac) {
  dv::Opened<AcDbOrdinateDimension> dim(rec.m_idDim, AcDb::kForWrite);
  if (!dim) return;
  dim->setDimlfac(lfac);
  const int dec = rec.m_points.front().m_nDimDec;
  if (dec >= 0) dim->setDimdec(dec);
  dim.close();
}

void RelayRealDims(const std::vector<AcDbObjectId>& dims, bool useX, const CString& path, const FixStart& start) {
  if (dims.empty()) return;
  AcDbExtents ext;
  std::vector<AcDbObjectId> outline;
  autord::GetIdsExtents(dims, outline, ext, false);
  const CAutoDimConfig cfg = FixAxisSettings(path, ext, start, useX);
  CAutoDimEngine engine(dims, cfg, true);
  std::vector<CDimPointRecord> records;
  if (useX) engine.BuildXRecords(records);
  else engine.BuildYRecords(records);
  engine.CreateDimRowsAlongLevel(useX, records, ext);
  for (const CDimPointRecord& rec : records) {
    if (rec.m_idDim.isNull()) continue;  // no replacement: its old dimensions stay
    FixKeepSettings(rec, start.lfac);
    for (const CFeaturePoint& p : rec.m_points) EraseObject(engine.m_items[static_cast<std::size_t>(p.m_nEntity)].m_id);
  }
}

// The record's new dimension becomes its leader; the old text moves to the
// new text place and the old leader goes. When the new leader cannot be
// made, the new dimension goes instead and the old pieces stay as they were.
void ReplacePlainDim(CDimPointRecord& rec) {
  AcGePoint3d at;
  int left = 0;
  if (!ExplodeOrdinateDimPlain(rec.m_idDim, at, left)) {
    rec.EraseDim();
    return;
  }
  if (!MoveEntity(rec.m_idPlainText, at - rec.m_ptBase)) return;  // the old leader stays with its text
  dv::Opened<AcDbText> text;
  if (text.open(rec.m_idPlainText, AcDb::kForWrite) == Acad::eOk) {
    text->setHorizontalMode(left ? AcDb::kTextLeft : AcDb::kTextRight);
    text->setVerticalMode(AcDb::kTextVertMid);
    text.close();
  }
  EraseObject(rec.m_idPlainLeader);
}

void RelayPlainAxis(const std::vector<AcDbObjectId>& taken, CPlainDimAxis& axis, const CPlainDimAxis& other,
                    bool useX, const CString& path, const FixStart& start) {
  if (axis.records.empty()) return;
  std::unordered_set<AcDbObjectId> others;
  for (const CDimPointRecord& rec : other.records) {
    others.insert(rec.m_idPlainLeader);
    others.insert(rec.m_idPlainText);
  }
  std::vector<AcDbObjectId> own;
  for (const AcDbObjectId& id : taken)
    if (others.count(id) == 0) own.push_back(id);
  AcDbExtents ext;
  std::vector<AcDbObjectId> outline;
  autord::GetIdsExtents(own, outline, ext, false);
  CAutoDimConfig cfg = FixAxisSettings(path, ext, start, useX);
  cfg.m_layout.m_strDimLayer = axis.layer;
  cfg.m_layout.m_nDimLineColor = axis.color;
  // The records are the plain dimensions; the engine only lays them out.
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, true);
  engine.CreateDimRowsAlongLevel(useX, axis.records, ext);
  for (CDimPointRecord& rec : axis.records) {
    if (rec.m_idDim.isNull()) continue;
    FixKeepSettings(rec, start.lfac);
    ReplacePlainDim(rec);
  }
}

struct PlainText {
  AcDbObjectId id, layer;
  AcGePoint3d align;
  bool taken = false;
};

}  // namespace

void CollectPlainDims(const std::vector<AcDbObjectId>& ids, CPlainDimAxis& xs, CPlainDimAxis& ys) {
  std::vector<PlainText> texts;
  for (const AcDbObjectId& id : ids) {
    dv::Opened<AcDbText> text(id, AcDb::kForRead);
    if (!text) continue;
    texts.push_back({id, text->layerId(), text->alignmentPoint()});
    text.close();
  }
  for (const AcDbObjectId& id : ids) {
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    AcGePoint3d s, e, beforeEnd;
    bool leader = false;
    if (auto* line = AcDbLine::cast(ent)) {
      s = beforeEnd = line->startPoint();
      e = line->endPoint();
      leader = true;
    } else if (auto* pl = AcDbPolyline::cast(ent); pl != nullptr && pl->numVerts() > 1) {
      const unsigned last = pl->numVerts() - 1;
      pl->getPointAt(0, s);
      pl->getPointAt(last - 1, beforeEnd);
      pl->getPointAt(last, e);
      leader = true;
    }
    const AcDbObjectId layer = ent->layerId();
    ACHAR* layerName = ent->layer();
    const int color = ent->colorIndex();
    ent.close();
    const CString name(layerName ? layerName : L"");
    acutDelBuffer(layerName);
    if (!leader) continue;
    const bool horizontal = std::fabs(beforeEnd.y - e.y) < kPlainLeaderTol;
    if (!horizontal && std::fabs(beforeEnd.x - e.x) >= kPlainLeaderTol) continue;
    // Of the texts level with the end, the nearest one: a text that is
    // merely level with it belongs to another dimension.
    auto match = texts.end();
    for (auto t = texts.begin(); t != texts.end(); ++t) {
      if (t->taken || t->layer != layer) continue;
      if (std::fabs(horizontal ? e.y - t->align.y : e.x - t->align.x) >= kPlainLeaderTol) continue;
      if (match == texts.end() || e.distanceTo(t->align) < e.distanceTo(match->align)) match = t;
    }
    if (match == texts.end()) continue;
    match->taken = true;
    CPlainDimAxis& axis = horizontal ? ys : xs;
    CDimPointRecord rec;
    CFeaturePoint p;
    p.m_pt = s;
    rec.m_points.push_back(p);
    rec.m_bPlaced = 1;
    rec.m_idPlainLeader = id;
    rec.m_idPlainText = match->id;
    rec.m_ptBase = match->align;
    axis.records.push_back(rec);
    axis.layer = name;
    axis.color = color;
  }
  const auto sortAlong = [](CPlainDimAxis& axis, bool byX) {
    std::stable_sort(axis.records.begin(), axis.records.end(), [byX](const CDimPointRecord& a, const CDimPointRecord& b) {
      return byX ? a.m_points.front().m_pt.x < b.m_points.front().m_pt.x
                 : a.m_points.front().m_pt.y < b.m_points.front().m_pt.y;
    });
  };
  sortAlong(xs, true);
  sortAlong(ys, false);
}

void FixDimensionsCmd(const resbuf* args) {
  dv::entry::WorkSet set;
  if (!dv::entry::ArgCursor(args).workSet(set)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  const CString path = DazCfgPath();
  if (path.IsEmpty()) return;
  CAutoDimConfig first;
  first.m_layout.m_nAdimStyle = kFixDefaultAdimStyle;
  ReadDazCfg(path, first);
  const bool plain = first.m_layout.m_nAdimStyle == 0;

  FixStart start;
  std::vector<AcDbObjectId> taken, xDims, yDims;
  const long n = set.length();
  for (long i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(set.name(), i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    if (plain) {
      taken.push_back(id);
      continue;
    }
    dv::Opened<AcDbOrdinateDimension> dim(id, AcDb::kForRead);
    if (!dim) continue;  // not an ordinate dimension
    (dim->isUsingXAxis() ? xDims : yDims).push_back(id);
    if (i == 0) {
      start.origin = dim->origin();
      // It becomes DIMPREC, which is kept to the decimals a text can show.
      start.dec = std::clamp(dim->dimInt(L"DIMDEC"), 0, kMaxDecimals);
      start.lfac = dim->dimReal(L"DIMLFAC");
    }
    dim.close();
  }

  if (plain) {
    CPlainDimAxis xs, ys;
    CollectPlainDims(taken, xs, ys);
    RelayPlainAxis(taken, xs, ys, true, path, start);
    RelayPlainAxis(taken, ys, xs, false, path, start);
    return;
  }
  RelayRealDims(xDims, true, path, start);
  RelayRealDims(yDims, false, path, start);
}
