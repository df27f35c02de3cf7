#include "pointsort.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "ads/ads.h"
#include "workers.h"

namespace cutshape {
namespace {

double Dist(const stMillPoint& a, const stMillPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Groups the sorted points by their key: a point joins the group of the
// first point whose key it stays within tol of; each group is then sorted
// by `forward` or backward, alternately.
template <class Key, class Cross>
void SortInGroups(std::vector<stMillPoint>& pts, double tol, Key gap, Cross cross) {
  std::size_t first = 0;
  for (int group = 0; first < pts.size(); ++group) {
    std::size_t end = first + 1;
    while (end < pts.size() && gap(pts[first], pts[end]) - tol < kGroupSlack) ++end;
    const bool forward = group % 2 == 0;
    std::stable_sort(pts.begin() + first, pts.begin() + end, [&](const stMillPoint& a, const stMillPoint& b) {
      return forward ? cross(a) < cross(b) : cross(b) < cross(a);
    });
    first = end;
  }
}

// Whether L goes before C after R.
bool WireBefore(const stWirePoint& L, const stWirePoint& C, const AcGePoint3d& R, double tol) {
  const double a = L.pt.distanceTo(R), b = C.pt.distanceTo(R);
  const double dL = std::fabs(L.pt.y - R.y), dC = std::fabs(C.pt.y - R.y);
  const bool levelL = dL < kLevelTol, levelC = dC < kLevelTol;
  if (a == b) return dL < dC || (dL == dC && L.pt.x < C.pt.x);
  if (std::fabs(a - b) > tol) return a < b;
  if (a > b) return levelL && !levelC;
  return levelL || !levelC;
}

}  // namespace

void SortMillPoints(std::vector<stMillPoint>& pts, const CString& mode, double tol) {
  if (mode == L"UD") {
    std::stable_sort(pts.begin(), pts.end(), [](const stMillPoint& a, const stMillPoint& b) { return a.x < b.x; });
    SortInGroups(
        pts, tol, [](const stMillPoint& first, const stMillPoint& p) { return p.x - first.x; },
        [](const stMillPoint& p) { return -p.y; });
  } else if (mode == L"LR") {
    std::stable_sort(pts.begin(), pts.end(), [](const stMillPoint& a, const stMillPoint& b) { return a.y > b.y; });
    SortInGroups(
        pts, tol, [](const stMillPoint& first, const stMillPoint& p) { return first.y - p.y; },
        [](const stMillPoint& p) { return p.x; });
  } else {
    for (std::size_t k = 1; k < pts.size(); ++k)
      for (std::size_t j = k + 1; j < pts.size(); ++j)
        if (Dist(pts[j], pts[k - 1]) < Dist(pts[k], pts[k - 1])) std::swap(pts[j], pts[k]);
  }
}

void SortWirePoints(std::vector<stWirePoint>& pts, double tol) {
  for (std::size_t k = 1; k < pts.size(); ++k)
    for (std::size_t j = k + 1; j < pts.size(); ++j)
      if (WireBefore(pts[j], pts[k], pts[k - 1].pt, tol)) std::swap(pts[j], pts[k]);
}

}  // namespace cutshape

using namespace cutshape;

namespace {

bool IsPoint(const resbuf* rb) { return rb && (rb->restype == RTPOINT || rb->restype == RT3DPOINT); }

// A number item: a real, short or long, or a string read as a real
// (leading-number conversion: text that is no number reads as 0).
bool NumberItem(const resbuf* rb, double& value) {
  if (rb == nullptr) return false;
  switch (rb->restype) {
    case RTREAL: value = rb->resval.rreal; return true;
    case RTSHORT: value = rb->resval.rint; return true;
    case RTLONG: value = rb->resval.rlong; return true;
    case RTSTR: value = rb->resval.rstring ? std::wcstod(rb->resval.rstring, nullptr) : 0.0; return true;
    default: return false;
  }
}

void ParamError() { acutPrintf(L"\nParam error!"); }

resbuf* Append(resbuf*& tail, resbuf* rb) {
  tail->rbnext = rb;
  tail = rb;
  return rb;
}

}  // namespace

void SortMillPointsCmd(const resbuf* args, resbuf** result) {
  std::vector<stMillPoint> pts;
  CString mode;
  double tol = 0.0;
  const resbuf* rb = args;
  bool more = rb != nullptr && rb->restype != RTNIL;
  while (more) {
    while (rb && rb->restype == RTLB) rb = rb->rbnext;
    if (rb == nullptr) break;
    if (rb->restype != RTSTR) return ParamError();
    stMillPoint p;
    p.name = rb->resval.rstring;
    // x and y; an item of another kind counts as 0, a record cut short is
    // refused.
    for (double* coord : {&p.x, &p.y}) {
      rb = rb->rbnext;
      if (rb == nullptr || rb->restype == RTLB || rb->restype == RTLE) return ParamError();
      if (!NumberItem(rb, *coord)) *coord = 0.0;
    }
    pts.push_back(p);
    rb = rb->rbnext;
    while (rb && rb->restype == RTLE) rb = rb->rbnext;
    if (rb == nullptr) break;
    if (rb->restype == RTLB) continue;
    if (rb->restype != RTSTR) return ParamError();
    mode = rb->resval.rstring;
    if (!NumberItem(rb->rbnext, tol)) tol = 0.0;
    more = false;
  }
  if (pts.empty()) return;
  SortMillPoints(pts, mode, tol);

  resbuf head{};
  resbuf* tail = &head;
  for (const stMillPoint& p : pts) {
    Append(tail, acutBuildList(RTLB, RTSTR, static_cast<const wchar_t*>(p.name), RTREAL, p.x, RTREAL, p.y, RTLE, 0));
    while (tail->rbnext) tail = tail->rbnext;
  }
  *result = head.rbnext;
}

void SortWirePointsCmd(const resbuf* args, resbuf** result) {
  std::vector<stWirePoint> pts;
  double tol = 0.0;
  bool recordStarts = false;  // right after a list begins
  for (const resbuf* rb = args; rb != nullptr; rb = rb->rbnext) {
    if (rb->restype == RTLB) {
      recordStarts = true;
      continue;
    }
    if (IsPoint(rb)) {
      if (rb->rbnext == nullptr || rb->rbnext->restype != RTSTR) return ParamError();
      stWirePoint p;
      p.pt.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
      p.label = rb->rbnext->resval.rstring;
      pts.push_back(p);
      rb = rb->rbnext;
      recordStarts = false;
      continue;
    }
    if (recordStarts && rb->restype != RTLE) return ParamError();
    recordStarts = false;
    double value = 0.0;
    if (!pts.empty() && NumberItem(rb, value)) tol = value;
  }
  if (pts.empty()) return;
  SortWirePoints(pts, tol);

  resbuf head{};
  resbuf* tail = &head;
  for (const stWirePoint& p : pts) {
    ads_point pt = {p.pt.x, p.pt.y, p.pt.z};
    Append(tail, acutBuildList(RTLB, RT3DPOINT, pt, RTSTR, static_cast<const wchar_t*>(p.label), RTLE, 0));
    while (tail->rbnext) tail = tail->rbnext;
  }
  *result = head.rbnext;
}
