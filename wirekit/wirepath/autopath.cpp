/*
 * Builds wire paths for every contour of a selection. AutoWirePathCmd parses the argument list
 * into one stAutoPathParam record and splits the selection into polylines, circles and points. It
 * loads the radius-sorted circles and the points into two IdLists that both passes share and edit.
 * AutoPathsForPlines, then AutoPathsForCircles, copy the record for each contour, choose a start
 * from the points and hole circles lying inside it, set the start and cut-in points and call the
 * builder; MakeAutoPathOnCircle first turns a circle into a temporary polyline. Once a path is
 * made, the starts it used can be erased and dropped from the shared lists, so a later contour
 * cannot pick them again.
 */
#include "autopath.h"

#include <cmath>

#include "ads/ads.h"
#include "cutin.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "entry/lispargs.h"
#include "dbxdata.h"
#include "extents.h"
#include "geomutil.h"
#include "pldir.h"
#include "pledit.h"
#include "wirepathbuild.h"
#include "wirexdata.h"
#include "workers.h"

namespace {

// A point of the points list nearer a circle contour's centre than its
// radius less this is inside it.
constexpr double kInsidePointMargin = 0.0001;

// The record from qev_awpath's arguments 2 onward; false for a missing or
// mistyped required one.
bool parseArgs(dv::entry::ArgCursor& a, stAutoPathParam& p, bool& wantSet) {
  using dv::entry::IntForm;
  using dv::entry::TextNumber;
  // ignored takes argument 14, which is read only so that the arguments after it line up.
  CString setText, ignored;
  // The reads run in argument order and stop at the first failure, so p can be left partly filled
  // when false is returned.
  if (!a.upperText(setText) || !a.upperText(p.mode) || !a.number(p.circleAngle, TextNumber::real) ||
      !a.number(p.insetDiameter, TextNumber::real) || !a.number(p.minCircleDiameter, TextNumber::real) ||
      !a.integer(p.circleArcs, IntForm::any) || !a.number(p.arcPenalty, TextNumber::integer) ||
      !a.number(p.shortLen, TextNumber::real) || !a.upperText(p.eraseStart) || !a.integer(p.startHole, IntForm::any) ||
      !a.number(p.direction, TextNumber::integer) || !a.upperText(p.side) || !a.text(ignored) || !a.text(p.layer) ||
      !a.upperText(p.eraseSource) || !a.number(p.leadLength))
    return false;
  // setText has already been upper-cased, so "m" also asks for a set.
  wantSet = setText == L"M";
  // Of another kind, an optional argument leaves its default.
  if (!a.optionalNumber(p.holeWidth) || !a.optionalNumber(p.holeDepth) || !a.optionalNumber(p.clearRadius) ||
      !a.optionalNumber(p.cutInFraction, TextNumber::real) || !a.optionalNumber(p.linePreferLen, TextNumber::real) ||
      !a.optionalNumber(p.endMargin, TextNumber::real))
    return false;
  // cutInRatio always ends equal to cutInFraction, whether the default or an argument gave it.
  p.cutInRatio = p.cutInFraction;
  // These three options are set here and never read from the arguments; the polyline pass later
  // turns ratioCutIn to "Y" for outside contours.
  p.trimLeadIn = L"Y";
  p.ratioCutIn = L"N";
  p.radiusLimit = L"N";
  return true;
}

// False when the id does not open as an AcDbPoint, which is how chooseStart and eraseStarts pass
// over entities of other kinds.
bool pointAt(AcDbObjectId id, AcGePoint3d& pos) {
  dv::Opened<AcDbPoint> point(id, AcDb::kForRead);
  if (!point) return false;
  pos = point->position();
  point.close();
  return true;
}

bool circleAt(AcDbObjectId id, AcGePoint3d& centre, double& radius) {
  dv::Opened<AcDbCircle> circle(id, AcDb::kForRead);
  if (!circle) return false;
  centre = circle->center();
  radius = circle->radius();
  circle.close();
  return true;
}

// What the crossing selection over a contour's box found, sorted.
struct Found {
  std::vector<AcDbObjectId> ids;
  std::vector<AcDbObjectId> points, holes;
};

// ids receives everything crossing the contour's extents box, which can include the contour
// itself; false, and the contour skipped, when its extents cannot be had.
bool selectBox(AcDbObjectId contour, std::vector<AcDbObjectId>& ids) {
  AcDbExtents box;
  if (!GetEntityExtents(contour, box)) return false;
  SelectCrossingBox(box.minPoint(), box.maxPoint(), ids);
  return true;
}

// The chosen start: a point or a start-hole circle.
struct Start {
  // An at of -1 means no start was chosen; callers test at for this, not id.
  AcDbObjectId id;
  bool hole = false;
  long at = -1;  // its place in its list
  AcGePoint3d pos;
  double radius = 0.0;
};

// The first point of the points list among ids that `inside` accepts;
// else the last circle of the circles list among ids whose centre it
// accepts.
template <class Inside>
Start chooseStart(const std::vector<AcDbObjectId>& ids, const IdList& circles, const IdList& points,
                  Inside&& inside) {
  // The point loop keeps the smallest list index: with ids giving indexes 7 then 3, 3 replaces 7,
  // while 3 then 7 leaves 3. Ids absent from the points list find -1 and are skipped.
  Start best;
  for (const AcDbObjectId& id : ids) {
    const long at = points.find(id);
    AcGePoint3d pos;
    if (at < 0 || (best.at >= 0 && at > best.at) || !pointAt(id, pos) || !inside(pos)) continue;
    best = {id, false, at, pos, 0.0};
  }
  // Circles are looked at only when no point qualified.
  if (best.at >= 0) return best;
  for (const AcDbObjectId& id : ids) {
    const long at = circles.find(id);
    AcGePoint3d centre;
    double r = 0.0;
    // best.at is -1 until a circle is taken; after that only a circle at the same or a higher
    // index replaces it, so indexes 2 and 5 end on 5 in either order.
    if (at < 0 || at < best.at || !circleAt(id, centre, r) || !inside(centre)) continue;
    best = {id, true, at, centre, r};
  }
  return best;
}

// Once the path exists, with eraseStart "Y": the chosen point with the
// points at its place later in the list, or the chosen circle with the
// equal circles before it (never the contour itself), erased and taken out
// of their list. The entities at the start's place are all among ids.
void eraseStarts(const Start& start, const std::vector<AcDbObjectId>& ids, AcDbObjectId contour, IdList& circles,
                 IdList& points) {
  for (const AcDbObjectId& id : ids) {
    if (id == contour) continue;
    if (!start.hole) {
      const long at = points.find(id);
      AcGePoint3d pos;
      // An id outside the points list finds -1, below start.at, and is skipped; the chosen point
      // itself, at index start.at, is erased too.
      if (at < start.at || !pointAt(id, pos) || !pos.isEqualTo(start.pos)) continue;
      EraseEntity(id);
      points.remove(id);
    } else {
      const long at = circles.find(id);
      AcGePoint3d centre;
      double r = 0.0;
      // The radius must match exactly and the centre within the default tolerance; circles later
      // in the list than the start are kept.
      if (at < 0 || at > start.at || !circleAt(id, centre, r) || !centre.isEqualTo(start.pos) || r != start.radius)
        continue;
      EraseEntity(id);
      circles.remove(id);
    }
  }
}

// Null ids are ignored; only the polyline pass merges a path's segments before recording it.
void keepPath(AcDbObjectId pathId, std::vector<AcDbObjectId>& paths) {
  if (pathId.isNull()) return;
  MergePathSegments(pathId);
  paths.push_back(pathId);
}

}  // namespace

