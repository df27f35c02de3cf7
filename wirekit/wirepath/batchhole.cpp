#include "batchhole.h"

#include <algorithm>
#include <vector>

#include "ads/ads.h"
#include "autoparam.h"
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
  double holeMargin = 0.0;
  std::vector<double> diameters;
};

// One group of "#bdia".
struct stHoleGroup {
  double diameter = 0.0;
  std::vector<AcGePoint3d> centres;
};

bool parseArgs(const resbuf* rb, stAutoPathParam& p, stWcpwOther& other, CString& drawHoles) {
  auto next = [&rb]() {
    const resbuf* cur = rb;
    if (rb != nullptr) rb = rb->rbnext;
    return cur;
  };
  if (!autoargs::numberOrText(next(), p.insetDiameter) || !autoargs::numberOrIntText(next(), p.arcPenalty) ||
      !autoargs::numberOrText(next(), p.shortLen) || !autoargs::text(next(), drawHoles, true) ||
      !autoargs::numberOrIntText(next(), p.direction) || !autoargs::text(next(), p.side, true) ||
      !autoargs::text(next(), p.trimLeadIn, false) || !autoargs::text(next(), p.layer, false) ||
      !autoargs::number(next(), p.leadLength))
    return false;
  autoargs::number(next(), p.holeWidth);
  autoargs::number(next(), p.holeDepth);
  autoargs::number(next(), p.clearRadius);
  autoargs::numberOrText(next(), p.cutInFraction);
  autoargs::numberOrText(next(), p.linePreferLen);
  autoargs::numberOrText(next(), p.endMargin);
  autoargs::number(next(), other.holeMargin);
  for (const resbuf* item = next(); item != nullptr; item = next()) {
    double d = 0.0;
    if (autoargs::number(item, d)) other.diameters.push_back(d);
  }
  p.eraseStart = drawHoles;
  p.cutInRatio = p.cutInFraction;
  p.mode = L"P";
  p.startHole = 0;
  p.eraseSource = L"N";
  p.trimLeadIn = L"Y";
  p.ratioCutIn = L"N";
  p.radiusLimit = L"N";
  std::stable_sort(other.diameters.begin(), other.diameters.end(),
                   [](const double& a, const double& b) { return CompareDiametersDescending(&a, &b); });
  return !other.diameters.empty();
}

bool circleMeets(AcDbObjectId plineId, const AcGePoint3d& centre, double radius) {
  AcDbPolyline* pl = nullptr;
  if (acdbOpenObject(pl, plineId, AcDb::kForRead) != Acad::eOk) return true;
  const AcDbCircle trial(centre, AcGeVector3d::kZAxis, radius);
  AcGePoint3dArray points;
  pl->intersectWith(&trial, AcDb::kOnBothOperands, points);
  pl->close();
  return !points.isEmpty();
}

// The start point and the cut-in point the contour's path would have.
bool startOf(AcDbObjectId id, stAutoPathParam& work, AcGePoint3d& S, AcGePoint3d& C) {
  AcDbPolyline* pl = nullptr;
  if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
  const bool outside = isOption(work.side, L"O");
  if (outside) work.ratioCutIn = L"Y";
  const bool found = FindCutInPoint(pl, &work);
  pl->close();
  if (!found) return false;
  if (outside) work.startPoint = work.cutInPoint;
  return FindStartCutAngle(&id, &work, S, C);
}

void putGroups(std::vector<stHoleGroup>& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const stHoleGroup& a, const stHoleGroup& b) { return b.diameter < a.diameter; });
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
  autoargs::Selection selection;
  if (!selection.read(args)) return;
  stAutoPathParam pristine;
  stWcpwOther other;
  CString drawHoles;
  if (!parseArgs(args->rbnext, pristine, other, drawHoles)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  std::vector<AcDbObjectId> plines, circles, points;
  SplitSelectionByType(selection.set(), plines, circles, points);

  std::vector<stHoleGroup> groups;
  for (const AcDbObjectId& id : plines) {
    stAutoPathParam work = pristine;
    MergeKeepingLeadIn(id);
    AcGePoint3d S, C;
    if (!startOf(id, work, S, C)) continue;
    const double L = GetDist3d(S, C);
    double chosen = other.diameters.back();
    for (double d : other.diameters) {
      const double testRadius = d / 2.0 + other.holeMargin;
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

    if (chosen > 0.0 && drawHoles == L"Y") {
      auto* hole = new AcDbCircle(S, AcGeVector3d::kZAxis, chosen / 2.0);
      hole->setLayer(pristine.layer);
      if (AppendToModelSpace(hole).isNull()) delete hole;
    }
  }
  if (!groups.empty()) putGroups(groups);
}
