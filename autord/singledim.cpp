// qev_nndim and qev_mnndim: one ordinate dimension from picked points: the
// dimensioned point first, the leader end last; with three or more points
// the last two also set the arrow size. qev_mnndim works in an enlarged
// detail view: the datum is mapped into the view and the dimension shows
// true sizes.

#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "dazcfg.h"
#include "entry/lispargs.h"
#include "mfc/afxmsgbox.h"
#include "ordinatedim.h"
#include "workers.h"

namespace {

// A leader closer than this to vertical makes a dimension of x.
constexpr double kVerticalLeaderTol = 0.0001;

// Every element a point, at least two of them.
bool ReadPoints(const resbuf* args, std::vector<AcGePoint3d>& points) {
  for (dv::entry::ArgCursor a(args); !a.atEnd();) {
    AcGePoint3d p;
    if (!a.point(p)) return false;
    points.push_back(p);
  }
  return points.size() >= 2;
}

void MakeSingleDim(const resbuf* args, bool detailView) {
  std::vector<AcGePoint3d> pts;
  if (!ReadPoints(args, pts)) {
    acutPrintf(L"\nParam(point) error!");
    return;
  }
  const CString path = DazCfgPath();
  if (path.IsEmpty()) return;
  CAutoDimConfig cfg;
  cfg.SetCommonDefaults();
  if (!ReadDazCfg(path, cfg)) cfg.SetMissingFileFlags();

  AcGePoint3d origin = cfg.m_layout.m_ptDatum;
  const double scale = cfg.m_layout.m_dEnScale;
  if (detailView) {
    // The view's scale divides the measured lengths: a scale that is no
    // positive number would give a dimension showing nonsense.
    if (!(scale > 0.0) || !std::isfinite(scale)) {
      AfxMessageBox(L"EN_SCALE in daz.cfg must be a number above 0.");
      return;
    }
    const AcGePoint3d& en = cfg.m_layout.m_ptEn;
    origin = en + (cfg.m_layout.m_ptDatum - cfg.m_layout.m_ptOri) * scale;
  }
  const AcGePoint3d& p1 = pts.front();
  const AcGePoint3d& pn = pts.back();
  const bool useX = std::fabs(p1.x - pn.x) < kVerticalLeaderTol;
  AcDbOrdinateDimension* dim = nullptr;
  CreateOrdinateDim(&dim, cfg.m_text, useX, false, p1, pn);
  if (dim == nullptr) return;
  FinishOrdinateDim(dim, cfg, origin, p1);
  if (pts.size() >= 3) dim->setDimasz(pts[pts.size() - 2].distanceTo(pn) / 2.0);
  if (detailView) dim->setDimlfac(1.0 / scale);
  AppendOrdinateDim(dim);
}

}  // namespace

void SingleOrdinateDimCmd(const resbuf* args) { MakeSingleDim(args, false); }
void DetailSingleOrdinateDimCmd(const resbuf* args) { MakeSingleDim(args, true); }