void AutoPathsForPlines(const std::vector<AcDbObjectId>& plines, IdList& circles, IdList& points,
                        const stAutoPathParam& prm, std::vector<AcDbObjectId>& paths) {
  // For outside paths no box is selected, so ids stays empty, no start is chosen and nothing is
  // erased.
  const bool outside = isOption(prm.side, L"O");
  for (const AcDbObjectId& id : plines) {
    // A fresh copy for each contour, since the cut-in search writes into it (start and cut-in
    // points, lead length, ratioCutIn, trimLeadIn).
    stAutoPathParam c = prm;
    MergeKeepingLeadIn(id);
    std::vector<AcDbObjectId> ids;
    if (!outside && !selectBox(id, ids)) continue;
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
    if (!pl) continue;

    Start start;
    bool found = false;
    if (outside) {
      c.ratioCutIn = L"Y";
      // With ratioCutIn "Y" the search places the cut-in, and the start is put on the same point.
      found = FindCutInPoint(pl, &c);
      if (found) c.startPoint = c.cutInPoint;
    } else {
      std::vector<AcDbObjectId> boxPoints, boxHoles;
      for (const AcDbObjectId& other : ids) {
        dv::Opened<AcDbEntity> ent(other, AcDb::kForRead);
        if (!ent) continue;
        // Any point in the box is kept; a circle only when its centre tests inside the polyline
        // (TestPointInPline answering 0).
        if (AcDbPoint::cast(ent) != nullptr) boxPoints.push_back(other);
        else if (AcDbCircle* circle = AcDbCircle::cast(ent); circle && TestPointInPline(pl, circle->center()) == 0)
          boxHoles.push_back(other);
        ent.close();
      }
      // The shared lists are completed before the choice, so chooseStart looks up the box's
      // entities in the lists as they stand afterwards.
      CompleteStartLists(boxPoints, boxHoles, circles, points);
      // Points and circle centres count as inside on the same TestPointInPline test as the hole
      // circles above.
      start = chooseStart(ids, circles, points, [&pl](const AcGePoint3d& p) { return TestPointInPline(pl, p) == 0; });
      // Without a start the full cut-in search chooses both points; with one, the start stays
      // fixed and only the nearest cut-in on the contour is searched.
      found = start.at < 0 ? FindCutInPoint(pl, &c) : FindNearestCutIn(pl, start.pos, &c);
    }
    pl.close();
    if (!found) continue;

    AcDbObjectId pathId;
    MakeWirePath(id, &c, &pathId);
    // No path: the start entities stay in the drawing and in their lists.
    if (pathId.isNull()) continue;
    if (start.at >= 0 && isOption(prm.eraseStart, L"Y")) eraseStarts(start, ids, id, circles, points);
    keepPath(pathId, paths);
  }
}

