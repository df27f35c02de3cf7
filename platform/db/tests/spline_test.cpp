// SPLINE and ELLIPSE written by ezdxf (ezcurves.py) read as AcDbSpline and
// AcDbEllipse: the curves agree with ezdxf's own evaluation, fit-point
// splines pass through their points, and a save reads back the same.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "db/dbspline.h"
#include "db/tests/dxfcheck.h"
#include "dxftest.h"

namespace {

// What ezcurves.py printed: per spline handle, (t, point) and length.
struct EzSpline {
  // Pairs each parameter t with the point ezdxf evaluated there, in the order the script printed
  // them.
  std::vector<std::pair<double, AcGePoint3d>> at;
  // Stays 0 if no LENGTH line came for this handle.
  double length = 0.0;
};

// Each test gets its own directory under the gtest temp directory. The name includes the process
// id so parallel runs keep apart, and TearDown removes the directory.
class SplineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("dvspline_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the curves with ezdxf and reads the file; answers ezdxf's
  // samples by handle and the handles in order.
  std::map<std::string, EzSpline> make(const std::vector<std::string>& specs, std::vector<std::string>& handles) {
    file_ = dir_ / "curves.dxf";
    std::string cmd = std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR + "/platform/db/tests/ezcurves.py' '" +
                      file_.string() + "'";
    for (const std::string& s : specs) cmd += " '" + s + "'";
    std::string out;
    // If popen fails, out stays empty and no handles are found, so the tests' size and null checks
    // fail.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      EXPECT_EQ(::pclose(p), 0) << out;
    }
    std::map<std::string, EzSpline> found;
    std::istringstream lines(out);
    std::string word, current;
    // The output is parsed word by word. SPLINE or ELLIPSE starts a new current handle, AT t x y z
    // adds a sample, and LENGTH sets the current handle's length. Any other word is skipped.
    while (lines >> word) {
      if (word == "SPLINE" || word == "ELLIPSE") {
        lines >> current;
        handles.push_back(current);
      } else if (word == "AT") {
        double t, x, y, z;
        lines >> t >> x >> y >> z;
        // found[current] makes the entry on its first use.
        found[current].at.push_back({t, AcGePoint3d(x, y, z)});
      } else if (word == "LENGTH") {
        lines >> found[current].length;
      }
    }
    std::wstring msg;
    EXPECT_EQ(dv::readDxfFile(file_, db_, &msg), Acad::eOk) << dv::toUtf8(msg);
    return found;
  }
  template <class T>
  const T* byHandle(const std::string& handle) {
    // Handles are hex text; for example, "1A" becomes 26. cast answers nullptr if the object there
    // is of another class.
    return T::cast(db_->objectAt(std::stoull(handle, nullptr, 16)));
  }

  std::filesystem::path dir_, file_;
  std::unique_ptr<AcDbDatabase> db_;
};

