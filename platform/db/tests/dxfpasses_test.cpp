// The reader's stages one at a time: the lexer, and each named repair pass
// on the smallest input that needs it (what it changes, and its note).

#include "db/dbcommongroups.h"
#include "db/dxfpasses.h"
#include "db/tests/dxftest.h"

namespace {

using dv::DxfItem;
using dv::DxfSource;

std::string notesOf(const DxfSource& src) {
  std::string out;
  for (const std::wstring& line : src.notes.lines()) out += dv::toUtf8(line) + "\n";
  return out;
}

// A text lexed and split into sections.
struct Split {
  std::string text;
  DxfSource src;
  dv::DxfLayout layout;
  bool ok;
  explicit Split(std::string bytes) : text(std::move(bytes)), src(text, -1) {
    ok = src.groups.lex(src.failure) && dv::splitDxfSections(src, layout);
  }
};

TEST(DxfLexer, GroupsKnowTheirCodeLineAndValueWhateverTheLineEndsAndComments) {
  const std::string text = "  0\r\nSECTION\r\n999\nnote\n  2\nENTITIES\n 10\n 1.5 \n 20\n2\n  5\n1f\n  0\nEOF\n\n\x1a";
  DxfSource src(text, -1);
  ASSERT_TRUE(src.groups.lex(src.failure)) << dv::toUtf8(src.failure.message());
  ASSERT_EQ(src.groups.size(), 6u);
  const int codes[] = {0, 2, 10, 20, 5, 0};
  const int lines[] = {1, 5, 7, 9, 11, 13};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(src.groups[i].code, codes[i]);
    EXPECT_EQ(src.groups.lineOf(src.groups[i]), lines[i]) << "the comment's two lines count";
  }
  EXPECT_EQ(src.groups.text(src.groups[0]), "SECTION");
  double x = 0;
  EXPECT_TRUE(src.groups.real(src.groups[2], x));
  EXPECT_EQ(x, 1.5);
  Adesk::UInt64 h = 0;
  EXPECT_TRUE(src.groups.handle(src.groups[4], h));
  EXPECT_EQ(h, 0x1Fu);
  EXPECT_EQ(src.groups[5].zeroValue(), dv::DxfZero::kEof);
  EXPECT_EQ(src.groups.trailingLine(), 0) << "blank lines and an end-of-file character are nothing";

  struct Refused {
    std::string text, message;
  };
  for (const Refused& r : {Refused{"  0\nSECTION\nABC\nx\n", "line 3: a group code expected, found \"ABC\""},
                           Refused{"  0\nSECTION\n 11111\nx\n", "line 3: 11111 is not a group code"},
                           Refused{"  0\nSECTION\n  2\n", "line 3: the file ends after group code 2"},
                           Refused{"ANYNAME Binary DXF\r\n\x1a" + std::string(1, '\0') + "xx",
                                   "a binary DXF file: only ASCII DXF files are read"}}) {
    DxfSource bad(r.text, -1);
    EXPECT_FALSE(bad.groups.lex(bad.failure));
    EXPECT_NE(dv::toUtf8(bad.failure.message()).find(r.message), std::string::npos) << dv::toUtf8(bad.failure.message());
  }
}

TEST(DxfFilePasses, TextAfterEofIsIgnoredWithANote) {
  const std::string text = "  0\nEOF\n  0\nSECTION\n";
  DxfSource src(text, -1);
  ASSERT_TRUE(src.groups.lex(src.failure));
  EXPECT_EQ(src.groups.size(), 1u);
  dv::dxfpass::textAfterEof(src);
  EXPECT_EQ(notesOf(src), "what follows 0 EOF (from line 3) is ignored\n");
}

TEST(DxfFilePasses, HeaderVariablesOutsideTheHeaderAreCollectedWithTheirSections) {
  const std::string text =
      "  9\n$INSUNITS\n 70\n6\n"
      "  0\nSECTION\n  2\nHEADER\n  9\n$LUPREC\n 70\n2\n  0\nENDSEC\n"
      "  9\n$LUNITS\n 70\n2\n  0\nENDSEC\n  0\nEOF\n";
  Split split(text);
  ASSERT_TRUE(split.ok) << dv::toUtf8(split.src.failure.message());
  EXPECT_TRUE(split.layout.header.present);
  ASSERT_EQ(split.layout.strayHeader.size(), 2u);
  EXPECT_EQ(split.layout.strayHeader[0].line, 1);
  EXPECT_EQ(split.layout.strayHeader[1].line, 15);
  EXPECT_EQ(notesOf(split.src),
            "header variables outside the HEADER section (line 1) are read as header variables\n"
            "header variables outside the HEADER section (line 15) are read as header variables\n");
  // Anything else outside a section is still refused.
  Split bad("  8\nLAYER\n  0\nEOF\n");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(dv::toUtf8(bad.src.failure.message()), "line 1: 0 SECTION expected, found group 8");
}

