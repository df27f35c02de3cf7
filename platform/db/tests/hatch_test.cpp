// Hatches another program wrote (ezdxf, through tools/make_hatch_fixture.py)
// open as AcDbHatch with their boundary geometry and are written back with
// every group as it came; hatches made here are read by ezdxf.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include <sstream>

#include "ads/ads.h"
#include "base/rblist.h"
#include "db/acdb.h"
#include "db/tests/dxfcheck.h"

#include "dxftest.h"

namespace {

// The HATCH records of a file's text, each from its 0 group to the next,
// with numbers in one form ("5" and "5.0" are one value).
std::vector<std::string> hatchRecords(const std::string& file) {
  std::vector<std::string> out;
  for (std::size_t at = file.find("  0\nHATCH\n"); at != std::string::npos; at = file.find("  0\nHATCH\n", at + 1)) {
    std::istringstream in(file.substr(at, file.find("  0\n", at + 1) - at));
    std::string record, code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
      char* end = nullptr;
      const double v = std::strtod(value.c_str(), &end);
      char number[40];
      std::snprintf(number, sizeof number, "%.17g", v);
      record += code + " " + (!value.empty() && *end == '\0' ? std::string(number) : value) + "\n";
    }
    out.push_back(record);
  }
  return out;
}

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "cannot run " + cmd;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

std::string script(const std::string& mode, const std::filesystem::path& file) {
  return run(std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR + "/tools/make_hatch_fixture.py' " + mode + " '" +
             file.string() + "' 2>&1");
}

class HatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = dvtest::dxfOutputDir("hatch");
    script("make", dir / "fixture.dxf");
    std::wstring msg;
    ASSERT_EQ(dv::readDxfFile(dir / "fixture.dxf", db, &msg), Acad::eOk) << dv::toUtf8(msg);
  }
  std::vector<const AcDbHatch*> hatches() const {
    std::vector<const AcDbHatch*> out;
    const auto* ms = AcDbBlockTableRecord::cast(db->objectAt(db->modelSpaceId().handleValue()));
    for (const AcDbObjectId& id : ms->entityIds())
      if (const auto* h = AcDbHatch::cast(db->objectAt(id.handleValue()))) out.push_back(h);
    return out;
  }
  std::filesystem::path dir;
  std::unique_ptr<AcDbDatabase> db;
};

void expectBox(const AcDbEntity* e, AcGePoint3d lo, AcGePoint3d hi) {
  AcDbExtents ext;
  ASSERT_EQ(e->getGeomExtents(ext), Acad::eOk);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(ext.minPoint()[k], lo[k], 1e-9) << "min " << k;
    EXPECT_NEAR(ext.maxPoint()[k], hi[k], 1e-9) << "max " << k;
  }
}

TEST_F(HatchTest, HatchesOpenWithTheirLoopsAsBoundaryGeometry) {
  const std::vector<const AcDbHatch*> h = hatches();
  ASSERT_EQ(h.size(), 4u);
  EXPECT_TRUE(h[0]->isKindOf(AcDbEntity::desc()));
  EXPECT_EQ(dv::dxfNameOf(h[0]), L"HATCH");
  EXPECT_TRUE(h[0]->isSolidFill());
  EXPECT_EQ(h[1]->patternName(), L"ANSI31");
  EXPECT_FALSE(h[1]->isSolidFill());
  EXPECT_EQ(h[2]->numLoops(), 2);
  // The bulge of 1 from (10,0) to (10,10) reaches x 15.
  expectBox(h[0], {0, 0, 0}, {15, 10, 0});
  // The counter-clockwise arc edge reaches x 35.
  expectBox(h[1], {20, 0, 0}, {35, 10, 0});
  // The clockwise arc from 180 to 0 runs over the top; ellipse and spline
  // edges are not drawn.
  expectBox(h[2], {45, 0, 0}, {55, 5, 0});
  // Normal -Z at elevation 2: x runs the other way, the plane lies at z -2.
  expectBox(h[3], {-4, 0, -2}, {0, 4, -2});

  // Intersections see the edges.
  AcDbLine across(AcGePoint3d(0, 5, 0), AcGePoint3d(40, 5, 0));
  AcGePoint3dArray pts;
  ASSERT_EQ(h[1]->intersectWith(&across, AcDb::kOnBothOperands, pts), Acad::eOk);
  ASSERT_EQ(pts.length(), 2);
  EXPECT_NEAR(pts[0].x + pts[1].x, 20 + 35, 1e-9);
}

TEST_F(HatchTest, EveryGroupIsWrittenBackAsItCame) {
  const auto file = dir / "saved.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
  const std::vector<std::string> given = hatchRecords(dvtest::slurp(dir / "fixture.dxf"));
  const std::vector<std::string> saved = hatchRecords(dvtest::slurp(file));
  ASSERT_EQ(given.size(), 4u);
  EXPECT_EQ(saved, given);
  EXPECT_EQ(script("describe", file), script("describe", dir / "fixture.dxf"));

  // A copy through the binary filer keeps them too.
  AcDbHatch copy;
  AcDbDwgFiler f;
  hatches()[2]->dwgOutFields(&f);
  f.rewind();
  ASSERT_EQ(copy.dwgInFields(&f), Acad::eOk);
  EXPECT_EQ(copy.hatchGroups(), hatches()[2]->hatchGroups());
  EXPECT_EQ(copy.loops().size(), hatches()[2]->loops().size());
}

