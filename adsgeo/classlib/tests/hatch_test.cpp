// Hatches made from polyline outlines: the list, the pattern the drawing
// gives them, rescaling, and the saved file as an independent reader sees
// it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "adsface.h"
#include "adspline.h"
#include "db/dxffile.h"
#include "db/tests/dxfcheck.h"
#include "host/tests/testkit/modulehost.h"

namespace {

class Hatches : public dvtest::ModuleHostTest {
 protected:
  Hatches() : ModuleHostTest({}, AtStart::kDrawing) {}

  static CAdsResbufPolyline outline(bool closed) {
    // A 10 x 10 square whose left side is a half circle bulging outwards.
    CAdsResbufPolyline pl;
    CAdsEntity e;
    pl.Create(e);
    pl.setPointAt(0, CGePiont(0, 0, 0), 0, 0);
    pl.setPointAt(1, CGePiont(10, 0, 0), 0, 0);
    pl.appendPoint(CGePiont(10, 10, 0));
    pl.appendPoint(CGePiont(0, 10, 0));
    pl.setBulgeAt(3, 1.0);
    pl.SetClose(closed);
    pl.Modify();
    return pl;
  }
  static double real(const CAdsResbuf& l, int code) {
    for (resbuf* rb = l.getList(); rb; rb = rb->rbnext)
      if (rb->restype == code) return rb->resval.rreal;
    return 0.0;
  }
  // Every real of the code, in list order.
  static std::vector<double> reals(const CAdsResbuf& l, int code) {
    std::vector<double> out;
    for (resbuf* rb = l.getList(); rb; rb = rb->rbnext)
      if (rb->restype == code) out.push_back(rb->resval.rreal);
    return out;
  }
  static std::wstring text(const CAdsResbuf& l) { return dv::rbToString(l.getList()); }
  static std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ::pclose(p);
    return out;
  }
};

TEST_F(Hatches, MadeFromAnOutlineAndRescaled) {
  CAdsResbufHatch open;
  CAdsEntity e;
  ASSERT_EQ(open.Create(e, outline(false)), RTNORM);
  EXPECT_NE(text(open).find(L"(93 . 3)"), std::wstring::npos) << text(open);

  CAdsResbufHatch hatch;
  ASSERT_EQ(hatch.Create(e, outline(true)), RTNORM);
  const std::wstring made = text(hatch);
  EXPECT_NE(made.find(L"(93 . 4) (72 . 1) (10 0 0 0) (11 10 0 0) (72 . 1)"), std::wstring::npos) << made;
  // The half circle from (0, 10) round to (0, 0): centre (0, 5), from 90 to
  // 270 degrees counter-clockwise, in radians as every angle of a list.
  EXPECT_NE(made.find(L"(72 . 2) (10 0 5 0) (40 . 5) (50 . "), std::wstring::npos) << made;
  ASSERT_EQ(reals(hatch, 50).size(), 1u);
  EXPECT_NEAR(reals(hatch, 50)[0], M_PI / 2, 1e-12);
  EXPECT_NEAR(reals(hatch, 51)[0], 3 * M_PI / 2, 1e-12);
  // The pattern wins over the list's solid-fill flag, with its definition.
  EXPECT_NE(made.find(L"(70 . 0)"), std::wstring::npos) << made;
  EXPECT_NE(made.find(L"(78 . 1) (53 . "), std::wstring::npos) << made;
  EXPECT_NEAR(reals(hatch, 53)[0], M_PI / 4, 1e-12);
  EXPECT_EQ(hatch.getPatternScale(), 1.0);

  ASSERT_EQ(hatch.setPatternScale(2.0), 1);
  ASSERT_EQ(hatch.Modify(), 1);
  CAdsResbufHatch back;
  back.init(hatch.getEntName(), 0);
  EXPECT_EQ(back.getPatternScale(), 2.0);
  // The lines' offset follows the scale: 3.175 apart at 45 degrees, doubled.
  const double step = 2.0 * 3.175 * std::sqrt(0.5);
  EXPECT_NEAR(real(back, 45), -step, 1e-9);
  EXPECT_NEAR(real(back, 46), step, 1e-9);

  // An arc segment starting at angle 0 is written from a full turn.
  CAdsResbufPolyline circle;
  circle.Create(e);
  circle.setPointAt(0, CGePiont(10, 0, 0), 0, 0);
  circle.setPointAt(1, CGePiont(-10, 0, 0), 0, 0);
  circle.setBulgeAt(0, 1.0);
  circle.setBulgeAt(1, 1.0);
  circle.SetClose(1);
  circle.Modify();
  CAdsResbufHatch round;
  ASSERT_EQ(round.Create(e, circle), RTNORM);
  const std::vector<double> starts = reals(round, 50), ends = reals(round, 51);
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(starts[0], 2 * M_PI, 1e-12);
  EXPECT_NEAR(ends[0], 3 * M_PI, 1e-12);
  EXPECT_NEAR(starts[1], M_PI, 1e-12);
  EXPECT_NEAR(ends[1], 2 * M_PI, 1e-12);

  CAdsResbufHatch fixed;
  EXPECT_EQ(fixed.Create(e), RTNORM);
}

TEST_F(Hatches, SavedFileReadsAsAnsi31WithItsEdges) {
  CAdsResbufHatch hatch;
  CAdsEntity e;
  ASSERT_EQ(hatch.Create(e, outline(true)), RTNORM);
  const std::filesystem::path file = install / "hatch.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(acdbCurDwg(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
  const std::string out = run(
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
      "h=[e for e in d.modelspace() if e.dxftype()=='HATCH'][0]; "
      "p=h.paths[0]; "
      "print(h.dxf.pattern_name, h.dxf.solid_fill, len(h.pattern.lines), round(h.pattern.lines[0].angle), "
      "' '.join(type(x).__name__ for x in p.edges), "
      "' '.join('%g' % v for v in (p.edges[3].center[0], p.edges[3].center[1], p.edges[3].radius, "
      "p.edges[3].start_angle, p.edges[3].end_angle)))\" '" +
      file.string() + "'");
  EXPECT_EQ(out, "ANSI31 0 1 45 LineEdge LineEdge LineEdge ArcEdge 0 5 5 90 270\n");
}

}  // namespace
