// qev_key_xyadim: ordinate dimensions for every distinct x and y of the
// feature points of a selection, in rows on levels, in rows on both sides
// or placed freely; each dimension's defining point moved to the point of
// its record nearest to its leader end; chamfer callouts; and the result
// kept as dimensions, as dimensions tagged with their decimals (TEXT0) or
// turned into plain lines and texts. A progress meter shows the run.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ads/ads.h"
#include "autodimengine.h"
#include "autodimrun.h"
#include "callouts.h"
#include "commonrules.h"
#include "dazcfg.h"
#include "db/dbopened.h"
#include "editor/display.h"
#include "explodedim.h"
#include "extents.h"
#include "freeplace.h"
#include "layerstates.h"
#include "loosecurves.h"
#include "pledit.h"
#include "workers.h"
#include "entry/lispargs.h"

namespace {

// Free placement hides what lies in the extents grown by this much.
constexpr double kAdimHideGrowth = 0.005;
// The datum counts as inside the extents grown by this much.
constexpr double kAdimDatumInsideTol = 0.01;
// Crowded records: texts closer than DIMSCALE x TEXTHEIGHT plus this gap
// alternate their ends, measured against a far mark this far away.
constexpr double kAdimCrowdedGap = 1.0;
constexpr double kAdimCrowdedFar = 100.0;
// A defining point moved to the leader's end point stays only this far
// from the leader end at least (or DIMEXL / 4 when more).
constexpr double kAdimMinLeaderReach = 3.0;
// Blocked texts are placed again at most this many rounds per record.
constexpr std::size_t kAdimRoundsPerRecord = 4;

// The run's status-bar meter: "Waiting..." from 0 to 100, the status bar
// restored when it ends, whichever way the run ends. Positions are recorded
// only when they change.
class CAdimMeter {
 public:
  CAdimMeter() { acedSetStatusBarProgressMeter(kAutoDimMeterLabel, 0, 100); }
  ~CAdimMeter() { acedRestoreStatusBar(); }
  CAdimMeter(const CAdimMeter&) = delete;
  CAdimMeter& operator=(const CAdimMeter&) = delete;
  void Pos(int pos) {
    if (pos == m_last) return;
    m_last = pos;
    acedSetStatusBarProgressMeterPos(pos);
  }
  // Step i of n of a stretch from `from` to `to`.
  void Along(int from, int to, std::size_t i, std::size_t n) {
    Pos(n == 0 ? from : from + static_cast<int>(static_cast<double>(to - from) * static_cast<double>(i) / n));
  }

 private:
  int m_last = -1;
};

bool AdimReadDimension(AcDbObjectId id, AcGePoint3d& def, AcGePoint3d& leaderEnd) {
  dv::Opened<AcDbOrdinateDimension> dim;
  if (id.isNull() || dim.open(id, AcDb::kForRead) != Acad::eOk) return false;
  def = dim->definingPoint();
  leaderEnd = dim->leaderEndPoint();
  dim.close();
  return true;
}

// The index of the record's point nearest to p from `from` on.
std::size_t AdimNearest(const CDimPointRecord& rec, const AcGePoint3d& p, std::size_t from) {
  std::size_t best = from;
  for (std::size_t i = from + 1; i < rec.m_points.size(); ++i)
    if (rec.m_points[i].m_pt.distanceTo(p) < rec.m_points[best].m_pt.distanceTo(p)) best = i;
  return best;
}

// Moves the point at index i to position `to`, the others keeping their order.
void AdimMoveTo(CDimPointRecord& rec, std::size_t i, std::size_t to) {
  if (i == to) return;
  const CFeaturePoint p = rec.m_points[i];
  rec.m_points.erase(rec.m_points.begin() + static_cast<std::ptrdiff_t>(i));
  rec.m_points.insert(rec.m_points.begin() + static_cast<std::ptrdiff_t>(to), p);
}

// One axis of the run: its records and whether the datum is a point of the
// drawing (false when the run added it).
struct AdimAxis {
  bool x = true;
  std::vector<CDimPointRecord> records;
  bool datumKnown = true;
};

class CAutoDimRun {
 public:
  CAutoDimRun(CAdimMeter& meter, const CString& path) : m_meter(meter), m_path(path) {}
  void Run(const ads_name ss);

