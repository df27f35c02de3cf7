/*
 * Allocates, frees, builds, copies, compares and prints result-buffer chains. Nodes come from the
 * pool when kRbNodesPooled holds and from calloc otherwise, and freeNode returns them by the same
 * test; a string or binary value is a malloc block freed with its node. acutRelRb walks a chain
 * and untracks each node, while releaseTrackedRbNodes frees the tracked nodes still left. RbChain
 * owns a list while rbCopy or acutBuildList builds it.
 */
#include "base/rblist.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <unordered_set>

#include "base/rbpool.h"
#include "base/strutil.h"

namespace dv {

namespace {
std::unordered_set<resbuf*>& tracked() {
  static std::unordered_set<resbuf*> nodes;
  return nodes;
}
// Frees one node and the string or chunk it owns, without following rbnext or touching the tracked
// set.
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
  // Must match acutNewRb's choice: pooled nodes go to the calling thread's free list, the others
  // to free().
  if constexpr (kRbNodesPooled) rbPoolGive(rb);
  else std::free(rb);
}
}  // namespace

// A set counts a node given twice only once.
void trackRbNodes(resbuf* list) {
  for (resbuf* p = list; p; p = p->rbnext) tracked().insert(p);
}

void releaseTrackedRbNodes() {
  // The set is emptied before any node is freed; clear() is needed because a moved-from set need
  // not be empty. Each node is freed alone, so none is freed twice.
  auto nodes = std::move(tracked());
  tracked().clear();
  for (resbuf* rb : nodes) freeNode(rb);
}

std::size_t trackedRbNodeCount() { return tracked().size(); }

void forgetTrackedNode(resbuf* rb) {
  if (!tracked().empty()) tracked().erase(rb);
}

// The union is copied whole, then a string or chunk pointer is replaced by a fresh copy so the two
// items share no block; rbnext stays null. A chunk with a null buffer or clen of 0 or less becomes
// (null, 0).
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

// Later items are owned through the chain that head_ reaches; tail_ moves to the end of whatever
// rb brings along.
void RbChain::add(resbuf* rb) {
  if (!rb) return;
  if (!head_) head_.reset(rb);
  else tail_->rbnext = rb;
  tail_ = rbLast(rb);
}

// Clearing tail_ makes a later add() start a new list.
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
  rb->resval.rstring = newStringCopy(text);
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
resbuf* rbNewInt64(int restype, std::int64_t value) {
  resbuf* rb = acutNewRb(restype);
  rb->resval.mnInt64 = value;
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

// A null string equals an empty one. Reals use ==, so 0.0 equals -0.0 and a NaN equals nothing.
// Chunks of equal clen 0 or less are equal without reading their buffers.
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

// Example: an item of short kind with type 5003 and value 7 prints as "(5003 . 7)", and a point
// item of type 10 at (1,2,3) as "(10 1 2 3)". A point has no dot, and a binary shows only its byte
// count.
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

// A pooled node arrives uncleared, so it is zeroed to match calloc: rbnext null, value empty.
resbuf* acutNewRb(int restype) {
  resbuf* rb = nullptr;
  if constexpr (dv::kRbNodesPooled) {
    void* node = dv::rbPoolTake();
    if (!node) return nullptr;
    rb = new (node) resbuf;
    std::memset(rb, 0, sizeof(resbuf));
  } else {
    rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (!rb) return nullptr;
  }
  rb->restype = static_cast<short>(restype);
  return rb;
}

// next is read first because a freed node's memory is gone, and a pooled node's first bytes, where
// rbnext lies, become the free-list link.
int acutRelRb(resbuf* rb) {
  while (rb) {
    resbuf* next = rb->rbnext;
    dv::forgetTrackedNode(rb);
    dv::freeNode(rb);
    rb = next;
  }
  return RTNORM;
}

ACHAR* acutNewString(const ACHAR* text) { return dv::newStringCopy(text ? text : L""); }

// Uses malloc so that freeNode's free() matches, with one extra slot for the terminator.
ACHAR* dv::newStringCopy(std::wstring_view text) {
  auto* s = static_cast<ACHAR*>(std::malloc((text.size() + 1) * sizeof(ACHAR)));
  if (!s) return nullptr;
  std::wmemcpy(s, text.data(), text.size());
  s[text.size()] = L'\0';
  return s;
}

// Value-initialised, so all chars + 1 slots start as L'\0' and any copy of up to chars characters
// stays terminated.
ACHAR* acutNewBuffer(std::size_t chars) { return new ACHAR[chars + 1](); }

ACHAR* dv::newBufferCopy(const std::wstring& text) {
  ACHAR* p = acutNewBuffer(text.size());
  std::wmemcpy(p, text.c_str(), text.size());
  return p;
}

// Nulling through the reference makes a second call delete null, which does nothing.
void acutDelBuffer(ACHAR*& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

// Reads (code, value) pairs up to a code of 0; a first code of 0 gives null. A short value arrives
// promoted, so it is read as int.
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
        // A null pointer leaves zeros. RTPOINT never reads p[2], so two doubles suffice.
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
      // Only a chunk with a buffer and a positive clen is copied.
      case dv::RbKind::kBinary: {
        const ads_binary* b = va_arg(ap, const ads_binary*);
        if (b && b->buf && b->clen > 0) {
          rb->resval.rbinary.clen = b->clen;
          rb->resval.rbinary.buf = static_cast<char*>(std::malloc(static_cast<std::size_t>(b->clen)));
          std::memcpy(rb->resval.rbinary.buf, b->buf, static_cast<std::size_t>(b->clen));
        }
        break;
      }
      // Kind-none codes outside 1..4999 take no value and are appended as markers.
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
  // On failure the chain's destructor frees the items built so far.
  return failed ? nullptr : list.release();
}
