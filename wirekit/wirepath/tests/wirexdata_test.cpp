// The wire-path record and its WIRDIR / WIROIL xdata.

#include <string>

#include "ads/rbutil.h"
#include "dbxdata.h"
#include "wirepathparam.h"
#include "wirepathtest.h"
#include "wirexdata.h"

namespace {

class XdataTest : public wptest::WirePathTest {
 protected:
  // An open polyline laid out as a built path: the lead-in (0, 0) to (1, 0), then round a 10 by 10
  // square and back to (1, 0).
  AcDbObjectId addPath() { return addPline({{0, 0}, {1, 0}, {11, 0}, {11, 10}, {1, 10}, {1, 0}}, false); }
};

// One application's xdata of an object as text, or "<none>".
std::wstring xdataText(AcDbObjectId id, const ACHAR* app) {
  resbuf* list = nullptr;
  if (!ReadEntXData(id, app, &list)) return L"<none>";
  std::wstring text = dv::rbToString(list);
  acutRelRb(list);
  return text;
}

TEST(WirePathParam, NewRecordIsZeroAndCopiesByValue) {
  stWirePathParam p;
  EXPECT_TRUE(p.GetStartPoint().isEqualTo(AcGePoint3d::kOrigin));
  EXPECT_TRUE(p.GetCutInPoint().isEqualTo(AcGePoint3d::kOrigin));
  EXPECT_EQ(p.leadLength, 0.0);
  EXPECT_EQ(p.startHole, 0);
  EXPECT_EQ(p.direction, 0.0);
  EXPECT_TRUE(p.layer.IsEmpty() && p.side.IsEmpty() && p.radiusLimit.IsEmpty());
  p.layer = L"WIR";
  p.cutInPoint.set(1, 2, 0);
  // The copy is checked after p.layer changes again, so it must hold its own layer text.
  stWirePathParam copy = p;
  p.layer = L"OTHER";
  EXPECT_EQ(copy.layer.str(), L"WIR");
  EXPECT_TRUE(copy.GetCutInPoint().isEqualTo(AcGePoint3d(1, 2, 0)));
}

TEST_F(XdataTest, WirDirForms) {
  const AcDbObjectId path = addPath();
  struct Case {
    double direction;
    const wchar_t* text;
  } cases[] = {{0.0, L"0"}, {1.0, L"1"}, {2.0, L"1"}, {-1.0, L"1"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWirDir(path, c.direction, 12.5));
    EXPECT_EQ(xdataText(path, kWirDirApp), std::wstring(L"(1001 . \"WIRDIR\") (1002 . \"{\") (1000 . \"") + c.text +
                                               L"\") (1042 . 12.5) (1000 . \"0\") (1002 . \"}\")");
    int dir = -7;
    EXPECT_TRUE(ReadWirDirDirection(path, dir));
    // The stored text "0" or "1" turned into the number ReadWirDirDirection should answer.
    EXPECT_EQ(dir, c.text[0] - L'0');
  }
  // The long form stores diameter 0 and adds CUTOPEN or NOCUTOPEN after the trailing "0", before
  // the closing brace.
  ASSERT_TRUE(WriteWirDirLong(path, L"0", true));
  EXPECT_EQ(xdataText(path, kWirDirApp),
            L"(1001 . \"WIRDIR\") (1002 . \"{\") (1000 . \"0\") (1042 . 0) (1000 . \"0\") (1000 . \"CUTOPEN\") "
            L"(1002 . \"}\")");
  ASSERT_TRUE(WriteWirDirLong(path, L"1", false));
  EXPECT_NE(xdataText(path, kWirDirApp).find(L"\"NOCUTOPEN\""), std::wstring::npos);
  int dir = -7;
  EXPECT_TRUE(ReadWirDirDirection(path, dir));
  EXPECT_EQ(dir, 1);
}

TEST_F(XdataTest, WirOilWriteReadAndRemove) {
  const AcDbObjectId path = addPath();
  EXPECT_FALSE(HasStartHole(path));
  // Removing WIROIL that isn't there still reports success.
  EXPECT_TRUE(RemoveWirOil(path));  // none there: nothing changes
  EXPECT_EQ(xdataText(path, kWirOilApp), L"<none>");

  // WirDirText(1.0) gives the "1" seen in the 1003 item.
  ASSERT_TRUE(WriteWirOil(path, WirDirText(1.0), 0.4));
  EXPECT_EQ(xdataText(path, kWirOilApp),
            L"(1001 . \"WIROIL\") (1002 . \"{\") (1003 . \"1\") (1040 . 0.4) (1042 . 0) (1002 . \"}\")");
  double size = 0.0;
  EXPECT_TRUE(ReadWirOilSize(path, size));
  EXPECT_EQ(size, 0.4);
  EXPECT_TRUE(HasStartHole(path));

  // A path that starts at a contour vertex carries size 0: no start hole.
  ASSERT_TRUE(WriteWirOil(path, L"0", 0.0));
  EXPECT_TRUE(EntHasXData(path, kWirOilApp));
  EXPECT_FALSE(HasStartHole(path));

  EXPECT_TRUE(RemoveWirOil(path));
  EXPECT_FALSE(EntHasXData(path, kWirOilApp));
  // Once WIROIL is removed, its size can't be read at all.
  EXPECT_FALSE(ReadWirOilSize(path, size));
}

}  // namespace
