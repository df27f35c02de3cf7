// FILLET of two lines and PEDIT's conversion of a line or an arc, and both
// undone by aborting the transaction they ran in.

#include <gtest/gtest.h>

#include <cmath>

#include "ads/rbutil.h"
#include "ads/entfuncs.h"
#include "ads/selset.h"
#include "db/dbpl.h"
#include "editor/sysvars.h"
#include "editor_fixture.h"

namespace {

// Binds the document after DrawingTest::SetUp, so that commands act on the fixture's drawing.
class CurveCmdTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    bindDocument();
  }

  AcDbObjectId addLine(double x0, double y0, double x1, double y1) {
    return append(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
  }
  static void name(const AcDbObjectId& id, ads_name out) { ASSERT_TRUE(dv::idToAdsName(id, out)); }
  static void setRadius(double r) {
    // FILLETRAD is a real with a minimum of 0. ASSERT stops the test if the value is refused.
    dv::RbPtr rb(dv::rbNewReal(RTREAL, r));
    ASSERT_EQ(acedSetVar(L"FILLETRAD", rb.get()), RTNORM);
  }
  // FILLET T <mode> with two picks.
  static int fillet(const AcDbObjectId& a, AcGePoint3d pa, const AcDbObjectId& b, AcGePoint3d pb,
                    const wchar_t* mode = L"T") {
    ads_name na, nb;
    dv::idToAdsName(a, na);
    dv::idToAdsName(b, nb);
    const ads_point qa = {pa.x, pa.y, pa.z}, qb = {pb.x, pb.y, pb.z};
    // Sends the trim option T and its mode, then each pick as an RTLB..RTLE list of the entity and
    // the pick point.
    return acedCommand(RTSTR, L"FILLET", RTSTR, L"T", RTSTR, mode, RTLB, RTENAME, na, RTPOINT, qa, RTLE, RTLB,
                       RTENAME, nb, RTPOINT, qb, RTLE, RTNONE);
  }
  // Copies a line's endpoints so the line can be closed before the checks run.
  struct Ends {
    AcGePoint3d start, end;
    const AcGePoint3d& startPoint() const { return start; }
    const AcGePoint3d& endPoint() const { return end; }
  };
  static Ends lineOf(const AcDbObjectId& id) {
    AcDbLine* l = nullptr;
    EXPECT_EQ(acdbOpenObject(l, id, AcDb::kForRead), Acad::eOk);
    // When the open fails, EXPECT records the failure and the caller gets default points.
    if (!l) return {};
    Ends e{l->startPoint(), l->endPoint()};
    l->close();
    return e;
  }
  // Gives a null id when acdbEntLast fails, so comparisons still work.
  AcDbObjectId last() const {
    ads_name en;
    AcDbObjectId id;
    if (acdbEntLast(en) == RTNORM) dv::adsNameToId(en, id);
    return id;
  }
  static void expectPoint(const AcGePoint3d& got, double x, double y) {
    EXPECT_NEAR(got.x, x, 1e-9);
    EXPECT_NEAR(got.y, y, 1e-9);
  }
};