void AutoPathsForCircles(IdList& circles, IdList& points, const stAutoPathParam& prm,
                         std::vector<AcDbObjectId>& paths) {
  const bool outside = isOption(prm.side, L"O");
  // circleAngle is in degrees; 90 becomes kPi / 2.
  const double angle = prm.circleAngle * kPi / 180.0;
  // slots() is read again on each turn; a slot whose id is null is skipped.
  for (long i = 0; i < circles.slots(); ++i) {
    const AcDbObjectId id = circles.at(i);
    if (id.isNull()) continue;
    stAutoPathParam g = prm;
    // Circle paths never trim the lead-in, whatever the record holds.
    g.trimLeadIn = L"N";
    AcGePoint3d c;
    double r = 0.0;
    if (!circleAt(id, c, r)) continue;

    Start start;
    std::vector<AcDbObjectId> ids;
    if (outside) {
      // Outside, start and cut-in are the same point on the circle at circleAngle.
      g.cutInPoint = g.startPoint = GetPolarPoint(c, angle, r);
      g.ratioCutIn = L"N";
    } else {
      // A circle whose diameter is at most minCircleDiameter gets no inside path: with a minimum
      // of 3, r 1.5 is skipped and r 1.6 is not.
      if (2.0 * r <= prm.minCircleDiameter) continue;
      if (!selectBox(id, ids)) continue;
      // The contour is taken out of ids so it is neither a hole of itself nor erased afterwards.
      std::erase(ids, id);
      dv::Opened<AcDbCircle> contour(id, AcDb::kForRead);
      if (!contour) continue;
      std::vector<AcDbObjectId> insidePoints, insideHoles;
      for (const AcDbObjectId& other : ids) {
        dv::Opened<AcDbEntity> ent(other, AcDb::kForRead);
        if (!ent) continue;
        if (AcDbPoint* point = AcDbPoint::cast(ent)) {
          // The margin keeps points lying on the contour out.
          if (GetDist3d(point->position(), c) < r - kInsidePointMargin) insidePoints.push_back(other);
        } else if (AcDbCircle* hole = AcDbCircle::cast(ent)) {
          AcGePoint3dArray crossings;
          contour->intersectWith(hole, AcDb::kOnBothOperands, crossings);
          // A hole circle must not cross the contour and must be smaller; its centre is tested
          // against the contour only later, by chooseStart.
          if (crossings.isEmpty() && hole->radius() < r) insideHoles.push_back(other);
        }
        ent.close();
      }
      contour.close();
      CompleteStartLists(insidePoints, insideHoles, circles, points);
      // This inside test has no margin, unlike the point test above.
      start = chooseStart(ids, circles, points, [&](const AcGePoint3d& p) { return GetDist3d(p, c) < r; });
      if (start.at < 0) {
        // With no start, B is the cut-in at circleAngle, and the start lies leadLength back along
        // the radius from B when the circle is wide and large enough, else at the centre: r 5,
        // leadLength 2 and insetDiameter 4 put it 3 from the centre, while r 1.5 with leadLength 2
        // puts it at the centre.
        const AcGePoint3d B = GetPolarPoint(c, angle, r);
        g.cutInPoint = B;
        g.startPoint =
            2.0 * r >= prm.insetDiameter && r > prm.leadLength ? GetPolarPoint(B, angle, -prm.leadLength) : c;
      } else {
        // A start at the centre gives no direction, so circleAngle is used; otherwise the cut-in
        // lies on the radius through the start.
        const double a = start.pos.isEqualTo(c) ? angle : GetAngle(c, start.pos);
        g.cutInPoint = GetPolarPoint(c, a, r);
        g.startPoint = start.pos;
      }
    }

    AcDbObjectId pathId;
    MakeAutoPathOnCircle(id, g, pathId);
    if (pathId.isNull()) continue;
    if (start.at >= 0 && isOption(prm.eraseStart, L"Y")) eraseStarts(start, ids, id, circles, points);
    // Circle paths are recorded without merging their segments.
    paths.push_back(pathId);
  }
}

