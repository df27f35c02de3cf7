// Numbers that are not finite are refused where they enter the database
// (setters, new objects, transforms, xdata, entity lists), so that one bad
// value never makes a drawing unsavable.

#include <limits>

#include "ads/entfuncs.h"
#include "db/tests/dxfcheck.h"

#include "dxftest.h"

using dvtest::DbTest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST_F(DbTest, SettersRefuseNumbersThatAreNotFinite) {
  const AcDbObjectId block = addBlock(L"B");
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
  auto* arc = new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, 1.0);
  auto* text = new AcDbText(AcGePoint3d(0, 0, 0), L"t", AcDbObjectId(), 2.0, 0.0);
  auto* mtext = new AcDbMText();
  auto* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), block);
  auto* pl = dvtest::newPolyline({{0, 0}, {1, 0}});
  const AcDbObjectId ids[] = {append(line), append(circle), append(arc), append(text), append(mtext), append(ref),
                              append(pl)};
  struct Case {
    const char* what;
    std::function<Acad::ErrorStatus(AcDbObject*)> set;
    AcDbObjectId id;
  };
  const Case cases[] = {
      {"LINE start NaN", [](AcDbObject* o) { return AcDbLine::cast(o)->setStartPoint(AcGePoint3d(kNaN, 0, 0)); }, ids[0]},
      {"LINE thickness inf", [](AcDbObject* o) { return AcDbLine::cast(o)->setThickness(kInf); }, ids[0]},
      {"LINE normal NaN", [](AcDbObject* o) { return AcDbLine::cast(o)->setNormal(AcGeVector3d(0, kNaN, 1)); }, ids[0]},
      {"LINE linetype scale inf", [](AcDbObject* o) { return AcDbLine::cast(o)->setLinetypeScale(kInf); }, ids[0]},
      {"CIRCLE radius inf", [](AcDbObject* o) { return AcDbCircle::cast(o)->setRadius(kInf); }, ids[1]},
      {"ARC start angle NaN", [](AcDbObject* o) { return AcDbArc::cast(o)->setStartAngle(kNaN); }, ids[2]},
      {"TEXT height NaN", [](AcDbObject* o) { return AcDbText::cast(o)->setHeight(kNaN); }, ids[3]},
      {"TEXT height inf", [](AcDbObject* o) { return AcDbText::cast(o)->setHeight(kInf); }, ids[3]},
      {"MTEXT width inf", [](AcDbObject* o) { return AcDbMText::cast(o)->setWidth(kInf); }, ids[4]},
      {"INSERT scale NaN", [](AcDbObject* o) { return AcDbBlockReference::cast(o)->setScaleFactors(AcGeScale3d(kNaN)); }, ids[5]},
      {"INSERT rotation inf", [](AcDbObject* o) { return AcDbBlockReference::cast(o)->setRotation(kInf); }, ids[5]},
      {"LWPOLYLINE width NaN", [](AcDbObject* o) { return AcDbPolyline::cast(o)->setWidthsAt(0, kNaN, 0.0); }, ids[6]},
      {"LWPOLYLINE constant width inf", [](AcDbObject* o) { return AcDbPolyline::cast(o)->setConstantWidth(kInf); }, ids[6]},
  };
  for (const Case& c : cases) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, c.id, AcDb::kForWrite), Acad::eOk) << c.what;
    EXPECT_EQ(c.set(obj), Acad::eInvalidInput) << c.what;
    obj->close();
  }
  std::string text_;
  std::wstring msg;
  EXPECT_EQ(dv::writeDxf(db.get(), text_, &msg), Acad::eOk) << dv::toUtf8(msg);
}

