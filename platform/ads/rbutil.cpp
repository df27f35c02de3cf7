#include "ads/rbutil.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <unordered_set>

#include "base/session.h"
#include "base/strutil.h"

namespace dv {

RbKind rbKind(int t) {
  switch (t) {
    case RTREAL:
    case RTANG:
    case RTORINT:
      return RbKind::kReal;
    case RTPOINT:
    case RT3DPOINT:
      return RbKind::kPoint;
    case RTSHORT:
      return RbKind::kShort;
    case RTLONG:
      return RbKind::kLong;
    case RTINT64:
      return RbKind::kInt64;
    case RTSTR:
    case RTDXF0:
      return RbKind::kString;
    case RTENAME:
    case RTPICKS:
      return RbKind::kName;
    case -1:
    case -2:
      return RbKind::kName;
    case -4:
      return RbKind::kString;
    default:
      break;
  }
  if (t < 0 || t > 4999) return RbKind::kNone;
  if (t == 1004) return RbKind::kBinary;
  if ((t >= 0 && t <= 9) || (t >= 100 && t <= 102) || t == 105 || (t >= 110 && t <= 112) || (t >= 300 && t <= 309) ||
      (t >= 410 && t <= 419) || (t >= 999 && t <= 1009))
    return RbKind::kString;
  if ((t >= 10 && t <= 18) || (t >= 210 && t <= 219) || (t >= 1010 && t <= 1013)) return RbKind::kPoint;
  if ((t >= 38 && t <= 59) || (t >= 140 && t <= 149) || (t >= 1038 && t <= 1059)) return RbKind::kReal;
  if ((t >= 60 && t <= 79) || (t >= 170 && t <= 179) || (t >= 270 && t <= 299) || (t >= 370 && t <= 389) ||
      (t >= 400 && t <= 409) || (t >= 1060 && t <= 1070))
    return RbKind::kShort;
  if ((t >= 90 && t <= 99) || t == 1071) return RbKind::kLong;
  if ((t >= 310 && t <= 369) || (t >= 390 && t <= 399)) return RbKind::kName;
  return RbKind::kNone;
}

int dxfValueType(int code) {
  if (code < 0 && code != -1 && code != -2 && code != -4) return code;
  if (code > 4999) return code;
  switch (rbKind(code)) {
    case RbKind::kString:
      return RTSTR;
    case RbKind::kPoint:
      return RT3DPOINT;
    case RbKind::kReal:
      return RTREAL;
    case RbKind::kShort:
      return RTSHORT;
    case RbKind::kLong:
      return RTLONG;
    case RbKind::kName:
      return RTENAME;
    default:
      return RTNONE;
  }
}

namespace {
std::wstring g_lastFail;
std::unordered_set<resbuf*>& tracked() {
  static std::unordered_set<resbuf*> nodes;
  return nodes;
}
void freeNode(resbuf* rb) {
  switch (rbKind(rb->restype)) {
    case RbKind::kString:
      std::free(rb->resval.rstring);
      break;
    case RbKind::kBinary:
      std::free(rb->resval.rbinary.buf);
      break;
    default:
      break;
  }
  std::free(rb);
}
}  // namespace

void trackRbNodes(resbuf* list) {
  for (resbuf* p = list; p; p = p->rbnext) tracked().insert(p);
}

void releaseTrackedRbNodes() {
  auto nodes = std::move(tracked());
  tracked().clear();
  for (resbuf* rb : nodes) freeNode(rb);
}

std::size_t trackedRbNodeCount() { return tracked().size(); }

void forgetTrackedNode(resbuf* rb) {
  if (!tracked().empty()) tracked().erase(rb);
}
const std::wstring& lastFailMessage() { return g_lastFail; }

resbuf* rbCopyOne(const resbuf* item) {
  if (!item) return nullptr;
  resbuf* rb = acutNewRb(item->restype);
  if (!rb) return nullptr;
  rb->resval = item->resval;
  switch (rbKind(item->restype)) {
    case RbKind::kString:
      rb->resval.rstring = item->resval.rstring ? acutNewString(item->resval.rstring) : nullptr;
      break;
    case RbKind::kBinary:
      if (item->resval.rbinary.buf && item->resval.rbinary.clen > 0) {
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(static_cast<std::size_t>(item->resval.rbinary.clen)));
        std::memcpy(rb->resval.rbinary.buf, item->resval.rbinary.buf, static_cast<std::size_t>(item->resval.rbinary.clen));
      } else {
        rb->resval.rbinary.buf = nullptr;
        rb->resval.rbinary.clen = 0;
      }
      break;
    default:
      break;
  }
  return rb;
}

