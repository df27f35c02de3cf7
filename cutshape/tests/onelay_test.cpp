// Draw order of one layer (qev_onelay) and the saved sort table.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cutshapehost.h"
#include "db/dbsortents.h"
#include "db/tests/dxfcheck.h"
#include "editor/command.h"
#include "editor/sysvars.h"

namespace {

// Fixture for qev_onelay: it adds the layers WIRE and OTHER, draws numbered test lines on them and
// reads model space's draw order back.
class OneLayerTest : public cstest::CutshapeHostTest {
 protected:
  // Runs before the module loads, so both layers exist when the tests draw on them. Each record is
  // closed after it is added, and the table is closed last.
  void beforeModuleLoads() override {
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    for (const wchar_t* name : {L"WIRE", L"OTHER"}) {
      auto* rec = new AcDbLayerTableRecord();
      rec->setName(name);
      ASSERT_EQ(layers->add(rec), Acad::eOk);
      rec->close();
    }
    layers->close();
  }
  // A horizontal line of length 10 at height y. The y value is what identifies the line later,
  // both in the read-back order and in the DXF script's output.
  AcDbObjectId line(double y, const wchar_t* layer) {
    auto* l = new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(10, y, 0));
    l->setLayer(layer);
    return append(l);
  }
  // If model space has no sort table that can be opened for reading, the block's own entity order
  // stands as the draw order; otherwise it is the table's full order.
  static std::vector<AcDbObjectId> drawOrder(AcDbDatabase* db) {
    std::vector<AcDbObjectId> ids;
    AcDbSortentsTable* table = nullptr;
    if (dv::getSortentsTable(db->modelSpaceId(), table, AcDb::kForRead, false) != Acad::eOk) {
      AcDbBlockTableRecord* ms = nullptr;
      EXPECT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
      ids = ms->entityIds();
      ms->close();
      return ids;
    }
    EXPECT_EQ(table->getFullDrawOrder(ids), Acad::eOk);
    table->close();
    return ids;
  }
  // Counts the REGEN entries in the command log, so the test can check that exactly one
  // regeneration ran.
  static int regens() {
    int n = 0;
    for (const dv::CommandRecord& r : dv::commandLog()) n += r.name == L"REGEN" ? 1 : 0;
    return n;
  }
};

// The five lines run bottom to top at y 0 to 4. Only the two WIRE lines move to the end of the
// draw order, in their own order, and the others keep their relative order.
TEST_F(OneLayerTest, OnlyTheExactLayerComesToTheFrontAndSurvivesSaving) {
  const AcDbObjectId w1 = line(0, L"WIRE"), z1 = line(1, L"0"), w2 = line(2, L"WIRE"), other = line(3, L"OTHER"),
                     z2 = line(4, L"0");
  bindSet(L"SS", {w1, z1, w2, other, z2});
  eval(L"(setvar \"CMDECHO\" 1)");
  dv::clearCommandLog();
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_onelay ss \"WIRE\")"), L"nil");
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
  EXPECT_EQ(drawOrder(acdbCurDwg()), (std::vector<AcDbObjectId>{z1, other, z2, w1, w2}));
  EXPECT_EQ(regens(), 1);
  // Two commands ran: DRAWORDER and the single REGEN counted above.
  ASSERT_EQ(dv::commandLog().size(), 2u);
  EXPECT_EQ(dv::commandLog()[0].name, L"DRAWORDER");
  EXPECT_EQ(transcript().find(L"Command:"), std::wstring::npos);  // no echo while they ran
  // CMDECHO was set to 1 before the call and reads 1 again afterwards, so the command echo was
  // only suppressed while the commands ran.
  EXPECT_EQ(eval(L"(getvar \"CMDECHO\")"), L"1");
  EXPECT_EQ(dv::selectionSetCount(), 1u);  // SS alone

  // Saved and opened again: the same order, and ezdxf reads it as the
  // redraw order of model space.
  const std::filesystem::path file = install / "order.dxf";
  std::wstring error;
  ASSERT_TRUE(host->saveDrawing(doc, file, error)) << dv::toUtf8(error);
  dvtest::checkDxf(file.string());
  // The script sorts model space by its redraw order and prints each line's start y. The expected
  // "1 3 4 0 2" is the y of z1, other, z2, w1, w2.
  const std::string script = (install / "order.py").string();
  std::FILE* f = std::fopen(script.c_str(), "w");
  std::fputs(
      "import ezdxf,sys\nfrom ezdxf import reorder\nd=ezdxf.readfile(sys.argv[1])\nmsp=d.modelspace()\n"
      "print(' '.join(str(int(e.dxf.start.y)) for e in reorder.ascending(msp, msp.get_redraw_order())))\n",
      f);
  std::fclose(f);
  std::FILE* p = ::popen(("/usr/bin/python3 '" + script + "' '" + file.string() + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  // Zeroed, and at most 127 bytes are read, so the buffer always keeps a terminating zero.
  char buf[128] = {0};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  ::pclose(p);
  EXPECT_EQ(std::string(buf, n), "1 3 4 0 2\n");
  // Reopening the saved file reads the order back through the sort table: the same heights in the
  // same order.
  AcApDocument* opened = host->openDrawing(file, error);
  ASSERT_NE(opened, nullptr) << dv::toUtf8(error);
  std::vector<double> ys;
  for (const AcDbObjectId& id : drawOrder(acdbCurDwg())) {
    AcDbLine* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, id, AcDb::kForRead), Acad::eOk);
    ys.push_back(l->startPoint().y);
    l->close();
  }
  EXPECT_EQ(ys, (std::vector<double>{1, 3, 4, 0, 2}));
}

// Layer names are matched with case: "wire" and the empty OTHER both leave the order alone. A call
// with no set, with an entity in place of the set, or with a missing or non-string layer prints
// the parameters error.
TEST_F(OneLayerTest, NothingOnTheLayerOrBadArgumentsRunNoCommand) {
  const AcDbObjectId z = line(0, L"0"), w = line(1, L"WIRE");
  bindSet(L"SS", {z, w});
  bind(L"E", z);
  const std::wstring before = drawingText();
  dv::clearCommandLog();
  EXPECT_EQ(eval(L"(qev_onelay ss \"wire\")"), L"nil");  // case counts
  EXPECT_EQ(eval(L"(qev_onelay ss \"OTHER\")"), L"nil");
  for (const wchar_t* call : {L"(qev_onelay)", L"(qev_onelay e \"0\")", L"(qev_onelay ss)", L"(qev_onelay ss 1)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_NE(transcript().find(L"\n Parameters error!"), std::wstring::npos) << dv::toUtf8(call);
  }
  // No DRAWORDER or REGEN ran, the drawing is unchanged, and no selection set was left behind.
  EXPECT_TRUE(dv::commandLog().empty());
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(dv::selectionSetCount(), 1u);
}

}  // namespace
