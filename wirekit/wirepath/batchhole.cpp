/*
 * Picks a start-hole diameter for each closed polyline of a selection and reports the holes
 * through "#bdia". BatchWirePathCmd copies the parsed record for each contour, because startOf
 * lets the cut-in search write into it, and gets the start S and cut-in C from that copy. The
 * diameters, sorted largest first, are tried in turn against the lead-in length and against a
 * trial circle about S. Starts are gathered into groups by chosen diameter, which putGroups sorts
 * and writes as one list.
 */
#include "batchhole.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ads/ads.h"
#include "autoparam.h"
#include "db/dbopened.h"
#include "entry/lispargs.h"
#include "base/rblist.h"
#include "cutin.h"
#include "db/dbents.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "holecount.h"
#include "pledit.h"
#include "startcut.h"
#include "workers.h"

namespace {

// The command's own options.
struct stWcpwOther {
  virtual ~stWcpwOther() = default;
  // Added to each candidate radius before it is tested.
  double holeMargin = 0.0;
  std::vector<double> diameters;
};

// One group of "#bdia".
struct stHoleGroup {
  double diameter = 0.0;
  std::vector<AcGePoint3d> centres;
};

bool parseArgs(dv::entry::ArgCursor& arg, stAutoPathParam& p, stWcpwOther& other, CString& drawHoles) {
  using dv::entry::TextNumber;
  if (!arg.number(p.insetDiameter, TextNumber::real) || !arg.number(p.arcPenalty, TextNumber::integer) ||
      !arg.number(p.shortLen, TextNumber::real) || !arg.upperText(drawHoles) ||
      !arg.number(p.direction, TextNumber::integer) || !arg.upperText(p.side) || !arg.text(p.trimLeadIn) ||
      !arg.text(p.layer) || !arg.number(p.leadLength))
    return false;
  // Of another kind, an optional argument leaves its default; so are items
  // among the diameters that are no numbers passed over.
  if (!arg.optionalNumber(p.holeWidth) || !arg.optionalNumber(p.holeDepth) || !arg.optionalNumber(p.clearRadius) ||
      !arg.optionalNumber(p.cutInFraction, TextNumber::real) || !arg.optionalNumber(p.linePreferLen, TextNumber::real) ||
      !arg.optionalNumber(p.endMargin, TextNumber::real) || !arg.optionalNumber(other.holeMargin))
    return false;
  // Every remaining argument is read; d stays NaN for one that is no number and is then left out.
  while (!arg.atEnd()) {
    double d = std::numeric_limits<double>::quiet_NaN();
    if (!arg.optionalNumber(d)) return false;
    if (!std::isnan(d)) other.diameters.push_back(d);
  }
  p.eraseStart = drawHoles;
  p.cutInRatio = p.cutInFraction;
  p.mode = L"P";
  p.startHole = 0;
  p.eraseSource = L"N";
  p.trimLeadIn = L"Y";
  p.ratioCutIn = L"N";
  p.radiusLimit = L"N";
  // Equal diameters keep their argument order.
  std::stable_sort(other.diameters.begin(), other.diameters.end(),
                   [](const double& a, const double& b) { return CompareDiametersDescending(&a, &b); });
  return !other.diameters.empty();
}

bool circleMeets(AcDbObjectId plineId, const AcGePoint3d& centre, double radius) {
  dv::Opened<AcDbPolyline> pl(plineId, AcDb::kForRead);
  // A contour that will not open counts as met, so no diameter fits it.
  if (!pl) return true;
  // The trial circle lives on the stack only and is never added to the drawing.
  const AcDbCircle trial(centre, AcGeVector3d::kZAxis, radius);
  AcGePoint3dArray points;
  pl->intersectWith(&trial, AcDb::kOnBothOperands, points);
  pl.close();
  return !points.isEmpty();
}

// The start point and the cut-in point the contour's path would have.
bool startOf(AcDbObjectId id, stAutoPathParam& work, AcGePoint3d& S, AcGePoint3d& C) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  const bool outside = isOption(work.side, L"O");
  if (outside) work.ratioCutIn = L"Y";
  const bool found = FindCutInPoint(pl, &work);
  pl.close();
  if (!found) return false;
  if (outside) work.startPoint = work.cutInPoint;
  // S and C come from the builder's lead-in rules, applied to the cut-in the search placed.
  return FindStartCutAngle(&id, &work, S, C);
}

void putGroups(std::vector<stHoleGroup>& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const stHoleGroup& a, const stHoleGroup& b) { return b.diameter < a.diameter; });
  // The outer RTLB/RTLE pair wraps all groups; each group is a list of its diameter followed by
  // one (x y) list per centre.
  dv::RbChain list;
  list.add(acutNewRb(RTLB));
  for (const stHoleGroup& g : groups) {
    list.add(acutNewRb(RTLB));
    list.add(dv::rbNewReal(RTREAL, g.diameter));
    for (const AcGePoint3d& c : g.centres) {
      list.add(acutNewRb(RTLB));
      list.add(dv::rbNewReal(RTREAL, RoundTo(c.x, 3)));
      list.add(dv::rbNewReal(RTREAL, RoundTo(c.y, 3)));
      list.add(acutNewRb(RTLE));
    }
    list.add(acutNewRb(RTLE));
  }
  list.add(acutNewRb(RTLE));
  acedPutSym(L"#bdia", list.head());
}

}  // namespace

void BatchWirePathCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet selection;
  if (!a.workSet(selection)) return;
  stAutoPathParam pristine;
  stWcpwOther other;
  CString drawHoles;
  if (!parseArgs(a, pristine, other, drawHoles)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  std::vector<AcDbObjectId> plines, circles, points;
  SplitSelectionByType(selection.name(), plines, circles, points);

  std::vector<stHoleGroup> groups;
  for (const AcDbObjectId& id : plines) {
    stAutoPathParam work = pristine;
    MergeKeepingLeadIn(id);
    AcGePoint3d S, C;
    if (!startOf(id, work, S, C)) continue;
    const double L = GetDist3d(S, C);
    // The smallest diameter is taken when none fits.
    double chosen = other.diameters.back();
    for (double d : other.diameters) {
      const double testRadius = d / 2.0 + other.holeMargin;
      // A diameter fits when its radius plus margin is no longer than the lead-in and its circle
      // about S misses the contour: d 4, margin 0.5 and L 3 give 2.5, which passes the length
      // test.
      if (testRadius <= L + kHoleRadiusSlack && !circleMeets(id, S, testRadius)) {
        chosen = d;
        break;
      }
    }
    auto group = std::find_if(groups.begin(), groups.end(), [chosen](const stHoleGroup& g) {
      return std::fabs(g.diameter - chosen) < kSameDiameterTol;
    });
    if (group == groups.end()) groups.push_back({chosen, {S}});
    else group->centres.push_back(S);

    // drawHoles was upper-cased, so "y" also draws; a chosen diameter of 0 or less draws nothing.
    if (chosen > 0.0 && drawHoles == L"Y") {
      auto* hole = new AcDbCircle(S, AcGeVector3d::kZAxis, chosen / 2.0);
      hole->setLayer(pristine.layer);
      if (AppendToModelSpace(hole).isNull()) delete hole;
    }
  }
  // With no group, "#bdia" is left as it was.
  if (!groups.empty()) putGroups(groups);
}
