/*
 * Converts single LISP argument items into text, a number, an integer or a point, checking for
 * null and the item's type first. A real that is not finite is still written to out before false
 * is returned.
 */
#include "sheetargs.h"

#include <cmath>

namespace dv::wktools {

bool ArgText(const resbuf* rb, CString& out) {
  if (rb == nullptr || rb->restype != RTSTR) return false;
  // A null string reads as empty text.
  out = rb->resval.rstring ? rb->resval.rstring : L"";
  return true;
}

bool ArgNumber(const resbuf* rb, double& out) {
  if (rb == nullptr) return false;
  switch (rb->restype) {
    case RTREAL: out = rb->resval.rreal; return std::isfinite(out);
    case RTSHORT: out = rb->resval.rint; return true;
    case RTLONG: out = rb->resval.rlong; return true;
    default: return false;
  }
}

bool ArgInteger(const resbuf* rb, long& out) {
  if (rb == nullptr) return false;
  if (rb->restype == RTSHORT) out = rb->resval.rint;
  else if (rb->restype == RTLONG) out = rb->resval.rlong;
  else return false;
  return true;
}

bool ArgPoint(const resbuf* rb, AcGePoint3d& out) {
  if (rb == nullptr || (rb->restype != RTPOINT && rb->restype != RT3DPOINT)) return false;
  // A 2D point gets z 0, so both forms give a finite 3D point or false.
  out.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

}  // namespace dv::wktools
