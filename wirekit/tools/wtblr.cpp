// qev_key_wtblr and qev_xytblr: the extreme points of a selection, with its
// size, centre and box, or the two end points of one of its sides.

#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "db/acdb.h"
#include "entry/lispargs.h"
#include "extremepts.h"
#include "workers.h"

namespace {

// One qev_key_wtblr call, on the working set of its argument.
class CMyCmd_WtBlr {
 public:
  dv::entry::WorkSet m_set;
  // The ±1e20 seeds let the first entity's extreme replace each one. If no entity gives a point,
  // the seeds stay and go into the result unchanged.
  AcGePoint3d m_top{-1e20, -1e20, 0}, m_bottom{1e20, 1e20, 0}, m_left{1e20, 1e20, 0}, m_right{-1e20, -1e20, 0};
  double m_dWidth = 0.0, m_dHeight = 0.0;
  AcGePoint3d m_center, m_boxMin, m_boxMax;
};

// One qev_xytblr call.
class CMyCmd_xytblr {
 public:
  dv::entry::WorkSet m_set;
  CString m_side;
};

// Appends a 2D point with z dropped and moves tail onto it. Tail must not be null, which is why
// callers start from a stack head.
void addPoint(resbuf*& tail, const AcGePoint3d& p) {
  const ads_point q = {p.x, p.y, 0.0};
  tail = tail->rbnext = acutBuildList(RTPOINT, q, 0);
}

void addReal(resbuf*& tail, double v) { tail = tail->rbnext = acutBuildList(RTREAL, v, 0); }

// Merges one entity's list into the overall list of its kind: a better
// first point by more than the tolerance replaces it, one within the
// tolerance joins it.
void mergeList(std::vector<AcGePoint3d>& overall, const std::vector<AcGePoint3d>& mine, double (*coord)(const AcGePoint3d&),
               bool larger) {
  if (mine.empty()) return;
  if (overall.empty()) {
    overall = mine;
    return;
  }
  // Only the first points of the two lists are compared. When larger is set, mine at 10.5 against
  // overall at 10.0 replaces the list if the 0.5 exceeds kExtremeTol. A difference within the
  // tolerance joins the lists, and a worse one beyond it is dropped.
  const double a = coord(mine.front()), b = coord(overall.front());
  if (larger ? a > b + kExtremeTol : a < b - kExtremeTol) overall = mine;
  else if (std::fabs(a - b) <= kExtremeTol) overall.insert(overall.end(), mine.begin(), mine.end());
}

double xOf(const AcGePoint3d& p) { return p.x; }
double yOf(const AcGePoint3d& p) { return p.y; }

// The first point of the list after a stable sort by one coordinate
// (coordinates within kExtremeAngleTol count as equal).
AcGePoint3d firstSorted(std::vector<AcGePoint3d> list, double (*coord)(const AcGePoint3d&), bool descending) {
  // An insertion sort on a copy of the list: a point moves up only when it is better by more than
  // kExtremeAngleTol, so near-equal points keep their list order.
  for (std::size_t i = 1; i < list.size(); ++i)
    for (std::size_t j = i; j > 0; --j) {
      const double a = coord(list[j]), b = coord(list[j - 1]);
      if (!(descending ? a > b + kExtremeAngleTol : a < b - kExtremeAngleTol)) break;
      std::swap(list[j], list[j - 1]);
    }
  return list.front();
}

}  // namespace

