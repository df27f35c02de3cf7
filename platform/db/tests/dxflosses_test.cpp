// What drawings of other programs carry and a save must keep: common
// entity groups wherever they stand, colours and transparency, texts in
// the file's code page, the embedded part of an MTEXT, header variables
// whose object is gone, objects tied to their owner only by reactors.

#include "base/session.h"
#include "db/dbtext.h"
#include "db/tests/dxfcheck.h"

#include "dxftest.h"

using dvtest::DbTest;

namespace {

std::string substituted(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return "(" + from + " not found)";
  return text.replace(at, from.size(), to);
}

// A string the caller owns (layer(), textString()), freed.
std::wstring ownedString(ACHAR* s) {
  std::wstring out = s ? s : L"";
  acutDelBuffer(s);
  return out;
}

const char* const kEndOfEntities = "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n";

class DxfLosses : public DbTest {
 protected:
  // A LINE on layer A (colour 3).
  void SetUp() override {
    DbTest::SetUp();
    auto* line = new AcDbLine(AcGePoint3d(3, 7, 0), AcGePoint3d(4, 8, 0));
    line->setLayer(addLayer(L"A"));
    line->setColorIndex(3);
    lineId = append(line);
    ASSERT_EQ(dv::writeDxf(db.get(), good), Acad::eOk);
  }

  // Reads text, saves it (checked with ezdxf), reads the save; answers the
  // save's text, read holding the drawing read first.
  std::string roundTrip(const std::string& text, std::unique_ptr<AcDbDatabase>& read) {
    std::wstring msg;
    EXPECT_EQ(dv::readDxf(text, read, &msg), Acad::eOk) << dv::toUtf8(msg);
    if (!read) return "";
    const auto dir = dvtest::dxfOutputDir("losses");
    EXPECT_EQ(dv::writeDxfFile(read.get(), dir / "saved.dxf", &msg), Acad::eOk) << dv::toUtf8(msg);
    dvtest::checkDxf((dir / "saved.dxf").string());
    std::unique_ptr<AcDbDatabase> again;
    EXPECT_EQ(dv::readDxfFile(dir / "saved.dxf", again, &msg), Acad::eOk) << dv::toUtf8(msg);
    return dvtest::slurp(dir / "saved.dxf");
  }

  const AcDbEntity* lastEntity(const AcDbDatabase* read) const {
    const auto* ms = AcDbBlockTableRecord::cast(read->objectAt(read->modelSpaceId().handleValue()));
    return ms && !ms->entityIds().empty() ? AcDbEntity::cast(read->objectAt(ms->entityIds().back().handleValue()))
                                          : nullptr;
  }

