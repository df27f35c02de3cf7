// qev_cca: a picked edge moved along its walls or its neighbours, a corner
// fillet's radius changed or removed, a small arc bent, an end arc moved.

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "cutshapehost.h"
#include "geomutil.h"

namespace {

using cstest::Vert;

class SegChangeTest : public cstest::CutshapeHostTest {
 protected:
  static void expectVerts(const std::vector<Vert>& got, const std::vector<Vert>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
      EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9);
    }
  }
  // The polyline after qev_cca with the pick point and the rest of the
  // arguments.
  std::vector<Vert> cca(const std::vector<Vert>& verts, double x, double y, const std::wstring& rest) {
    const AcDbObjectId id = polyline(verts, true);
    wchar_t pick[80];
    std::swprintf(pick, 80, L"'(%.17g %.17g) ", x, y);  // exactly on the segment
    EXPECT_EQ(eval(L"(qev_cca " + std::wstring(pick) + rest + L")"), L"nil");
    std::vector<Vert> out = vertsOf(id);
    AcDbEntity* ent = nullptr;
    EXPECT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
    if (ent) {
      ent->erase();
      ent->close();
    }
    return out;
  }
};

// A plate with a corner fillet of radius 5 about (20, 5).
const std::vector<Vert> kFilleted = {{0, 0}, {20, 0, cstest::kQuarterBulge}, {25, 5}, {25, 20}, {0, 20}};
const double kFilletMidX = 20 + 5 * std::sqrt(0.5), kFilletMidY = 5 - 5 * std::sqrt(0.5);

TEST_F(SegChangeTest, EdgesMoveAlongTheirWallsOrTheirNeighbours) {
  // A rectangle's top edge, out by 2 along the walls (amounts as texts too).
  const std::vector<Vert> rect = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
  const std::vector<Vert> taller = {{0, 0}, {10, 0}, {10, 8}, {0, 8}};
  expectVerts(cca(rect, 5, 6, L"2.0 90.0"), taller);
  expectVerts(cca(rect, 5, 6, L"\"2\" \"90\""), taller);
  // A trapezoid's slanted edge moves 1 inward, its start sliding back along
  // the base and its end along the top; both edges of a symmetric one alike.
  const double s34 = std::sqrt(34.0) / 5;  // slide per unit move of an edge rising 5 over 3
  expectVerts(cca({{0, 0}, {10, 0}, {7, 5}, {3, 5}}, 8.5, 2.5, L"1.0 90.0"),
              {{0, 0}, {10 - s34, 0}, {7 - s34, 5}, {3, 5}});
  const std::vector<Vert> trapezoid = {{0, 0}, {40, 0}, {30, 20}, {10, 20}};
  const double s5 = std::sqrt(5.0) / 2;  // the same for an edge rising 20 over 10
  expectVerts(cca(trapezoid, 35, 10, L"1.0 90.0"), {{0, 0}, {40 - s5, 0}, {30 - s5, 20}, {10, 20}});
  expectVerts(cca(trapezoid, 5, 10, L"1.0 90.0"), {{s5, 0}, {40, 0}, {30, 20}, {10 + s5, 20}});
  // A slot's end arc with its walls: the slot gets 3 longer.
  expectVerts(cca({{0, 0}, {10, 0, 1}, {10, 4}, {0, 4, 1}}, 12, 2, L"3.0 90.0"),
              {{0, 0}, {13, 0, 1}, {13, 4}, {0, 4, 1}});
}

TEST_F(SegChangeTest, CornerFilletsGetTheNewRadiusOrGo) {
  expectVerts(cca(kFilleted, kFilletMidX, kFilletMidY, L"1.0 90.0"), {{0, 0}, {19, 0, cstest::kQuarterBulge}, {25, 6}, {25, 20}, {0, 20}});
  expectVerts(cca(kFilleted, kFilletMidX, kFilletMidY, L"-5.0 90.0"), {{0, 0}, {25, 0}, {25, 20}, {0, 20}});
  // Radius 105 does not fit: the box, and no change.
  const std::size_t seen = countOf(transcript(), L"[box] The Point  Can't Change ARC Rad");
  expectVerts(cca(kFilleted, kFilletMidX, kFilletMidY, L"100.0 90.0"), kFilleted);
  EXPECT_EQ(countOf(transcript(), L"[box] The Point  Can't Change ARC Rad"), seen + 1);
}

TEST_F(SegChangeTest, ASmallArcAtCornersBendsTowardItsCentre) {
  // An arc of 30 degrees (the limit itself counts as small) between corners:
  // its middle moves 0.3 toward the centre, its ends stay.
  const double b = std::tan(kPi / 6 / 4);
  const double sagitta = 5 * b;
  const double want = (sagitta - 0.3) / 5;
  expectVerts(cca({{0, 0, b}, {10, 0}, {5, 8}}, 5, -sagitta, L"0.3 30"), {{0, 0, want}, {10, 0}, {5, 8}});
}

TEST_F(SegChangeTest, BadArgumentsChangeNothing) {
  polyline(kFilleted, true);
  const std::wstring before = drawingText();
  for (const wchar_t* call : {L"(qev_cca)", L"(qev_cca 1 1 1)", L"(qev_cca '(0 0) '(1 1) 1)", L"(qev_cca '(0 0) 1)"}) {
    SCOPED_TRACE(call);
    const std::size_t seen = countOf(transcript(), L"\n Parameters error!");
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), seen + 1);
    EXPECT_EQ(drawingText(), before);
  }
}

}  // namespace