 private:
  bool ReadSettings() {
    m_cfg.m_layout.m_nOabs177 = 1;
    m_cfg.m_layout.m_nOabs177IO = 0;
    if (ReadDazCfg(m_path, m_cfg)) return true;
    m_cfg.SetMissingFileFlags();
    return false;
  }
  bool FreeLayout() const { return m_cfg.m_layout.m_strDimType == L"A"; }
  void BuildAxis(CAutoDimEngine& engine, AdimAxis& axis, int meterFrom);
  void AlternateCrowded(AdimAxis& axis) const;
  void NearestToLeaderFirst(CAutoDimEngine& engine, AdimAxis& axis, int meterFrom, int meterTo);
  void NearestTwoFirst(AdimAxis& axis, int meterFrom, int meterTo);
  void ExtensionOffsets(AdimAxis& axis, int meterAt);
  void FinishForm(const AdimAxis& axis);
  void ClearBlockedTexts(CAutoDimEngine& engine);
  bool ReplaceFirstBlocked(CAutoDimEngine& engine, AdimAxis& axis, int meterFrom);
  void PlaceFree(CAutoDimEngine& engine, AdimAxis& axis, std::size_t i);

  CAdimMeter& m_meter;
  CString m_path;
  CAutoDimConfig m_cfg;
  AcDbExtents m_ext;
  bool m_datumInside = false;
  AdimAxis m_xAxis, m_yAxis;
};

void CAutoDimRun::Run(const ads_name ss) {
  // Declared before the hider, so that hidden entities are shown again
  // while every layer is still on and unlocked.
  CMyLayerFuns layers;
  CEntityHider hider;

  m_cfg.SetCommonDefaults();
  ReadSettings();
  if (FreeLayout()) {
    layers.SaveLayerStates();
    layers.SetAllLayerStates(false);
  }

  std::vector<AcDbObjectId> selected, dimensioned;
  Adesk::Int32 n = 0;
  acedSSLength(ss, &n);
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    selected.push_back(id);
    if (!IsLooseLine(id)) dimensioned.push_back(id);
  }
  std::vector<AcDbObjectId> outline;
  autord::GetIdsExtents(selected, outline, m_ext, true);
  // A selection of block references alone has no extents without them:
  // they are measured then, so that levels and sides rest on the geometry.
  if (m_ext.isEmpty()) autord::GetIdsExtents(selected, outline, m_ext, false);
  if (m_ext.isEmpty()) return;

  const AcGePoint3d lo = m_ext.minPoint(), hi = m_ext.maxPoint();
  m_cfg.m_layout.m_dOabs177MidX = (lo.x + hi.x) / 2;
  m_cfg.m_layout.m_dOabs177MidY = (lo.y + hi.y) / 2;
  m_cfg.m_layout.m_dVDimLevel = hi.y + kDimLevelBeyond;
  m_cfg.m_layout.m_dHDimLevel = hi.x + kDimLevelBeyond;
  ReadSettings();
  const CDimLayoutConfig& lay = m_cfg.m_layout;

  if (FreeLayout()) {
    layers.RememberLayer(lay.m_strDimLayer);
    SetCurrentLayerByName(lay.m_strDimLayer);
    std::vector<AcDbObjectId> found;
    const AcGeVector3d grow(kAdimHideGrowth, kAdimHideGrowth, 0.0);
    SelectCrossingBox(lo - grow, hi + grow, found);
    for (const AcDbObjectId& id : found)
      if (std::find(dimensioned.begin(), dimensioned.end(), id) == dimensioned.end()) hider.Hide(id);
  }