  std::string good;
  AcDbObjectId lineId;
};

TEST_F(DxfLosses, CommonGroupsAfterTheClassMarkerAreTheEntitys) {
  // As older writers put them: layer, colour and linetype after AcDbLine.
  const std::string text = substituted(good, "100\nAcDbEntity\n  8\nA\n 62\n3\n100\nAcDbLine\n",
                                       "100\nAcDbEntity\n100\nAcDbLine\n  8\nA\n 62\n3\n  6\nContinuous\n");
  std::unique_ptr<AcDbDatabase> read;
  const std::string saved = roundTrip(text, read);
  const AcDbEntity* line = lastEntity(read.get());
  ASSERT_TRUE(AcDbLine::cast(line));
  EXPECT_EQ(ownedString(line->layer()), L"A");
  EXPECT_EQ(line->colorIndex(), 3);
  EXPECT_EQ(ownedString(line->linetype()), L"Continuous");
  EXPECT_NE(saved.find("100\nAcDbEntity\n  8\nA\n  6\nContinuous\n 62\n3\n"), std::string::npos);
}

TEST_F(DxfLosses, TrueColourTransparencyAndShadowsStay) {
  std::string text = substituted(good, "100\nAcDbEntity\n  8\nA\n 62\n3\n",
                                 "100\nAcDbEntity\n  8\nA\n 62\n3\n420\n16711935\n430\nRGB:255,0,255\n440\n33554559\n284\n1\n");
  text = substituted(text, "  2\nA\n 70\n0\n 62\n7\n", "  2\nA\n 70\n0\n 62\n7\n420\n65280\n");
  std::unique_ptr<AcDbDatabase> read;
  const std::string saved = roundTrip(text, read);
  EXPECT_NE(saved.find(" 62\n3\n420\n16711935\n430\nRGB:255,0,255\n440\n33554559\n284\n1\n"), std::string::npos);
  EXPECT_NE(saved.find("420\n65280\n"), std::string::npos) << "the layer's true colour";
}

TEST_F(DxfLosses, TextsAreReadAndWrittenInTheFilesCodePage) {
  struct Case {
    const char* codePage;
    std::string bytes;    // as the file holds the text
    std::wstring text;    // what it says
  };
  const Case cases[] = {
      {"ANSI_1250", "\xBF\xF3\xB3w", L"\u017C\u00F3\u0142w"},          // Polish
      {"ANSI_1251", "\xC6\xE0\xF0", L"\u0416\u0430\u0440"},           // Cyrillic
      {"ANSI_932", "\x93\xFA\x96\x7B", L"\u65E5\u672C"},              // Japanese, Shift-JIS
      {"ANSI_949", "\xC7\xD1\xB1\xDB", L"\uD55C\uAE00"},              // Korean
      {"ANSI_1252", "Stra\xDF" "e", L"Stra\u00DF" L"e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    std::string text = substituted(good, "$DWGCODEPAGE\n  3\nANSI_1252\n", std::string("$DWGCODEPAGE\n  3\n") + c.codePage + "\n");
    // A character no code page here holds comes as an escape and goes so.
    text = substituted(text, kEndOfEntities,
                       "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\n" + c.bytes + " \\U+2603\n" + kEndOfEntities);
    std::unique_ptr<AcDbDatabase> read;
    const std::string saved = roundTrip(text, read);
    const auto* t = AcDbText::cast(lastEntity(read.get()));
    ASSERT_TRUE(t);
    EXPECT_EQ(ownedString(t->textString()), c.text + L" \u2603");
    EXPECT_NE(saved.find(std::string("$DWGCODEPAGE\n  3\n") + c.codePage + "\n"), std::string::npos);
    EXPECT_NE(saved.find("  1\n" + c.bytes + " \\U+2603\n"), std::string::npos);
  }
  // Found by fuzzing: Windows-1258 (Vietnamese) holds each character back
  // until the next shows whether a combining mark joins it; the last one
  // of a text, and the one before a byte the code page lacks, were lost,
  // one more at each save. Here a mark joins "e\u0302", a byte the code
  // page lacks follows an "a", and the text ends in an "n".
  {
    std::string text = substituted(good, "$DWGCODEPAGE\n  3\nANSI_1252\n", "$DWGCODEPAGE\n  3\nANSI_1258\n");
    text = substituted(text, kEndOfEntities,
                       "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\nVi\xEA\xF2t a\x81 T\xEAn\n" +
                           std::string(kEndOfEntities));
    std::unique_ptr<AcDbDatabase> read;
    const std::string saved = roundTrip(text, read);
    const auto* t = AcDbText::cast(lastEntity(read.get()));
    ASSERT_TRUE(t);
    EXPECT_EQ(ownedString(t->textString()), L"Vi\u1EC7t a\u0081 T\u00EAn");
    std::unique_ptr<AcDbDatabase> back;
    ASSERT_EQ(dv::readDxf(saved, back), Acad::eOk);
    const auto* again = AcDbText::cast(lastEntity(back.get()));
    ASSERT_TRUE(again);
    EXPECT_EQ(ownedString(again->textString()), L"Vi\u1EC7t a\u0081 T\u00EAn");
  }
  // Text whose bytes in the code page would read as UTF-8 ("\xD9\x8C" is
  // U+064C there) is written in pure ASCII, escapes only, so that it reads
  // back as it was.
  {
    std::unique_ptr<AcDbDatabase> read;
    const std::string saved = roundTrip(
        substituted(good, kEndOfEntities,
                    "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\n\\U+00D9\\U+0152\n" + std::string(kEndOfEntities)),
        read);
    EXPECT_NE(saved.find("  1\n\\U+00D9\\U+0152\n"), std::string::npos);
    std::unique_ptr<AcDbDatabase> back;
    ASSERT_EQ(dv::readDxf(saved, back), Acad::eOk);
    const auto* t = AcDbText::cast(lastEntity(back.get()));
    ASSERT_TRUE(t);
    EXPECT_EQ(ownedString(t->textString()), L"\u00D9\u0152");
  }
  // A code page no one knows: read as Windows-1252, saved as such.
  {
    std::string text = substituted(good, "$DWGCODEPAGE\n  3\nANSI_1252\n", "$DWGCODEPAGE\n  3\nNO_SUCH_PAGE\n");
    text = substituted(text, kEndOfEntities,
                       "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\n\xDF \\U+2013\n" + std::string(kEndOfEntities));
    std::unique_ptr<AcDbDatabase> read;
    const std::string saved = roundTrip(text, read);
    EXPECT_NE(saved.find("$DWGCODEPAGE\n  3\nANSI_1252\n"), std::string::npos);
    EXPECT_NE(saved.find("  1\n\xDF \x96\n"), std::string::npos);
  }
  // From R2007 on the text is UTF-8 whatever the header declares.
  std::string utf8 = substituted(good, "$DWGCODEPAGE\n  3\nANSI_1252\n", "$DWGCODEPAGE\n  3\nANSI_1250\n");
  utf8 = substituted(utf8, "$ACADVER\n  1\nAC1015\n", "$ACADVER\n  1\nAC1021\n");
  utf8 = substituted(utf8, kEndOfEntities,
                     "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\n\xC5\xBC\n" + std::string(kEndOfEntities));
  std::unique_ptr<AcDbDatabase> read;
  roundTrip(utf8, read);
  const auto* t = AcDbText::cast(lastEntity(read.get()));
  ASSERT_TRUE(t);
  EXPECT_EQ(ownedString(t->textString()), L"\u017C");
}

TEST_F(DxfLosses, TheEmbeddedPartOfAnMTextIsKeptApart) {
  const std::string mtext =
      "  0\nMTEXT\n100\nAcDbEntity\n  8\n0\n100\nAcDbMText\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 40\n2.5\n 41\n0.0\n 71\n1\n"
      " 72\n1\n  1\nNote\n 73\n1\n 44\n1.0\n"
      "101\nEmbedded Object\n 70\n1\n 10\n0.7\n 20\n0.7\n 30\n0.0\n 11\n1.0\n 21\n2.0\n 31\n0.0\n 40\n9.0\n 41\n0.0\n"
      " 42\n4.1\n 43\n2.5\n 71\n2\n 72\n1\n 44\n0.0\n 45\n0.0\n 73\n0\n 74\n0\n 46\n0.0\n";
  std::unique_ptr<AcDbDatabase> read;
  const std::string saved = roundTrip(substituted(good, kEndOfEntities, mtext + kEndOfEntities), read);
  const auto* m = AcDbMText::cast(lastEntity(read.get()));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->textHeight(), 2.5);
  EXPECT_EQ(m->attachment(), AcDbMText::kTopLeft);
  EXPECT_NEAR(m->direction().angleTo(AcGeVector3d::kXAxis), 0.0, 1e-12);
  EXPECT_NE(saved.find("101\nEmbedded Object\n 70\n1\n 10\n0.7\n"), std::string::npos);
}

TEST_F(DxfLosses, AHeaderVariableWhoseObjectIsGoneIsLeftOutWhole) {
  const std::string text = substituted(good, "  9\n$INSUNITS\n", "  9\n$CMLEADERSTYLE\n340\nABCDE\n  9\n$INSUNITS\n");
  std::unique_ptr<AcDbDatabase> read;
  const std::string saved = roundTrip(text, read);
  EXPECT_EQ(saved.find("$CMLEADERSTYLE"), std::string::npos);
}

TEST_F(DxfLosses, AnObjectListedOnlyByADictionaryKeptAsAProxyIsSaved) {
  const std::string nod = dv::toUtf8(db->namedObjectsDictionaryId().handle().text());
  const std::string groups = dv::toUtf8(db->groupDictionaryId().handle().text());
  std::string text = substituted(good, "  3\nACAD_GROUP\n350\n" + groups + "\n",
                                 "  3\nACAD_GROUP\n350\n" + groups + "\n  3\nMY_DEFAULTS\n350\nFFF4\n");
  text = substituted(text, "  0\nENDSEC\n  0\nEOF\n",
                     "  0\nACDBDICTIONARYWDFLT\n  5\nFFF4\n330\n" + nod +
                         "\n100\nAcDbDictionary\n281\n1\n  3\nNormal\n350\nFFF5\n100\nAcDbDictionaryWithDefault\n340\nFFF5\n"
                         "  0\nACDBPLACEHOLDER\n  5\nFFF5\n  0\nENDSEC\n  0\nEOF\n");
  std::unique_ptr<AcDbDatabase> read;
  const std::string saved = roundTrip(text, read);
  EXPECT_NE(saved.find("  0\nACDBPLACEHOLDER\n  5\nFFF5\n330\nFFF4\n"), std::string::npos);
  EXPECT_NE(saved.find("350\nFFF5\n"), std::string::npos);
}

TEST_F(DxfLosses, AnObjectTiedToItsOwnerByReactorsOnlyIsSaved) {
  const std::string groups = dv::toUtf8(db->groupDictionaryId().handle().text());
  const std::string orphan = "  0\nXRECORD\n  5\nFFF3\n102\n{ACAD_REACTORS\n330\n" + groups +
                             "\n102\n}\n100\nAcDbXrecord\n280\n1\n  1\nkept\n";
  std::unique_ptr<AcDbDatabase> read;
  const std::string saved = roundTrip(substituted(good, "  0\nENDSEC\n  0\nEOF\n", orphan + "  0\nENDSEC\n  0\nEOF\n"), read);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->objectAt(0xFFF3));
  EXPECT_EQ(read->objectAt(0xFFF3)->ownerId(), read->groupDictionaryId());
  EXPECT_NE(saved.find("  0\nXRECORD\n  5\nFFF3\n"), std::string::npos);
}

}  // namespace
