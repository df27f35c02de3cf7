// qev_mxyadim: the selected geometry of an enlarged detail view gets
// ordinate dimensions laid out as a selection's are (rows on levels, rows
// on both sides, or free placement), measured from DATUM_PT mapped into the
// view (EN_PT + EN_SCALE x (DATUM_PT - ORI_PT)) and showing true sizes
// (DIMLFAC 1 / EN_SCALE).

#include "detailview.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "ads/ads.h"
#include "commonrules.h"
#include "dazcfg.h"
#include "db/dbopened.h"
#include "editor/display.h"
#include "freeplace.h"
#include "mfc/afxmsgbox.h"
#include "workers.h"
#include "entry/lispargs.h"

namespace {

// Free texts of the view are searched over at least this many levels.
constexpr int kViewSearchLevels = 4;

double ViewAlong(bool x, const AcGePoint3d& p) { return x ? p.y : p.x; }
double ViewCoord(bool x, const AcGePoint3d& p) { return x ? p.x : p.y; }

// The status-bar meter of the run, restored on every way out.
class ViewProgress {
 public:
  ViewProgress() {
    acedSetStatusBarProgressMeter(L"Waiting...", 0, 100);
    acedSetStatusBarProgressMeterPos(0);
  }
  ~ViewProgress() { acedRestoreStatusBar(); }
  ViewProgress(const ViewProgress&) = delete;
  ViewProgress& operator=(const ViewProgress&) = delete;
  void At(int pos) { acedSetStatusBarProgressMeterPos(pos); }
};

bool ViewIsOrdinateDim(AcDbObjectId id) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return false;
  const bool dim = AcDbOrdinateDimension::cast(ent) != nullptr;
  ent.close();
  return dim;
}

// The point of the record nearest to its dimension's leader end goes to the
// front of its points and becomes the defining point.
void ViewNearestPointDefines(CDimPointRecord& rec) {
  dv::Opened<AcDbOrdinateDimension> dim;
  if (rec.m_idDim.isNull() || rec.m_points.empty() ||
      dim.open(rec.m_idDim, AcDb::kForRead) != Acad::eOk)
    return;
  const AcGePoint3d l = dim->leaderEndPoint(), d = dim->definingPoint();
  dim.close();
  const auto nearest = std::min_element(rec.m_points.begin(), rec.m_points.end(),
                                        [&](const CFeaturePoint& a, const CFeaturePoint& b) {
                                          return a.m_pt.distanceTo(l) < b.m_pt.distanceTo(l);
                                        });
  std::rotate(rec.m_points.begin(), nearest, nearest + 1);
  if (!d.isEqualTo(rec.m_points.front().m_pt)) SetDimDefiningPoint(rec.m_idDim, rec.m_points.front().m_pt);
}

}  // namespace

AcDbObjectId ArrangeEnlargedViewDims(const CAutoDimEngine& engine, std::vector<CDimPointRecord>& records, int index,
                                     const AcDbExtents& ext) {
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return AcDbObjectId::kNull;
  CDimPointRecord& rec = records[static_cast<std::size_t>(index)];
  const AcDbObjectId id = rec.m_idDim;
  if (rec.m_bPlaced) return id;
  dv::Opened<AcDbOrdinateDimension> dim;
  if (id.isNull() || dim.open(id, AcDb::kForRead) != Acad::eOk) return id;
  const AcGePoint3d d = dim->definingPoint(), l = dim->leaderEndPoint();
  const bool x = dim->isUsingXAxis();
  dim.close();
  AcDbExtents text;
  if (!GetDimTextExtents(id, text)) return id;

  const double s = engine.RowSpacing();
  const double rows = s > 0.0 ? rec.m_dTextOffset / s : 0.0;
  const int levels = std::max(rows < static_cast<double>(INT_MAX) ? static_cast<int>(rows) : INT_MAX,
                              kViewSearchLevels);
  // The steps run along the leader, a quarter of the text's length, from
  // the text toward the edge of the extents nearer the defining point.
  double w = (ViewAlong(x, text.maxPoint()) - ViewAlong(x, text.minPoint())) / 4.0;
  if (!(w > 0.0)) return id;
  const double da = ViewAlong(x, d);
  const double h = std::min(std::fabs(da - ViewAlong(x, ext.minPoint())), std::fabs(ViewAlong(x, ext.maxPoint()) - da));
  const double r = rec.m_bLowSide ? ViewAlong(x, text.maxPoint()) - (da + h) : ViewAlong(x, text.minPoint()) - (da - h);
  const double steps = std::floor(std::fabs(r) / w);
  const int n = steps < static_cast<double>(INT_MAX) ? static_cast<int>(steps) : INT_MAX;
  if (r > 0.0) w = -w;

  for (int v = 0; v < levels; ++v) {
    for (const int sign : {1, -1}) {
      if (v == 0 && sign < 0) continue;  // no shift: the same places again
      const double c = ViewCoord(x, d) + sign * v * s;
      double a = ViewAlong(x, l);
      const auto at = [&] { return x ? AcGePoint3d(c, a, l.z) : AcGePoint3d(a, c, l.z); };
      SetDimLeaderEnd(id, at());
      if (!IsDimTextBlocked(id, false)) return id;
      const int moves = v == 0 ? n - 1 : n / 2 - 1;
      for (int m = 0; m < moves; ++m) {
        a += w;
        SetDimLeaderEnd(id, at());
        if (!IsDimTextBlocked(id, false)) return id;
      }
    }
  }
  return id;
}