TEST_F(CurveCmdTest, FilletTrimsOrExtendsTheLinesToTheArcOnThePickedSides) {
  // A cross: the horizontal line runs through the corner at (10, 0), the
  // vertical one stops short of it.
  const AcDbObjectId h = addLine(0, 0, 15, 0);
  const AcDbObjectId v = addLine(10, 2, 10, 8);
  setRadius(1);
  // The picks at (3,0) and (10,6) choose which sides are kept: the left part of the horizontal
  // line and the upper part of the vertical one.
  ASSERT_EQ(fillet(h, AcGePoint3d(3, 0, 0), v, AcGePoint3d(10, 6, 0)), RTNORM);
  const Ends hl = lineOf(h), vl = lineOf(v);
  expectPoint(hl.startPoint(), 0, 0);
  expectPoint(hl.endPoint(), 9, 0);  // trimmed
  expectPoint(vl.startPoint(), 10, 1);  // extended
  expectPoint(vl.endPoint(), 10, 8);
  AcDbArc* arc = nullptr;
  ASSERT_EQ(acdbOpenObject(arc, last(), AcDb::kForRead), Acad::eOk);
  // Radius 1, tangent to y=0 and to x=10, puts the centre at (9,1); the arc runs counter-clockwise
  // from 1.5π at (9,0) to 0 at (10,1).
  expectPoint(arc->center(), 9, 1);
  EXPECT_DOUBLE_EQ(arc->radius(), 1.0);
  EXPECT_NEAR(arc->startAngle(), 1.5 * M_PI, 1e-9);
  EXPECT_NEAR(arc->endAngle(), 0.0, 1e-9);
  arc->close();
  // Mode T leaves TRIMMODE at 1.
  EXPECT_EQ(dv::sysVarShort(L"TRIMMODE"), 1);

  // No trim: the lines stay, the arc is added.
  const AcDbObjectId a = addLine(20, 0, 30, 0);
  const AcDbObjectId b = addLine(30, 0, 30, 10);
  // Mode N leaves both lines as they were and sets TRIMMODE to 0, so the mode is remembered.
  ASSERT_EQ(fillet(a, AcGePoint3d(25, 0, 0), b, AcGePoint3d(30, 5, 0), L"N"), RTNORM);
  expectPoint(lineOf(a).endPoint(), 30, 0);
  expectPoint(lineOf(b).startPoint(), 30, 0);
  EXPECT_NE(last(), b);
  EXPECT_EQ(dv::sysVarShort(L"TRIMMODE"), 0);

  // Radius 0: the lines meet at their corner, no arc.
  const AcDbObjectId c = addLine(40, 0, 48, 0);
  const AcDbObjectId d = addLine(50, 2, 50, 10);
  setRadius(0);
  ASSERT_EQ(fillet(c, AcGePoint3d(45, 0, 0), d, AcGePoint3d(50, 5, 0)), RTNORM);
  // The horizontal line is extended from 48 to 50 and the vertical one from 2 down to 0, so they
  // meet at (50,0).
  expectPoint(lineOf(c).endPoint(), 50, 0);
  expectPoint(lineOf(d).startPoint(), 50, 0);
  // No entity was added, so the newest is still d.
  EXPECT_EQ(last(), d);
}