Acad::ErrorStatus MakeAutoPathOnCircle(AcDbObjectId circleId, const stAutoPathParam& prm, AcDbObjectId& pathId) {
  dv::Opened<AcDbCircle> circle;
  const Acad::ErrorStatus es = circle.open(circleId, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  stAutoPathParam copy = prm;
  const AcGePoint3d c = circle->center();
  const double r = circle->radius();
  AcGePoint3d q;
  // The builder's cut-in is the circle point closest to the record's cut-in point; without it the
  // call ends with eOk and no path.
  const bool haveQ = circle->getClosestPointTo(prm.cutInPoint, q, false) == Acad::eOk;
  ACHAR* layerName = circle->layer();
  const CString layer = layerName;
  // The layer text returned by layer() is freed here.
  acutDelBuffer(layerName);
  circle.close();
  if (!haveQ) return Acad::eOk;
  const double a0 = GetAngle(c, q);
  // Any nonzero direction means counter-clockwise.
  const bool ccw = prm.direction != 0.0;

  // The temporary closed polyline on the circle.
  auto* temp = new AcDbPolyline();
  AcGePoint2d V2;
  // Only angles above kTwoPi are reduced; a negative angle is returned unchanged.
  auto below2Pi = [](double a) {
    while (a > kTwoPi) a -= kTwoPi;
    return a;
  };
  // Two vertices: V1 half a turn and V2 three quarters of a turn from the cut-in. A bulge is
  // tan(angle / 4), so tan(pi/8) is a quarter arc and tan(3pi/8) a three-quarter arc.
  // Counter-clockwise the quarter runs from V1 to V2 and the three-quarter arc returns through the
  // cut-in; clockwise, V1 to V2 is the three-quarter arc through the cut-in and the quarter closes
  // the loop.
  if (prm.circleArcs == 0) {
    const AcGePoint3d V1 = GetPolarPoint(c, below2Pi(a0 + kPi), r);
    V2 = GetPolarPoint(c, below2Pi(a0 + 3.0 * kHalfPi), r).convert2d();
    temp->addVertexAt(0, V1.convert2d(), ccw ? std::tan(kPi / 8.0) : -std::tan(3.0 * kPi / 8.0));
    temp->addVertexAt(1, V2, ccw ? std::tan(3.0 * kPi / 8.0) : -std::tan(kPi / 8.0));
  } else {
    const int arcsOf[] = {3, 4, 6, 8};
    // circleArcs 1 to 4 select 3, 4, 6 or 8 arcs; any other nonzero value gives 3.
    const int n = prm.circleArcs >= 1 && prm.circleArcs <= 4 ? arcsOf[prm.circleArcs - 1] : 3;
    const double step = kTwoPi / n;
    // Only n - 1 vertices are placed, none at the cut-in, so the closing arc from the last vertex
    // back to the first spans two steps across the cut-in: with n 4 the vertices sit a quarter, a
    // half and three quarters of a turn on, and the closing bulge tan(pi/4) = 1 is a half circle.
    for (int k = 1; k <= n - 1; ++k) {
      double a = ccw ? a0 + k * step : a0 - k * step;
      while (a > kTwoPi) a -= kTwoPi;
      while (a < -1e-6) a += kTwoPi;
      const double b = std::tan((k == n - 1 ? 2.0 * step : step) / 4.0);
      temp->addVertexAt(static_cast<unsigned>(k - 1), GetPolarPoint(c, a, r).convert2d(), ccw ? b : -b);
    }
  }
  temp->setClosed(true);
  temp->setLayer(layer);
  // On failure the polyline is not in the drawing, so it is deleted here.
  const AcDbObjectId tempId = AppendToModelSpace(temp);
  if (tempId.isNull()) {
    delete temp;
    return Acad::eOk;
  }

  copy.eraseSource = L"Y";  // the builder erases the temporary polyline
  MakeWirePath(tempId, &copy, &pathId);
  if (pathId.isNull()) {
    EraseEntity(tempId);  // no path: the drawing keeps no temporary polyline
    return Acad::eOk;
  }

  if (prm.circleArcs == 0) {
    dv::Opened<AcDbPolyline> path;
    if (path.open(pathId, AcDb::kForWrite) == Acad::eOk) {
      const unsigned n = path->numVerts();
      for (unsigned i = 0; i < n; ++i) {
        AcGePoint2d p;
        path->getPointAt(i, p);
        // Only the first vertex equal to V2, within the default tolerance, is handled.
        if (!p.isEqualTo(V2)) continue;
        // V2 joins the quarter arc and the piece of the three-quarter arc;
        // never at the lead-in (vertex 1) or the path's end.
        if (i >= 2 && i + 1 < n) {
          double b = 0.0;
          path->getBulgeAt(ccw ? i : i - 1, b);
          // 4 atan|b| is the piece's included angle; adding the quarter turn and taking tan of a
          // quarter of the sum gives one bulge for both, so a piece of pi/4 gives tan(3pi/16). The
          // bulge is read after V2 when counter-clockwise and before it when clockwise, and is
          // always written on the segment ending at V2.
          const double merged = std::tan((4.0 * std::atan(std::fabs(b)) + kHalfPi) / 4.0);
          path->setBulgeAt(i - 1, ccw ? merged : -merged);
          path->removeVertexAt(i);
        }
        break;
      }
      path.close();
    }
  }
  // The diameter is written, not the radius.
  WriteWirDir(pathId, prm.direction, 2.0 * r);
  // eraseSource is read from prm, not from copy, so the caller's choice decides the circle's fate
  // while copy's "Y" applies only to the temporary polyline.
  if (isOption(prm.eraseSource, L"Y") || isOption(prm.eraseSource, L"YES")) EraseEntity(circleId);
  return Acad::eOk;
}

void AutoWirePathCmd(const resbuf* args, std::vector<AcDbObjectId>& pathIds, bool& wantSet) {
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet selection;
  if (!a.workSet(selection)) return;
  stAutoPathParam prm;
  if (!parseArgs(a, prm, wantSet)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  std::vector<AcDbObjectId> plines, circleIds, pointIds;
  SplitSelectionByType(selection.name(), plines, circleIds, pointIds);
  // Sorted before the list is built, so list order is radius order for chooseStart and for the
  // circle pass.
  SortCirclesByRadius(circleIds);
  IdList circles, points;
  circles.assign(circleIds);
  points.assign(pointIds);
  // mode may hold both letters. The polyline pass runs first, so circles it erases as start holes
  // are already off the list the circle pass walks.
  if (prm.mode.Find(L'P') >= 0) AutoPathsForPlines(plines, circles, points, prm, pathIds);
  if (prm.mode.Find(L'C') >= 0) AutoPathsForCircles(circles, points, prm, pathIds);
}
