#include "editor/ucs.h"

#include <cmath>
#include <optional>

namespace dv {
namespace {

struct Ucs {
  AcGeMatrix3d toWcs;
  AcGeMatrix3d fromWcs;
};
Ucs& ucs() {
  static Ucs u;
  return u;
}


AcGePoint3d apply(const AcGeMatrix3d& m, const AcGePoint3d& p, bool vec) {
  if (vec) {
    AcGeVector3d v = p.asVector();
    v.transformBy(m);
    return {v.x, v.y, v.z};
  }
  AcGePoint3d q = p;
  return q.transformBy(m);
}

// The matrix that maps a coordinate system to the WCS, or nothing for a code
// this editor cannot convert.
std::optional<AcGeMatrix3d> toWcsOf(const resbuf* cs) {
  if (!cs) return std::nullopt;
  if (cs->restype == RTSHORT) {
    switch (cs->resval.rint) {
      case 0:
      case 2:
        return AcGeMatrix3d::kIdentity;
      case 1:
        return ucs().toWcs;
      default:
        return std::nullopt;
    }
  }
  if (cs->restype == RT3DPOINT) {
    const AcGeVector3d n(cs->resval.rpoint[0], cs->resval.rpoint[1], cs->resval.rpoint[2]);
    if (n.isZeroLength()) return std::nullopt;
    const AcGeVector3d z = n.normal();
    const AcGeVector3d x = z.perpVector();
    const AcGeVector3d y = z.crossProduct(x).normal();
    AcGeMatrix3d m;
    for (int r = 0; r < 3; ++r) {
      m.entry[r][0] = x[r];
      m.entry[r][1] = y[r];
      m.entry[r][2] = z[r];
    }
    return m;
  }
  return std::nullopt;
}

}  // namespace

bool setUcsMatrix(const AcGeMatrix3d& ucsToWcs) {
  if (std::fabs(ucsToWcs.det()) < 1e-12) return false;
  ucs().toWcs = ucsToWcs;
  ucs().fromWcs = ucsToWcs.inverse();
  return true;
}
const AcGeMatrix3d& ucsMatrix() { return ucs().toWcs; }
void resetUcs() { ucs() = Ucs{}; }

AcGePoint3d ucsToWcs(const AcGePoint3d& p) { return apply(ucs().toWcs, p, false); }
AcGePoint3d wcsToUcs(const AcGePoint3d& p) { return apply(ucs().fromWcs, p, false); }

}  // namespace dv

bool acdbUcs2Wcs(const ads_point p, ads_point q, bool vec) {
  if (!p || !q) return false;
  dv::storePoint(dv::apply(dv::ucs().toWcs, dv::pointOf(p), vec), q);
  return true;
}

bool acdbWcs2Ucs(const ads_point p, ads_point q, bool vec) {
  if (!p || !q) return false;
  dv::storePoint(dv::apply(dv::ucs().fromWcs, dv::pointOf(p), vec), q);
  return true;
}

int acedTrans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result) {
  if (!pt || !result) return RTERROR;
  auto fromM = dv::toWcsOf(from);
  auto toM = dv::toWcsOf(to);
  if (!fromM || !toM) return RTERROR;
  const AcGePoint3d wcs = dv::apply(*fromM, dv::pointOf(pt), disp != 0);
  dv::storePoint(dv::apply(toM->inverse(), wcs, disp != 0), result);
  return RTNORM;
}
