#include "wirepathcmd.h"

#include <climits>
#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "base/strutil.h"
#include "commonrules.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "dbxdata.h"
#include "entry/lispargs.h"
#include "geomutil.h"
#include "pickzoom.h"
#include "pledit.h"
#include "wirepathbuild.h"
#include "wirexdata.h"
#include "workers.h"

namespace {

// ---- reading the arguments ----

// The record from qev_wpath's arguments; false for a missing or mistyped
// required one.
bool parseArgs(const resbuf* args, stWirePathParam& p) {
  p.leadLength = 3.0;
  p.holeDepth = 0.4;
  p.holeWidth = 1.2;
  p.cutInRatio = 0.25;
  p.radiusLimit = L"Y";

  dv::entry::ArgCursor a(args);
  if (!a.point(p.startPoint) || !a.point(p.cutInPoint) || !a.integer(p.startHole, dv::entry::IntForm::any) ||
      !a.number(p.direction, dv::entry::TextNumber::integer) || !a.upperText(p.side) || !a.upperText(p.ratioCutIn) ||
      !a.upperText(p.trimLeadIn) || !a.text(p.layer) || !a.upperText(p.eraseSource) || !a.number(p.leadLength))
    return false;
  // Of another kind, an optional argument leaves its default.
  if (!a.optionalNumber(p.holeWidth) || !a.optionalNumber(p.holeDepth) || !a.optionalNumber(p.cutInRatio) ||
      !a.optionalText(p.radiusLimit))
    return false;
  p.radiusLimit.MakeUpper();
  return true;
}

// ---- the drawing ----

bool isErase(CString text) {
  text.MakeUpper();
  return text == L"YES" || text == L"Y";
}

void eraseEntity(AcDbObjectId id) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return;
  ent->erase();
  ent.close();
}

// Runs the builder on a temporary polyline that it erases once the path
// exists; erases it here when no path was made. Answers the path's id.
AcDbObjectId buildOnTemporary(AcDbObjectId tempId, stWirePathParam* param) {
  const CString callerErase = param->eraseSource;
  param->eraseSource = L"Y";
  AcDbObjectId pathId;
  MakeWirePath(tempId, param, &pathId);
  param->eraseSource = callerErase;
  if (pathId.isNull()) eraseEntity(tempId);
  return pathId;
}

// Merges vertex i of the path into the arc before it when the arcs on both
// sides turn the same way and together stay below a whole turn.
void mergeArcsAt(AcDbPolyline* path, unsigned i) {
  if (i == 0 || i + 1 >= path->numVerts()) return;
  double before = 0.0, after = 0.0;
  path->getBulgeAt(i - 1, before);
  path->getBulgeAt(i, after);
  if (before == 0.0 || after == 0.0 || (before > 0.0) != (after > 0.0)) return;
  const double sweep = 4.0 * std::atan(std::fabs(before)) + 4.0 * std::atan(std::fabs(after));
  if (sweep >= kTwoPi - 1e-9) return;
  const double merged = std::tan(sweep / 4.0);
  path->setBulgeAt(i - 1, before > 0.0 ? merged : -merged);
  path->removeVertexAt(i);
}

}  // namespace

