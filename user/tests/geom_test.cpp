// VIDA's own geometry helpers, called directly: the install folder, the
// segment at a point, the segment table and the middle of an arc.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "db/tests/dbtest.h"
#include "geomutil.h"
#include "vidageom.h"
#include "win/winenv.h"

namespace {

using dvtest::pline;
using vida::stPlineSegInfo;

TEST(VidaInstallDir, TrimsBlanksThenBackslashesThenSlashes) {
  std::vector<wchar_t> saved(32768);
  const bool had = GetEnvironmentVariableW(L"DORVANE", saved.data(), 32768) != 0;
  struct Case {
    std::optional<std::wstring> value;
    const wchar_t* want;
  };
  for (const Case& c : {Case{L"C:\\Tools\\ ", L"C:\\Tools"}, Case{L"C:\\Tools/\\", L"C:\\Tools"},
                        Case{L"C:\\Tools\\/", L"C:\\Tools\\"}, Case{L"/opt/dv", L"/opt/dv"},
                        Case{L"/opt/dv \\\\  ", L"/opt/dv "}, Case{std::nullopt, L""},
                        Case{std::wstring(254, L'a'), nullptr}, Case{std::wstring(255, L'a'), L""}}) {
    SetEnvironmentVariableW(L"DORVANE", c.value ? c.value->c_str() : nullptr);
    const std::wstring want = c.want ? c.want : c.value->c_str();
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(vida::GetInstallDir())), want)
        << (c.value ? dv::toUtf8(*c.value) : "missing");
  }
  SetEnvironmentVariableW(L"DORVANE", had ? saved.data() : nullptr);
}

TEST(VidaSegInfo, FindsTheFirstSegmentHoldingThePoint) {
  // An open polyline: line, arc (a half turn up from (10, 0) to (10, 10)
  // counter-clockwise), line.
  auto open = pline({{0, 0}, {10, 0, 1}, {10, 10}, {0, 10}});
  struct Case {
    double x, y;
    int index;  // -1: none
    int next, prev;
    AcDbPolyline::SegType type;
  };
  for (const Case& c : {Case{5, 0, 0, 1, 3, AcDbPolyline::kLine}, Case{10, 0, 0, 1, 3, AcDbPolyline::kLine},
                        Case{15, 5, 1, 2, 0, AcDbPolyline::kArc}, Case{10, 10, 1, 2, 0, AcDbPolyline::kArc},
                        Case{5, 10, 2, 3, 1, AcDbPolyline::kLine}, Case{0, 5, -1, 0, 0, AcDbPolyline::kLine},
                        Case{5, 5, -1, 0, 0, AcDbPolyline::kLine}}) {
    stPlineSegInfo info;
    const bool found = vida::GetSegInfoOnPoint2d(open.get(), AcGePoint3d(c.x, c.y, 0), info);
    EXPECT_EQ(found, c.index >= 0) << c.x << "," << c.y;
    if (!found) {
      // Every segment was examined: the last one's type is in the record.
      EXPECT_EQ(info.segType, AcDbPolyline::kLine);
      continue;
    }
    EXPECT_EQ(info.index, c.index) << c.x << "," << c.y;
    EXPECT_EQ(info.next, c.next);
    EXPECT_EQ(info.prev, c.prev);
    EXPECT_EQ(info.segType, c.type);
  }
  // The arc's record: its points, its 2D arc and its length (half a turn
  // of radius 5).
  stPlineSegInfo arc;
  ASSERT_TRUE(vida::GetSegInfoOnPoint2d(open.get(), AcGePoint3d(15, 5, 0), arc));
  EXPECT_TRUE(arc.start.isEqualTo(AcGePoint3d(10, 0, 0)));
  EXPECT_TRUE(arc.end.isEqualTo(AcGePoint3d(10, 10, 0)));
  EXPECT_TRUE(arc.arc.center().isEqualTo(AcGePoint2d(10, 5)));
  EXPECT_NEAR(arc.length, 5 * kPi, 1e-12);

  // Closed: the closing segment is examined, next wraps to 0; segment 0's
  // previous vertex is the last.
  auto closed = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  stPlineSegInfo info;
  ASSERT_TRUE(vida::GetSegInfoOnPoint2d(closed.get(), AcGePoint3d(0, 5, 0), info));
  EXPECT_EQ(info.index, 3);
  EXPECT_EQ(info.next, 0);
  EXPECT_EQ(info.prev, 2);
  EXPECT_TRUE(info.end.isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_NEAR(info.length, 10, 1e-12);
}

TEST(VidaSegTable, OneRecordPerVertex) {
  // Open, with coincident vertices 2 and 3 and a quarter arc.
  auto pl = pline({{0, 0}, {3, 4, std::tan(kPi / 8)}, {8, 9}, {8, 9}, {8, 19}});
  std::vector<stPlineSegInfo> table;
  vida::GetPlineSegTable(pl.get(), table);
  ASSERT_EQ(table.size(), 5u);
  const AcDbPolyline::SegType types[] = {AcDbPolyline::kLine, AcDbPolyline::kArc, AcDbPolyline::kCoincident,
                                         AcDbPolyline::kLine, AcDbPolyline::kEmpty};
  const double lengths[] = {5, 5 * kHalfPi, 0, 10, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(table[i].index, i);
    EXPECT_EQ(table[i].next, (i + 1) % 5);
    EXPECT_EQ(table[i].prev, (i + 4) % 5);
    EXPECT_EQ(table[i].segType, types[i]) << i;
    EXPECT_NEAR(table[i].length, lengths[i], 1e-12) << i;
  }
  EXPECT_TRUE(table[4].end.isEqualTo(AcGePoint3d(0, 0, 0)));
}

TEST(VidaArcMidPoint, HalfwayAlongEitherWay) {
  const double deg = kPi / 180;
  struct Case {
    double start, end;  // degrees, seen from the centre (2, 3), radius 4
    bool clockwise;
    double mid;
  };
  for (const Case& c : {Case{350, 10, false, 0}, Case{10, 350, true, 0}, Case{0, 180, false, 90},
                        Case{0, 180, true, 270}, Case{90, 0, true, 45}, Case{45, 315, false, 180},
                        Case{200, 100, false, 330}}) {
    const AcGePoint2d ctr(2, 3);
    const AcGePoint2d s = ctr + AcGeVector2d(4 * std::cos(c.start * deg), 4 * std::sin(c.start * deg));
    const AcGePoint2d e = ctr + AcGeVector2d(4 * std::cos(c.end * deg), 4 * std::sin(c.end * deg));
    const AcGePoint2d on = ctr + AcGeVector2d(4 * std::cos(c.mid * deg), 4 * std::sin(c.mid * deg));
    // The arc through start, the expected middle and end.
    const AcGeCircArc2d arc(s, on, e);
    ASSERT_EQ(arc.isClockWise(), c.clockwise) << c.start << " " << c.end;
    AcGePoint3d out(9, 9, 9);
    vida::ArcMidPoint(out, arc);
    EXPECT_NEAR(out.x, on.x, 1e-9) << c.start << " " << c.end;
    EXPECT_NEAR(out.y, on.y, 1e-9) << c.start << " " << c.end;
    EXPECT_EQ(out.z, 0.0);
  }
}

}  // namespace
