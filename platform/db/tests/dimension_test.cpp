// Ordinate dimensions: the measured value and its text, the picture their
// block and explode show (straight leader and jog), overrides, and the
// DIMENSION records of drawing files (ours checked by ezdxf, others' read
// back, other kinds kept).

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "db/tests/dxfcheck.h"
#include "db/tests/dxftest.h"

namespace {

class DimensionTest : public dvtest::DbTest {
 protected:
  // A dimension of x from the origin, DIMEXO 1, DIMGAP 0.5, DIMTXT 2.5,
  // DIMSCALE 2, DIMDEC 2, DIMZIN 3, text colour 3 and line colour 5.
  static AcDbOrdinateDimension* make(bool xAxis, const AcGePoint3d& def, const AcGePoint3d& leader) {
    auto* dim = new AcDbOrdinateDimension(xAxis, def, leader);
    dim->setDimexo(1.0);
    dim->setDimgap(0.5);
    dim->setDimtxt(2.5);
    dim->setDimscale(2.0);
    dim->setDimdec(2);
    dim->setDimzin(3);
    dim->setDimlfac(1.0);
    dim->setDimclrt(3);
    dim->setDimclre(5);
    return dim;
  }
  struct Pieces {
    std::vector<std::pair<AcGePoint3d, AcGePoint3d>> lines;
    std::vector<int> lineColors;
    std::wstring text;
    AcGePoint3d textAt;
    double height = 0.0, rotation = 0.0;
    AcDbMText::AttachmentPoint attachment = AcDbMText::kTopLeft;
    int textColor = 0;
  };
  static Pieces exploded(const AcDbOrdinateDimension* dim) {
    Pieces out;
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(dim->explode(pieces), Acad::eOk);
    for (void* p : pieces) {
      auto* ent = static_cast<AcDbEntity*>(p);
      if (auto* line = AcDbLine::cast(ent)) {
        out.lines.emplace_back(line->startPoint(), line->endPoint());
        out.lineColors.push_back(line->colorIndex());
      } else if (auto* text = AcDbMText::cast(ent)) {
        out.text = text->contents();
        out.textAt = text->location();
        out.height = text->textHeight();
        out.rotation = text->rotation();
        out.attachment = text->attachment();
        out.textColor = text->colorIndex();
      }
      delete ent;
    }
    return out;
  }
};

TEST_F(DimensionTest, MeasurementIsTheDistanceAlongTheAxisTimesDimlfac) {
  // A detail view at scale 2: the origin mapped to (300, 100), DIMLFAC 0.5.
  std::unique_ptr<AcDbOrdinateDimension> dim(make(true, AcGePoint3d(320, 130, 0), AcGePoint3d(320, 200, 0)));
  dim->setOrigin(AcGePoint3d(300, 100, 0));
  dim->setDimlfac(0.5);
  EXPECT_DOUBLE_EQ(dim->measurement(), 10.0);
  dim->useYAxis();
  EXPECT_DOUBLE_EQ(dim->measurement(), 15.0);
  dim->setDefiningPoint(AcGePoint3d(320, 80, 0));
  EXPECT_DOUBLE_EQ(dim->measurement(), 10.0);  // unsigned
}

TEST_F(DimensionTest, TextFollowsDimdecDimzinAndTheOverride) {
  struct Case {
    double value;
    int dec, zin;
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {12.5, 2, 3, L"", L"12.50"},     {12.5, 2, 11, L"<>", L"12.5"},  {12.0, 3, 11, L"<>", L"12"},
      {12.5, 0, 3, L"-<>", L"-13"},    {0.004, 2, 11, L"<>", L"0"},    {7.25, 1, 3, L"A <> B", L"A 7.3 B"},
      {1e12, 2, 3, L"<>", L"1000000000000.00"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AcDbOrdinateDimension> dim(make(true, AcGePoint3d(c.value, 0, 0), AcGePoint3d(c.value, 10, 0)));
    dim->setDimdec(c.dec);
    dim->setDimzin(c.zin);
    dim->setDimensionText(c.text);
    EXPECT_EQ(dim->formattedText(), c.shown) << c.value << " " << c.dec << " " << c.zin;
  }
}

TEST_F(DimensionTest, AStraightLeaderIsOneLineAndTheTextBeyondItsEnd) {
  std::unique_ptr<AcDbOrdinateDimension> dim(make(true, AcGePoint3d(10, 5, 0), AcGePoint3d(10, 40, 0)));
  const Pieces p = exploded(dim.get());
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_EQ(p.lines[0].first, AcGePoint3d(10, 6, 0));  // DIMEXO off the defining point
  EXPECT_EQ(p.lines[0].second, AcGePoint3d(10, 40, 0));
  EXPECT_EQ(p.lineColors[0], 5);
  EXPECT_EQ(p.text, L"10.00");
  EXPECT_EQ(p.textAt, AcGePoint3d(10, 40.5, 0));  // DIMGAP beyond the leader end
  EXPECT_DOUBLE_EQ(p.height, 5.0);                // DIMTXT x DIMSCALE
  EXPECT_NEAR(p.rotation, M_PI / 2, 1e-12);       // along the leader
  EXPECT_EQ(p.textColor, 3);
}

TEST_F(DimensionTest, ACrossOffsetLeaderJogsInThreeChainedLines) {
  // A dimension of y whose leader runs left and ends 4 higher.
  std::unique_ptr<AcDbOrdinateDimension> dim(make(false, AcGePoint3d(50, 20, 0), AcGePoint3d(20, 24, 0)));
  const Pieces p = exploded(dim.get());
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[0].first, AcGePoint3d(49, 20, 0));
  EXPECT_EQ(p.lines[2].second, AcGePoint3d(20, 24, 0));
  for (std::size_t i = 0; i + 1 < p.lines.size(); ++i) EXPECT_EQ(p.lines[i].second, p.lines[i + 1].first);
  EXPECT_DOUBLE_EQ(p.lines[0].second.y, 20.0);  // along the leader first
  EXPECT_DOUBLE_EQ(p.lines[2].first.y, 24.0);   // then at the leader end's height
  EXPECT_EQ(p.textAt, AcGePoint3d(19.5, 24, 0));
  EXPECT_NEAR(p.rotation, 0.0, 1e-12);  // reads from the left, held by its right end
  EXPECT_EQ(p.attachment, AcDbMText::kMiddleRight);
}

TEST_F(DimensionTest, OverridesReadTheirValueAndOthersComeFromTheDrawing) {
  auto* dim = make(true, AcGePoint3d(10, 5, 0), AcGePoint3d(10, 40, 0));
  const AcDbObjectId id = append(dim);
  AcDbOrdinateDimension* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_TRUE(open->isDimVarOverridden(L"DIMTXT"));
  EXPECT_FALSE(open->isDimVarOverridden(L"DIMASZ"));
  EXPECT_DOUBLE_EQ(open->dimReal(L"DIMASZ"), db->headerVars().dim.real(L"DIMASZ"));
  EXPECT_EQ(open->setDimtxt(3.0), Acad::eOk);  // replaced, not added
  EXPECT_DOUBLE_EQ(open->dimReal(L"DIMTXT"), 3.0);
  EXPECT_EQ(open->setDimVar(L"DIMNOSUCH", dv::DxfItem::ofReal(40, 1)), Acad::eInvalidInput);
  EXPECT_EQ(open->dimensionStyle(), db->dimstyle());  // a null style took the current one
  open->close();
  dv::RbPtr xdata(open->xData(L"ACAD"));
  int dimtxt = 0;
  for (const resbuf* rb = xdata.get(); rb; rb = rb->rbnext) dimtxt += rb->restype == 1070 && rb->resval.rint == 140;
  EXPECT_EQ(dimtxt, 1);
}

// Our file passes the independent check and reads back the same; a file of
// another program's making with an ordinate and a linear dimension reads
// the first as an ordinate dimension and keeps the second as it came.
TEST(DimensionFiles, SavedReadBackAndOthersRecordsKept) {
  const std::filesystem::path dir = dvtest::dxfOutputDir("dimension");
  const std::filesystem::path made = dir / "others.dxf", saved = dir / "saved.dxf";
  const std::string script =
      "import ezdxf,sys\n"
      "d=ezdxf.new('R2000')\n"
      "m=d.modelspace()\n"
      "m.add_linear_dim(base=(0,10),p1=(0,0),p2=(25,0)).render()\n"
      "e=m.new_entity('DIMENSION',{'dimtype':6|64,'defpoint':(5,5),'defpoint2':(15,7),'defpoint3':(15,30),"
      "'text':'-<>','dimstyle':'Standard','text_midpoint':(15,30)})\n"
      "e.set_xdata('ACAD',[(1000,'DSTYLE'),(1002,'{'),(1070,140),(1040,3.5),(1070,271),(1070,1),(1002,'}')])\n"
      "d.saveas(sys.argv[1])\n";
  std::ofstream(dir / "make.py") << script;
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + made.string() + "'").c_str()), 0);

  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(made, db, &msg), Acad::eOk) << dv::toUtf8(msg);
  acdbHostApplicationServices()->setWorkingDatabase(db.get());
  int ordinates = 0, kept = 0;
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  for (const AcDbObjectId& id : ms->entityIds()) {
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);
    if (auto* dim = AcDbOrdinateDimension::cast(ent)) {
      ++ordinates;
      EXPECT_TRUE(dim->isUsingXAxis());
      EXPECT_EQ(dim->origin(), AcGePoint3d(5, 5, 0));
      EXPECT_EQ(dim->definingPoint(), AcGePoint3d(15, 7, 0));
      EXPECT_EQ(dim->leaderEndPoint(), AcGePoint3d(15, 30, 0));
      EXPECT_DOUBLE_EQ(dim->dimReal(L"DIMTXT"), 3.5);
      EXPECT_EQ(dim->formattedText(), L"-10");  // DIMDEC 1, DIMZIN of the drawing (8: zeros dropped)
    } else if (auto* proxy = AcDbProxyEntity::cast(ent)) {
      kept += proxy->originalDxfName() == L"DIMENSION";
    }
    ent->close();
  }
  ms->close();
  EXPECT_EQ(ordinates, 1);
  EXPECT_EQ(kept, 1);
  std::wstring error;
  ASSERT_TRUE(dv::writeDrawingFile(db.get(), saved, error)) << dv::toUtf8(error);
  dvtest::checkDxf(saved.string());

  // Saved again after reading, the blocks are rebuilt in place, not added.
  std::unique_ptr<AcDbDatabase> again;
  ASSERT_EQ(dv::readDxfFile(saved, again, &msg), Acad::eOk) << dv::toUtf8(msg);
  acdbHostApplicationServices()->setWorkingDatabase(again.get());
  ASSERT_TRUE(dv::writeDrawingFile(again.get(), dir / "again.dxf", error)) << dv::toUtf8(error);
  const auto blocks = [](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\nBLOCK\n"); at != std::string::npos; at = text.find("\nBLOCK\n", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(blocks(dvtest::slurp(saved)), blocks(dvtest::slurp(dir / "again.dxf")));
  const std::string text = dvtest::slurp(dir / "again.dxf");
  EXPECT_NE(text.find("MTEXT"), std::string::npos);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// The picture another program drew into a dimension's block (its
// definition points, its formatted text) is saved as it was read while the
// dimension is as read; a copy of it, and the dimension once changed, get
// a block made from their state, never drawn into a block a block
// reference shows.
TEST(DimensionFiles, ABlockReadWithItsDimensionIsSavedAsReadUntilTheDimensionChanges) {
  const std::filesystem::path dir = dvtest::dxfOutputDir("dimension-kept");
  const std::filesystem::path made = dir / "others.dxf";
  const std::string script =
      "import ezdxf,sys\n"
      "d=ezdxf.new('R2000')\n"
      "b=d.blocks.new_anonymous_block(type_char='D')\n"
      "b.add_line((5,5),(15,20))\n"
      "b.add_point((5,5),dxfattribs={'layer':'DEFPOINTS'})\n"
      "b.add_point((15,7),dxfattribs={'layer':'DEFPOINTS'})\n"
      "b.add_mtext('\\\\A1;53.5753',dxfattribs={'insert':(15,30),'char_height':2.5})\n"
      "d.modelspace().new_entity('DIMENSION',{'dimtype':6|64|32,'defpoint':(5,5),'defpoint2':(15,7),"
      "'defpoint3':(15,30),'dimstyle':'Standard','text_midpoint':(15,30),'geometry':b.name})\n"
      "d.modelspace().add_blockref(b.name,(100,0))\n"
      "d.saveas(sys.argv[1])\n";
  std::ofstream(dir / "make.py") << script;
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + made.string() + "'").c_str()), 0);

  // Each ordinate dimension of a file, and the block reference after them:
  // the name of the block each shows and that block's entities ("POINT",
  // "LINE", the MTEXT's contents).
  struct Shown {
    std::wstring block;
    std::vector<std::wstring> pieces;
  };
  const auto shownIn = [](const std::filesystem::path& file) {
    std::vector<Shown> out;
    std::unique_ptr<AcDbDatabase> db;
    std::wstring msg;
    EXPECT_EQ(dv::readDxfFile(file, db, &msg), Acad::eOk) << dv::toUtf8(msg);
    if (!db) return out;
    const auto* ms = AcDbBlockTableRecord::cast(db->objectAt(db->modelSpaceId().handleValue()));
    for (const AcDbObjectId& id : ms->entityIds()) {
      const AcDbObject* ent = db->objectAt(id.handleValue());
      AcDbObjectId blockId;
      if (const auto* dim = AcDbOrdinateDimension::cast(ent))
        blockId = dv::findSymbol(db.get(), AcDb::kBlockTable, dim->dimBlockName());
      else if (const auto* ref = AcDbBlockReference::cast(ent))
        blockId = ref->blockTableRecord();
      const auto* block = AcDbBlockTableRecord::cast(db->objectAt(blockId.handleValue()));
      if (!block) continue;
      const ACHAR* name = nullptr;
      block->getName(name);
      Shown shown{name ? name : L"", {}};
      for (const AcDbObjectId& e : block->entityIds()) {
        const AcDbObject* piece = db->objectAt(e.handleValue());
        if (const auto* text = AcDbMText::cast(piece)) shown.pieces.push_back(text->contents());
        else shown.pieces.push_back(dv::dxfNameOf(piece));
      }
      out.push_back(shown);
    }
    // The block reference (read second) last.
    if (out.size() > 1) std::rotate(out.begin() + 1, out.begin() + 2, out.end());
    return out;
  };
  const std::vector<std::wstring> asDrawn{L"LINE", L"POINT", L"POINT", L"\\A1;53.5753"};

  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg, error;
  ASSERT_EQ(dv::readDxfFile(made, db, &msg), Acad::eOk) << dv::toUtf8(msg);
  acdbHostApplicationServices()->setWorkingDatabase(db.get());
  AcDbOrdinateDimension* dim = nullptr;
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(acdbOpenObject(dim, ms->entityIds().front(), AcDb::kForRead), Acad::eOk);
  auto* copy = static_cast<AcDbOrdinateDimension*>(dim->clone());
  const std::wstring readBlock = dim->dimBlockName();
  dim->close();
  ASSERT_NE(copy, nullptr);
  AcDbObjectId copyId;
  ASSERT_EQ(ms->appendAcDbEntity(copyId, copy), Acad::eOk);
  copy->close();
  ms->close();

  ASSERT_TRUE(dv::writeDrawingFile(db.get(), dir / "saved.dxf", error)) << dv::toUtf8(error);
  dvtest::checkDxf((dir / "saved.dxf").string());
  std::vector<Shown> saved = shownIn(dir / "saved.dxf");
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].block, readBlock);
  EXPECT_EQ(saved[0].pieces, asDrawn);
  EXPECT_NE(saved[1].block, readBlock) << "the copy draws into a block of its own";
  EXPECT_EQ(saved[1].pieces.back(), L"10") << "made from its state";
  EXPECT_EQ(saved[2].block, readBlock);

  // A save of the save keeps the block too: read again, it is as read.
  std::unique_ptr<AcDbDatabase> again;
  ASSERT_EQ(dv::readDxfFile(dir / "saved.dxf", again, &msg), Acad::eOk) << dv::toUtf8(msg);
  acdbHostApplicationServices()->setWorkingDatabase(again.get());
  ASSERT_TRUE(dv::writeDrawingFile(again.get(), dir / "again.dxf", error)) << dv::toUtf8(error);
  EXPECT_EQ(shownIn(dir / "again.dxf")[0].pieces, asDrawn);

  // Changed, the dimension's picture is made anew, in a block of its own:
  // the block reference still shows what the file drew.
  acdbHostApplicationServices()->setWorkingDatabase(db.get());
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(acdbOpenObject(dim, ms->entityIds().front(), AcDb::kForWrite), Acad::eOk);
  ms->close();
  ASSERT_EQ(dim->setLeaderEndPoint(AcGePoint3d(15, 40, 0)), Acad::eOk);
  dim->close();
  ASSERT_TRUE(dv::writeDrawingFile(db.get(), dir / "changed.dxf", error)) << dv::toUtf8(error);
  saved = shownIn(dir / "changed.dxf");
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_NE(saved[0].block, readBlock);
  EXPECT_EQ(std::count(saved[0].pieces.begin(), saved[0].pieces.end(), L"POINT"), 0);
  EXPECT_EQ(saved[0].pieces.back(), L"10");
  EXPECT_EQ(saved[2].block, readBlock);
  EXPECT_EQ(saved[2].pieces, asDrawn);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// A dimension of a kind the platform keeps as it came, read without a
