/*
 * Matches LWPOLYLINEs or CIRCLEs against a picked one and hands back the matches as an ordered
 * selection set. LispWcSelect reads the arguments, collects every contour of both types in the
 * drawing, and passes them to SelectEqualContours. That function compares each contour with the
 * pick under a temporary tolerance, then chains the matches from the pick's centre.
 */
#include "wcselect.h"

#include "adsentities.h"
#include "adspline.h"
#include "ads/ads.h"
#include "getolerance.h"
#include "lisptable.h"
#include "sortwcarea.h"

namespace {

// 0.1 multiplied `decimals` times; 1.0 for none.
double toleranceOf(int decimals) {
  // For decimals 3 the result is 0.1·0.1·0.1, about 0.001; zero or negative decimals leave 1.0.
  double t = 1.0;
  for (int k = 0; k < decimals; ++k) t *= 0.1;
  return t;
}

CEnttitySortwcarea elementOf(const CAdsResbufEntity& entity, const CGePiont& point) {
  CEnttitySortwcarea element;
  element.m_entity.init(entity.getEntName(), 0);
  element.m_point = point;
  return element;
}

}  // namespace

int SelectEqualContours(const CAdsName& picked, const CAdsName& drawing, int decimals, CAdsSelectionSets& result) {
  CSortwcarea order;
  CGePiont start;
  {
    // The tolerance holds only inside this block, so the comparisons use it and chaining runs
    // after it is put back.
    const CPushVar tolerance(toleranceOf(decimals));
    CAdsSelectionSets members;
    if (members.AddSS(drawing) != RTNORM) return 0;
    CAdsResbufEntity pick;
    pick.init(picked, 0);
    const long n = members.Length();
    // For a pick of any other type nothing is added, so order stays empty and the set returned is
    // empty.
    if (pick.isCircle()) {
      CAdsResbufCircle circle;
      circle.init(picked, 0);
      start = circle.GetPointCenter().GePoint();
      order.Add(elementOf(circle, start));
      for (long i = 0; i < n; ++i) {
        CAdsResbufCircle other;
        // Skipping the pick keeps it the single first element; entities of the other type are
        // skipped too.
        if (members[i] == picked || !other.init(members[i], 0) || !other.isCircle()) continue;
        if (circle.sameParam(&other)) order.Add(elementOf(other, other.GetPointCenter().GePoint()));
      }
    } else if (pick.isLWPolyline()) {
      CAdsResbufPolyline polyline;
      polyline.init(picked, 0);
      start = polyline.getPtCenter();
      order.Add(elementOf(polyline, start));
      for (long i = 0; i < n; ++i) {
        CAdsResbufPolyline other;
        if (members[i] == picked || !other.init(members[i], 0) || !other.isLWPolyline()) continue;
        if (polyline.sameParam(&other)) order.Add(elementOf(other, other.getPtCenter()));
      }
    }
  }
  order.ChainAll(start);
  order.AddToSelectionSet(result);
  return 1;
}

int LispWcSelect() {
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  dv::entry::ArgCursor item(args.getList());
  ads_name pickedName;
  int decimals = 0;
  if (!CheckedEntity(item, pickedName) || !CheckedShort(item, decimals)) return RTERROR;
  const CAdsName picked(pickedName);

  resbuf* filter = acutBuildList(-4, L"<OR", RTDXF0, L"LWPOLYLINE", RTDXF0, L"CIRCLE", -4, L"OR>", 0);
  CAdsSelectionSets drawing;
  const int status = drawing.Get(L"X", nullptr, nullptr, filter);
  acutRelRb(filter);
  // When there is no contour of either type, a message is printed and no set is returned.
  if (status != RTNORM) {
    acutPrintf(L"\n当前图中没有LWPOLYLINE,CIRCLE\n");
    return RTNORM;
  }
  CAdsSelectionSets result(0);
  // The set is handed to Lisp as a pick set.
  if (SelectEqualContours(picked, drawing.m_ssName, decimals, result)) acedRetName(result.m_ssName.name(), RTPICKS);
  return RTNORM;
}
