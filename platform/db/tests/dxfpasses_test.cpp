// The reader's stages one at a time: the lexer, and each named repair pass
// on the smallest input that needs it (what it changes, and its note).

#include <cstring>

#include "db/dbcommongroups.h"
#include "db/dbproxy.h"
#include "db/dbspline.h"
#include "db/dbsymtb.h"
#include "db/dbtext.h"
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
  // Refused with the line; a file that is no DXF at all, in one line.
  for (const Refused& r : {Refused{"  0\nSECTION\nABC\nx\n", "line 3: a group code expected, found \"ABC\""},
                           Refused{"  0\nSECTION\n 11111\nx\n", "line 3: 11111 is not a group code"},
                           Refused{"  0\nSECTION\n  2\n", "line 3: the file ends after group code 2"},
                           Refused{std::string("AC1015\0\0\0\x06\x01", 11), "a DWG drawing: save it as DXF to open it here"},
                           Refused{"AC1.50 and the rest", "a DWG drawing: save it as DXF to open it here"},
                           Refused{"%PDF-1.4\n%\xe2\xe3\n", "not a DXF file"},
                           Refused{"11111\nSECTION\n", "not a DXF file"}}) {
    DxfSource bad(r.text, -1);
    EXPECT_FALSE(bad.groups.lex(bad.failure));
    const std::string message = dv::toUtf8(bad.failure.message());
    EXPECT_EQ(message.substr(0, r.message.size()), r.message);
    EXPECT_TRUE(message.rfind("line", 0) == 0 || message == r.message) << "one line, no parse error: " << message;
  }
}

// Binary DXF as its writers lay it out: each group's code (two bytes, or
// one in older files, 255 then two for a larger code) and its value as the
// code's kind says.
std::string binaryDxf(const std::vector<std::pair<int, std::string>>& groups, bool wideCodes) {
  std::string out("AutoCAD Binary DXF\r\n\x1a", 21);
  out.push_back('\0');
  auto little = [&](std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  };
  for (const auto& [code, value] : groups) {
    if (!wideCodes && code < 255) {
      little(static_cast<std::uint64_t>(code), 1);
    } else {
      if (!wideCodes) out.push_back('\xff');
      little(static_cast<std::uint16_t>(code), 2);
    }
    switch (dv::dxfValueKind(code)) {
      case dv::DxfValueKind::kReal:
      case dv::DxfValueKind::kPointX:
      case dv::DxfValueKind::kPointY:
      case dv::DxfValueKind::kPointZ: {
        const double v = std::stod(value);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        little(bits, 8);
        break;
      }
      case dv::DxfValueKind::kInt16: little(static_cast<std::uint64_t>(std::stoll(value)), code >= 290 && code < 300 ? 1 : 2); break;
      case dv::DxfValueKind::kInt32: little(static_cast<std::uint64_t>(std::stoll(value)), 4); break;
      case dv::DxfValueKind::kInt64: little(static_cast<std::uint64_t>(std::stoll(value)), 8); break;
      case dv::DxfValueKind::kBinary:
        out.push_back(static_cast<char>(value.size() / 2));
        for (std::size_t k = 0; k < value.size(); k += 2) out.push_back(static_cast<char>(std::stoi(value.substr(k, 2), nullptr, 16)));
        break;
      default: out += value, out.push_back('\0');
    }
  }
  return out;
}