// block, is saved with the smallest block that shows it (other programs
// drop a dimension without one): a point at each definition point and its
// text at its text position, the measurement in place of "<>" (an angle
// in degrees). One written without markers is saved with them, so that
// other programs read its block too. The save of the save is the same
// file.
TEST(DimensionFiles, AKeptDimensionWithoutABlockGetsItsDefinitionPointsAndText) {
  const auto group = [](int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; };
  const auto dimension = [&](const std::string& handle, const std::string& groups) {
    return group(0, "DIMENSION") + group(5, handle) + group(100, "AcDbEntity") + group(8, "0") + groups;
  };
  const std::string file =
      group(0, "SECTION") + group(2, "HEADER") + group(9, "$ACADVER") + group(1, "AC1015") + group(0, "ENDSEC") +
      group(0, "SECTION") + group(2, "ENTITIES") +
      // Angular (three points), its text "<>" and the angle measured.
      dimension("A1", group(100, "AcDbDimension") + group(10, "0") + group(20, "10") + group(30, "0") +
                          group(11, "3") + group(21, "3") + group(31, "0") + group(70, "5") + group(1, "<>") +
                          group(42, "0.7853981633974483") + group(3, "Standard") +
                          group(100, "AcDb3PointAngularDimension") + group(13, "10") + group(23, "0") +
                          group(33, "0") + group(14, "0") + group(24, "10") + group(34, "0") + group(15, "0") +
                          group(25, "0") + group(35, "0")) +
      // Rotated linear, no text of its own, and a block name naming nothing.
      dimension("A2", group(100, "AcDbDimension") + group(2, "*D77") + group(10, "0") + group(20, "5") +
                          group(30, "0") + group(11, "12.5") + group(21, "5") + group(31, "0") + group(70, "0") +
                          group(42, "25") + group(3, "Standard") + group(100, "AcDbAlignedDimension") +
                          group(13, "0") + group(23, "0") + group(33, "0") + group(14, "25") + group(24, "0") +
                          group(34, "0") + group(50, "0") + group(100, "AcDbRotatedDimension")) +
      // Aligned, as a file before R13 writes it: no markers, no handle.
      group(0, "DIMENSION") + group(8, "0") + group(10, "0") + group(20, "5") + group(30, "0") + group(11, "12.5") +
      group(21, "5") + group(31, "0") + group(70, "1") + group(1, "R12") + group(62, "3") + group(13, "0") +
      group(23, "0") + group(33, "0") + group(14, "25") + group(24, "0") + group(34, "0") +
      group(0, "ENDSEC") + group(0, "EOF");
  const std::filesystem::path dir = dvtest::dxfOutputDir("dimension-without-block");
  std::ofstream(dir / "others.dxf", std::ios::binary) << file;

  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(dir / "others.dxf", db, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_TRUE(dv::writeDrawingFile(db.get(), dir / "saved.dxf", msg)) << dv::toUtf8(msg);
  dvtest::checkDxf((dir / "saved.dxf").string());

  // Each dimension's block, read back: its points and its text.
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(dir / "saved.dxf", back, &msg), Acad::eOk) << dv::toUtf8(msg);
  struct Shown {
    std::vector<AcGePoint3d> points;
    std::wstring text;
    AcGePoint3d textAt;
  };
  std::vector<Shown> shown;
  const auto* ms = AcDbBlockTableRecord::cast(back->objectAt(back->modelSpaceId().handleValue()));
  for (const AcDbObjectId& id : ms->entityIds()) {
    const auto* proxy = AcDbProxyEntity::cast(back->objectAt(id.handleValue()));
    ASSERT_NE(proxy, nullptr);
    const auto section = std::find_if(proxy->data().begin(), proxy->data().end(),
                                      [](const dv::DxfItem& it) { return it.text == L"AcDbDimension"; });
    const auto name = std::find_if(section, proxy->data().end(), [](const dv::DxfItem& it) { return it.code == 2; });
    ASSERT_NE(name, proxy->data().end());
    const auto* block =
        AcDbBlockTableRecord::cast(back->objectAt(dv::findSymbol(back.get(), AcDb::kBlockTable, name->text).handleValue()));
    ASSERT_NE(block, nullptr) << dv::toUtf8(name->text);
    Shown& s = shown.emplace_back();
    for (const AcDbObjectId& e : block->entityIds()) {
      const AcDbObject* piece = back->objectAt(e.handleValue());
      if (const auto* point = AcDbPoint::cast(piece)) s.points.push_back(point->position());
      if (const auto* mtext = AcDbMText::cast(piece)) {
        s.text = mtext->contents();
        s.textAt = mtext->location();
      }
    }
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].points, (std::vector<AcGePoint3d>{{0, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}));
  EXPECT_EQ(shown[0].text, L"45\u00B0");
  EXPECT_EQ(shown[0].textAt, AcGePoint3d(3, 3, 0));
  EXPECT_EQ(shown[1].points, (std::vector<AcGePoint3d>{{0, 5, 0}, {0, 0, 0}, {25, 0, 0}}));
  EXPECT_EQ(shown[1].text, L"25");  // metric, as the file does not say: DIMZIN 8 drops the zeros
  EXPECT_EQ(shown[1].textAt, AcGePoint3d(12.5, 5, 0));
  EXPECT_EQ(shown[2].points, shown[1].points);
  EXPECT_EQ(shown[2].text, L"R12");

  ASSERT_TRUE(dv::writeDrawingFile(back.get(), dir / "again.dxf", msg)) << dv::toUtf8(msg);
  EXPECT_EQ(dvtest::slurp(dir / "again.dxf"), dvtest::slurp(dir / "saved.dxf"));
}