  const AcGePoint3d& datum = lay.m_ptDatum;
  m_datumInside = lo.x - datum.x < kAdimDatumInsideTol && lo.y - datum.y < kAdimDatumInsideTol &&
                  hi.x - datum.x > -kAdimDatumInsideTol && hi.y - datum.y > -kAdimDatumInsideTol;
  {
    CAutoDimEngine engine(ss, m_cfg, false);
    engine.m_extents = m_ext;
    m_xAxis.x = true;
    m_yAxis.x = false;
    // Free text places are searched against an index of the drawing kept
    // for the search, from the first text placed to the last one placed
    // again.
    std::optional<CFreePlaceIndex> index;
    if (FreeLayout() && lay.m_nOabs177 == 0) index.emplace();
    if (lay.m_strDimType != L"Y") BuildAxis(engine, m_xAxis, 0);
    if (lay.m_strDimType != L"X") BuildAxis(engine, m_yAxis, 20);

    if (FreeLayout() && lay.m_nOabs177 == 0) ClearBlockedTexts(engine);
    if (lay.m_nOabs177IO == 0) {
      NearestToLeaderFirst(engine, m_xAxis, 60, 72);
      NearestToLeaderFirst(engine, m_yAxis, 72, 85);
    }
    index.reset();
    if (lay.m_nOabs177IO == 0) {
      NearestTwoFirst(m_xAxis, 85, 87);
      NearestTwoFirst(m_yAxis, 87, 90);
    }
    ExtensionOffsets(m_xAxis, 90);
    ExtensionOffsets(m_yAxis, 92);
    if (m_cfg.m_bOutChamferDim && !engine.m_chamfers.empty()) {
      m_meter.Pos(94);
      AddChamferCallouts(engine.m_chamfers, m_cfg, m_xAxis.records, m_yAxis.records);
    }
    m_meter.Pos(96);
    FinishForm(m_xAxis);
    FinishForm(m_yAxis);
    m_meter.Pos(100);
  }  // the engine erases its chain polylines
}

void CAutoDimRun::BuildAxis(CAutoDimEngine& engine, AdimAxis& axis, int meterFrom) {
  const CDimLayoutConfig& lay = m_cfg.m_layout;
  if (axis.x) engine.BuildXRecords(axis.records);
  else engine.BuildYRecords(axis.records);
  if (FreeLayout() && m_datumInside) {
    axis.datumKnown = std::any_of(axis.records.begin(), axis.records.end(), [&](const CDimPointRecord& r) {
      return r.m_points.front().m_pt.isEqualTo(lay.m_ptDatum);
    });
    CFeaturePoint datum;
    datum.m_pt = lay.m_ptDatum;
    (axis.x ? engine.m_pointsX : engine.m_pointsY).push_back(datum);
    axis.records.clear();
    if (axis.x) engine.BuildXRecords(axis.records);
    else engine.BuildYRecords(axis.records);
  }
  if (FreeLayout()) AlternateCrowded(axis);

  if (!FreeLayout()) {
    engine.CreateDimRowsAlongLevel(axis.x, axis.records, m_ext);
  } else if (lay.m_nOabs177 == 1) {
    engine.CreateDimRowsTwoSided(axis.x, axis.records, m_ext);
  } else {
    for (std::size_t i = 0; i < axis.records.size(); ++i) {
      m_meter.Along(meterFrom, meterFrom + 20, i, axis.records.size());
      engine.CreateDimForRecordFree(axis.x, axis.records, static_cast<int>(i), m_ext, m_datumInside);
    }
  }
  m_meter.Pos(meterFrom + 20);
}

// Records whose texts would stand closer than a text height plus a gap take
// turns: the record's points are reversed (its far end defines it) unless
// its near end stands clear of the previous far end.
void CAutoDimRun::AlternateCrowded(AdimAxis& axis) const {
  if (axis.records.empty()) return;
  const auto c = [&axis](const CFeaturePoint& p) { return axis.x ? p.m_pt.x : p.m_pt.y; };
  double ref = c(axis.records.front().m_points.front());
  double far = ref + kAdimCrowdedFar;
  const double s = m_cfg.m_text.m_dDbDimScale * m_cfg.m_text.m_dTextHeight + kAdimCrowdedGap;
  for (std::size_t i = 1; i < axis.records.size(); ++i) {
    CDimPointRecord& r = axis.records[i];
    const double first = c(r.m_points.front()), last = c(r.m_points.back());
    if (std::fabs(first - ref) < s) {
      if (s < std::fabs(last - far) || std::fabs(first - ref) < std::fabs(last - far)) {
        far = last;
        std::reverse(r.m_points.begin(), r.m_points.end());
      } else {
        ref = first;
      }
    } else {
      ref = first;
    }
  }
}