TEST_F(SplineFileTest, BSplinesAgreeWithEzdxfInPointsAndLength) {
  // Handles come back in spec order, so handles[2] is the "rat" spec, the one checked as rational
  // at the end.
  std::vector<std::string> handles;
  const auto ez = make({"ctrl:3:0,20;30,40;70,0;100,20", "ctrl:3:0,0;10,30;20,-10;40,20;60,0;80,50",
                        "rat:2:1,2,1:0,0;10,10;20,0"},
                       handles);
  ASSERT_EQ(handles.size(), 3u);
  for (const std::string& h : handles) {
    SCOPED_TRACE(h);
    const AcDbSpline* s = byHandle<AcDbSpline>(h);
    ASSERT_NE(s, nullptr);
    for (const auto& [t, want] : ez.at(h).at) {
      AcGePoint3d p;
      ASSERT_EQ(s->getPointAtParam(t, p), Acad::eOk);
      EXPECT_NEAR(p.distanceTo(want), 0.0, 1e-9) << t;
    }
    double end = 0.0, length = 0.0;
    ASSERT_EQ(s->getEndParam(end), Acad::eOk);
    ASSERT_EQ(s->getDistAtParam(end, length), Acad::eOk);
    // The tolerance is relative: for a length of 100, a gap of up to 0.001 passes.
    EXPECT_NEAR(length, ez.at(h).length, 1e-5 * length);
    // getPointAtDist walks the same length: half way lies where half the
    // length is reached.
    AcGePoint3d mid;
    double param = 0.0, back = 0.0;
    ASSERT_EQ(s->getPointAtDist(length / 2, mid), Acad::eOk);
    ASSERT_EQ(s->getParamAtDist(length / 2, param), Acad::eOk);
    ASSERT_EQ(s->getDistAtParam(param, back), Acad::eOk);
    // Converting half the length to a parameter and back must give the same half length, so
    // getParamAtDist and getDistAtParam undo each other.
    EXPECT_NEAR(back, length / 2, 1e-9 * length);
  }
  EXPECT_TRUE(byHandle<AcDbSpline>(handles[2])->isRational());
}

TEST_F(SplineFileTest, AFitPointSplinePassesThroughItsPointsWithItsTangents) {
  std::vector<std::string> handles;
  make({"fit:0,0;3,2;6,0;10,1:0,1:1,0", "fit:0,0;10,0"}, handles);
  const AcDbSpline* s = byHandle<AcDbSpline>(handles[0]);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->hasFitData());
  double end = 0.0;
  ASSERT_EQ(s->getEndParam(end), Acad::eOk);
  // Through each fit point, in order along the curve.
  double from = 0.0;
  for (int i = 0; i < s->numFitPoints(); ++i) {
    AcGePoint3d fit;
    s->getFitPointAt(i, fit);
    double best = 1e300, at = 0.0;
    // Searches 4001 evenly spaced parameters for the sample nearest the fit point. The bound
    // allows one step of end/4000 beyond 1e-9.
    for (int k = 0; k <= 4000; ++k) {
      AcGePoint3d p;
      s->getPointAtParam(end * k / 4000, p);
      if (p.distanceTo(fit) < best) best = p.distanceTo(fit), at = end * k / 4000;
    }
    EXPECT_LT(best, 1e-9 + end / 4000) << i;
    // at must never fall, so the fit points are met in their order along the curve.
    EXPECT_GE(at, from);
    from = at;
  }
  AcGeVector3d d0, d1;
  s->getFirstDeriv(0.0, d0);
  s->getFirstDeriv(end, d1);
  // The unit start tangent must point along +y and the unit end tangent along +x.
  EXPECT_NEAR(d0.normal().y, 1.0, 1e-6);
  EXPECT_NEAR(d1.normal().x, 1.0, 1e-6);
  // Two points and no tangents: the straight line.
  const AcDbSpline* line = byHandle<AcDbSpline>(handles[1]);
  double length = 0.0;
  line->getEndParam(end);
  line->getDistAtParam(end, length);
  // The two-point fit spline runs from (0,0) to (10,0), so its length is 10.
  EXPECT_NEAR(length, 10.0, 1e-9);
}