void RbChain::add(resbuf* rb) {
  if (!rb) return;
  if (!head_) head_.reset(rb);
  else tail_->rbnext = rb;
  tail_ = rbLast(rb);
}

resbuf* RbChain::release() {
  tail_ = nullptr;
  return head_.release();
}

resbuf* rbCopy(const resbuf* list) {
  RbChain copy;
  for (const resbuf* p = list; p; p = p->rbnext) copy.add(rbCopyOne(p));
  return copy.release();
}

resbuf* rbNewString(int restype, const std::wstring& text) {
  resbuf* rb = acutNewRb(restype);
  rb->resval.rstring = acutNewString(text.c_str());
  return rb;
}
resbuf* rbNewReal(int restype, double value) {
  resbuf* rb = acutNewRb(restype);
  rb->resval.rreal = value;
  return rb;
}
resbuf* rbNewShort(int restype, short value) {
  resbuf* rb = acutNewRb(restype);
  rb->resval.rint = value;
  return rb;
}
resbuf* rbNewLong(int restype, std::int32_t value) {
  resbuf* rb = acutNewRb(restype);
  rb->resval.rlong = value;
  return rb;
}
resbuf* rbNewPoint(int restype, double x, double y, double z) {
  resbuf* rb = acutNewRb(restype);
  rb->resval.rpoint[0] = x;
  rb->resval.rpoint[1] = y;
  rb->resval.rpoint[2] = z;
  return rb;
}
resbuf* rbNewName(int restype, const ads_name name) {
  resbuf* rb = acutNewRb(restype);
  rb->resval.rlname[0] = name[0];
  rb->resval.rlname[1] = name[1];
  return rb;
}

resbuf* rbLast(resbuf* list) {
  if (!list) return nullptr;
  while (list->rbnext) list = list->rbnext;
  return list;
}

int rbLength(const resbuf* list) {
  int n = 0;
  for (; list; list = list->rbnext) ++n;
  return n;
}

bool rbItemEquals(const resbuf* a, const resbuf* b) {
  if (!a || !b) return a == b;
  if (a->restype != b->restype) return false;
  switch (rbKind(a->restype)) {
    case RbKind::kReal:
      return a->resval.rreal == b->resval.rreal;
    case RbKind::kPoint:
      return a->resval.rpoint[0] == b->resval.rpoint[0] && a->resval.rpoint[1] == b->resval.rpoint[1] &&
             a->resval.rpoint[2] == b->resval.rpoint[2];
    case RbKind::kShort:
      return a->resval.rint == b->resval.rint;
    case RbKind::kLong:
      return a->resval.rlong == b->resval.rlong;
    case RbKind::kInt64:
      return a->resval.mnInt64 == b->resval.mnInt64;
    case RbKind::kString: {
      const ACHAR* x = a->resval.rstring ? a->resval.rstring : L"";
      const ACHAR* y = b->resval.rstring ? b->resval.rstring : L"";
      return std::wcscmp(x, y) == 0;
    }
    case RbKind::kName:
      return a->resval.rlname[0] == b->resval.rlname[0] && a->resval.rlname[1] == b->resval.rlname[1];
    case RbKind::kBinary:
      return a->resval.rbinary.clen == b->resval.rbinary.clen &&
             (a->resval.rbinary.clen <= 0 ||
              std::memcmp(a->resval.rbinary.buf, b->resval.rbinary.buf, static_cast<std::size_t>(a->resval.rbinary.clen)) == 0);
    case RbKind::kNone:
      return true;
  }
  return true;
}