void CAutoDimRun::NearestToLeaderFirst(CAutoDimEngine& engine, AdimAxis& axis, int meterFrom, int meterTo) {
  const CDimLayoutConfig& lay = m_cfg.m_layout;
  const double limit = std::max(lay.m_dDimExl / 4, kAdimMinLeaderReach);
  for (std::size_t i = 0; i < axis.records.size(); ++i) {
    m_meter.Along(meterFrom, meterTo, i, axis.records.size());
    CDimPointRecord& rec = axis.records[i];
    AcGePoint3d def, leaderEnd;
    if (rec.m_points.empty() || !AdimReadDimension(rec.m_idDim, def, leaderEnd)) continue;
    AdimMoveTo(rec, AdimNearest(rec, leaderEnd, 0), 0);
    const AcGePoint3d p = rec.m_points.front().m_pt;
    rec.m_nDefPointIndex = 0;
    if (def.isEqualTo(p)) continue;
    const bool low = axis.x ? leaderEnd.y <= p.y : leaderEnd.x <= p.x;
    if (p.distanceTo(leaderEnd) >= limit && low == (rec.m_bLowSide != 0)) {
      SetDimDefiningPoint(rec.m_idDim, p);
    } else if (FreeLayout() && lay.m_nOabs177 == 0) {
      // Placed again with that point at both ends, so that it defines the
      // dimension; the texts are cleared and the leaders arranged anew.
      rec.EraseDim();
      rec.m_points.push_back(rec.m_points.front());
      PlaceFree(engine, axis, i);
      ClearBlockedTexts(engine);
    } else {
      SetDimDefiningPoint(rec.m_idDim, p);
    }
  }
}

// Free placement of one record again. A record spanning more than TOWP had
// its other end split off when it was first placed; the split made again
// would dimension that end twice, so it is taken back.
void CAutoDimRun::PlaceFree(CAutoDimEngine& engine, AdimAxis& axis, std::size_t i) {
  const std::size_t before = axis.records.size();
  engine.CreateDimForRecordFree(axis.x, axis.records, static_cast<int>(i), m_ext, m_datumInside);
  if (axis.records.size() > before && axis.records[i + 1].m_idDim.isNull())
    axis.records.erase(axis.records.begin() + static_cast<std::ptrdiff_t>(i + 1));
}

// The first record of the axis not laid out beyond the extents whose text
// is blocked is placed again; still blocked, its leader goes beyond the
// extents. False when no record of the axis is blocked.
bool CAutoDimRun::ReplaceFirstBlocked(CAutoDimEngine& engine, AdimAxis& axis, int meterFrom) {
  for (std::size_t i = 0; i < axis.records.size(); ++i) {
    m_meter.Along(meterFrom, meterFrom + 20, i, axis.records.size());
    CDimPointRecord& rec = axis.records[i];
    if (rec.m_bPlaced || rec.m_idDim.isNull() || !IsDimTextBlocked(rec.m_idDim, false)) continue;
    if (!rec.EraseDim()) continue;
    PlaceFree(engine, axis, i);
    if (!axis.records[i].m_idDim.isNull() && IsDimTextBlocked(axis.records[i].m_idDim, false))
      engine.UpdateLeaderEnd(axis.records, static_cast<int>(i), m_ext, false);
    return true;
  }
  return false;
}

// Blocked texts are placed again, x records first, each time from the
// first x record, until none is blocked; then the leaders beyond the
// extents are arranged, y first. A text that frees itself only by blocking
// another could hand the block on for ever: after a few rounds per record
// the rest stay where they are.
void CAutoDimRun::ClearBlockedTexts(CAutoDimEngine& engine) {
  const std::size_t limit = kAdimRoundsPerRecord * (m_xAxis.records.size() + m_yAxis.records.size()) + 1;
  for (std::size_t round = 0; round < limit; ++round) {
    if (ReplaceFirstBlocked(engine, m_xAxis, 40)) continue;
    if (!ReplaceFirstBlocked(engine, m_yAxis, 50)) break;
  }
  engine.ArrangeLeaders(m_yAxis.records, m_ext);
  engine.ArrangeLeaders(m_xAxis.records, m_ext);
}

