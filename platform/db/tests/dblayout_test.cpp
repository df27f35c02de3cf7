// Layouts and page setups: the Model layout a drawing gets, what the
// validator accepts, and the LAYOUT object through a DXF file (checked with
// the independent reader).

#include <gtest/gtest.h>

#include <memory>

#include "base/strutil.h"
#include "db/dblayout.h"
#include "db/dxffile.h"
#include "db/tests/dxfcheck.h"
#include "dxftest.h"

namespace {

AcDbObjectId modelLayoutId(AcDbDatabase* db) {
  AcDbDictionary* dict = nullptr;
  EXPECT_EQ(acdbGetLayoutDictionary(db, dict, AcDb::kForRead), Acad::eOk);
  AcDbObjectId id;
  if (dict) {
    EXPECT_EQ(dict->getAt(L"Model", id), Acad::eOk);
    dict->close();
  }
  return id;
}

TEST(Layouts, TheModelLayoutIsMadeOnceAndItsPageSetupFilesThroughDxf) {
  auto db = std::make_unique<AcDbDatabase>(true);
  const AcDbObjectId id = modelLayoutId(db.get());
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(modelLayoutId(db.get()), id);  // made once

  AcDbLayout* layout = nullptr;
  ASSERT_EQ(acdbOpenObject(layout, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_TRUE(layout->modelType());
  EXPECT_EQ(layout->getBlockTableRecordId(), db->modelSpaceId());
  AcDbPlotSettingsValidator* v = acdbPlotSettingsValidator();
  const ACHAR* device = nullptr;
  layout->getPlotCfgName(device);
  EXPECT_STREQ(device, L"None");
  AcArray<const ACHAR*> media;
  EXPECT_EQ(v->canonicalMediaNameList(layout, media), Acad::eOk);
  EXPECT_EQ(media.length(), 0);  // no device, no media
  // Refused: a device the list lacks, a media of no device, a scale of 0.
  EXPECT_EQ(v->setPlotCfgName(layout, L"Plotter 9000"), Acad::eInvalidInput);
  EXPECT_EQ(v->setCanonicalMediaName(layout, L"ISO_A4_(210.00_x_297.00_MM)"), Acad::eInvalidInput);
  EXPECT_EQ(v->setCustomPrintScale(layout, 1, 0), Acad::eInvalidInput);
  EXPECT_EQ(v->setPlotCfgName(layout, L"Dorvane PNG"), Acad::eOk);
  EXPECT_EQ(v->canonicalMediaNameList(layout, media), Acad::eOk);
  EXPECT_EQ(media.length(), static_cast<int>(dv::plotMedia().size()));
  EXPECT_EQ(v->setCanonicalMediaName(layout, L"ISO_A3_(297.00_x_420.00_MM)"), Acad::eOk);
  EXPECT_EQ(v->setCanonicalMediaName(layout, L"A3"), Acad::eInvalidInput);
  EXPECT_EQ(v->setPlotRotation(layout, AcDbPlotSettings::k90degrees), Acad::eOk);
  EXPECT_EQ(v->setPlotWindowArea(layout, 1, 2, 30, 40), Acad::eOk);
  EXPECT_EQ(v->setCustomPrintScale(layout, 1, 2.5), Acad::eOk);
  EXPECT_EQ(v->setPlotCentered(layout, true), Acad::eOk);
  EXPECT_EQ(v->setCurrentStyleSheet(layout, L"mono.ctb"), Acad::eOk);
  layout->close();

  const auto dir = dvtest::dxfOutputDir("layouts");
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(db.get(), dir / "layout.dxf", &msg), Acad::eOk) << dv::toUtf8(msg);
  const dvtest::DxfCheckResult check = dvtest::runDxfCheck((dir / "layout.dxf").string());
  EXPECT_EQ(check.status, 0) << check.output;

  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(dir / "layout.dxf", back, &msg), Acad::eOk) << dv::toUtf8(msg);
  EXPECT_TRUE(dvtest::sameDatabase(db.get(), back.get()));
  AcDbLayout* read = nullptr;
  ASSERT_EQ(acdbOpenObject(read, modelLayoutId(back.get()), AcDb::kForRead), Acad::eOk);
  const ACHAR* name = nullptr;
  read->getCanonicalMediaName(name);
  EXPECT_STREQ(name, L"ISO_A3_(297.00_x_420.00_MM)");
  double w = 0, h = 0, x0, y0, x1, y1, num, den;
  read->getPlotPaperSize(w, h);
  read->getPlotWindowArea(x0, y0, x1, y1);
  read->getCustomPrintScale(num, den);
  EXPECT_EQ(w, 297.0);
  EXPECT_EQ(h, 420.0);
  EXPECT_EQ(x1, 30.0);
  EXPECT_EQ(den, 2.5);
  EXPECT_EQ(read->plotRotation(), AcDbPlotSettings::k90degrees);
  EXPECT_TRUE(read->plotCentered());
  EXPECT_FALSE(read->useStandardScale());
  EXPECT_EQ(read->getBlockTableRecordId(), back->modelSpaceId());
  read->close();
}

// Found by fuzzing: a layout whose block the file lacked lost its pointer
// at the first save and gained "330 0" at the second, so no two saves of
// the drawing agreed. A layout that names no block is written without one.
TEST(Layouts, ALayoutThatNamesNoBlockSavesTheSameEachTime) {
  auto db = std::make_unique<AcDbDatabase>(true);
  modelLayoutId(db.get());
  std::string text, first, second;
  std::wstring msg;
  ASSERT_EQ(dv::writeDxf(db.get(), text, &msg), Acad::eOk) << dv::toUtf8(msg);
  // The model layout's block pointer names a handle the file does not hold.
  const std::size_t layout = text.find("AcDbLayout\n  1\nModel\n");
  ASSERT_NE(layout, std::string::npos);
  const std::size_t ptr = text.find("\n330\n", layout);
  ASSERT_NE(ptr, std::string::npos);
  text.replace(ptr + 5, text.find('\n', ptr + 5) - (ptr + 5), "FFFFF0");
  std::unique_ptr<AcDbDatabase> read, back;
  ASSERT_EQ(dv::readDxf(text, read, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxf(read.get(), first, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::readDxf(first, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxf(back.get(), second, &msg), Acad::eOk) << dv::toUtf8(msg);
  EXPECT_EQ(first, second);
}

}  // namespace