std::wstring rbToString(const resbuf* list) {
  std::wstring s;
  for (const resbuf* p = list; p; p = p->rbnext) {
    if (!s.empty()) s += L' ';
    s += L'(' + std::to_wstring(p->restype);
    switch (rbKind(p->restype)) {
      case RbKind::kReal:
        s += L" . " + fromUtf8(formatReal(p->resval.rreal));
        break;
      case RbKind::kPoint:
        s += L" " + fromUtf8(formatReal(p->resval.rpoint[0])) + L" " + fromUtf8(formatReal(p->resval.rpoint[1])) + L" " +
             fromUtf8(formatReal(p->resval.rpoint[2]));
        break;
      case RbKind::kShort:
        s += L" . " + std::to_wstring(p->resval.rint);
        break;
      case RbKind::kLong:
        s += L" . " + std::to_wstring(p->resval.rlong);
        break;
      case RbKind::kInt64:
        s += L" . " + std::to_wstring(p->resval.mnInt64);
        break;
      case RbKind::kString:
        s += L" . \"" + std::wstring(p->resval.rstring ? p->resval.rstring : L"") + L"\"";
        break;
      case RbKind::kName:
        // A set name is (serial, tag); an entity name (database, handle).
        s += L" . <" + std::to_wstring(p->resval.rlname[p->restype == RTPICKS ? 0 : 1]) + L">";
        break;
      case RbKind::kBinary:
        s += L" . <" + std::to_wstring(p->resval.rbinary.clen) + L" bytes>";
        break;
      case RbKind::kNone:
        break;
    }
    s += L')';
  }
  return s;
}

}  // namespace dv

resbuf* acutNewRb(int restype) {
  auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
  if (!rb) return nullptr;
  rb->restype = static_cast<short>(restype);
  return rb;
}

int acutRelRb(resbuf* rb) {
  while (rb) {
    resbuf* next = rb->rbnext;
    dv::forgetTrackedNode(rb);
    dv::freeNode(rb);
    rb = next;
  }
  return RTNORM;
}

ACHAR* acutNewString(const ACHAR* text) {
  if (!text) text = L"";
  const std::size_t n = std::wcslen(text) + 1;
  auto* s = static_cast<ACHAR*>(std::malloc(n * sizeof(ACHAR)));
  if (s) std::wmemcpy(s, text, n);
  return s;
}

ACHAR* acutNewBuffer(std::size_t chars) { return new ACHAR[chars + 1](); }

ACHAR* dv::newBufferCopy(const std::wstring& text) {
  ACHAR* p = acutNewBuffer(text.size());
  std::wmemcpy(p, text.c_str(), text.size());
  return p;
}