TEST_F(SplineFileTest, EllipsesAnswerTheirAxesAnglesAndPoints) {
  std::vector<std::string> handles;
  make({"ellipse:0,100,20,0,0.5,0,6.283185307179586", "ellipse:50,0,0,10,0.5,0,1.5707963267948966",
        "ellipse:0,0,10,0,1,0,3.141592653589793,-1"},
       handles);
  const AcDbEllipse* whole = byHandle<AcDbEllipse>(handles[0]);
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->isClosed());
  EXPECT_DOUBLE_EQ(whole->startAngle(), 0.0);
  // A whole ellipse runs from angle 0 to 2π and reports itself closed.
  EXPECT_DOUBLE_EQ(whole->endAngle(), 2 * M_PI);
  double end = 0.0, length = 0.0;
  whole->getEndParam(end);
  whole->getDistAtParam(end, length);
  EXPECT_NEAR(length, 96.88448220547, 1e-6);  // the perimeter of axes 20 and 10
  AcDbExtents ext;
  ASSERT_EQ(whole->getGeomExtents(ext), Acad::eOk);
  // A minimum x of -20 and a maximum y of 110 place the centre at (0,100), with the major radius
  // 20 along x and the minor radius 10 along y.
  EXPECT_NEAR(ext.minPoint().x, -20, 1e-12);
  EXPECT_NEAR(ext.maxPoint().y, 110, 1e-12);

  // A quarter about a vertical major axis: from (50,10) round to (45,0).
  const AcDbEllipse* quarter = byHandle<AcDbEllipse>(handles[1]);
  AcGePoint3d s, e;
  quarter->getStartPoint(s);
  quarter->getEndPoint(e);
  EXPECT_NEAR(s.distanceTo(AcGePoint3d(50, 10, 0)), 0.0, 1e-12);
  EXPECT_NEAR(e.distanceTo(AcGePoint3d(45, 0, 0)), 0.0, 1e-12);
  EXPECT_NEAR(quarter->endAngle(), M_PI / 2, 1e-12);
  EXPECT_FALSE(quarter->isClosed());
  // The third ellipse keeps a normal pointing down the z axis, and the file carries it.
  EXPECT_EQ(byHandle<AcDbEllipse>(handles[2])->normal(), AcGeVector3d(0, 0, -1));

  // Saved, checked and read back the same.
  const auto saved = dir_ / "saved.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db_.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(saved.string());
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(saved, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  // Writing, checking the file and reading it again must give an equal database.
  EXPECT_TRUE(dvtest::sameDatabase(db_.get(), back.get()));

  // A zero major axis makes no curve: the record is refused.
  std::string text = dvtest::slurp(saved);
  // Finds the first group 11 after the AcDbEllipse marker, which is the major axis, with x 20.0.
  // The replacement writes 0.0 there, and reading must then fail with a message naming the major
  // axis.
  const std::size_t at = text.find(" 11\n20.0\n", text.find("AcDbEllipse"));
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 10, " 11\n0.0\n");
  const auto bad = dir_ / "bad.dxf";
  std::ofstream(bad) << text;
  EXPECT_NE(dv::readDxfFile(bad, back, &msg), Acad::eOk);
  EXPECT_NE(msg.find(L"major axis"), std::wstring::npos) << dv::toUtf8(msg);
}

TEST_F(SplineFileTest, SplinesSaveAndReadBackAndBadDataIsRefused) {
  std::vector<std::string> handles;
  make({"ctrl:3:0,20;30,40;70,0;100,20", "rat:2:1,2,1:0,0;10,10;20,0", "fit:0,0;3,2;6,0;10,1:0,1:1,0"}, handles);
  const auto saved = dir_ / "saved.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db_.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(saved.string());
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(saved, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  EXPECT_TRUE(dvtest::sameDatabase(db_.get(), back.get()));

  // Knots that do not match the control points make no curve.
  std::string text = dvtest::slurp(saved);
  // Group 72 is the knot count. Lowering it from 8 to 7 and erasing the next group 40 knot keeps
  // the count and the list in step, but one knot short for the control points.
  const std::size_t at = text.find(" 72\n8\n");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, " 72\n7\n");
  const std::size_t knot = text.find(" 40\n", at);
  // Erases from the " 40" code line through the newline that ends its value, so both lines of the
  // knot go.
  text.erase(knot, text.find('\n', knot + 4) + 1 - knot);
  const auto bad = dir_ / "bad.dxf";
  std::ofstream(bad) << text;
  EXPECT_NE(dv::readDxfFile(bad, back, &msg), Acad::eOk);
}

}  // namespace
