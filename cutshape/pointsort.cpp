#include "pointsort.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "ads/ads.h"
#include "entry/lispargs.h"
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

// A number item: a real, short or long, or a string read as a real
// (leading-number conversion: text that is no number reads as 0). An item
// of another kind leaves `value` as it is and is passed over; false for a
// number that is not finite.
bool NumberItem(dv::entry::ArgCursor& a, double& value) {
  return a.optionalNumber(value, dv::entry::TextNumber::real);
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
  dv::entry::ArgCursor a(args);
  bool more = !a.atEnd() && !a.is(RTNIL);
  while (more) {
    while (a.listStart()) {
    }
    if (a.atEnd()) break;
    stMillPoint p;
    if (!a.text(p.name)) return ParamError();
    // x and y; an item of another kind counts as 0, a record cut short is
    // refused.
    for (double* coord : {&p.x, &p.y}) {
      *coord = 0.0;
      if (a.atEnd() || a.is(RTLB) || a.is(RTLE) || !NumberItem(a, *coord)) return ParamError();
    }
    pts.push_back(p);
    while (a.listEnd()) {
    }
    if (a.atEnd()) break;
    if (a.is(RTLB)) continue;
    if (!a.text(mode)) return ParamError();
    tol = 0.0;
    if (!NumberItem(a, tol)) return ParamError();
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
  for (dv::entry::ArgCursor a(args); !a.atEnd();) {
    if (a.listStart()) {
      recordStarts = true;
      continue;
    }
    if (a.is(RTPOINT) || a.is(RT3DPOINT)) {
      stWirePoint p;
      if (!a.point(p.pt) || !a.text(p.label)) return ParamError();
      pts.push_back(p);
      recordStarts = false;
      continue;
    }
    if (recordStarts && !a.is(RTLE)) return ParamError();
    recordStarts = false;
    // After the first point, a number is the tolerance.
    if (pts.empty()) a.skip();
    else if (!NumberItem(a, tol)) return ParamError();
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
