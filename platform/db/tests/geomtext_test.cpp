// The text layout model: boxes of texts by justification, MText lines,
// sizes, attachment and explode. Expected boxes are computed by hand from
// the model (0.6 x height per character; MText lines 5/3 x height apart).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/acdb.h"
#include "db/dbgeomtext.h"
#include "ge/gefont.h"

namespace {

::testing::AssertionResult Box(const AcDbEntity* e, double x0, double y0, double x1, double y1) {
  // Returns an AssertionResult instead of asserting, so each caller can tag a failure with its
  // case's name, and the message shows the box that was actually found.
  AcDbExtents ext;
  if (e->getGeomExtents(ext) != Acad::eOk) return ::testing::AssertionFailure() << "no extents";
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  // Both corners are compared with z 0, since every expected box here lies in the XY plane. The
  // 1e-9 tolerance absorbs rounding from values such as w / 2.
  if (lo.isEqualTo(AcGePoint3d(x0, y0, 0), AcGeTol(1e-9, 1e-9)) && hi.isEqualTo(AcGePoint3d(x1, y1, 0), AcGeTol(1e-9, 1e-9)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "box (" << lo.x << ", " << lo.y << ") - (" << hi.x << ", " << hi.y << ")";
}

}  // namespace

TEST(TextModel, TextBoxesByJustification) {
  struct Case {
    std::string what;
    std::function<void(AcDbText&)> setUp;
    double x0, y0, x1, y1;
  };
  // "ABCD" at height 2 is w wide (the font's advances); position (10, 5),
  // alignment point (10, 5) unless a case moves them.
  const double w = dv::geo::textAdvance(L"ABCD", 2.0);
  const std::vector<Case> cases = {
      {"left, baseline", [](AcDbText&) {}, 10, 5, 10 + w, 7},
      {"center", [](AcDbText& t) { t.setHorizontalMode(AcDb::kTextCenter); }, 10 - w / 2, 5, 10 + w / 2, 7},
      {"right", [](AcDbText& t) { t.setHorizontalMode(AcDb::kTextRight); }, 10 - w, 5, 10, 7},
      {"middle", [](AcDbText& t) { t.setHorizontalMode(AcDb::kTextMid); }, 10 - w / 2, 4, 10 + w / 2, 6},
      {"left, top", [](AcDbText& t) { t.setVerticalMode(AcDb::kTextTop); }, 10, 3, 10 + w, 5},
      {"right, vertical middle",
       [](AcDbText& t) {
         // The right edge ends at x 10, and the height 2 is centred on y 5, so the box runs from y
         // 4 to 6.
         t.setHorizontalMode(AcDb::kTextRight);
         t.setVerticalMode(AcDb::kTextVertMid);
       },
       10 - w, 4, 10, 6},
      {"bottom is the baseline", [](AcDbText& t) { t.setVerticalMode(AcDb::kTextBottom); }, 10, 5, 10 + w, 7},
      {"alignment point rules once justified",
       [](AcDbText& t) {
         // Once the text is justified, the alignment point places it instead of the position: the
         // right edge lands at x 20 and the baseline at y 0.
         t.setHorizontalMode(AcDb::kTextRight);
         t.setAlignmentPoint(AcGePoint3d(20, 0, 0));
       },
       20 - w, 0, 20, 2},
      {"aligned: the height follows the length",
       [w](AcDbText& t) {
         // An alignment point 2w from the start doubles the length, so the height doubles from 2
         // to 4 and the box reaches y 9.
         t.setHorizontalMode(AcDb::kTextAlign);
         t.setAlignmentPoint(AcGePoint3d(10 + 2 * w, 5, 0));
       },
       10, 5, 10 + 2 * w, 9},
      {"fit: the height stays",
       [](AcDbText& t) {
         // The span is 19.6 - 10 = 9.6. Fit stretches the characters to cover it while the height
         // stays 2.
         t.setHorizontalMode(AcDb::kTextFit);
         t.setAlignmentPoint(AcGePoint3d(19.6, 5, 0));
       },
       10, 5, 19.6, 7},
      {"rotated a quarter turn", [](AcDbText& t) { t.setRotation(kGePi / 2); }, 8, 5, 10, 5 + w},
      {"width factor", [](AcDbText& t) { t.setWidthFactor(0.5); }, 10, 5, 10 + w / 2, 7},
      {"special characters show as theirs", [](AcDbText& t) { t.setTextString(L"10%%d%%u"); }, 10, 5,
       10 + dv::geo::textAdvance(L"10\u00B0", 2.0), 7},
      {"backwards", [](AcDbText& t) { t.mirrorInX(true); }, 10 - w, 5, 10, 7},
  };
  for (const Case& c : cases) {
    // A fresh text for each case keeps one case's setters from carrying into the next.
    AcDbText t(AcGePoint3d(10, 5, 0), L"ABCD", AcDbObjectId(), 2.0);
    c.setUp(t);
    EXPECT_TRUE(Box(&t, c.x0, c.y0, c.x1, c.y1)) << c.what;
  }
}

TEST(TextModel, MTextSizeBoxAndAttachment) {
  struct Case {
    std::string what;
    std::wstring contents;
    AcDbMText::AttachmentPoint attach;
    double width, spacing;
    double actualW, actualH;
    double x0, y0, x1, y1;  // box with the location at the origin
  };
  // With height 2 the pitch is 10/3. Two lines are 2 + pitch tall: the first line's height plus
  // one pitch down to the second baseline.
  const double pitch = 2 * 5.0 / 3.0;  // height 2
  const auto adv = [](const wchar_t* text) { return dv::geo::textAdvance(text, 2.0); };
  const double w = adv(L"ABCD"), two = adv(L"AAA BBB"), wide = adv(L"AAAAAAAAAA");
  // Each of the three lines holds one letter, so the widest letter is the actual width. With a
  // spacing factor of 2 each pitch doubles, and three lines measure 2 + 2 * (2 * pitch) = 2 + 4 *
  // pitch.
  const double abc = std::max({adv(L"A"), adv(L"B"), adv(L"C")});
  // Width 0 means no wrapping. A width of two + 0.01 just fits "AAA BBB", so "CCC" wraps. A width
  // of wide / 2 cannot split "AAAAAAAAAA", so only "B" moves down.
  const std::vector<Case> cases = {
      {"two paragraphs, top left", L"ABCD\\PEF", AcDbMText::kTopLeft, 0, 1, w, 2 + pitch, 0, -2 - pitch, w, 0},
      {"middle centre", L"ABCD\\PEF", AcDbMText::kMiddleCenter, 0, 1, w, 2 + pitch, -w / 2, -(2 + pitch) / 2, w / 2,
       (2 + pitch) / 2},
      {"bottom right", L"ABCD\\PEF", AcDbMText::kBottomRight, 0, 1, w, 2 + pitch, -w, 0, 0, 2 + pitch},
      {"format codes leave no characters", L"{\\fArial|b0;AB}\\~C\\H3x;", AcDbMText::kTopLeft, 0, 1, adv(L"AB C"), 2,
       0, -2, adv(L"AB C"), 0},
      {"a stack shows its parts", L"\\S1^2;", AcDbMText::kTopLeft, 0, 1, adv(L"1/2"), 2, 0, -2, adv(L"1/2"), 0},
      {"wrapped at the width", L"AAA BBB CCC", AcDbMText::kTopLeft, two + 0.01, 1, two, 2 + pitch, 0, -2 - pitch, two,
       0},
      {"a word wider than the width keeps its line", L"AAAAAAAAAA B", AcDbMText::kTopLeft, wide / 2, 1, wide,
       2 + pitch, 0, -2 - pitch, wide, 0},
      {"line spacing factor", L"A\\PB\\PC", AcDbMText::kTopLeft, 0, 2, abc, 2 + 4 * pitch, 0, -2 - 4 * pitch, abc, 0},
      {"empty", L"", AcDbMText::kTopLeft, 0, 1, 0, 0, 0, 0, 0, 0},
  };
  // Each case builds a new MText and sets height 2 before comparing both the measured size and the
  // box.
  for (const Case& c : cases) {
    AcDbMText m;
    m.setContents(c.contents.c_str());
    m.setTextHeight(2);
    m.setAttachment(c.attach);
    m.setWidth(c.width);
    m.setLineSpacingFactor(c.spacing);
    EXPECT_NEAR(m.actualWidth(), c.actualW, 1e-9) << c.what;
    EXPECT_NEAR(m.actualHeight(), c.actualH, 1e-9) << c.what;
    EXPECT_TRUE(Box(&m, c.x0, c.y0, c.x1, c.y1)) << c.what;
  }

  // Bounding points are the box's corners; moving the attachment keeps the box.
  AcDbMText m;
  m.setContents(L"ABCD\\PEF");
  m.setTextHeight(2);
  m.setLocation(AcGePoint3d(3, 4, 0));
  // A quarter turn makes the text run up y, and its downward direction becomes +x. The box
  // therefore spans x 3 to 5 + pitch and y 4 to 4 + w.
  m.setRotation(kGePi / 2);
  AcGePoint3dArray corners;
  ASSERT_EQ(m.getBoundingPoints(corners), Acad::eOk);
  ASSERT_EQ(corners.length(), 4);
  EXPECT_TRUE(corners[0].isEqualTo(AcGePoint3d(3, 4, 0)));
  EXPECT_TRUE(corners[3].isEqualTo(AcGePoint3d(3 + 2 + pitch, 4 + w, 0), AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(Box(&m, 3, 4, 5 + pitch, 4 + w));
  // The attachment moves to middle-right in the text's own frame, at (w, -(2 + pitch) / 2). The
  // quarter turn maps that to ((2 + pitch) / 2, w), so the location becomes (3 + (2 + pitch) / 2,
  // 4 + w) while the box stays put.
  ASSERT_EQ(m.setAttachmentMovingLocation(AcDbMText::kMiddleRight), Acad::eOk);
  EXPECT_TRUE(Box(&m, 3, 4, 5 + pitch, 4 + w));
  EXPECT_TRUE(m.location().isEqualTo(AcGePoint3d(3 + (2 + pitch) / 2, 4 + w, 0), AcGeTol(1e-9, 1e-9)));
}

TEST(TextModel, MTextExplodesIntoItsLines) {
  AcDbMText m;
  // The empty middle paragraph still takes a pitch but produces no piece.
  m.setContents(L"ABCD\\P\\PEF");
  m.setTextHeight(2);
  m.setAttachment(AcDbMText::kTopCenter);
  m.setLocation(AcGePoint3d(0, 10, 0));
  m.setColorIndex(4);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(m.explode(pieces), Acad::eOk);
  std::vector<std::unique_ptr<AcDbEntity>> owned;
  // Each piece is wrapped in a unique_ptr, so all of them are deleted even when an assertion below
  // returns early.
  for (void* p : pieces) owned.emplace_back(static_cast<AcDbEntity*>(p));
  ASSERT_EQ(owned.size(), 2u);  // the empty line makes no text
  const double pitch = 2 * 5.0 / 3.0;
  auto* first = AcDbText::cast(owned[0].get());
  auto* second = AcDbText::cast(owned[1].get());
  // ASSERT rather than EXPECT, so neither pointer is used if a piece is not a text.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::wstring(first->textStringConst()), L"ABCD");
  EXPECT_EQ(first->colorIndex(), 4);
  EXPECT_EQ(first->height(), 2.0);
  const double w = dv::geo::textAdvance(L"ABCD", 2.0), ef = dv::geo::textAdvance(L"EF", 2.0);
  // With top-centre attachment at (0, 10), the first baseline sits one height below the top, at y
  // 8, centred at -w / 2.
  EXPECT_TRUE(first->position().isEqualTo(AcGePoint3d(-w / 2, 8, 0)));
  // Centred under the widest line, two pitches down.
  EXPECT_TRUE(second->position().isEqualTo(AcGePoint3d(-ef / 2, 8 - 2 * pitch, 0), AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(Box(second, -ef / 2, 8 - 2 * pitch, ef / 2, 10 - 2 * pitch));
}

// Widths come from the font's glyphs: narrow letters take less room than
// wide ones, and the advance grows with the height.
TEST(TextModel, WidthsFollowTheFontsGlyphs) {
  // The glyph comparisons below rely on the font, so the test stops here without it.
  ASSERT_TRUE(dv::font::available());
  EXPECT_LT(dv::geo::textAdvance(L"iiii", 2.0), dv::geo::textAdvance(L"WWWW", 2.0));
  // The advance scales linearly with height: at 4 it is exactly twice the advance at 2.
  EXPECT_NEAR(dv::geo::textAdvance(L"ABCD", 4.0), 2 * dv::geo::textAdvance(L"ABCD", 2.0), 1e-9);
  AcDbText narrow(AcGePoint3d(0, 0, 0), L"iiii", AcDbObjectId(), 2.0), wide(AcGePoint3d(0, 0, 0), L"WWWW", AcDbObjectId(), 2.0);
  AcDbExtents a, b;
  ASSERT_EQ(narrow.getGeomExtents(a), Acad::eOk);
  ASSERT_EQ(wide.getGeomExtents(b), Acad::eOk);
  // Both texts start at the origin, so the entity boxes follow the same advances: "iiii" ends left
  // of "WWWW".
  EXPECT_LT(a.maxPoint().x, b.maxPoint().x);
}
