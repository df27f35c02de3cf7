// Entity properties, curve services and the polyline API.

#include <cmath>
#include <limits>

#include "base/session.h"
#include "dbtest.h"
#include "db/dbspatial.h"

using dvtest::DbTest;
using dvtest::newPolyline;

TEST_F(DbTest, CommonPropertiesAndAppendDefaults) {
  const AcDbObjectId mark = addLayer(L"MARK");
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  EXPECT_EQ(line->setLayer(L"NOSUCH"), Acad::eKeyNotFound);
  EXPECT_TRUE(line->layerId().isNull());
  const AcDbObjectId id = append(line);
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(ent->layerId(), db->clayer());
  EXPECT_EQ(ent->colorIndex(), kColorByLayer);
  ACHAR* lt = ent->linetype();
  EXPECT_STREQ(lt, L"ByLayer");
  acutDelBuffer(lt);

  EXPECT_EQ(ent->setLayer(L"mark"), Acad::eOk);
  EXPECT_EQ(ent->setLayer(L"NOSUCH"), Acad::eKeyNotFound);  // fails and keeps MARK
  EXPECT_EQ(ent->layerId(), mark);
  ACHAR* name = ent->layer();
  EXPECT_STREQ(name, L"MARK");
  acutDelBuffer(name);
  EXPECT_EQ(ent->setColorIndex(257), Acad::eInvalidInput);
  EXPECT_EQ(ent->setColorIndex(kColorByBlock), Acad::eOk);
  EXPECT_EQ(ent->setLinetype(L"continuous"), Acad::eOk);
  EXPECT_EQ(ent->setLinetypeScale(0.0), Acad::eInvalidInput);
  // The optional groups appear only away from their defaults.
  EXPECT_EQ(dvtest::dxfText(ent).find(L"(48 "), std::wstring::npos);
  EXPECT_NE(dvtest::dxfText(ent).find(L"(62 . 0)"), std::wstring::npos);
  EXPECT_NE(dvtest::dxfText(ent).find(L"(6 . \"Continuous\")"), std::wstring::npos);

  const int draws = dv::entityDrawCount();
  ent->draw();
  EXPECT_EQ(dv::entityDrawCount(), draws + 1);
  dv::transcriptClear();
  ent->list();
  EXPECT_NE(dv::transcript().find(L"LINE"), std::wstring::npos);
  ent->close();
}

TEST(Polyline, VertexEditing) {
  AcDbPolyline pl;
  pl.addVertexAt(0, AcGePoint2d(0, 0));
  pl.addVertexAt(1, AcGePoint2d(2, 0), 0.5, 0.1, 0.2);
  pl.addVertexAt(1, AcGePoint2d(1, 0));  // before vertex 1
  ASSERT_EQ(pl.numVerts(), 3u);
  AcGePoint2d p;
  pl.getPointAt(1, p);
  EXPECT_EQ(p, AcGePoint2d(1, 0));
  double b = 0, s = 0, e = 0;
  pl.getBulgeAt(2, b);
  EXPECT_EQ(b, 0.5);
  pl.getWidthsAt(2, s, e);
  EXPECT_EQ(s, 0.1);
  pl.getWidthsAt(1, s, e);  // -1 widths took the default
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(pl.addVertexAt(5, AcGePoint2d(9, 9)), Acad::eInvalidIndex);
  EXPECT_EQ(pl.setPointAt(3, p), Acad::eInvalidIndex);
  EXPECT_EQ(pl.getPointAt(3, p), Acad::eInvalidIndex);
  EXPECT_EQ(pl.removeVertexAt(0), Acad::eOk);
  EXPECT_EQ(pl.numVerts(), 2u);
  pl.setConstantWidth(0.7);
  pl.addVertexAt(2, AcGePoint2d(3, 3));
  pl.getWidthsAt(2, s, e);
  EXPECT_EQ(e, 0.7);
  EXPECT_EQ(pl.constantWidth(), 0.7);
  pl.setElevation(4.0);
  AcGePoint3d p3;
  pl.getPointAt(0, p3);
  EXPECT_EQ(p3, AcGePoint3d(1, 0, 4));
}

