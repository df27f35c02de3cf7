// Groups an object's classes do not understand are kept where they stood:
// a drawing of another program's making comes back with every such group
// (checked by ezdxf), and lists without subclass markers put them where a
// file carries them.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Drawings whose records carry groups no class of theirs takes, each
// opened and saved three times (every save read back for the next): the
// kept groups neither grow nor move, so the saves are the same bytes.
// The drawing of kept_groups_fixture.py also comes back with every group
// it had (its compare).
TEST(KeptGroups, DrawingsComeBackWithEveryGroupTheyHadAndStayTheSame) {
  struct Case {
    const char* what;
    std::string text;  // the drawing; empty: the fixture tool's
    std::string stands = "";  // where kept groups stand in every save; empty: not looked at
  };
  const Case cases[] = {
      {"another program's drawing (kept_groups_fixture.py)", ""},
      // The common section is the last the SEQEND class writes: the linetype
      // its section leaves out must come before the unknown subclass, not
      // after it (where the next read kept one more at every save).
      {"a SEQEND with a subclass the reader does not know",
       "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  0\nSEQEND\n100\nAcDbEntity\n100\ne\n  6\n\n"
       "  0\nENDSEC\n  0\nEOF\n"},
      // Sections are counted by their markers in any case, as the classes
      // read them: the group stays in the second AcDbText section, not the
      // first.
      {"a TEXT whose second marker is in another case",
       "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n0\n 20\n0\n 40\n1\n"
       "  1\nabc\n100\nACDBTEXT\n  3\nodd\n 73\n1\n  0\nENDSEC\n  0\nEOF\n",
       "100\nAcDbText\n 73\n1\n  3\nodd\n"},
      // A record name is the whole line: a BLOCK with a NUL and more after
      // it is no block head (made one, it ended the block at the next read).
      {"a record among a block's entities named BLOCK, a NUL and more",
       "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n  0\nBLOCK" + std::string(1, '\0') +
           ")\n  2\nC\n  0\nENDBLK\n  0\nENDSEC\n  0\nEOF\n",
       "  0\nBLOCK\\U+0000)\n"},
      // A group of the common section ahead of an embedded object stays
      // ahead of it: written after it, the 70 of the embedded object was
      // read as the DIMENSION's type at the next open.
      {"a kept DIMENSION whose common section holds a group ahead of an embedded object",
       "  0\nSECTION\n  2\nENTITIES\n  0\nDIMENSION\n100\nAcDbEntity\n  8\n0\n 70\n1\n101\nEmbedded Object\n 70\n6\n"
       "  0\nENDSEC\n  0\nEOF\n",
       "\n 70\n1\n101\nEmbedded Object\n 70\n6\n"},
      // What follows a 101 is the embedded object's, a subclass marker
      // included: its groups stay after it, in their order (the section
      // of an unknown marker used to be written ahead of the embedded
      // object, a marker of the class's own was refused as given twice).
      {"a TEXT whose embedded object holds a subclass marker",
       "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n0\n 20\n0\n 40\n1\n"
       "  1\nabc\n101\nEmbedded Object\n 70\n1\n100\nAcDbBar\n  2\nq\n  0\nENDSEC\n  0\nEOF\n",
       "101\nEmbedded Object\n 70\n1\n100\nAcDbBar\n  2\nq\n  0\n"},
      {"a TEXT whose embedded object holds the TEXT's own marker",
       "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n0\n 20\n0\n 40\n1\n"
       "  1\nabc\n101\nEmbedded Object\n 70\n1\n100\nACDBTEXT\n 73\n2\n  0\nENDSEC\n  0\nEOF\n",
       "101\nEmbedded Object\n 70\n1\n100\nACDBTEXT\n 73\n2\n  0\n"},
  };
  const std::filesystem::path dir = dvtest::dxfOutputDir("kept");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path original = dir / "original.dxf";
    int status = 0;
    if (c.text.empty()) {
      const std::string made = run(fixtureTool() + "make '" + original.string() + "'", status);
      ASSERT_EQ(status, 0) << made;
    } else {
      std::ofstream(original, std::ios::binary) << c.text;
    }
    std::filesystem::path from = original;
    std::vector<std::string> saves;
    for (int i = 1; i <= 3; ++i) {
      const std::filesystem::path saved = dir / ("saved" + std::to_string(i) + ".dxf");
      std::unique_ptr<AcDbDatabase> db;
      std::wstring msg;
      ASSERT_EQ(dv::readDxfFile(from, db, &msg), Acad::eOk) << dv::toUtf8(msg);
      ASSERT_EQ(dv::writeDxfFile(db.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
      saves.push_back(dvtest::slurp(saved));
      if (!c.stands.empty()) {
        EXPECT_NE(saves.back().find(c.stands), std::string::npos) << "save " << i;
      }
      from = saved;
    }
    EXPECT_EQ(saves[1], saves[2]);
    EXPECT_EQ(saves[0], saves[1]);
    if (c.text.empty()) {
      const std::string verdict =
          run(fixtureTool() + "compare '" + original.string() + "' '" + (dir / "saved1.dxf").string() + "'", status);
      EXPECT_EQ(status, 0) << verdict;
      EXPECT_EQ(verdict, "ok\n");
    }
  }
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