// Found by fuzzing (cut down): a group 2 in a section before AcDbDimension
// is no block name; taken for one, it named no block at each save, which
// made one more block each time.
TEST(DimensionFiles, AGroup2BeforeTheDimensionSectionIsNoBlockName) {
  const std::string file =
      "0\nSECTION\n2\nENTITIES\n0\nDIMENSION\n5\nA3\n100\nAcDbEntity\n8\n0\n100\nAcDbOther\n2\nOTHER\n"
      "100\nAcDbDimension\n10\n0\n20\n5\n30\n0\n11\n12.5\n21\n5\n31\n0\n70\n1\n1\nother\n"
      "100\nAcDbAlignedDimension\n13\n0\n23\n0\n33\n0\n14\n25\n24\n0\n34\n0\n0\nENDSEC\n0\nEOF\n";
  const std::filesystem::path dir = dvtest::dxfOutputDir("dimension-name-before-section");
  std::ofstream(dir / "fuzz.dxf", std::ios::binary) << file;
  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(dir / "fuzz.dxf", db, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_TRUE(dv::writeDrawingFile(db.get(), dir / "saved.dxf", msg)) << dv::toUtf8(msg);
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(dir / "saved.dxf", back, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_TRUE(dv::writeDrawingFile(back.get(), dir / "again.dxf", msg)) << dv::toUtf8(msg);
  const std::string saved = dvtest::slurp(dir / "saved.dxf");
  EXPECT_EQ(dvtest::slurp(dir / "again.dxf"), saved);
  EXPECT_NE(saved.find("100\nAcDbOther\n  2\nOTHER\n100\nAcDbDimension\n  2\n*D"), std::string::npos);
}

}  // namespace

namespace {

class LeaderTest : public dvtest::DbTest {};

TEST_F(LeaderTest, VerticesOverridesAndAnAnnotationAttachedBeforeTheLeaderIsAppended) {
  auto* text = new AcDbMText();
  text->setContents(L"C2");
  text->setTextHeight(2.5);
  text->setLocation(AcGePoint3d(20, 20, 0));
  const AcDbObjectId textId = append(text);
  const AcDbObjectId lineId = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));

  auto* leader = new AcDbLeader();
  EXPECT_TRUE(leader->appendVertex(AcGePoint3d(0, 0, 0)));
  EXPECT_TRUE(leader->appendVertex(AcGePoint3d(10, 10, 0)));
  EXPECT_TRUE(leader->appendVertex(AcGePoint3d(20, 10, 0)));
  EXPECT_EQ(leader->attachAnnotation(lineId), Acad::eInvalidInput);  // not an MText
  EXPECT_EQ(leader->attachAnnotation(textId), Acad::eOk);
  EXPECT_EQ(leader->setDimasz(1.5), Acad::eOk);
  EXPECT_EQ(leader->setDimclrd(4), Acad::eOk);
  EXPECT_EQ(leader->setDimgap(0.5), Acad::eOk);
  EXPECT_EQ(leader->setDimscale(2.0), Acad::eOk);
  EXPECT_EQ(leader->setDimtxsty(db->textstyle()), Acad::eOk);
  const AcDbObjectId id = append(leader);

  AcDbLeader* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(open->numVertices(), 3);
  EXPECT_EQ(open->lastVertex(), AcGePoint3d(20, 10, 0));
  EXPECT_EQ(open->annotationObjId(), textId);
  EXPECT_DOUBLE_EQ(open->dimReal(L"DIMASZ"), 1.5);
  EXPECT_EQ(open->dimInt(L"DIMCLRD"), 4);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(open->explode(pieces), Acad::eOk);
  EXPECT_EQ(pieces.length(), 2);
  for (void* p : pieces) {
    EXPECT_EQ(static_cast<AcDbEntity*>(p)->colorIndex(), 4);
    delete static_cast<AcDbEntity*>(p);
  }
  open->close();

  // The file: LEADER with its vertices and the annotation's handle, clean
  // for the independent reader, and the same leader read back.
  const std::filesystem::path file = dvtest::dxfOutputDir("leader") / "leader.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
  const std::string script = "import ezdxf,sys\n"
                             "d=ezdxf.readfile(sys.argv[1])\n"
                             "l=d.modelspace().query('LEADER')[0]\n"
                             "print(len(l.vertices), l.dxf.annotation_handle==d.modelspace().query('MTEXT')[0].dxf.handle,"
                             " l.dxf.annotation_type)\n";
  std::ofstream(file.parent_path() / "read.py") << script;
  FILE* p = ::popen(("/usr/bin/python3 '" + (file.parent_path() / "read.py").string() + "' '" + file.string() + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {0};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  ::pclose(p);
  EXPECT_EQ(std::string(buf, n), "3 True 0\n");

  std::unique_ptr<AcDbDatabase> again;
  ASSERT_EQ(dv::readDxfFile(file, again, &msg), Acad::eOk) << dv::toUtf8(msg);
  bool found = false;
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, again->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  for (const AcDbObjectId& e : ms->entityIds()) {
    AcDbLeader* l = nullptr;
    if (acdbOpenObject(l, e, AcDb::kForRead) != Acad::eOk) continue;
    found = true;
    EXPECT_EQ(l->numVertices(), 3);
    EXPECT_EQ(l->annotationObjId().handle(), textId.handle());
    l->close();
  }
  ms->close();
  EXPECT_TRUE(found);
}

}  // namespace