TEST(Polyline, SegmentTypes) {
  std::unique_ptr<AcDbPolyline> open(newPolyline({{0, 0, 0.0}, {1, 0, 1.0}, {2, 0, 1.0}, {2, 0, 0.0}}));
  std::unique_ptr<AcDbPolyline> closed(newPolyline({{0, 0, 0.0}, {1, 0, 0.0}, {1, 1, -0.5}}, true));
  std::unique_ptr<AcDbPolyline> single(newPolyline({{5, 5, 0.0}}));
  struct Case {
    const AcDbPolyline* pl;
    unsigned index;
    AcDbPolyline::SegType type;
  };
  const Case cases[] = {
      {open.get(), 0, AcDbPolyline::kLine},   {open.get(), 1, AcDbPolyline::kArc},
      {open.get(), 2, AcDbPolyline::kCoincident}, {open.get(), 3, AcDbPolyline::kEmpty},
      {closed.get(), 2, AcDbPolyline::kArc},   {closed.get(), 3, AcDbPolyline::kEmpty},
      {single.get(), 0, AcDbPolyline::kPoint}, {single.get(), 1, AcDbPolyline::kEmpty},
  };
  for (const Case& c : cases) EXPECT_EQ(c.pl->segType(c.index), c.type) << c.index;
  EXPECT_FALSE(open->isOnlyLines());
}

TEST(Polyline, ArcSegmentsFollowTravelAndTheirBulgeSign) {
  // A half circle each way between (0,0) and (2,0).
  for (double bulge : {1.0, -1.0}) {
    std::unique_ptr<AcDbPolyline> pl(newPolyline({{0, 0, bulge}, {2, 0, 0.0}}));
    AcGeCircArc2d a2;
    ASSERT_EQ(pl->getArcSegAt(0, a2), Acad::eOk);
    EXPECT_EQ(a2.isClockWise(), bulge < 0);
    EXPECT_EQ(a2.startPoint(), AcGePoint2d(0, 0));
    EXPECT_EQ(a2.endPoint(), AcGePoint2d(2, 0));
    EXPECT_NEAR(a2.startAng(), 0.0, 1e-12);
    EXPECT_NEAR(a2.endAng(), kGePi, 1e-12);
    AcGeCircArc3d a3;
    ASSERT_EQ(pl->getArcSegAt(0, a3), Acad::eOk);
    EXPECT_EQ(a3.normal(), AcGeVector3d(0, 0, bulge < 0 ? -1 : 1));
    EXPECT_TRUE(a3.startPoint().isEqualTo(AcGePoint3d(0, 0, 0), AcGeTol(1e-9, 1e-9)));
    // The middle parameter is the arc's middle: below the chord for a
    // positive bulge travelling +X (counter-clockwise), above for negative.
    AcGePoint3d mid;
    ASSERT_EQ(pl->getPointAtParam(0.5, mid), Acad::eOk);
    EXPECT_TRUE(mid.isEqualTo(AcGePoint3d(1, bulge > 0 ? -1 : 1, 0), AcGeTol(1e-9, 1e-9)));
    AcGeLineSeg2d seg;
    EXPECT_EQ(pl->getLineSegAt(1, seg), Acad::eInvalidIndex);
  }
  std::unique_ptr<AcDbPolyline> lines(newPolyline({{0, 0, 0.0}, {2, 0, 0.0}}));
  AcGeCircArc2d none;
  EXPECT_EQ(lines->getArcSegAt(0, none), Acad::eNotApplicable);
}

TEST(Polyline, ParametersDistancesAndArea) {
  // A unit square with its top edge bulging out into a half circle.
  std::unique_ptr<AcDbPolyline> pl(
      newPolyline({{0, 0, 0.0}, {2, 0, 0.0}, {2, 2, 1.0}, {0, 2, 0.0}}, true));
  double end = 0, area = 0, dist = 0, param = 0;
  pl->getEndParam(end);
  EXPECT_EQ(end, 4.0);
  pl->getArea(area);
  EXPECT_NEAR(area, 4.0 + kGePi / 2, 1e-12);
  ASSERT_EQ(pl->getDistAtParam(3.0, dist), Acad::eOk);
  EXPECT_NEAR(dist, 4.0 + kGePi, 1e-12);
  ASSERT_EQ(pl->getParamAtPoint(AcGePoint3d(1, 3, 0), param), Acad::eOk);
  EXPECT_NEAR(param, 2.5, 1e-12);
  AcGePoint3d at;
  ASSERT_EQ(pl->getPointAtDist(4.0 + kGePi + 1.0, at), Acad::eOk);
  EXPECT_TRUE(at.isEqualTo(AcGePoint3d(0, 1, 0)));
  // Points off the curve fail; so do parameters outside it.
  EXPECT_EQ(pl->getParamAtPoint(AcGePoint3d(1, 1, 0), param), Acad::eInvalidInput);
  EXPECT_EQ(pl->getDistAtPoint(AcGePoint3d(1, 1, 0), dist), Acad::eInvalidInput);
  EXPECT_EQ(pl->getParamAtPoint(AcGePoint3d(1, 0, 0.5), param), Acad::eInvalidInput);
  EXPECT_EQ(pl->getPointAtParam(4.5, at), Acad::eInvalidInput);
  AcGePoint3d near;
  pl->getClosestPointTo(AcGePoint3d(1, 5, 0), near);
  EXPECT_TRUE(near.isEqualTo(AcGePoint3d(1, 3, 0)));
  AcDbExtents ext;
  ASSERT_EQ(pl->getGeomExtents(ext), Acad::eOk);
  EXPECT_TRUE(ext.maxPoint().isEqualTo(AcGePoint3d(2, 3, 0)));
}