TEST_F(HatchTest, AHatchMadeHereIsReadByTheIndependentReader) {
  auto* ms = AcDbBlockTableRecord::cast(db->objectAt(db->modelSpaceId().handleValue()));
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  auto* h = new AcDbHatch();
  AcGePoint2dArray pts;
  for (const AcGePoint2d& p : {AcGePoint2d(100, 0), AcGePoint2d(110, 0), AcGePoint2d(110, 10)}) pts.append(p);
  AcGeDoubleArray bulges;
  for (double b : {0.0, 0.5, 0.0}) bulges.append(b);
  EXPECT_EQ(h->appendLoop(AcDbHatch::kExternal, pts, bulges), Acad::eOk);
  EXPECT_EQ(h->setPattern(AcDbHatch::kPreDefined, L"SOLID"), Acad::eOk);
  EXPECT_EQ(h->appendLoop(AcDbHatch::kDefault, AcGePoint2dArray(), AcGeDoubleArray()), Acad::eInvalidInput);
  ASSERT_EQ(ms->appendAcDbEntity(h), Acad::eOk);
  h->close();
  ms->close();
  const auto file = dir / "made.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
  const std::string described = script("describe", file);
  EXPECT_NE(described.find("SOLID | 1 | 0.0 | (0.0, 0.0, 1.0) | 0 | poly (100.0,0.0,0.0) (110.0,0.0,0.5) "
                           "(110.0,10.0,0.0)\n"),
            std::string::npos)
      << described;
}

// Angles of the hatch section (edge arcs' 50 and 51, the pattern's 52 and
// its lines' 53) are degrees in files and radians in entity lists.
class HatchListTest : public HatchTest {
 protected:
  void SetUp() override {
    HatchTest::SetUp();
    saved_ = acdbHostApplicationServices()->workingDatabase();
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
  }
  void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(saved_); }
  static std::vector<double> reals(const resbuf* list, int code) {
    std::vector<double> out;
    for (const resbuf* rb = list; rb; rb = rb->rbnext)
      if (rb->restype == code) out.push_back(rb->resval.rreal);
    return out;
  }
  AcDbDatabase* saved_ = nullptr;
};

TEST_F(HatchListTest, AnotherProgramsHatchListsItsAnglesInRadians) {
  ads_name e;
  ASSERT_TRUE(dv::idToAdsName(hatches()[1]->objectId(), e));
  dv::RbPtr list(acdbEntGet(e));
  const double deg = M_PI / 180.0;
  // The arc edge from 270 to 90 degrees; pattern angle 15, so ANSI31's
  // lines run at 60.
  ASSERT_EQ(reals(list.get(), 50).size(), 1u);
  EXPECT_NEAR(reals(list.get(), 50)[0], 270 * deg, 1e-12);
  EXPECT_NEAR(reals(list.get(), 51)[0], 90 * deg, 1e-12);
  EXPECT_NEAR(reals(list.get(), 52)[0], 15 * deg, 1e-12);
  EXPECT_NEAR(reals(list.get(), 53)[0], 60 * deg, 1e-12);
  // The list given back changes nothing the file shows.
  ASSERT_EQ(acdbEntMod(list.get()), RTNORM);
  EXPECT_NEAR(reals(dv::RbPtr(acdbEntGet(e)).get(), 50)[0], 270 * deg, 1e-12);
  const auto file = dir / "relisted.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  EXPECT_EQ(script("describe", file), script("describe", dir / "fixture.dxf"));
}

TEST_F(HatchListTest, ArcEdgesMadeInRadiansAreWrittenInDegrees) {
  // A circle of radius 5 as two half-circle edges, the first from a full
  // turn on, as the bridge hatches of an outline give it.
  const double c[3] = {200, 0, 0}, o[3] = {0, 0, 0};
  dv::RbPtr made(acutBuildList(RTDXF0, L"HATCH", 100, L"AcDbEntity", 100, L"AcDbHatch", 10, o, 2, L"ANSI31", 70, 1,
                               71, 0, 91, 1, 92, 1, 93, 2, 72, 2, 10, c, 40, 5.0, 50, 6.283185, 51, 9.424778, 73, 1,
                               72, 2, 10, c, 40, 5.0, 50, 3.141593, 51, 6.283185, 73, 1, 97, 0, 75, 2, 76, 1, 98, 0,
                               0));
  ASSERT_EQ(acdbEntMake(made.get()), RTNORM);
  ads_name e;
  ASSERT_EQ(acdbEntLast(e), RTNORM);
  dv::RbPtr list(acdbEntGet(e));
  ASSERT_EQ(reals(list.get(), 50).size(), 2u);
  EXPECT_NEAR(reals(list.get(), 50)[0], 6.283185, 1e-12);
  EXPECT_NEAR(reals(list.get(), 51)[1], 6.283185, 1e-12);
  EXPECT_NEAR(reals(list.get(), 53)[0], M_PI / 4, 1e-12);
  // The half circles reach from x 195 to 205 and y -5 to 5.
  expectBox(AcDbHatch::cast(dv::peekObject(hatches().back()->objectId())), {195, -5, 0}, {205, 5, 0});

  const auto file = dir / "arcs.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
  const std::string out = run(
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
      "h=[e for e in d.modelspace() if e.dxftype()=='HATCH'][-1]; "
      "print(h.pattern.lines[0].angle, *['%s %g %g' % (type(x).__name__, x.radius, "
      "round(x.end_angle - x.start_angle, 3) % 360) for x in h.paths[0].edges])\" '" +
      file.string() + "' 2>&1");
  EXPECT_EQ(out, "45.0 ArcEdge 5 180 ArcEdge 5 180\n");
}

}  // namespace
