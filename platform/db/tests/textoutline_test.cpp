// Glyph outlines of texts: one closed loop per glyph contour, holes
// included, fitted into the box of the text layout model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strutil.h"
#include "db/acdb.h"
#include "db/dbgeomtext.h"
#include "ge/gefont.h"

namespace {

// Whether every point of the loops lies in the box (a parallelogram given
// by its corners), within a hair for rounding.
::testing::AssertionResult InBox(const std::vector<dv::geo::OutlineLoop>& loops, const dv::geo::TextBox& box) {
  const AcGeVector3d along = box.corner[1] - box.corner[0], up = box.corner[3] - box.corner[0];
  const double hair = 1e-9;
  for (const auto& loop : loops) {
    for (const AcGePoint3d& p : loop) {
      const AcGeVector3d d = p - box.corner[0];
      const double s = d.dotProduct(along) / along.lengthSqrd(), t = d.dotProduct(up) / up.lengthSqrd();
      if (s < -hair || s > 1 + hair || t < -hair || t > 1 + hair)
        return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") outside the box";
    }
  }
  return ::testing::AssertionSuccess();
}

class TextOutlines : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dv::font::available()) GTEST_SKIP() << "no font file";
  }
};

TEST_F(TextOutlines, OneLoopPerContourInsideTheJustifiedRotatedBox) {
  struct Case {
    const wchar_t* text;
    std::size_t loops;
  };
  // O and 8's holes, B's two counters: 2 + 3 + 3.
  for (const Case& c : {Case{L"OB8", 8}, Case{L"I", 1}, Case{L"%%p1", 3}, Case{L" a b ", 4}}) {
    AcDbText text(AcGePoint3d(10, 5, 0), c.text, AcDbObjectId(), 2.5, 0.6);
    text.setHorizontalMode(AcDb::kTextMid);
    text.setAlignmentPoint(AcGePoint3d(20, 20, 0));
    text.setWidthFactor(0.8);
    const std::vector<dv::geo::OutlineLoop> loops = dv::geo::textOutlines(&text);
    EXPECT_EQ(loops.size(), c.loops) << dv::toUtf8(c.text);
    EXPECT_TRUE(InBox(loops, dv::geo::textBox(&text))) << dv::toUtf8(c.text);
    for (const auto& loop : loops) {
      ASSERT_GE(loop.size(), 3u);
      EXPECT_FALSE(loop.front().isEqualTo(loop.back()));  // closed without repeating
    }
  }
}

TEST_F(TextOutlines, BlanksAndEmptyTextsHaveNone) {
  for (const wchar_t* s : {L"", L"   ", L"%%u%%o"}) {
    AcDbText text(AcGePoint3d(0, 0, 0), s, AcDbObjectId(), 2.5);
    EXPECT_TRUE(dv::geo::textOutlines(&text).empty()) << dv::toUtf8(s);
  }
}

TEST_F(TextOutlines, MTextLinesAsExplodeLaysThemOut) {
  AcDbMText m;
  m.setLocation(AcGePoint3d(5, 5, 0));
  m.setTextHeight(3.0);
  m.setContents(L"AB\\PC");
  m.setAttachment(AcDbMText::kMiddleCenter);
  m.setRotation(0.3);
  const std::vector<dv::geo::OutlineLoop> loops = dv::geo::mtextOutlines(&m);
  EXPECT_EQ(loops.size(), 6u);  // A 2, B 3, C 1
  EXPECT_TRUE(InBox(loops, dv::geo::mtextBox(&m)));
}

}  // namespace