TEST(Polyline, ExplodeReverseAndMirror) {
  std::unique_ptr<AcDbPolyline> pl(newPolyline({{0, 0, 0.0}, {2, 0, -1.0}, {4, 0, 0.0}}));
  pl->setColorIndex(3);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(pl->explode(pieces), Acad::eOk);
  ASSERT_EQ(pieces.length(), 2);
  auto* line = AcDbLine::cast(static_cast<AcRxObject*>(pieces[0]));
  auto* arc = AcDbArc::cast(static_cast<AcRxObject*>(pieces[1]));
  ASSERT_TRUE(line && arc);
  EXPECT_EQ(line->colorIndex(), 3);
  // A clockwise segment becomes a counter-clockwise arc from its end to its start.
  AcGePoint3d s, e;
  arc->getStartPoint(s);
  arc->getEndPoint(e);
  EXPECT_TRUE(s.isEqualTo(AcGePoint3d(4, 0, 0), AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(e.isEqualTo(AcGePoint3d(2, 0, 0), AcGeTol(1e-9, 1e-9)));
  for (void* p : pieces) delete static_cast<AcDbEntity*>(p);

  ASSERT_EQ(pl->reverseCurve(), Acad::eOk);
  double b = 0;
  AcGePoint2d first;
  pl->getPointAt(0, first);
  pl->getBulgeAt(0, b);
  EXPECT_EQ(first, AcGePoint2d(4, 0));
  EXPECT_EQ(b, 1.0);

  // A mirror turns the arcs round.
  ASSERT_EQ(pl->transformBy(AcGeMatrix3d::mirroring(AcGePoint3d(0, 0, 0), AcGeVector3d::kYAxis)), Acad::eOk);
  pl->getBulgeAt(0, b);
  EXPECT_EQ(b, -1.0);
  EXPECT_EQ(pl->normal(), AcGeVector3d::kZAxis);
}

TEST(Curves, LinesArcsAndCircles) {
  AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
  double p = 0;
  EXPECT_EQ(line.getParamAtPoint(AcGePoint3d(1, 0, 0), p), Acad::eOk);
  EXPECT_EQ(p, 1.0);
  EXPECT_EQ(line.getParamAtPoint(AcGePoint3d(5, 0, 0), p), Acad::eInvalidInput);
  EXPECT_EQ(line.getParamAtPoint(AcGePoint3d(1, 1e-6, 0), p), Acad::eInvalidInput);
  AcGePoint3d c;
  line.getClosestPointTo(AcGePoint3d(6, 1, 0), c);
  EXPECT_EQ(c, AcGePoint3d(4, 0, 0));
  line.getClosestPointTo(AcGePoint3d(6, 1, 0), c, true);
  EXPECT_EQ(c, AcGePoint3d(6, 0, 0));

  // Quarter arc from 90 to 180 degrees.
  AcDbArc arc(AcGePoint3d(0, 0, 0), 2.0, kGePi / 2, kGePi);
  double d = 0, area = 0;
  ASSERT_EQ(arc.getParamAtPoint(AcGePoint3d(-2, 0, 0), p), Acad::eOk);
  EXPECT_NEAR(p, kGePi, 1e-12);
  EXPECT_EQ(arc.getParamAtPoint(AcGePoint3d(2, 0, 0), p), Acad::eInvalidInput);
  arc.getDistAtParam(kGePi, d);
  EXPECT_NEAR(d, kGePi, 1e-12);
  arc.getArea(area);
  EXPECT_NEAR(area, kGePi - 2.0, 1e-12);
  // An arc across angle 0 keeps its end parameter above its start.
  AcDbArc wrap(AcGePoint3d(0, 0, 0), 1.0, 1.5 * kGePi, 0.5 * kGePi);
  double sp = 0, ep = 0;
  wrap.getStartParam(sp);
  wrap.getEndParam(ep);
  EXPECT_NEAR(ep - sp, kGePi, 1e-12);
  EXPECT_EQ(wrap.getParamAtPoint(AcGePoint3d(1, 0, 0), p), Acad::eOk);

  // A mirrored arc keeps its normal and swaps its ends.
  ASSERT_EQ(arc.transformBy(AcGeMatrix3d::mirroring(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis)), Acad::eOk);
  EXPECT_EQ(arc.normal(), AcGeVector3d::kZAxis);
  EXPECT_NEAR(arc.startAngle(), 0.0, 1e-12);
  EXPECT_NEAR(arc.endAngle(), kGePi / 2, 1e-12);

  AcDbCircle circle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 1.0);
  EXPECT_EQ(circle.setRadius(0.0), Acad::eInvalidInput);
  AcDbExtents ext;
  circle.getGeomExtents(ext);
  EXPECT_EQ(ext.minPoint(), AcGePoint3d(0, 0, 0));
  EXPECT_EQ(circle.transformBy(AcGeMatrix3d::scaling(2.0, AcGePoint3d(1, 1, 0))), Acad::eOk);
  EXPECT_EQ(circle.radius(), 2.0);
}

// A line's spatial box, read from its ends, is the box of its extents:
// ends in either order, ends beyond the corners empty extents start from,
// and ends that are not finite (no box).
TEST(Curves, ALinesSpatialBoxIsItsExtentsBox) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const AcGePoint3d cases[][2] = {{{1, 2, 0}, {-3, 5, 7}}, {{4, 4, 0}, {4, 4, 0}},
                                  {{0, 0, 0}, {1e300, -1e300, 0}}, {{0, 0, 0}, {nan, 1, 0}},
                                  {{inf, 0, 0}, {1, 1, 0}}};
  for (const auto& c : cases) {
    const AcDbLine line(c[0], c[1]);
    AcDbExtents ext;
    dv::Box2d expected;
    const bool hasBox = line.getGeomExtents(ext) == Acad::eOk && !ext.isEmpty() && std::isfinite(ext.minPoint().x) &&
                        std::isfinite(ext.minPoint().y) && std::isfinite(ext.maxPoint().x) &&
                        std::isfinite(ext.maxPoint().y);
    if (hasBox) expected = dv::Box2d(ext.minPoint().convert2d(), ext.maxPoint().convert2d());
    dv::Box2d box;
    ASSERT_EQ(dv::spatialBoxOf(&line, box), hasBox) << c[1].x;
    if (!hasBox) continue;
    EXPECT_EQ(box.min.x, expected.min.x);
    EXPECT_EQ(box.min.y, expected.min.y);
    EXPECT_EQ(box.max.x, expected.max.x);
    EXPECT_EQ(box.max.y, expected.max.y);
  }
}

