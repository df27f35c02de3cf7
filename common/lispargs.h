#pragma once
// Readers of LISP arguments for the library's own LISP tools. Each answers
// false for a missing argument (null) or one of a type it does not take; a
// real that is not finite counts as another type, so no NaN or infinity
// reaches the geometry.

#include <cmath>
#include <climits>

#include "ads/adscodes.h"
#include "base/strutil.h"
#include "ge/gevec.h"

namespace dv::args {

// RTPOINT (z 0) or RT3DPOINT.
inline bool point(const resbuf* rb, AcGePoint3d& out) {
  if (rb == nullptr) return false;
  if (rb->restype == RTPOINT) out.set(rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0);
  else if (rb->restype == RT3DPOINT) out.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
  else return false;
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// RTREAL, RTSHORT or RTLONG.
inline bool number(const resbuf* rb, double& out) {
  if (rb == nullptr) return false;
  switch (rb->restype) {
    case RTSHORT: out = rb->resval.rint; return true;
    case RTLONG: out = rb->resval.rlong; return true;
    case RTREAL: out = rb->resval.rreal; return std::isfinite(out);
    default: return false;
  }
}

// A number, or a text read as a base-10 integer ("2.5" is 2, a text that is
// no number 0).
inline bool numberOrIntText(const resbuf* rb, double& out) {
  if (rb != nullptr && rb->restype == RTSTR) {
    out = _wtoi(rb->resval.rstring ? rb->resval.rstring : L"");
    return true;
  }
  return number(rb, out);
}

// A number truncated toward zero, or a text read as a base-10 integer.
inline bool integer(const resbuf* rb, int& out) {
  if (rb != nullptr && rb->restype == RTSTR) {
    out = _wtoi(rb->resval.rstring ? rb->resval.rstring : L"");
    return true;
  }
  double value = 0.0;
  if (!number(rb, value)) return false;
  value = std::trunc(value);
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace dv::args