TEST_F(CurveCmdTest, FilletRefusalsChangeNothing) {
  const AcDbObjectId a = addLine(0, 0, 10, 0);
  const AcDbObjectId parallel = addLine(0, 5, 10, 5);
  const AcDbObjectId shortSide = addLine(10, 0, 10, 1);
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(20, 20, 0), AcGeVector3d::kZAxis, 2));
  setRadius(2);
  struct Case {
    const char* why;
    AcDbObjectId second;
    AcGePoint3d pick;
  };
  const Case cases[] = {
      {"parallel lines", parallel, AcGePoint3d(5, 5, 0)},
      {"a radius that does not fit", shortSide, AcGePoint3d(10, 0.5, 0)},
      {"a circle", circle, AcGePoint3d(22, 20, 0)},
      {"the same line twice", a, AcGePoint3d(8, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const AcDbObjectId before = last();
    // Each refusal returns RTERROR and leaves line a and the newest entity as they were.
    EXPECT_EQ(fillet(a, AcGePoint3d(5, 0, 0), c.second, c.pick), RTERROR);
    expectPoint(lineOf(a).startPoint(), 0, 0);
    expectPoint(lineOf(a).endPoint(), 10, 0);
    EXPECT_EQ(last(), before);
  }
  // shortSide, too short for radius 2, keeps its end.
  expectPoint(lineOf(shortSide).endPoint(), 10, 1);
}

TEST_F(CurveCmdTest, PeditTurnsALineOrAnArcIntoAPolylineThatIsLast) {
  const AcDbObjectId red = addLayer(L"Red");
  auto* line = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(5, 2, 3));
  line->setLayer(red);
  line->setColorIndex(1);
  const AcDbObjectId lineId = append(line);
  // A quarter arc about (0, 0) from (2, 0) to (0, 2), and the same arc seen
  // from below (clockwise from +Z).
  const AcDbObjectId arcId = append(new AcDbArc(AcGePoint3d(0, 0, 0), 2, 0, M_PI / 2));
  const AcDbObjectId downId = append(new AcDbArc(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis, 2, 0, M_PI / 2));
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(9, 9, 0), AcGeVector3d::kZAxis, 1));

  struct Case {
    AcDbObjectId source;
    double x0, y0, bulge, x1, y1;
  };
  // The bulge is the tangent of a quarter of the included angle: 90° gives tan(π/8), about 0.414.
  // Seen from +Z, the arc with a -Z normal runs clockwise from (-2,0) to (0,2), so its bulge is
  // negative.
  const Case cases[] = {
      {lineId, 1, 2, 0, 5, 2},
      {arcId, 2, 0, std::tan(M_PI / 8), 0, 2},
      {downId, -2, 0, -std::tan(M_PI / 8), 0, 2},
  };
  for (const Case& c : cases) {
    ads_name n;
    name(c.source, n);
    // Y accepts turning the object into a polyline, and the empty string ends PEDIT.
    ASSERT_EQ(acedCommand(RTSTR, L"PEDIT", RTENAME, n, RTSTR, L"Y", RTSTR, L"", RTNONE), RTNORM);
    EXPECT_TRUE(c.source.isErased());
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, last(), AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(pl->numVerts(), 2u);
    AcGePoint2d p0, p1;
    double b = 0;
    pl->getPointAt(0, p0);
    pl->getPointAt(1, p1);
    pl->getBulgeAt(0, b);
    EXPECT_NEAR(p0.x, c.x0, 1e-9);
    EXPECT_NEAR(p0.y, c.y0, 1e-9);
    EXPECT_NEAR(p1.x, c.x1, 1e-9);
    EXPECT_NEAR(p1.y, c.y1, 1e-9);
    EXPECT_NEAR(b, c.bulge, 1e-9);
    // Only the line has a layer, a colour and z 3, and the polyline takes them over, with z as its
    // elevation.
    if (c.source == lineId) {
      EXPECT_EQ(pl->layerId(), red);
      EXPECT_EQ(pl->colorIndex(), 1);
      EXPECT_DOUBLE_EQ(pl->elevation(), 3.0);
    }
    pl->close();
  }

  // A circle cannot be converted: the complaint, nothing changes.
  const AcDbObjectId before = last();
  ads_name n;
  name(circle, n);
  EXPECT_EQ(acedCommand(RTSTR, L"PEDIT", RTENAME, n, RTSTR, L"Y", RTSTR, L"", RTNONE), RTERROR);
  EXPECT_FALSE(circle.isErased());
  EXPECT_EQ(last(), before);
}

TEST_F(CurveCmdTest, AbortingTheTransactionUndoesFilletAndPedit) {
  const AcDbObjectId h = addLine(0, 0, 15, 0);
  const AcDbObjectId v = addLine(10, 2, 10, 8);
  const AcDbObjectId other = addLine(0, 20, 5, 20);
  setRadius(1);
  // Both commands run inside this transaction, so aborting it restores the erased line and removes
  // the new arc and polyline.
  AcTransactionManager tm(db.get());
  tm.startTransaction();
  ASSERT_EQ(fillet(h, AcGePoint3d(3, 0, 0), v, AcGePoint3d(10, 6, 0)), RTNORM);
  ads_name n;
  name(other, n);
  ASSERT_EQ(acedCommand(RTSTR, L"PEDIT", RTENAME, n, RTSTR, L"Y", RTSTR, L"", RTNONE), RTNORM);
  ASSERT_TRUE(other.isErased());
  ASSERT_EQ(tm.abortTransaction(), Acad::eOk);

  EXPECT_FALSE(other.isErased());
  EXPECT_EQ(last(), other);  // the arc and the polyline are gone
  // Both filleted lines are back at their original ends.
  expectPoint(lineOf(h).endPoint(), 15, 0);
  expectPoint(lineOf(v).startPoint(), 10, 2);
}

}  // namespace
