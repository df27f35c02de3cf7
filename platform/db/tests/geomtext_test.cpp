// The text layout model: boxes of texts by justification, MText lines,
// sizes, attachment and explode. Expected boxes are computed by hand from
// the model (0.6 x height per character; MText lines 5/3 x height apart).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/acdb.h"

namespace {

::testing::AssertionResult Box(const AcDbEntity* e, double x0, double y0, double x1, double y1) {
  AcDbExtents ext;
  if (e->getGeomExtents(ext) != Acad::eOk) return ::testing::AssertionFailure() << "no extents";
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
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
  // "ABCD" at height 2 is 4.8 wide; position (10, 5), alignment point (10, 5)
  // unless a case moves them.
  const std::vector<Case> cases = {
      {"left, baseline", [](AcDbText&) {}, 10, 5, 14.8, 7},
      {"center", [](AcDbText& t) { t.setHorizontalMode(AcDb::kTextCenter); }, 7.6, 5, 12.4, 7},
      {"right", [](AcDbText& t) { t.setHorizontalMode(AcDb::kTextRight); }, 5.2, 5, 10, 7},
      {"middle", [](AcDbText& t) { t.setHorizontalMode(AcDb::kTextMid); }, 7.6, 4, 12.4, 6},
      {"left, top", [](AcDbText& t) { t.setVerticalMode(AcDb::kTextTop); }, 10, 3, 14.8, 5},
      {"right, vertical middle",
       [](AcDbText& t) {
         t.setHorizontalMode(AcDb::kTextRight);
         t.setVerticalMode(AcDb::kTextVertMid);
       },
       5.2, 4, 10, 6},
      {"bottom is the baseline", [](AcDbText& t) { t.setVerticalMode(AcDb::kTextBottom); }, 10, 5, 14.8, 7},
      {"alignment point rules once justified",
       [](AcDbText& t) {
         t.setHorizontalMode(AcDb::kTextRight);
         t.setAlignmentPoint(AcGePoint3d(20, 0, 0));
       },
       15.2, 0, 20, 2},
      {"aligned: the height follows the length",
       [](AcDbText& t) {
         t.setHorizontalMode(AcDb::kTextAlign);
         t.setAlignmentPoint(AcGePoint3d(19.6, 5, 0));
       },
       10, 5, 19.6, 9},
      {"fit: the height stays",
       [](AcDbText& t) {
         t.setHorizontalMode(AcDb::kTextFit);
         t.setAlignmentPoint(AcGePoint3d(19.6, 5, 0));
       },
       10, 5, 19.6, 7},
      {"rotated a quarter turn", [](AcDbText& t) { t.setRotation(kGePi / 2); }, 8, 5, 10, 9.8},
      {"width factor", [](AcDbText& t) { t.setWidthFactor(0.5); }, 10, 5, 12.4, 7},
      {"special characters count once", [](AcDbText& t) { t.setTextString(L"10%%d%%u"); }, 10, 5, 13.6, 7},
      {"backwards", [](AcDbText& t) { t.mirrorInX(true); }, 5.2, 5, 10, 7},
  };
  for (const Case& c : cases) {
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
  const double pitch = 2 * 5.0 / 3.0;  // height 2
  const std::vector<Case> cases = {
      {"two paragraphs, top left", L"ABCD\\PEF", AcDbMText::kTopLeft, 0, 1, 4.8, 2 + pitch, 0, -2 - pitch, 4.8, 0},
      {"middle centre", L"ABCD\\PEF", AcDbMText::kMiddleCenter, 0, 1, 4.8, 2 + pitch, -2.4, -(2 + pitch) / 2, 2.4,
       (2 + pitch) / 2},
      {"bottom right", L"ABCD\\PEF", AcDbMText::kBottomRight, 0, 1, 4.8, 2 + pitch, -4.8, 0, 0, 2 + pitch},
      {"format codes leave no characters", L"{\\fArial|b0;AB}\\~C\\H3x;", AcDbMText::kTopLeft, 0, 1, 4.8, 2, 0, -2, 4.8, 0},
      {"a stack shows its parts", L"\\S1^2;", AcDbMText::kTopLeft, 0, 1, 3.6, 2, 0, -2, 3.6, 0},
      {"wrapped at the width", L"AAA BBB CCC", AcDbMText::kTopLeft, 10, 1, 8.4, 2 + pitch, 0, -2 - pitch, 8.4, 0},
      {"a word wider than the width keeps its line", L"AAAAAAAAAA B", AcDbMText::kTopLeft, 5, 1, 12, 2 + pitch, 0,
       -2 - pitch, 12, 0},
      {"line spacing factor", L"A\\PB\\PC", AcDbMText::kTopLeft, 0, 2, 1.2, 2 + 4 * pitch, 0, -2 - 4 * pitch, 1.2, 0},
      {"empty", L"", AcDbMText::kTopLeft, 0, 1, 0, 0, 0, 0, 0, 0},
  };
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
  m.setRotation(kGePi / 2);
  AcGePoint3dArray corners;
  ASSERT_EQ(m.getBoundingPoints(corners), Acad::eOk);
  ASSERT_EQ(corners.length(), 4);
  EXPECT_TRUE(corners[0].isEqualTo(AcGePoint3d(3, 4, 0)));
  EXPECT_TRUE(corners[3].isEqualTo(AcGePoint3d(3 + 2 + pitch, 4 + 4.8, 0), AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(Box(&m, 3, 4, 5 + pitch, 8.8));
  ASSERT_EQ(m.setAttachmentMovingLocation(AcDbMText::kMiddleRight), Acad::eOk);
  EXPECT_TRUE(Box(&m, 3, 4, 5 + pitch, 8.8));
  EXPECT_TRUE(m.location().isEqualTo(AcGePoint3d(3 + (2 + pitch) / 2, 8.8, 0), AcGeTol(1e-9, 1e-9)));
}

TEST(TextModel, MTextExplodesIntoItsLines) {
  AcDbMText m;
  m.setContents(L"ABCD\\P\\PEF");
  m.setTextHeight(2);
  m.setAttachment(AcDbMText::kTopCenter);
  m.setLocation(AcGePoint3d(0, 10, 0));
  m.setColorIndex(4);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(m.explode(pieces), Acad::eOk);
  std::vector<std::unique_ptr<AcDbEntity>> owned;
  for (void* p : pieces) owned.emplace_back(static_cast<AcDbEntity*>(p));
  ASSERT_EQ(owned.size(), 2u);  // the empty line makes no text
  const double pitch = 2 * 5.0 / 3.0;
  auto* first = AcDbText::cast(owned[0].get());
  auto* second = AcDbText::cast(owned[1].get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::wstring(first->textStringConst()), L"ABCD");
  EXPECT_EQ(first->colorIndex(), 4);
  EXPECT_EQ(first->height(), 2.0);
  EXPECT_TRUE(first->position().isEqualTo(AcGePoint3d(-2.4, 8, 0)));
  // Centred under the widest line, two pitches down.
  EXPECT_TRUE(second->position().isEqualTo(AcGePoint3d(-1.2, 8 - 2 * pitch, 0), AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(Box(second, -1.2, 8 - 2 * pitch, 1.2, 10 - 2 * pitch));
}