TEST(DxfLexer, ABinaryFileGivesTheGroupsOfItsAsciiFormWithTheirLines) {
  const std::vector<std::pair<int, std::string>> groups = {
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},   {5, "2F"},        {8, "Lage \xc3\xa4"}, {10, "1.5"},
      {20, "-2.25"},  {30, "0.0"},       {62, "-7"},    {90, "-100000"}, {160, "5000000000"}, {290, "1"},
      {310, "0AFF"},  {1071, "70000"}, {1040, "0.1"}, {0, "EOF"}};
  std::string ascii;
  for (const auto& [code, value] : groups) ascii += std::to_string(code) + "\n" + value + "\n";
  DxfSource text(ascii, -1);
  ASSERT_TRUE(text.groups.lex(text.failure));
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "codes of two bytes" : "codes of one byte");
    const std::string bytes = binaryDxf(groups, wide) + std::string("\0\x1a", 2);
    DxfSource bin(bytes, -1);
    ASSERT_TRUE(bin.groups.lex(bin.failure)) << dv::toUtf8(bin.failure.message());
    EXPECT_TRUE(bin.groups.binary());
    EXPECT_TRUE(bin.groups.bytesAreUtf8());
    EXPECT_EQ(bin.groups.trailingLine(), 0) << "padding after 0 EOF is nothing";
    ASSERT_EQ(bin.groups.size(), text.groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const dv::DxfGroup &b = bin.groups[i], &a = text.groups[i];
      SCOPED_TRACE(groups[i].first);
      EXPECT_EQ(b.code, a.code);
      EXPECT_EQ(bin.groups.lineOf(b), text.groups.lineOf(a));
      EXPECT_EQ(b.zeroValue(), a.zeroValue());
      EXPECT_EQ(bin.groups.text(b), text.groups.text(a)) << "numbers are spelled as the ASCII form spells them";
      double x = 0, y = 0;
      std::int64_t m = 0, n = 0;
      EXPECT_EQ(bin.groups.real(b, x), text.groups.real(a, y));
      EXPECT_EQ(x, y);
      EXPECT_EQ(bin.groups.whole(b, m), text.groups.whole(a, n));
      EXPECT_EQ(m, n);
      if (b.code == 310) {
        std::vector<std::uint8_t> cb, ca;
        EXPECT_TRUE(bin.groups.chunk(b, cb) && text.groups.chunk(a, ca));
        EXPECT_EQ(cb, ca);
      }
    }
  }
  // Cut short or wrong: refused with the line the group has in the ASCII form.
  const std::string whole = binaryDxf(groups, true);
  struct Refused {
    std::string bytes, message;
  };
  for (const Refused& r : {Refused{whole.substr(0, whole.find("ENTITIES") + 3), "line 3: the file ends inside the value of group 2"},
                           Refused{whole.substr(0, whole.find("LINE") - 1), "line 5: the file ends inside a group code"},
                           Refused{binaryDxf({{0, "SECTION"}, {1234, "x"}}, true), "line 3: 1234 is not a group code"},
                           Refused{binaryDxf({{0, "SECTION"}, {10, "1"}}, true).substr(0, 36), "line 3: the file ends inside the value of group 10"},
                           Refused{binaryDxf({{80, "x"}}, true), "not a DXF file"}}) {
    DxfSource bad(r.bytes, -1);
    EXPECT_FALSE(bad.groups.lex(bad.failure));
    EXPECT_EQ(dv::toUtf8(bad.failure.message()).substr(0, r.message.size()), r.message);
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

// A file of R2007 or later is UTF-8; one that is not (a layer "Caf\xE9" in
// Windows-1252) is read as Windows-1252 with one note naming the first
// line that is not, in its ASCII and its binary form alike. Before R2007 a
// file is in its code page, and a file of UTF-8 throughout makes no note.
TEST(DxfFilePasses, AnR2007FileThatIsNotUtf8ReadsAsWindows1252WithANote) {
  const auto groups = [](const char* version, const char* layer) {
    return std::vector<std::pair<int, std::string>>{
        {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
        {0, "LINE"},    {8, "Tool"},   {0, "LINE"},     {8, layer},  {0, "LINE"},   {8, layer},     {0, "ENDSEC"},
        {0, "EOF"}};
  };
  const auto ascii = [](const std::vector<std::pair<int, std::string>>& g) {
    std::string out;
    for (const auto& [code, value] : g) out += std::to_string(code) + "\n" + value + "\n";
    return out;
  };
  struct Case {
    const char* what;
    std::string text;
    const char* notes;
  };
  const char* const note = "the file is of R2007 or later but not UTF-8 (first at line 22): its text is read as Windows-1252\n";
  const Case cases[] = {
      {"ASCII", ascii(groups("AC1021", "Caf\xE9")), note},
      {"binary", binaryDxf(groups("AC1032", "Caf\xE9"), true), note},
      {"UTF-8", ascii(groups("AC1021", "Caf\xC3\xA9")), ""},
      {"R2000", ascii(groups("AC1015", "Caf\xE9")), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Split split(c.text);
    ASSERT_TRUE(split.ok) << dv::toUtf8(split.src.failure.message());
    dv::readDxfVersion(split.src, split.layout);
    EXPECT_EQ(notesOf(split.src), c.notes);
    EXPECT_EQ(split.src.decode(split.src.groups[10]), L"Caf\u00E9");
  }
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
      {"a handle of 0", "  5\n0\n  8\nA\n", 1, "records with handle 0 get new handles", nullptr},
      {"decimal commas, one note", " 40\n-6,63671875\n 10\n1,5\n 20\n2\n", 2,
       "numbers written with a decimal comma (first \"-6,63671875\" at line 4) are read as decimal numbers", nullptr},
      {"a real of rubbish", " 40\n1,5,0\n", 0, nullptr, "line 4: group 40 expects a number, found \"1,5,0\""},
      {"a comma and a point", " 40\n1.5,0\n", 0, nullptr, "line 4: group 40 expects a number, found \"1.5,0\""},
      {"a comma in a whole number", " 70\n1,0\n", 0, nullptr, "line 4: group 70 expects a whole number"},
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
  Converted comma(" 40\n-6,63671875\n 10\n1,5\n 20\n2\n");
  ASSERT_EQ(comma.items.size(), 2u);
  EXPECT_EQ(comma.items[0].real, -6.63671875);
  EXPECT_EQ(comma.items[1].point, AcGePoint3d(1.5, 2.0, 0.0));
  EXPECT_EQ(comma.src.notes.counts()[0], 2);
  Converted whole(" 70\n6.0\n");
  ASSERT_EQ(whole.items.size(), 1u);
  EXPECT_EQ(whole.items[0].integer, 6);
  EXPECT_EQ(whole.items[0].kind, dv::RbKind::kShort);
}

// Points of very old files: coordinates in another order, or missing.
TEST(DxfValueRepairs, PointsWhoseYDoesNotFollowTheirXAreReadByCode) {
  struct Case {
    const char* what;
    const char* groups;
    std::vector<AcGePoint3d> points;  // the point items, in order
    std::vector<int> lines;           // each item's line
    int noteLine;                     // the line the note names; 0: no repair
  };
  const Case cases[] = {
      {"in order: no repair", " 10\n1\n 20\n2\n 30\n3\n", {{1, 2, 3}}, {3}, 0},
      {"10, 11, 20, 21, 30, 31", " 10\n1\n 11\n2\n 20\n3\n 21\n4\n 30\n5\n 31\n6\n 62\n1\n",
       {{1, 3, 5}, {2, 4, 6}}, {3, 5, 15}, 3},
      {"without Y and Z", " 10\n1\n 11\n2\n  8\nA\n", {{1, 0, 0}, {2, 0, 0}}, {3, 5, 7}, 3},
      {"a Y before its X stays a number", " 20\n9\n 10\n1\n 11\n2\n 21\n4\n", {{1, 0, 0}, {2, 4, 0}}, {3, 5, 7}, 5},
      {"extended data keeps its order", " 10\n1\n 11\n2\n 20\n3\n1001\nAPP\n1010\n7\n1020\n8\n",
       {{1, 3, 0}, {2, 0, 0}, {7, 8, 0}}, {3, 5, 9, 11}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Converted conv(c.groups);
    ASSERT_TRUE(conv.ok) << dv::toUtf8(conv.src.failure.message());
    std::vector<AcGePoint3d> points;
    for (const dv::DxfItem& it : conv.items)
      if (it.kind == dv::RbKind::kPoint) points.push_back(it.point);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(conv.lines, c.lines);
    EXPECT_EQ(notesOf(conv.src), c.noteLine ? "point groups out of their order or without Y (first group 10 at line " +
                                                  std::to_string(c.noteLine) + ") are read by their codes\n"
                                            : "");
  }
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

TEST_F(Pass, ASubclassMarkerWithoutANameIsLeftOutWithItsLine) {
  dv::DxfRecord rec = recordOf(
      L"LINE", {DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(100, L"AcDbLine"),
                DxfItem::ofPoint(10, AcGePoint3d(1, 2, 0)), DxfItem::ofString(100, L""),
                DxfItem::ofPoint(11, AcGePoint3d(4, 6, 0)), DxfItem::ofString(100, L""),
                DxfItem::ofString(1001, L"APP"), DxfItem::ofString(1000, L"")});
  run(&dv::dxfpass::emptyMarkers, rec, AcDbLine::desc());
  const int codes[] = {100, 100, 10, 11, 1001, 1000};
  const int lines[] = {10, 20, 30, 50, 70, 80};
  ASSERT_EQ(rec.items.size(), 6u);
  ASSERT_EQ(rec.lines.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rec.items[i].code, codes[i]);
    EXPECT_EQ(rec.lines[i], lines[i]);
  }
  EXPECT_EQ(notesOf(src), "subclass markers without a name (first at line 40) are left out\n");
  EXPECT_EQ(src.notes.counts()[0], 2);
  // A record no class takes keeps its groups as they came.
  dv::DxfRecord proxy = recordOf(L"ODD", {DxfItem::ofString(100, L""), DxfItem::ofInt(70, 1)});
  run(&dv::dxfpass::emptyMarkers, proxy, AcDbProxyEntity::desc());
  EXPECT_EQ(proxy.items.size(), 2u);
}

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

TEST_F(Pass, ASplineNormalOfZeroOrNotOfUnitLengthReadsAsZ) {
  struct Case {
    AcGePoint3d written, read;
  };
  for (const Case& c : {Case{{0, 0, 0}, {0, 0, 1}}, Case{{0, 0, 2}, {0, 0, 1}}, Case{{0, 1, 1}, {0, 0, 1}},
                        Case{{0, 0.707107, 0.707107}, {0, 0.707107, 0.707107}}, Case{{0, 0, -1}, {0, 0, -1}}}) {
    dv::DxfRecord rec = recordOf(L"SPLINE", {DxfItem::ofString(100, L"AcDbSpline"), DxfItem::ofPoint(210, c.written)});
    run(&dv::dxfpass::splineNormal, rec, AcDbSpline::desc());
    EXPECT_EQ(rec.items[1].point, c.read) << c.written.x << "," << c.written.y << "," << c.written.z;
  }
  EXPECT_EQ(notesOf(src), "SPLINE normals that are zero or not of unit length (first at line 20) are read as +Z\n");
  EXPECT_EQ(src.notes.counts()[0], 3);
  // Another entity's normal is its own (made unit as it is read).
  dv::DxfRecord circle = recordOf(L"CIRCLE", {DxfItem::ofPoint(210, AcGePoint3d(0, 0, 2))});
  run(&dv::dxfpass::splineNormal, circle, AcDbCircle::desc());
  EXPECT_EQ(circle.items[0].point, AcGePoint3d(0, 0, 2));
}

TEST_F(Pass, ADimensionWithoutMarkersGetsTheSectionsOfItsKind) {
  const AcGePoint3d p(1, 2, 0);
  // A diameter dimension as a file before R13 writes it, with a handle, a
  // reactor group, a group of no section and extended data.
  dv::DxfRecord rec = recordOf(
      L"DIMENSION", {DxfItem::ofString(5, L"2A"), DxfItem::ofString(102, L"{ACAD_REACTORS"), DxfItem::ofString(330, L"1F"),
                     DxfItem::ofString(102, L"}"), DxfItem::ofString(8, L"DIM"), DxfItem::ofString(2, L"*D1"),
                     DxfItem::ofPoint(10, p), DxfItem::ofInt(70, 3), DxfItem::ofInt(62, 1), DxfItem::ofPoint(15, p),
                     DxfItem::ofReal(40, 0.0), DxfItem::ofInt(99, 7), DxfItem::ofString(1001, L"ACAD"),
                     DxfItem::ofReal(1040, 8.0)});
  run(&dv::dxfpass::dimensionMarkers, rec, AcDbProxyEntity::desc());
  std::vector<int> codes, lines;
  for (std::size_t i = 0; i < rec.items.size(); ++i) {
    codes.push_back(rec.items[i].code);
    lines.push_back(rec.lines[i]);
  }
  EXPECT_EQ(codes, (std::vector<int>{5, 102, 330, 102, 100, 8, 62, 100, 2, 10, 70, 100, 15, 40, 99, 1001, 1040}));
  EXPECT_EQ(lines, (std::vector<int>{10, 20, 30, 40, 1, 50, 90, 1, 60, 70, 80, 1, 100, 110, 120, 130, 140}));
  EXPECT_EQ(rec.items[4].text, L"AcDbEntity");
  EXPECT_EQ(rec.items[7].text, L"AcDbDimension");
  EXPECT_EQ(rec.items[11].text, L"AcDbDiametricDimension");
  EXPECT_EQ(notesOf(src), "");
  // A record with markers, or of another record type, stays as it is.
  const dv::DxfItems marked = rec.items;
  run(&dv::dxfpass::dimensionMarkers, rec, AcDbProxyEntity::desc());
  EXPECT_EQ(rec.items, marked);
  dv::DxfRecord solid = recordOf(L"SOLID", {DxfItem::ofString(8, L"0"), DxfItem::ofPoint(10, p)});
  run(&dv::dxfpass::dimensionMarkers, solid, AcDbProxyEntity::desc());
  EXPECT_EQ(solid.items.size(), 2u);
}

TEST_F(Pass, AnMTextRotationInGroup50WithoutADirectionReadsInDegrees) {
  struct Case {
    const char* what;
    dv::DxfItems items;
    double rotation;  // the 50 after the pass
  };
  const auto mtext = [](std::initializer_list<DxfItem> rest) {
    dv::DxfItems items{DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(100, L"AcDbMText")};
    items.insert(items.end(), rest);
    return items;
  };
  const Case cases[] = {
      {"alone: degrees", mtext({DxfItem::ofReal(50, 90.0)}), kGePi / 2},
      {"a zero direction gives none", mtext({DxfItem::ofPoint(11, AcGePoint3d()), DxfItem::ofReal(50, 180.0)}), kGePi},
      {"a direction before it", mtext({DxfItem::ofPoint(11, AcGePoint3d(0, 1, 0)), DxfItem::ofReal(50, 90.0)}), 90.0},
      {"a direction after it", mtext({DxfItem::ofReal(50, 90.0), DxfItem::ofPoint(11, AcGePoint3d(0, 1, 0))}), 90.0},
      {"a column height", mtext({DxfItem::ofInt(75, 2), DxfItem::ofInt(76, 2), DxfItem::ofReal(50, 30.0)}), 30.0},
      {"in an embedded object", mtext({DxfItem::ofString(101, L"Embedded Object"), DxfItem::ofReal(50, 30.0)}), 30.0},
      // Found by fuzzing: a section the class does not know keeps its 50,
      // which was turned again at each reading.
      {"in another section", mtext({DxfItem::ofString(100, L"AcDbArc"), DxfItem::ofReal(50, 30.0)}), 30.0},
  };
  // A rotation of 0 makes no note; a TEXT's 50 is its own (degrees already).
  dv::DxfRecord zero = recordOf(L"MTEXT", mtext({DxfItem::ofReal(50, 0.0)}));
  run(&dv::dxfpass::mtextRotationDegrees, zero, AcDbMText::desc());
  dv::DxfRecord text = recordOf(L"TEXT", {DxfItem::ofReal(50, 90.0)});
  run(&dv::dxfpass::mtextRotationDegrees, text, AcDbText::desc());
  EXPECT_EQ(text.items[0].real, 90.0);
  EXPECT_EQ(notesOf(src), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dv::DxfRecord rec = recordOf(L"MTEXT", c.items);
    run(&dv::dxfpass::mtextRotationDegrees, rec, AcDbMText::desc());
    const auto at = std::find_if(rec.items.begin(), rec.items.end(), [](const DxfItem& it) { return it.code == 50; });
    EXPECT_DOUBLE_EQ(at->real, c.rotation);
  }
  EXPECT_EQ(notesOf(src), "MTEXT rotations given in group 50 without a direction (first at line 30) are read in degrees\n");
  EXPECT_EQ(src.notes.counts()[0], 2);
}

TEST_F(Pass, AMarkerMissingFromARecordIsAddedWhereItsSectionBegins) {
  struct Case {
    const wchar_t* name;
    const AcRxClass* cls;
    dv::DxfItems items;
    std::size_t at;  // where the marker goes; the record's size: none
    const wchar_t* marker;
  };
  const AcGePoint3d p(1, 2, 0);
  const Case cases[] = {
      {L"TEXT", AcDbText::desc(),
       {DxfItem::ofString(5, L"20"), DxfItem::ofString(8, L"0"), DxfItem::ofString(100, L"AcDbText"),
        DxfItem::ofPoint(10, p), DxfItem::ofReal(40, 2.5), DxfItem::ofString(1, L"Hello")},
       1, L"AcDbEntity"},
      {L"ELLIPSE", AcDbEllipse::desc(),
       {DxfItem::ofString(5, L"110"), DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(8, L"L"),
        DxfItem::ofInt(62, 15), DxfItem::ofPoint(10, p), DxfItem::ofPoint(11, p), DxfItem::ofReal(40, 0.5)},
       4, L"AcDbEllipse"},
      {L"VPORT", AcDbViewportTableRecord::desc(),
       {DxfItem::ofString(5, L"2"), DxfItem::ofString(100, L"AcDbSymbolTableRecord"), DxfItem::ofString(2, L"*ACTIVE"),
        DxfItem::ofInt(70, 0), DxfItem::ofPoint(10, p)},
       2, L"AcDbViewportTableRecord"},
      // Nothing to add: all there, or no markers at all (read by code).
      {L"LINE", AcDbLine::desc(),
       {DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(8, L"0"), DxfItem::ofString(100, L"AcDbLine"),
        DxfItem::ofPoint(10, p)},
       4, nullptr},
      {L"LINE", AcDbLine::desc(), {DxfItem::ofString(8, L"0"), DxfItem::ofPoint(10, p)}, 2, nullptr},
      // A marker the class does not know (misspelt): no sure place.
      {L"LINE", AcDbLine::desc(),
       {DxfItem::ofString(8, L"0"), DxfItem::ofString(100, L"AcDbLi?e"), DxfItem::ofPoint(10, p)}, 3, nullptr},
      // Markers only after an embedded object's 101 are the embedded
      // object's: the record has none of its own (a fuzzed table head whose
      // save did not read back).
      {L"TABLE", AcDbDimStyleTable::desc(),
       {DxfItem::ofString(5, L"A"), DxfItem::ofString(101, L"AcDbSymbolTable"), DxfItem::ofInt(70, 1),
        DxfItem::ofString(100, L"AcDbDimStyleTable")},
       4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.name));
    dv::DxfRecord rec = recordOf(c.name, c.items);
    const std::size_t before = rec.items.size();
    run(&dv::dxfpass::missingMarkers, rec, c.cls);
    ASSERT_EQ(rec.items.size(), before + (c.marker ? 1 : 0));
    ASSERT_EQ(rec.lines.size(), rec.items.size());
    if (!c.marker) continue;
    EXPECT_EQ(rec.items[c.at].code, 100);
    EXPECT_EQ(rec.items[c.at].text, c.marker);
    EXPECT_EQ(rec.lines[c.at], 10 * static_cast<int>(c.at + 1)) << "the line of the group it comes before";
  }
  EXPECT_EQ(notesOf(src), "subclass markers missing from records (first AcDbEntity of TEXT at line 20) are added\n");
  EXPECT_EQ(src.notes.counts()[0], 3);
}

}  // namespace
