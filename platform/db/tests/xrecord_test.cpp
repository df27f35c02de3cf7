// XRECORD objects: their data kept exactly through drawing files, entity
// lists and copies.

#include <gtest/gtest.h>

#include "ads/ads.h"
#include "base/rblist.h"
#include "db/acdb.h"
#include "db/tests/dxfcheck.h"

#include "dxftest.h"

namespace {

// A drawing of ezdxf's: a line with an extension dictionary whose entry
// REC is an XRECORD of mixed data (a second 280 among it, an angle, a
// pointer to the line, groups of the 1000 range).
const char kMake[] =
    "import ezdxf,sys\n"
    "d=ezdxf.new('R2000'); l=d.modelspace().add_line((5,-5),(5,5))\n"
    "r=l.new_extension_dict().add_xrecord('REC')\n"
    "r.reset([(1,'text'),(10,(1,2,3)),(40,1.5),(50,90.0),(70,3),(280,7),(330,l.dxf.handle),(1000,'x'),"
    "(1040,2.5)])\n"
    "d.saveas(sys.argv[1])\n";
// The record's data as ezdxf reads it back.
const char kDescribe[] =
    "import ezdxf,sys\n"
    "d=ezdxf.readfile(sys.argv[1]); l=d.modelspace().query('LINE')[0]\n"
    "r=l.get_extension_dict()['REC']\n"
    "print(r.dxftype(), r.dxf.cloning, [(t.code, t.value if t.code != 330 else t.value == l.dxf.handle) "
    "for t in r.tags])\n";

class XrecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = dvtest::dxfOutputDir("xrecord");
    std::ofstream(dir / "make.py") << kMake;
    std::ofstream(dir / "describe.py") << kDescribe;
    python("make.py", dir / "given.dxf");
    std::wstring msg;
    ASSERT_EQ(dv::readDxfFile(dir / "given.dxf", db, &msg), Acad::eOk) << dv::toUtf8(msg);
    saved_ = acdbHostApplicationServices()->workingDatabase();
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
  }
  void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(saved_); }

  std::string python(const char* script, const std::filesystem::path& file) const {
    return dvtest::commandOutput("/usr/bin/python3 '" + (dir / script).string() + "' '" + file.string() + "' 2>&1")
        .output;
  }
  // The line and its record.
  const AcDbLine* line() const {
    const auto* ms = AcDbBlockTableRecord::cast(db->objectAt(db->modelSpaceId().handleValue()));
    return AcDbLine::cast(db->objectAt(ms->entityIds().at(0).handleValue()));
  }
  const AcDbObject* record() const {
    const auto* dict = AcDbDictionary::cast(db->objectAt(line()->extensionDictionary().handleValue()));
    AcDbObjectId id;
    if (!dict || dict->getAt(L"REC", id) != Acad::eOk) return nullptr;
    return db->objectAt(id.handleValue());
  }

  std::filesystem::path dir;
  std::unique_ptr<AcDbDatabase> db;
  AcDbDatabase* saved_ = nullptr;
};

TEST_F(XrecordTest, ARecordOfAnotherProgramKeepsItsDataThroughListsAndFiles) {
  const auto* rec = AcDbXrecord::cast(record());
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(rec->isA()->name(), L"AcDbXrecord");
  EXPECT_EQ(rec->mergeStyle(), 1);
  ASSERT_EQ(rec->data().size(), 9u);
  EXPECT_EQ(rec->data()[3].real, 90.0);  // an angle of the data is not converted

  // Its list: the cloning flag, then the data as it came, the pointer as
  // the line's name.
  ads_name e, l;
  ASSERT_TRUE(dv::idToAdsName(rec->objectId(), e));
  ASSERT_TRUE(dv::idToAdsName(line()->objectId(), l));
  dv::RbPtr list(acdbEntGet(e));
  const std::wstring text = dv::rbToString(list.get());
  EXPECT_NE(text.find(L"(100 . \"AcDbXrecord\") (280 . 1) (1 . \"text\") (10 1 2 3) (40 . 1.5) (50 . 90) (70 . 3) "
                      L"(280 . 7) (330 . "),
            std::wstring::npos)
      << dv::toUtf8(text);
  EXPECT_NE(text.find(L"(1000 . \"x\") (1040 . 2.5)"), std::wstring::npos) << dv::toUtf8(text);
  // The data's 330 is the one the 1000 follows (the record's owner is the
  // first 330).
  const resbuf* pointer = list.get();
  while (pointer && !(pointer->restype == 330 && pointer->rbnext && pointer->rbnext->restype == 1000))
    pointer = pointer->rbnext;
  ASSERT_NE(pointer, nullptr);
  EXPECT_TRUE(ads_name_equal(pointer->resval.rlname, l));

  // The list given back changes nothing; the file says what ezdxf wrote.
  ASSERT_EQ(acdbEntMod(list.get()), RTNORM);
  EXPECT_EQ(dv::rbToString(dv::RbPtr(acdbEntGet(e)).get()), text);
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db.get(), dir / "saved.dxf", &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf((dir / "saved.dxf").string());
  const std::string given = python("describe.py", dir / "given.dxf");
  EXPECT_NE(given.find("XRECORD 1 [(1, 'text')"), std::string::npos) << given;
  EXPECT_EQ(python("describe.py", dir / "saved.dxf"), given);

  // A binary copy keeps it too.
  AcDbXrecord copy;
  AcDbDwgFiler f;
  ASSERT_EQ(rec->dwgOutFields(&f), Acad::eOk);
  f.rewind();
  ASSERT_EQ(copy.dwgInFields(&f), Acad::eOk);
  EXPECT_EQ(copy.mergeStyle(), rec->mergeStyle());
  EXPECT_EQ(copy.data(), rec->data());

  // A list that gives the cloning flag gives the whole data.
  dv::RbPtr replaced(acutBuildList(-1, e, 280, 0, 1, L"only", 0));
  ASSERT_EQ(acdbEntMod(replaced.get()), RTNORM);
  EXPECT_EQ(rec->mergeStyle(), 0);
  ASSERT_EQ(rec->data().size(), 1u);
  EXPECT_EQ(rec->data()[0].text, L"only");
}

}  // namespace