TEST_F(DbTest, BlockReferencesExplodeIntoTransformedCopies) {
  const AcDbObjectId blkId = addBlock(L"ARROW_1");
  appendTo(blkId, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  // A block cannot insert itself.
  AcDbBlockTableRecord* blk = nullptr;
  ASSERT_EQ(acdbOpenObject(blk, blkId, AcDb::kForWrite), Acad::eOk);
  auto* self = new AcDbBlockReference(AcGePoint3d(0, 0, 0), blkId);
  EXPECT_EQ(blk->appendAcDbEntity(self), Acad::eSelfReference);
  delete self;
  blk->close();

  auto* ref = new AcDbBlockReference(AcGePoint3d(10, 0, 0), blkId);
  ref->setRotation(kGePi / 2);
  ref->setScaleFactors(AcGeScale3d(2, 2, 2));
  const AcDbObjectId id = append(ref);
  AcDbBlockReference* r = nullptr;
  ASSERT_EQ(acdbOpenObject(r, id, AcDb::kForRead), Acad::eOk);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(r->explode(pieces), Acad::eOk);
  ASSERT_EQ(pieces.length(), 1);
  auto* piece = AcDbLine::cast(static_cast<AcRxObject*>(pieces[0]));
  EXPECT_TRUE(piece->endPoint().isEqualTo(AcGePoint3d(10, 2, 0)));
  EXPECT_TRUE(piece->objectId().isNull());
  delete piece;
  AcDbExtents ext;
  ASSERT_EQ(r->getGeomExtents(ext), Acad::eOk);
  EXPECT_TRUE(ext.maxPoint().isEqualTo(AcGePoint3d(10, 2, 0)));
  AcDbBlockTableRecord* def = nullptr;
  ASSERT_EQ(acdbOpenObject(def, r->blockTableRecord(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(def->name(), L"ARROW_1");
  def->close();
  r->close();
}
