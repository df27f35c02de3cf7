// CResbufChain, and objects by handle.

#include <gtest/gtest.h>

#include "ads/rbutil.h"
#include "commontest.h"
#include "dbhandles.h"
#include "resbufchain.h"

namespace {

using ctest::CommonTest;

TEST(ResbufChain, CountsIndexesAppendsAndRemovesOwningTheWholeChain) {
  CResbufChain empty;
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.GetAt(0), nullptr);
  EXPECT_FALSE(empty.RemoveAt(0));
  EXPECT_EQ(empty.Append(nullptr), nullptr);

  CResbufChain chain(acutBuildList(1000, L"a", 1000, L"b", 0));
  resbuf* three = acutBuildList(1070, 1, 1070, 2, 1070, 3, 0);
  resbuf* before = chain.Append(three);
  EXPECT_EQ(before, chain.GetAt(1));  // linked after the old last node
  EXPECT_EQ(chain.GetCount(), 5);
  EXPECT_EQ(chain.GetAt(2), three);
  EXPECT_EQ(chain.GetAt(5), nullptr);
  EXPECT_EQ(chain.GetAt(-1), nullptr);
  EXPECT_FALSE(chain.RemoveAt(-1));
  EXPECT_FALSE(chain.RemoveAt(5));
  EXPECT_TRUE(chain.RemoveAt(2));  // a middle node
  EXPECT_TRUE(chain.RemoveAt(0));  // the head moves on
  EXPECT_EQ(dv::rbToString(chain.Get()), L"(1000 . \"b\") (1070 . 2) (1070 . 3)");

  CResbufChain one(acutBuildList(1000, L"x", 0));
  EXPECT_TRUE(one.RemoveAt(0));
  EXPECT_EQ(one.Get(), nullptr);
  resbuf* y = acutBuildList(1000, L"y", 0);
  EXPECT_EQ(one.Append(y), y);  // the head of an empty holder
  EXPECT_EQ(one.Get(), y);
  one.Reset(acutBuildList(1000, L"z", 0));
  EXPECT_EQ(dv::rbToString(one.Get()), L"(1000 . \"z\")");
  // The sanitizers see every node freed once.
}

TEST_F(CommonTest, HandlesAndIdsOfTheCurrentDrawing) {
  bindDocument();
  const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  EXPECT_EQ(GetObjectHandle(id), id.handle());
  EXPECT_EQ(GetIdFromHandle(id.handle()), id);
  EXPECT_TRUE(GetIdFromHandle(AcDbHandle(0xFFFFFF)).isNull());  // none made for a free handle
  AcDbLine* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eOk);
  line->erase();
  line->close();
  EXPECT_TRUE(GetObjectHandle(id).isNull());
  EXPECT_TRUE(GetObjectHandle(AcDbObjectId()).isNull());
}

}  // namespace
