// Groups an object's classes do not understand are kept where they stood:
// a drawing of another program's making comes back with every such group
// (checked by ezdxf), and lists without subclass markers put them where a
// file carries them.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "db/tests/dxftest.h"

namespace {

std::string run(const std::string& cmd, int& status) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  status = pclose(p);
  return out;
}

std::string fixtureTool() { return std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR + "/tools/kept_groups_fixture.py' "; }

}  // namespace

TEST(KeptGroups, ADrawingOfAnotherProgramComesBackWithEveryGroupItHad) {
  const std::filesystem::path dir = dvtest::dxfOutputDir("kept");
  const std::filesystem::path original = dir / "original.dxf", saved = dir / "saved.dxf", again = dir / "again.dxf";
  int status = 0;
  const std::string made = run(fixtureTool() + "make '" + original.string() + "'", status);
  ASSERT_EQ(status, 0) << made;

  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(original, db, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxfFile(db.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
  const std::string verdict = run(fixtureTool() + "compare '" + original.string() + "' '" + saved.string() + "'", status);
  EXPECT_EQ(status, 0) << verdict;
  EXPECT_EQ(verdict, "ok\n");

  // Read and written again, the kept groups neither grow nor move.
  std::unique_ptr<AcDbDatabase> reread;
  ASSERT_EQ(dv::readDxfFile(saved, reread, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxfFile(reread.get(), again, &msg), Acad::eOk) << dv::toUtf8(msg);
  EXPECT_EQ(dvtest::slurp(saved), dvtest::slurp(again));
}

class KeptGroupsInLists : public dvtest::DbTest {};

TEST_F(KeptGroupsInLists, AListWithoutMarkersPutsThemWhereAFileCarriesThem) {
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  const AcDbObjectId id = append(line);
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
  // A true colour and a group no class of a line has, given without markers.
  AcDbDxfFiler in({dv::DxfItem::ofInt(62, 1), dv::DxfItem::ofInt(420, 0xFF8000), dv::DxfItem::ofString(3, L"odd")},
                  AcDb::kBagFiler, db.get());
  ASSERT_EQ(obj->dxfIn(&in), Acad::eOk);
  obj->close();

  const dv::DxfItems items = dvtest::fileItems(line);
  auto at = [&](int code, const wchar_t* text = nullptr) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].code == code && (!text || items[i].text == text)) return static_cast<long>(i);
    return -1L;
  };
  const long entity = at(100, L"AcDbEntity"), own = at(100, L"AcDbLine");
  ASSERT_GE(entity, 0);
  ASSERT_GT(own, entity);
  EXPECT_GT(at(420), entity) << dv::toUtf8(dv::dxfItemsToString(items));
  EXPECT_LT(at(420), own) << dv::toUtf8(dv::dxfItemsToString(items));
  EXPECT_GT(at(3), own) << dv::toUtf8(dv::dxfItemsToString(items));
  EXPECT_EQ(line->colorIndex(), 1);

  // A copy through the binary filer keeps them too; a later list without
  // them leaves none behind.
  std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(line->clone()));
  EXPECT_EQ(copy->keptGroups().size(), line->keptGroups().size());
  AcDbDxfFiler plain({dv::DxfItem::ofInt(62, 2)}, AcDb::kBagFiler, db.get());
  ASSERT_EQ(copy->dxfIn(&plain), Acad::eOk);
  EXPECT_TRUE(copy->keptGroups().empty());
}