void acutDelBuffer(ACHAR*& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

resbuf* acutBuildList(int rtype, ...) {
  va_list ap;
  va_start(ap, rtype);
  dv::RbChain list;
  bool failed = false;
  for (int code = rtype; code != 0; code = va_arg(ap, int)) {
    resbuf* rb = acutNewRb(code);
    if (!rb) {
      failed = true;
      break;
    }
    switch (dv::rbKind(code)) {
      case dv::RbKind::kReal:
        rb->resval.rreal = va_arg(ap, double);
        break;
      case dv::RbKind::kPoint: {
        const ads_real* p = va_arg(ap, const ads_real*);
        if (p) {
          rb->resval.rpoint[0] = p[0];
          rb->resval.rpoint[1] = p[1];
          rb->resval.rpoint[2] = (code == RTPOINT) ? 0.0 : p[2];
        }
        break;
      }
      case dv::RbKind::kShort:
        rb->resval.rint = static_cast<short>(va_arg(ap, int));
        break;
      case dv::RbKind::kLong:
        rb->resval.rlong = static_cast<std::int32_t>(va_arg(ap, int));
        break;
      case dv::RbKind::kInt64:
        rb->resval.mnInt64 = va_arg(ap, long long);
        break;
      case dv::RbKind::kString:
        rb->resval.rstring = acutNewString(va_arg(ap, const ACHAR*));
        break;
      case dv::RbKind::kName: {
        const std::int64_t* n = va_arg(ap, const std::int64_t*);
        if (n) {
          rb->resval.rlname[0] = n[0];
          rb->resval.rlname[1] = n[1];
        }
        break;
      }
      case dv::RbKind::kBinary: {
        const ads_binary* b = va_arg(ap, const ads_binary*);
        if (b && b->buf && b->clen > 0) {
          rb->resval.rbinary.clen = b->clen;
          rb->resval.rbinary.buf = static_cast<char*>(std::malloc(static_cast<std::size_t>(b->clen)));
          std::memcpy(rb->resval.rbinary.buf, b->buf, static_cast<std::size_t>(b->clen));
        }
        break;
      }
      case dv::RbKind::kNone:
        if (code > 0 && code <= 4999) {
          // A group code with no value type: nothing sensible to read.
          acutRelRb(rb);
          failed = true;
        }
        break;
    }
    if (failed) break;
    list.add(rb);
  }
  va_end(ap);
  return failed ? nullptr : list.release();
}

int acutPrintf(const ACHAR* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::wstring text = dv::formatV(format, ap);
  va_end(ap);
  dv::transcriptWrite(text);
  return static_cast<int>(text.size());
}

int acedPrompt(const ACHAR* text) {
  if (text) dv::transcriptWrite(text);
  return RTNORM;
}

int acdbFail(const ACHAR* text) {
  dv::g_lastFail = text ? text : L"";
  dv::transcriptWrite(L"\n; error: " + dv::g_lastFail);
  return RTNORM;
}

double acutAngle(const ads_point p1, const ads_point p2) {
  const double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
  if (dx == 0.0 && dy == 0.0) return 0.0;
  double a = std::atan2(dy, dx);
  if (a < 0.0) a += 2.0 * 3.14159265358979323846;
  if (a >= 2.0 * 3.14159265358979323846) a = 0.0;
  return a;
}

void acutPolar(const ads_point base, double angle, double dist, ads_point result) {
  const double z = base[2];
  const double x = base[0] + dist * std::cos(angle);
  const double y = base[1] + dist * std::sin(angle);
  result[0] = x;
  result[1] = y;
  result[2] = z;
}

double acutDistance(const ads_point p1, const ads_point p2) {
  return std::sqrt((p2[0] - p1[0]) * (p2[0] - p1[0]) + (p2[1] - p1[1]) * (p2[1] - p1[1]) + (p2[2] - p1[2]) * (p2[2] - p1[2]));
}

int acdbInters(const ads_point from1, const ads_point to1, const ads_point from2, const ads_point to2, int teston,
               ads_point result) {
  // Closest approach of the two lines in space; they meet when it is zero.
  double d1[3], d2[3], r[3];
  for (int i = 0; i < 3; ++i) {
    d1[i] = to1[i] - from1[i];
    d2[i] = to2[i] - from2[i];
    r[i] = from1[i] - from2[i];
  }
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const double a = dot(d1, d1), b = dot(d1, d2), c = dot(d2, d2), d = dot(d1, r), e = dot(d2, r);
  const double den = a * c - b * b;
  if (a == 0.0 || c == 0.0 || std::fabs(den) <= 1e-12 * a * c) return RTNONE;
  const double s = (b * e - c * d) / den;
  const double t = (a * e - b * d) / den;
  double p1[3], p2[3];
  for (int i = 0; i < 3; ++i) {
    p1[i] = from1[i] + s * d1[i];
    p2[i] = from2[i] + t * d2[i];
  }
  const double gap = std::sqrt((p1[0] - p2[0]) * (p1[0] - p2[0]) + (p1[1] - p2[1]) * (p1[1] - p2[1]) + (p1[2] - p2[2]) * (p1[2] - p2[2]));
  const double scale = std::max(1.0, std::sqrt(std::max(a, c)));
  if (gap > 1e-10 * scale) return RTNONE;
  if (teston) {
    const double eps = 1e-10;
    if (s < -eps || s > 1.0 + eps || t < -eps || t > 1.0 + eps) return RTNONE;
  }
  for (int i = 0; i < 3; ++i) result[i] = p1[i];
  return RTNORM;
}