TEST_F(DbTest, NewObjectsTransformsAndXDataRefuseThemToo) {
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  // Made with the value: refused on append, and a TEXT of NaN height does
  // not quietly take TEXTSIZE instead.
  AcDbEntity* made[] = {new AcDbLine(AcGePoint3d(kNaN, 0, 0), AcGePoint3d(1, 0, 0)),
                        new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, kInf),
                        new AcDbText(AcGePoint3d(0, 0, 0), L"t", AcDbObjectId(), kNaN, 0.0)};
  for (AcDbEntity* ent : made) {
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eInvalidInput) << dv::toUtf8(ent->isA()->name());
    EXPECT_TRUE(id.isNull());
    delete ent;
  }
  ms->close();
  ASSERT_EQ(registerApp(L"APP"), Acad::eOk);

  const AcDbObjectId lineId = append(new AcDbLine(AcGePoint3d(1e308, 0, 0), AcGePoint3d(0, 0, 0)));
  AcDbLine* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, lineId, AcDb::kForWrite), Acad::eOk);
  AcGeMatrix3d nan;
  nan.entry[0][3] = kNaN;
  EXPECT_EQ(line->transformBy(nan), Acad::eInvalidInput);
  // Finite, but carrying 1e308 past the largest double: refused, unchanged.
  EXPECT_EQ(line->transformBy(AcGeMatrix3d::scaling(10.0)), Acad::eInvalidInput);
  EXPECT_EQ(line->startPoint(), AcGePoint3d(1e308, 0, 0));
  for (resbuf* xd : {acutBuildList(1001, L"APP", 1040, kNaN, 0), acutBuildList(1001, L"APP", 1041, kInf, 0)}) {
    EXPECT_EQ(line->setXData(xd), Acad::eInvalidInput);
    acutRelRb(xd);
  }
  ads_point bad = {0.0, kInf, 0.0};
  resbuf* xd = acutBuildList(1001, L"APP", 1010, bad, 0);
  EXPECT_EQ(line->setXData(xd), Acad::eInvalidInput);
  acutRelRb(xd);
  line->close();

  // Entity lists from a module: refused, nothing made or changed.
  const int before = db->approxNumObjects();
  const ads_point start = {0, 0, 0}, end = {kNaN, 1, 0};
  resbuf* list = acutBuildList(RTDXF0, L"LINE", 10, start, 11, end, 0);
  EXPECT_EQ(acdbEntMake(list), RTERROR);
  acutRelRb(list);
  list = acutBuildList(RTDXF0, L"CIRCLE", 10, start, 40, kInf, 0);
  EXPECT_EQ(acdbEntMake(list), RTERROR);
  acutRelRb(list);
  list = acutBuildList(RTDXF0, L"LINE", 10, start, 11, start, -3, 1001, L"APP", 1040, kNaN, 0);
  EXPECT_EQ(acdbEntMake(list), RTERROR);
  acutRelRb(list);
  EXPECT_EQ(db->approxNumObjects(), before);
  ads_name name;
  ASSERT_EQ(acdbGetAdsName(name, lineId), Acad::eOk);
  list = acutBuildList(-1, name, 11, end, 0);
  EXPECT_EQ(acdbEntMod(list), RTERROR);
  acutRelRb(list);

  const auto file = dvtest::dxfOutputDir("nonfinite") / "drawing.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
}

// An object is judged from its fields where its class files by a table, and
// filed only when that cannot tell: each kind of field still refuses what
// its filing would carry as a number that is not finite.
TEST_F(DbTest, EachKindOfFieldIsJudgedAsItsFilingCarriesIt) {
  // A CIRCLE files its centre in its OCS: a finite centre that leaves the
  // doubles there is refused, the same centre in the world's plane is not.
  const AcGePoint3d far(1.5e308, 1.5e308, 1.5e308);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  auto* tilted = new AcDbCircle(far, AcGeVector3d(1, 1, 1), 1.0);
  EXPECT_EQ(ms->appendAcDbEntity(id, tilted), Acad::eInvalidInput);
  delete tilted;
  EXPECT_EQ(ms->appendAcDbEntity(id, new AcDbCircle(far, AcGeVector3d::kZAxis, 1.0)), Acad::eOk);
  ms->close();

  // An LWPOLYLINE's vertices (its hook) and elevation (an accessor) carried
  // past the largest double by a transform: refused, unchanged.
  auto* pl = dvtest::newPolyline({{0, 0}, {1e308, 0, 0.5}, {1, 1}});
  const AcDbObjectId plId = append(pl);
  auto* raised = dvtest::newPolyline({{0, 0}, {1, 0}});
  raised->setElevation(1e308);
  const AcDbObjectId raisedId = append(raised);
  struct Case {
    const char* what;
    AcDbObjectId id;
    AcGeMatrix3d xform;
  };
  const Case cases[] = {
      {"LWPOLYLINE vertex", plId, AcGeMatrix3d::scaling(10.0)},
      {"LWPOLYLINE elevation", raisedId, AcGeMatrix3d::translation(AcGeVector3d(0, 0, 1.7e308))},
  };
  const auto numbersOf = [](const AcDbPolyline* p) {
    std::vector<double> out{p->elevation()};
    for (const dvtest::V& v : dvtest::verticesOf(p)) out.insert(out.end(), {v.x, v.y, v.bulge});
    return out;
  };
  for (const Case& c : cases) {
    AcDbPolyline* p = nullptr;
    ASSERT_EQ(acdbOpenObject(p, c.id, AcDb::kForWrite), Acad::eOk) << c.what;
    const std::vector<double> before = numbersOf(p);
    EXPECT_EQ(p->transformBy(c.xform), Acad::eInvalidInput) << c.what;
    EXPECT_EQ(numbersOf(p), before) << c.what;
    p->close();
  }
  std::string text_;
  std::wstring msg;
  EXPECT_EQ(dv::writeDxf(db.get(), text_, &msg), Acad::eOk) << dv::toUtf8(msg);
}