TEST(DxfFilePasses, AnUnknownCodePageReadsAsWindows1252) {
  const std::string text =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_9999\n  0\nENDSEC\n  0\nEOF\n";
  Split split(text);
  ASSERT_TRUE(split.ok);
  dv::readDxfVersion(split.src, split.layout);
  EXPECT_EQ(split.src.version, L"AC1015");
  EXPECT_EQ(notesOf(split.src), "code page ANSI_9999 is not known: text is read as Windows-1252\n");
}

TEST(DxfFilePasses, HandlesThatLeaveNoRoomAreRenumberedInTheirOrder) {
  const std::string text =
      "  0\nSECTION\n  2\nOBJECTS\n"
      "  0\nDICTIONARY\n  5\nFFFFFFFFFFFFFFF0\n  3\nX\n350\n7\n"
      "  0\nXRECORD\n  5\n7\n330\nFFFFFFFFFFFFFFF0\n"
      "  0\nENDSEC\n  0\nEOF\n";
  Split split(text);
  ASSERT_TRUE(split.ok);
  EXPECT_EQ(dv::dxfpass::renumberHandles(split.src, split.layout, 0xFFFFFFFFFFFFFFF0ull), 3u);
  EXPECT_EQ(split.src.mapHandle(7), 1u);
  EXPECT_EQ(split.src.mapHandle(0xFFFFFFFFFFFFFFF0ull), 2u);
  EXPECT_EQ(notesOf(split.src),
            "the drawing's handles reach FFFFFFFFFFFFFFF0, leaving no room for new objects: they are renumbered from 1\n");
}

// Groups converted as one record's items (the record's 0 group first).
struct Converted {
  std::string text;
  DxfSource src;
  dv::DxfItems items;
  std::vector<int> lines;
  bool ok;
  explicit Converted(std::string groups) : text("  0\nX\n" + std::move(groups)), src(text, -1) {
    ok = src.groups.lex(src.failure) &&
         dv::convertDxfGroups(src, 1, src.groups.size(), {1, false}, items, lines);
  }
};

