// The window qev_textexp zooms to while it explodes a text.

#include <gtest/gtest.h>

#include "commands/textexp.h"
#include <algorithm>

#include "db/acdb.h"
#include "db/dbgeomtext.h"
#include "host/tests/testkit/modulehost.h"

namespace {

// Each test starts with an open drawing, which append writes into.
class TextWindow : public dvtest::ModuleHostTest {
 protected:
  TextWindow() : ModuleHostTest({}, AtStart::kDrawing) {}
};

TEST_F(TextWindow, MTextByAttachmentTextByItsExtents) {
  auto* m = new AcDbMText;
  m->setLocation(AcGePoint3d(10, 10, 0));
  m->setTextHeight(3.0);
  m->setContents(L"ABCD\\PEF");
  m->setAttachment(AcDbMText::kMiddleCenter);
  const AcDbObjectId mid = append(m);
  AcDbExtents window;
  ASSERT_TRUE(GetTextExtents(mid, window));
  // As wide as its longer line, 3 + 5 = 8 high; the window 1.2 x 8 high
  // about the middle.
  const double w = std::max(dv::geo::textAdvance(L"ABCD", 3.0), dv::geo::textAdvance(L"EF", 3.0));
  const AcGeTol tol(1e-9, 1e-9);
  EXPECT_TRUE(window.minPoint().isEqualTo(AcGePoint3d(10 - w / 2, 10 - 4.8, 0), tol));
  EXPECT_TRUE(window.maxPoint().isEqualTo(AcGePoint3d(10 + w / 2, 10 + 4.8, 0), tol));

  auto* t = new AcDbText(AcGePoint3d(1, 2, 0), L"AB", AcDbObjectId(), 2.0);
  const AcDbObjectId text = append(t);
  ASSERT_TRUE(GetTextExtents(text, window));
  // A plain Text window is just its geometric extents, from the insertion point up to its height
  // of 2.
  EXPECT_TRUE(window.minPoint().isEqualTo(AcGePoint3d(1, 2, 0), tol));
  EXPECT_TRUE(window.maxPoint().isEqualTo(AcGePoint3d(1 + dv::geo::textAdvance(L"AB", 2.0), 4, 0), tol));

  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  // A line is neither MText nor Text, so both calls fail before any zoom.
  EXPECT_FALSE(GetTextExtents(line, window));
  EXPECT_FALSE(ExplodeTextToOutlines(line));
}

}  // namespace