void GetExtremePoints(const resbuf* args, resbuf** result) {
  CMyCmd_WtBlr cmd;
  if (!dv::entry::ArgCursor(args).workSet(cmd.m_set)) {
    acutPrintf(L"\nParam(ads_name) error! ");
    return;
  }
  // An empty set leaves *result untouched.
  if (cmd.m_set.length() == 0) return;
  // Earlier entities win ties.
  for (const AcDbObjectId& id : cmd.m_set.ids()) {
    stExtremeLists lists;
    if (!GetEntityExtremePoints(id, lists)) continue;
    // Each entity contributes only the first point of each of its lists.
    if (!lists.top.empty() && lists.top.front().y > cmd.m_top.y) cmd.m_top = lists.top.front();
    if (!lists.bottom.empty() && lists.bottom.front().y < cmd.m_bottom.y) cmd.m_bottom = lists.bottom.front();
    if (!lists.right.empty() && lists.right.front().x > cmd.m_right.x) cmd.m_right = lists.right.front();
    if (!lists.left.empty() && lists.left.front().x < cmd.m_left.x) cmd.m_left = lists.left.front();
  }
  // The returned list gives the four points in this order: top, bottom, left, right.
  const AcGePoint3d pts[] = {cmd.m_top, cmd.m_bottom, cmd.m_left, cmd.m_right};
  // The box starts at the top point and then grows over all four points, with z forced to 0.
  cmd.m_boxMin.set(pts[0].x, pts[0].y, 0.0);
  cmd.m_boxMax = cmd.m_boxMin;
  for (const AcGePoint3d& p : pts) {
    cmd.m_boxMin.set(std::min(cmd.m_boxMin.x, p.x), std::min(cmd.m_boxMin.y, p.y), 0.0);
    cmd.m_boxMax.set(std::max(cmd.m_boxMax.x, p.x), std::max(cmd.m_boxMax.y, p.y), 0.0);
  }
  // With top (5,10), bottom (4,0), left (0,6) and right (8,3), the box is (0,0) to (8,10), the
  // width 8, the height 10 and the centre (4,5).
  cmd.m_dWidth = cmd.m_boxMax.x - cmd.m_boxMin.x;
  cmd.m_dHeight = cmd.m_boxMax.y - cmd.m_boxMin.y;
  cmd.m_center.set((cmd.m_boxMin.x + cmd.m_boxMax.x) / 2, (cmd.m_boxMin.y + cmd.m_boxMax.y) / 2, 0.0);

  // Head is only a stack anchor; the caller receives the built chain starting at head.rbnext.
  resbuf head{};
  resbuf* tail = &head;
  for (const AcGePoint3d& p : pts) addPoint(tail, p);
  addReal(tail, cmd.m_dWidth);
  addReal(tail, cmd.m_dHeight);
  addReal(tail, cmd.m_center.x);
  addReal(tail, cmd.m_center.y);
  addPoint(tail, cmd.m_boxMin);
  addPoint(tail, cmd.m_boxMax);
  *result = head.rbnext;
}

void GetSideExtremePoints(const resbuf* args, resbuf** result) {
  CMyCmd_xytblr cmd;
  dv::entry::ArgCursor arg(args);
  if (!arg.workSet(cmd.m_set)) {
    acutPrintf(L"\nParam(ads_name) error! ");
    return;
  }
  // The side is read as upper-case text, so "u" selects the same side as "U".
  if (!arg.upperText(cmd.m_side)) {
    acutPrintf(L"\nParam error! ");
    return;
  }

  stExtremeLists all;
  for (const AcDbObjectId& id : cmd.m_set.ids()) {
    stExtremeLists mine;
    if (!GetEntityExtremePoints(id, mine)) continue;
    // Tops and rights keep the larger coordinate, bottoms and lefts the smaller one.
    mergeList(all.top, mine.top, yOf, true);
    mergeList(all.bottom, mine.bottom, yOf, false);
    mergeList(all.left, mine.left, xOf, false);
    mergeList(all.right, mine.right, xOf, true);
  }
  // Only the top list is checked; when no entity gave points, the result is left unset.
  if (all.top.empty()) return;

  AcGePoint3d a, b;
  // U takes the highest of the left and right extremes, D the lowest, L the leftmost of the top
  // and bottom extremes and R the rightmost; any other side returns nothing.
  if (cmd.m_side == L"U") {
    a = firstSorted(all.left, yOf, true);
    b = firstSorted(all.right, yOf, true);
  } else if (cmd.m_side == L"D") {
    a = firstSorted(all.left, yOf, false);
    b = firstSorted(all.right, yOf, false);
  } else if (cmd.m_side == L"L") {
    a = firstSorted(all.top, xOf, false);
    b = firstSorted(all.bottom, xOf, false);
  } else if (cmd.m_side == L"R") {
    a = firstSorted(all.top, xOf, true);
    b = firstSorted(all.bottom, xOf, true);
  } else {
    return;
  }
  resbuf head{};
  resbuf* tail = &head;
  // The result is the pair a then b: the left-side or top-side point first.
  addPoint(tail, a);
  addPoint(tail, b);
  *result = head.rbnext;
}