void CAutoDimRun::NearestTwoFirst(AdimAxis& axis, int meterFrom, int meterTo) {
  for (std::size_t i = 0; i < axis.records.size(); ++i) {
    m_meter.Along(meterFrom, meterTo, i, axis.records.size());
    CDimPointRecord& rec = axis.records[i];
    AcGePoint3d def, leaderEnd;
    if (rec.m_points.empty() || !AdimReadDimension(rec.m_idDim, def, leaderEnd)) continue;
    AdimMoveTo(rec, AdimNearest(rec, leaderEnd, 0), 0);
    if (rec.m_points.size() >= 2) AdimMoveTo(rec, AdimNearest(rec, leaderEnd, 1), 1);
    const AcGePoint3d p = rec.m_points.front().m_pt;
    rec.m_nDefPointIndex = 0;
    if (!def.isEqualTo(p)) SetDimDefiningPoint(rec.m_idDim, p);
    // The datum the run added is no point of the drawing: the record's next
    // point defines it.
    if (p.isEqualTo(m_cfg.m_layout.m_ptDatum) && !axis.datumKnown && rec.m_points.size() > 1) {
      SetDimDefiningPoint(rec.m_idDim, rec.m_points[1].m_pt);
      rec.m_nDefPointIndex = 1;
    }
  }
}

// Dimensions of circle and arc centres and of block points start their
// extension lines right at the point.
void CAutoDimRun::ExtensionOffsets(AdimAxis& axis, int meterAt) {
  m_meter.Pos(meterAt);
  for (CDimPointRecord& rec : axis.records) {
    AcGePoint3d def, leaderEnd;
    if (rec.m_points.empty() || !AdimReadDimension(rec.m_idDim, def, leaderEnd)) continue;
    // The point that defines the dimension now: the layout passes may have
    // moved it since the index was set.
    std::size_t at = static_cast<std::size_t>(std::clamp<int>(rec.m_nDefPointIndex, 0,
                                                               static_cast<int>(rec.m_points.size()) - 1));
    if (!rec.m_points[at].m_pt.isEqualTo(def)) {
      for (std::size_t i = 0; i < rec.m_points.size(); ++i)
        if (rec.m_points[i].m_pt.isEqualTo(def)) {
          at = i;
          break;
        }
    }
    const CFeaturePoint& p = rec.m_points[at];
    if (p.m_bCentre == 0 && p.m_bBlock == 0) continue;
    dv::Opened<AcDbOrdinateDimension> dim(rec.m_idDim, AcDb::kForWrite);
    if (!dim) continue;
    dim->setDimexo(0.0);
    dim.close();
  }
}

void CAutoDimRun::FinishForm(const AdimAxis& axis) {
  const int style = m_cfg.m_layout.m_nAdimStyle;
  if (style != 0 && style != 2) return;
  for (const CDimPointRecord& rec : axis.records) {
    if (rec.m_idDim.isNull()) continue;
    if (style == 0) {
      ExplodeOrdinateDim(rec.m_idDim);
      continue;
    }
    dv::Opened<AcDbOrdinateDimension> dim(rec.m_idDim, AcDb::kForRead);
    if (!dim) continue;
    const int decimals = dim->dimInt(L"DIMDEC");
    dim.close();
    WriteText0(rec.m_idDim, static_cast<double>(decimals));
  }
}

}  // namespace

void MergeSelectedPlineSegments(const resbuf* args) {
  dv::entry::WorkSet set;
  if (!dv::entry::ArgCursor(args).workSet(set)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  const long n = set.length();
  for (long i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(set.name(), i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    if (id.objectClass() == AcDbPolyline::desc()) MergePlineSegments(id);
  }
}

void AutoDimensionCmd(const resbuf* args) {
  CAdimMeter meter;
  dv::entry::WorkSet set;
  if (!dv::entry::ArgCursor(args).workSet(set)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  MergeSelectedPlineSegments(args);
  const CString path = DazCfgPath();
  if (path.IsEmpty()) return;
  CAutoDimRun run(meter, path);
  run.Run(set.name());
}