void DetailAutoDimensionCmd(const resbuf* args) {
  dv::entry::WorkSet picked;
  if (!dv::entry::ArgCursor(args).workSet(picked)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  const CString path = DazCfgPath();
  if (path.IsEmpty()) return;
  CAutoDimConfig cfg;
  cfg.SetCommonDefaults();
  cfg.SetMissingFileFlags();
  if (!ReadDazCfg(path, cfg)) cfg.SetMissingFileFlags();
  CDimLayoutConfig& lay = cfg.m_layout;
  // The view's scale divides the measured lengths: a scale that is no
  // positive number would give dimensions showing nonsense.
  const double scale = lay.m_dEnScale;
  if (!(scale > 0.0) || !std::isfinite(scale)) {
    AfxMessageBox(L"EN_SCALE in daz.cfg must be a number above 0.");
    return;
  }
  ViewProgress meter;

  // The geometry of the view; dimensions already there are left out.
  std::vector<AcDbObjectId> ids;
  ads_name work = {0, 0};
  acedSSAdd(nullptr, nullptr, work);
  for (Adesk::Int32 i = 0, n = static_cast<Adesk::Int32>(picked.length()); i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(picked.name(), i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    if (ViewIsOrdinateDim(id)) continue;
    acedSSAdd(ent, work, work);
    ids.push_back(id);
  }
  AcDbExtents ext;
  std::vector<AcDbObjectId> outline;
  autord::GetIdsExtents(ids, outline, ext, true);
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  lay.m_dOabs177MidX = (lo.x + hi.x) / 2;
  lay.m_dOabs177MidY = (lo.y + hi.y) / 2;
  lay.m_dVDimLevel = hi.y + kDimLevelBeyond;
  lay.m_dHDimLevel = hi.x + kDimLevelBeyond;
  lay.m_ptDatum = lay.m_ptEn + (lay.m_ptDatum - lay.m_ptOri) * scale;
  if (!lay.m_strDimType.IsEmpty()) lay.m_strDimType = lay.m_strDimType.Mid(1);
  cfg.m_text.m_dDrawScale = 1.0 / scale;

  CAutoDimEngine engine(work, cfg, true);
  acedSSFree(work);
  meter.At(20);

  const CString type = lay.m_strDimType;
  const bool freeLayout = type == L"A" && lay.m_nOabs177 != 1;
  std::vector<CDimPointRecord> xs, ys;
  const auto layOut = [&](bool useX, std::vector<CDimPointRecord>& records) {
    if (type != L"A") engine.CreateDimRowsAlongLevel(useX, records, ext);
    else if (!freeLayout) engine.CreateDimRowsTwoSided(useX, records, ext);
    // A long record may insert its other end after itself: the size is
    // read again every turn.
    else
      for (std::size_t i = 0; i < records.size(); ++i)
        engine.CreateDimForRecordFree(useX, records, static_cast<int>(i), ext, true);
  };
  if (type != L"Y") {
    engine.BuildXRecords(xs);
    layOut(true, xs);
  }
  meter.At(40);
  if (type != L"X") {
    engine.BuildYRecords(ys);
    layOut(false, ys);
  }
  meter.At(60);

  if (freeLayout) {
    // Texts still covering something are searched once more in the view;
    // one that stays blocked goes beyond the extents, and the sweep starts
    // again (each record goes out at most once).
    for (bool again = true; again;) {
      again = false;
      for (std::vector<CDimPointRecord>* records : {&xs, &ys}) {
        for (std::size_t i = 0; i < records->size() && !again; ++i) {
          CDimPointRecord& rec = (*records)[i];
          if (rec.m_bPlaced || !IsDimTextBlocked(rec.m_idDim, false)) continue;
          ArrangeEnlargedViewDims(engine, *records, static_cast<int>(i), ext);
          if (!IsDimTextBlocked(rec.m_idDim, false)) continue;
          engine.UpdateLeaderEnd(*records, static_cast<int>(i), ext, false);
          again = true;
        }
        if (again) break;
      }
    }
    engine.ArrangeLeaders(ys, ext);
    engine.ArrangeLeaders(xs, ext);
  }
  meter.At(80);
  if (lay.m_nOabs177IO == 0) {
    for (std::vector<CDimPointRecord>* records : {&xs, &ys})
      for (CDimPointRecord& rec : *records) ViewNearestPointDefines(rec);
  }
  meter.At(100);
}