void MakeWirePathOnCircle(AcDbObjectId circleId, stWirePathParam* param, AcDbObjectId* pathId) {
  dv::Opened<AcDbCircle> circle;
  if (param == nullptr || circle.open(circleId, AcDb::kForRead) != Acad::eOk) return;
  const AcGePoint3d C = circle->center();
  const double R = circle->radius();
  AcGePoint3d F;
  const bool haveF = circle->getClosestPointTo(param->cutInPoint, F, false) == Acad::eOk;
  circle.close();
  if (!haveF) return;

  double gamma = GetAngle(C, F) + kPi;
  while (gamma > kTwoPi) gamma -= kTwoPi;
  double delta = gamma + kHalfPi;
  while (delta > kTwoPi) delta -= kTwoPi;
  const AcGePoint3d V0 = GetPolarPoint(C, gamma, R);
  const AcGePoint3d V1 = GetPolarPoint(C, delta, R);
  const bool ccw = param->direction != 0.0;
  const double b0 = ccw ? std::tan(kPi / 8.0) : -std::tan(3.0 * kPi / 8.0);
  const double b1 = ccw ? std::tan(3.0 * kPi / 8.0) : -std::tan(kPi / 8.0);

  auto* temp = new AcDbPolyline(2);
  temp->addVertexAt(0, AcGePoint2d(V0.x, V0.y), b0);
  temp->addVertexAt(1, AcGePoint2d(V1.x, V1.y), b1);
  temp->setClosed(true);
  const AcDbObjectId tempId = AppendToModelSpace(temp);
  if (tempId.isNull()) {
    delete temp;
    return;
  }

  const AcDbObjectId newId = buildOnTemporary(tempId, param);
  if (pathId != nullptr) *pathId = newId;
  if (newId.isNull()) return;

  dv::Opened<AcDbPolyline> path(newId, AcDb::kForWrite);
  if (!path) return;
  for (unsigned i = 0; i < path->numVerts(); ++i) {
    AcGePoint2d p;
    path->getPointAt(i, p);
    if (p.isEqualTo(AcGePoint2d(V1.x, V1.y))) {
      mergeArcsAt(path, i);
      break;
    }
  }
  path.close();

  WriteWirDir(newId, param->direction, 2.0 * R);
  if (isErase(param->eraseSource)) eraseEntity(circleId);
}

void MakeWirePathOnChain(AcDbObjectId curveId, stWirePathParam* param, AcDbObjectId* pathId) {
  dv::Opened<AcDbEntity> ent;
  if (param == nullptr || ent.open(curveId, AcDb::kForRead) != Acad::eOk) return;
  const bool curve = ent->isKindOf(AcDbLine::desc()) || ent->isKindOf(AcDbArc::desc());
  ent.close();
  if (!curve) return;

  AcDbPolyline* chain = nullptr;
  dv::ChainedPieces pieces;
  if (!wirekit::Forms::ChainPickedCurves(curveId, chain, pieces) || chain == nullptr) return;
  // Only a chain that comes back to its start is a contour; its repeated
  // end vertex goes, and the closing segment takes over its last bulge.
  const unsigned n = chain->numVerts();
  AcGePoint3d first, last;
  chain->getPointAt(0, first);
  chain->getPointAt(n - 1, last);
  if (n < 3 || !first.isEqualTo(last)) {
    delete chain;
    return;
  }
  chain->removeVertexAt(n - 1);
  chain->setClosed(true);
  const AcDbObjectId chainId = AppendToModelSpace(chain);
  if (chainId.isNull()) {
    delete chain;
    return;
  }

  const AcDbObjectId newId = buildOnTemporary(chainId, param);
  if (pathId != nullptr) *pathId = newId;
  if (newId.isNull() || !isErase(param->eraseSource)) return;
  for (const AcDbObjectId& piece : pieces) eraseEntity(piece);
}

void WirePathCmd(const resbuf* args, AcDbObjectId* pathId) {
  stWirePathParam param;
  if (!parseArgs(args, param)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  const AcGePoint3d pick(param.cutInPoint.x, param.cutInPoint.y, 0.0);
  ads_name ss = {0, 0};
  const long count = SelectAtPoint(pick, ss);
  if (count < 1) return;

  AcDbObjectId id;
  for (long i = 0; i < count && id.isNull(); ++i) {
    ads_name name = {0, 0};
    if (acedSSName(ss, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) id = AcDbObjectId();
  }
  acedSSFree(ss);
  if (id.isNull()) return;

  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return;
  const bool polyline = ent->isKindOf(AcDbPolyline::desc());
  const bool circle = ent->isKindOf(AcDbCircle::desc());
  ent.close();

  AcDbObjectId newId;
  if (polyline) {
    MakeWirePath(id, &param, &newId);
    if (!newId.isNull()) MergePathSegments(newId);
  } else if (circle) {
    MakeWirePathOnCircle(id, &param, &newId);
  } else {
    ZoomExtents();
    MakeWirePathOnChain(id, &param, &newId);
    ZoomPrevious();
  }
  if (pathId != nullptr) *pathId = newId;
}