TEST(DxfValueRepairs, AValueThatDoesNotReadIsTakenOrLeftOutWithANoteOrRefusedWithItsLine) {
  struct Case {
    const char* what;
    const char* groups;
    std::size_t items;       // left after conversion
    const char* note;        // the repair's note; null: refused
    const char* refusal;
  };
  const Case cases[] = {
      {"an empty handle", "  5\n \n  8\nA\n", 1, "records with an empty handle get new handles", nullptr},
      {"a pointer holding a name", "340\nStandard\n  8\nA\n", 1,
       "pointer groups that hold no handle (first group 340 \"Standard\" at line 4) are left out", nullptr},
      {"a whole number written as a real", " 70\n6.0\n", 1,
       "whole numbers written as reals (first \"6.0\" at line 4) are read as whole numbers", nullptr},
      {"a real that is not whole", " 70\n6.5\n", 0, nullptr, "line 4: group 70 expects a whole number from -32768 to 32767"},
      {"a handle of rubbish", "  5\nXYZ\n", 0, nullptr, "line 4: a handle (1 to 16 hexadecimal digits, not 0) expected"},
      {"a real of rubbish", " 40\n1,5\n", 0, nullptr, "line 4: group 40 expects a number, found \"1,5\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Converted conv(c.groups);
    EXPECT_EQ(conv.ok, c.note != nullptr) << dv::toUtf8(conv.src.failure.message());
    if (c.note) {
      EXPECT_EQ(conv.items.size(), c.items);
      EXPECT_EQ(notesOf(conv.src), std::string(c.note) + "\n");
    } else {
      EXPECT_NE(dv::toUtf8(conv.src.failure.message()).find(c.refusal), std::string::npos)
          << dv::toUtf8(conv.src.failure.message());
    }
  }
  Converted whole(" 70\n6.0\n");
  ASSERT_EQ(whole.items.size(), 1u);
  EXPECT_EQ(whole.items[0].integer, 6);
  EXPECT_EQ(whole.items[0].kind, dv::RbKind::kShort);
}

// A record of the given items, its lines 10, 20, 30, ...
dv::DxfRecord recordOf(const wchar_t* name, dv::DxfItems items) {
  dv::DxfRecord rec;
  rec.name = name;
  rec.line = 1;
  rec.items = std::move(items);
  for (std::size_t i = 0; i < rec.items.size(); ++i) rec.lines.push_back(static_cast<int>(10 * (i + 1)));
  return rec;
}

struct Pass : ::testing::Test {
  std::string none;
  DxfSource src{none, -1};
  dv::CommonGroupPlacer placer{dv::CommonGroupsFrom::kFile};
  void run(void (*pass)(dv::DxfRecord&, dv::dxfpass::RecordContext&), dv::DxfRecord& rec, const AcRxClass* cls) {
    dv::dxfpass::RecordContext ctx{src, cls, placer};
    pass(rec, ctx);
  }
};

TEST_F(Pass, AMultipleInsertReadsAsAnInsertAndItsScalesOf0As1) {
  dv::DxfRecord rec = recordOf(L"INSERT", {DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(100, L"AcDbMInsertBlock"),
                                            DxfItem::ofReal(41, 0.0), DxfItem::ofReal(43, 0.0), DxfItem::ofInt(70, 2),
                                            DxfItem::ofString(1001, L"APP"), DxfItem::ofReal(1041, 0.0)});
  run(&dv::dxfpass::minsertMarker, rec, AcDbBlockReference::desc());
  run(&dv::dxfpass::insertScaleZero, rec, AcDbBlockReference::desc());
  EXPECT_EQ(rec.items[1].text, L"AcDbBlockReference");
  EXPECT_EQ(rec.items[2].real, 1.0);
  EXPECT_EQ(rec.items[3].real, 1.0);
  EXPECT_EQ(rec.items[6].real, 0.0) << "extended data is left alone";
  EXPECT_EQ(notesOf(src), "INSERT scale factors of 0 (first group 41 at line 31) are read as 1\n");
  EXPECT_EQ(src.notes.counts()[0], 2);
  // Only an INSERT read as an entity.
  dv::DxfRecord other = recordOf(L"INSERT", {DxfItem::ofString(100, L"AcDbMInsertBlock"), DxfItem::ofReal(41, 0.0)});
  run(&dv::dxfpass::minsertMarker, other, AcDbProxyObject::desc());
  run(&dv::dxfpass::insertScaleZero, other, AcDbProxyObject::desc());
  EXPECT_EQ(other.items[0].text, L"AcDbMInsertBlock");
  EXPECT_EQ(other.items[1].real, 0.0);
}

TEST_F(Pass, CommonEntityGroupsAfterTheClassMarkerGoBackWithTheirLines) {
  dv::DxfRecord rec = recordOf(L"LINE", {DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(8, L"A"),
                                          DxfItem::ofString(100, L"AcDbLine"), DxfItem::ofInt(62, 1),
                                          DxfItem::ofReal(39, 2.0), DxfItem::ofInt(370, 5)});
  run(&dv::dxfpass::commonEntityGroups, rec, AcDbLine::desc());
  const int codes[] = {100, 8, 62, 370, 100, 39};
  const int lines[] = {10, 20, 40, 60, 30, 50};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rec.items[i].code, codes[i]);
    EXPECT_EQ(rec.lines[i], lines[i]);
  }
  EXPECT_EQ(notesOf(src),
            "common entity groups written after the class's subclass marker (first group 62 of LINE at line 40) are read "
            "as the entity's\n");
}

TEST_F(Pass, ADimstyleWithoutMarkersGetsThemAfterItsHead) {
  dv::DxfRecord rec = recordOf(L"DIMSTYLE", {DxfItem::ofString(105, L"1A"), DxfItem::ofString(2, L"STANDARD"),
                                              DxfItem::ofString(5, L"")});
  run(&dv::dxfpass::dimstyleMarkers, rec, AcDbDimStyleTableRecord::desc());
  ASSERT_EQ(rec.items.size(), 5u);
  EXPECT_EQ(rec.items[1].text, L"AcDbSymbolTableRecord");
  EXPECT_EQ(rec.items[2].text, L"AcDbDimStyleTableRecord");
  EXPECT_EQ(rec.lines[1], rec.line);
  EXPECT_EQ(notesOf(src), "");
  // With markers, or another record: nothing.
  run(&dv::dxfpass::dimstyleMarkers, rec, AcDbDimStyleTableRecord::desc());
  dv::DxfRecord layer = recordOf(L"LAYER", {DxfItem::ofString(2, L"A")});
  run(&dv::dxfpass::dimstyleMarkers, layer, AcDbLayerTableRecord::desc());
  EXPECT_EQ(rec.items.size() + layer.items.size(), 6u);
}

}  // namespace
