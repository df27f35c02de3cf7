// Broken drawing files: each gets a clear error naming the line and what
// was expected, and no drawing at all (never a crash, never half a drawing).

#include <fstream>
#include <functional>
#include <random>

#include "db/tests/dxfcheck.h"

#include "dxftest.h"

using dvtest::DbTest;

namespace {

// The 1-based line where needle starts in text, plus delta; 0 when absent.
int lineOf(const std::string& text, const std::string& needle, int delta = 0) {
  const std::size_t at = text.find(needle);
  if (at == std::string::npos) return 0;
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1 + delta;
}
int lastLine(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return "(" + from + " not found)";
  return text.replace(at, from.size(), to);
}
std::string cutBefore(const std::string& text, const std::string& needle) { return text.substr(0, text.find(needle)); }

class DxfBroken : public DbTest {
 protected:
  // Layer A with a LINE on it, an LWPOLYLINE of two vertices, a 2D POLYLINE,
  // block B inserting block C (a circle), an INSERT of B, xdata.
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_EQ(registerApp(L"APP"), Acad::eOk);
    auto* line = new AcDbLine(AcGePoint3d(3, 7, 0), AcGePoint3d(4, 8, 0));
    line->setLayer(addLayer(L"A"));
    lineId = append(line);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, lineId, AcDb::kForWrite), Acad::eOk);
    resbuf* xd = acutBuildList(1001, L"APP", 1002, L"{", 1000, L"v", 1002, L"}", 0);
    obj->setXData(xd);
    acutRelRb(xd);
    obj->close();
    auto* pl = new AcDbPolyline();
    pl->addVertexAt(0, AcGePoint2d(0, 0), 0.5);
    pl->addVertexAt(1, AcGePoint2d(10, 0));
    plineId = append(pl);
    append(dvtest::new2dPolyline({{0, 0}, {1, 1}}));
    cId = addBlock(L"C");
    appendTo(cId, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5.0));
    bId = addBlock(L"B");
    innerInsertId = appendTo(bId, new AcDbBlockReference(AcGePoint3d(0, 0, 0), cId));
    append(new AcDbBlockReference(AcGePoint3d(1, 1, 0), bId));
    std::wstring msg;
    ASSERT_EQ(dv::writeDxf(db.get(), good, &msg), Acad::eOk) << dv::toUtf8(msg);
    std::unique_ptr<AcDbDatabase> check;
    ASSERT_EQ(dv::readDxf(good, check, &msg), Acad::eOk) << dv::toUtf8(msg);
  }

  // Reading text fails with status and exactly message, making no database.
  void expectBroken(const std::string& text, Acad::ErrorStatus status, const std::string& message) {
    const std::size_t live = dv::liveDatabases().size();
    std::unique_ptr<AcDbDatabase> out;
    std::wstring msg;
    EXPECT_EQ(dv::readDxf(text, out, &msg), status);
    EXPECT_EQ(dv::toUtf8(msg), message);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(dv::liveDatabases().size(), live);
  }

  std::string good;
  AcDbObjectId lineId, plineId, bId, cId, innerInsertId;
};

std::string at(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

TEST_F(DxfBroken, TheFileStructure) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string message;
    Acad::ErrorStatus status;
  };
  const std::string inEntities = cutBefore(good, "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n");
  const std::string noEnd = replaced(good, "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n", "  0\nSECTION\n  2\nBLOCKS\n");
  const std::string noEndtab = replaced(good, "  0\nENDTAB\n  0\nTABLE\n  2\nLTYPE\n", "  0\nTABLE\n  2\nLTYPE\n");
  const std::string noEof = cutBefore(good, "  0\nEOF\n");
  const std::string valueless = inEntities + " 10\n";
  const std::string nul(1, '\0');
  const std::string nulInName = replaced(good, "  0\nTABLE\n  2\nLTYPE\n", "  0\nTABLE" + nul + "x\n  2\nLTYPE\n");
  const std::string nulInEnd = replaced(good, "  0\nEOF\n", "  0\nEOF" + nul + "x\n");
  // Values of records holding a NUL: a layer's name, the layer a LINE is on,
  // its 102 groups and its xdata's application.
  const std::string layer = dv::toUtf8(dv::findSymbol(db.get(), AcDb::kLayerTable, L"A").handle().text());
  const std::string layerHead = "  0\nLAYER\n  5\n" + layer + "\n";
  const std::string line = dv::toUtf8(lineId.handle().text());
  const std::string lineHead = "  0\nLINE\n  5\n" + line + "\n";
  const std::string lineOwner = lineHead + "330\n" + dv::toUtf8(db->modelSpaceId().handle().text()) + "\n";
  const std::string layerNamed = replaced(good, "  2\nA\n 70\n", "  2\nN" + nul + "L\n 70\n");
  const std::string onLayer = replaced(good, lineOwner + "100\nAcDbEntity\n  8\nA\n",
                                       lineOwner + "100\nAcDbEntity\n  8\nN" + nul + "L\n");
  const std::string groupNeither = replaced(good, lineHead + "330\n", lineHead + "102\n}" + nul + "x\n330\n");
  const std::string groupInside =
      replaced(good, lineHead + "330\n", lineHead + "102\n{R" + nul + "x\n102\n{A" + nul + "y\n102\n}\n102\n}\n330\n");
  const std::string groupOpen = replaced(good, lineHead + "330\n", lineHead + "102\n{R" + nul + "x\n330\n");
  const std::string appNamed = replaced(good, "1001\nAPP\n", "1001\nAPP" + nul + "X\n");
  const Case cases[] = {
      {"empty", "", 0, "the file ends without 0 EOF", Acad::eEndOfFile},
      {"truncated inside a section", inEntities, lastLine(inEntities),
       "the file ends inside section \"ENTITIES\": 0 ENDSEC expected", Acad::eEndOfFile},
      {"truncated after a group code", valueless, lastLine(valueless),
       "the file ends after group code 10: its value is missing", Acad::eEndOfFile},
      {"no EOF", noEof, lastLine(noEof), "the file ends without 0 EOF", Acad::eEndOfFile},
      {"a section without its end", noEnd, lineOf(noEnd, "  0\nSECTION\n  2\nBLOCKS\n"),
       "0 ENDSEC of section \"TABLES\" expected, found 0 \"SECTION\"", Acad::eBadDxfSequence},
      {"a table without its end", noEndtab, lineOf(noEndtab, "  0\nTABLE\n  2\nLTYPE\n"),
       "0 ENDTAB of table VPORT expected, found 0 TABLE", Acad::eBadDxfSequence},
      {"something before the first section", "  8\nA\n" + good, 1, "0 SECTION expected, found group 8",
       Acad::eBadDxfSequence},
      // A NUL would end the message there ("found 0 TABLE"): it is shown,
      // where a name is given as it is and where it is quoted.
      {"a table head named TABLE, a NUL and more", nulInName, lineOf(nulInName, "  0\nTABLE" + nul),
       "0 TABLE expected, found 0 TABLE\\0x", Acad::eBadDxfSequence},
      {"an end named EOF, a NUL and more", nulInEnd, lineOf(nulInEnd, "  0\nEOF" + nul),
       "0 SECTION or 0 EOF expected, found 0 \"EOF\\0x\"", Acad::eBadDxfSequence},
      {"a layer named N, a NUL and L", layerNamed, lineOf(layerNamed, layerHead),
       "LAYER " + layer + ": record name N\\0L refused", Acad::eInvalidSymbolTableName},
      // Not put on a layer "N" made for it, the name cut at the NUL.
      {"a LINE on a layer named N, a NUL and L", onLayer, lineOf(onLayer, lineHead),
       "LINE " + line + ": layer N\\0L does not exist", Acad::eInvalidLayer},
      {"a 102 group that neither opens nor closes, with a NUL", groupNeither, lineOf(groupNeither, lineHead),
       "LINE " + line + ": a 102 group opens with {NAME or closes with }, found }\\0x", Acad::eBadDxfSequence},
      {"a 102 group with a NUL opened inside another", groupInside, lineOf(groupInside, lineHead),
       "LINE " + line + ": the 102 group {A\\0y opens inside {R\\0x (102 } expected)", Acad::eBadDxfSequence},
      {"a 102 group with a NUL that does not close", groupOpen, lineOf(groupOpen, lineHead),
       "LINE " + line + ": the 102 group {R\\0x is not closed (102 } expected)", Acad::eBadDxfSequence},
      {"an xdata application named APP, a NUL and X", appNamed, lineOf(appNamed, lineHead),
       "xdata application name APP\\0X of object " + line + " is not valid", Acad::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectBroken(c.text, c.status, c.line ? at(c.line, c.message) : c.message);
  }
}

TEST_F(DxfBroken, GroupCodesAndValues) {
  struct Case {
    const char* what;
    std::string text;
    std::string anchor;  // the line named is where this starts in the text, plus delta
    int delta;
    const char* message;
    Acad::ErrorStatus status;
  };
  const std::string circleRadius = " 40\n5.0\n";
  const Case cases[] = {
      {"a code line that is no number", replaced(good, "  0\nLINE\n", "abc\nLINE\n"), "abc\nLINE\n", 0,
       "a group code expected, found \"abc\"", Acad::eInvalidDxfCode},
      {"an empty code line", replaced(good, "  0\nLINE\n", "\n  0\nLINE\n"), "\n  0\nLINE\n", 0,
       "a group code expected, found \"\"", Acad::eInvalidDxfCode},
      {"a code no group has", replaced(good, " 10\n3.0\n", "2000\n3.0\n"), "2000\n", 0, "2000 is not a group code",
       Acad::eInvalidDxfCode},
      {"a real that is no number", replaced(good, circleRadius, " 40\nfive\n"), "five\n", 0,
       "group 40 expects a number, found \"five\"", Acad::eBadDxfSequence},
      // Comments (999) take their two lines too: the line named counts them.
      {"a real that is no number after comments",
       replaced(replaced(replaced(good, circleRadius, " 40\nfive\n"), "  0\nSECTION\n", "999\nnote\n  0\nSECTION\n"),
                "  0\nLINE\n", "999\nnote\n999\n\n  0\nLINE\n"),
       "five\n", 0, "group 40 expects a number, found \"five\"", Acad::eBadDxfSequence},
      {"a Y that is no number", replaced(good, " 10\n3.0\n 20\n7.0\n", " 10\n3.0\n 20\n7;5\n"), "7;5\n", 0,
       "group 20 expects a number, found \"7;5\"", Acad::eBadDxfSequence},
      {"a 16-bit integer out of range", replaced(good, "$LUNITS\n 70\n2\n", "$LUNITS\n 70\n99999\n"), "99999\n", 0,
       "group 70 expects a whole number from -32768 to 32767, found \"99999\"", Acad::eBadDxfSequence},
      {"a handle that is no handle", replaced(good, "  5\n" + dv::toUtf8(lineId.handle().text()) + "\n330", "  5\nZZ\n330"),
       "ZZ\n330", 0, "a handle (1 to 16 hexadecimal digits, not 0) expected, found \"ZZ\"", Acad::eBadDxfSequence},
      {"binary data that is not hexadecimal", replaced(good, "1000\nv\n", "1000\nv\n1004\n0G\n"), "0G\n", 0,
       "group 1004 expects hexadecimal bytes, found \"0G\"", Acad::eBadDxfSequence},
      {"a header variable without $", replaced(good, "$ACADVER", "ACADVER"), "ACADVER", 0,
       "a header variable's name ($NAME) expected, found \"ACADVER\"", Acad::eBadDxfSequence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectBroken(c.text, c.status, at(lineOf(c.text, c.anchor, c.delta), c.message));
  }
}

TEST_F(DxfBroken, RecordsAndWhatTheyName) {
  struct Case {
    const char* what;
    std::string text;
    std::string anchor;  // the line named is where this starts, plus delta
    int delta;
    std::string message;
    Acad::ErrorStatus status;
  };
  const std::string line = dv::toUtf8(lineId.handle().text());
  const std::string pline = dv::toUtf8(plineId.handle().text());
  const std::string lineRecord = "  0\nLINE\n  5\n" + line + "\n";
  const std::string plineRecord = "  0\nLWPOLYLINE\n  5\n" + pline + "\n";
  const std::string ms = dv::toUtf8(db->modelSpaceId().handle().text());
  const std::string seqEnd = good.substr(good.find("  0\nSEQEND\n"),
                                         good.find("  0\n", good.find("  0\nSEQEND\n") + 1) - good.find("  0\nSEQEND\n"));
  const std::string noSeqEnd = replaced(good, seqEnd, "");
  const Case cases[] = {
      {"an LWPOLYLINE count that disagrees with its vertices",
       replaced(good, " 90\n2\n", " 90\n3\n"), plineRecord, 0,
       "LWPOLYLINE " + pline + ": LWPOLYLINE count 90 is 3 but 2 vertices follow", Acad::eBadDxfSequence},
      {"a 102 group opened inside another",
       replaced(good, lineRecord + "330\n", lineRecord + "102\n{ACAD_REACTORS\n102\n{APP\n330\n" + ms + "\n102\n}\n102\n}\n330\n"),
       lineRecord, 0, "LINE " + line + ": the 102 group {APP opens inside {ACAD_REACTORS (102 } expected)",
       Acad::eBadDxfSequence},
      {"xdata whose braces do not close", replaced(good, "1000\nv\n1002\n}\n", "1000\nv\n"), lineRecord, 0,
       "LINE " + line + ": extended data is not well formed", Acad::eBadDxfSequence},
      {"a 102 group that does not close",
       replaced(good, lineRecord + "330\n", lineRecord + "102\n{ACAD_REACTORS\n330\n" + ms + "\n101\n}\n330\n"),
       lineRecord, 0, "LINE " + line + ": the 102 group {ACAD_REACTORS is not closed (102 } expected)",
       Acad::eBadDxfSequence},
      {"a 102 group that neither opens nor closes",
       replaced(good, lineRecord + "330\n", lineRecord + "102\n}>>\n330\n"), lineRecord, 0,
       "LINE " + line + ": a 102 group opens with {NAME or closes with }, found }>>", Acad::eBadDxfSequence},
      {"a subclass that comes twice (each save would write the record anew)",
       replaced(good, "100\nAcDbLine\n", "100\nAcDbLine\n100\nAcDbLine\n"), lineRecord, 0,
       "LINE " + line + ": the subclass marker AcDbLine comes twice", Acad::eBadDxfSequence},
      // Markers name a class's sections in any case: one in another case is
      // the same marker again, after the class's marker or before it (a
      // fuzzer's dictionary: the first taken as the class's, the second's
      // section was kept and written after the class's own under the same
      // name, which the next read refused).
      {"a subclass that comes again in another case",
       replaced(good, "100\nAcDbLine\n", "100\nAcDbLine\n100\nACDBLINE\n"), lineRecord, 0,
       "LINE " + line + ": the subclass marker ACDBLINE comes twice", Acad::eBadDxfSequence},
      {"a subclass that comes first in another case",
       "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nA\n330\n0\n100\nAcDbDictionARY\n100\nAcDbDictionary\n  0\nENDSEC\n"
       "  0\nEOF\n",
       "  0\nDICTIONARY\n", 0, "DICTIONARY A: the subclass marker AcDbDictionary comes twice", Acad::eBadDxfSequence},
      {"a VERTEX on its own", replaced(good, lineRecord, "  0\nVERTEX\n  5\n" + line + "\n"),
       "  0\nVERTEX\n", 0, "VERTEX without a POLYLINE or INSERT before it", Acad::eBadDxfSequence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectBroken(c.text, c.status, at(lineOf(c.text, c.anchor, c.delta), c.message));
  }
  // The SEQEND case names what came instead.
  {
    SCOPED_TRACE("no SEQEND");
    const int polyline = lineOf(noSeqEnd, "  0\nPOLYLINE\n");
    const std::size_t after = noSeqEnd.find("  0\n", noSeqEnd.rfind("  0\nVERTEX\n") + 1);
    const int next = lineOf(noSeqEnd, noSeqEnd.substr(after, 40));
    const std::string found = noSeqEnd.substr(after + 4, noSeqEnd.find('\n', after + 4) - after - 4);
    expectBroken(noSeqEnd, Acad::eBadDxfSequence,
                 at(next, "VERTEX or SEQEND expected after POLYLINE at line " + std::to_string(polyline) + ", found 0 " +
                              found));
  }
}

TEST_F(DxfBroken, ABlockThatInsertsItself) {
  const std::string inner = dv::toUtf8(innerInsertId.handle().text());
  const std::string innerRecord = "  0\nINSERT\n  5\n" + inner + "\n330\n" + dv::toUtf8(bId.handle().text()) +
                                  "\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\n";
  // Directly: B's INSERT names B.
  const std::string direct = replaced(good, innerRecord + "C\n", innerRecord + "B\n");
  expectBroken(direct, Acad::eSelfReference, at(lineOf(direct, innerRecord), "INSERT " + inner + ": block B inserts itself"));

  // Through another block: C inserts B, which inserts C.
  const AcDbObjectId back = appendTo(cId, new AcDbBlockReference(AcGePoint3d(0, 0, 0), bId));
  std::string cycle;
  ASSERT_EQ(dv::writeDxf(db.get(), cycle), Acad::eOk);
  const std::string backRecord = "  0\nINSERT\n  5\n" + dv::toUtf8(back.handle().text()) + "\n";
  expectBroken(cycle, Acad::eSelfReference,
               at(lineOf(cycle, backRecord), "INSERT " + dv::toUtf8(back.handle().text()) +
                                                 ": block B inserts itself (B -> C -> B)"));
}

TEST(DxfFileErrors, AMissingFileAFolderOrADevice) {
  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  const auto dir = dvtest::dxfOutputDir("missing");
  EXPECT_EQ(dv::readDxfFile(dir / "nothing.dxf", db, &msg), Acad::eFileNotFound);
  EXPECT_EQ(msg, L"cannot open " + (dir / "nothing.dxf").wstring() + L": there is no such file");
  // A folder is not "no such file", and a device is never read (/dev/zero
  // would be read until memory runs out).
  EXPECT_EQ(dv::readDxfFile(dir, db, &msg), Acad::eFileAccessErr);
  EXPECT_EQ(msg, L"it is a folder, not a drawing file");
  EXPECT_EQ(dv::readDxfFile("/dev/zero", db, &msg), Acad::eFileAccessErr);
  EXPECT_EQ(msg, L"it is not a regular file");
  EXPECT_EQ(db, nullptr);
}

// Found by fuzzing: a stray group 2 in a BLOCK's entity section made the
// reader add a block record of that name with no BLOCK or ENDBLK, and the
// drawing, read without complaint, could not be saved.
TEST_F(DxfBroken, AStrayNameInABlocksEntitySectionNamesNoBlock) {
  // The BLOCK record of block B: its entity section gets a "2 STRAY".
  std::size_t at = good.find("  2\nBLOCKS\n");
  std::size_t end = at;
  do {
    at = good.find("  0\nBLOCK\n", end);
    ASSERT_NE(at, std::string::npos);
    end = good.find("\n  0\n", at + 1);
  } while (good.substr(at, end - at).find("\n  2\nB\n") == std::string::npos);
  std::string text = good;
  text.insert(good.find("100\nAcDbEntity\n", at) + std::string("100\nAcDbEntity\n").size(), "  2\nSTRAY\n");
  std::unique_ptr<AcDbDatabase> read;
  std::wstring msg;
  ASSERT_EQ(dv::readDxf(text, read, &msg), Acad::eOk) << dv::toUtf8(msg);
  EXPECT_TRUE(dv::findSymbol(read.get(), AcDb::kBlockTable, L"STRAY").isNull());
  std::string saved;
  EXPECT_EQ(dv::writeDxf(read.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
}

// Found by fuzzing: a kept group 3 before an extension-dictionary group
// whose dictionary the file lacks. The writer took the 3 for a dictionary
// entry's name and cut it back with the group, then cut the group back to
// a place past the end, writing NUL bytes that no reader takes.
TEST_F(DxfBroken, AKeptThreeBeforeAnEmptiedGroupIsWrittenWhole) {
  const std::string line = dv::toUtf8(lineId.handle().text());
  const std::string head = "  0\nLINE\n  5\n" + line + "\n";
  const std::string text =
      replaced(good, head, head + "  3\n2F\n102\n{ACAD_XDICTIONARY\n360\nFFFF0\n102\n}\n");
  std::unique_ptr<AcDbDatabase> read;
  std::wstring msg;
  ASSERT_EQ(dv::readDxf(text, read, &msg), Acad::eOk) << dv::toUtf8(msg);
  std::string saved;
  ASSERT_EQ(dv::writeDxf(read.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
  EXPECT_EQ(saved.find('\0'), std::string::npos);
  EXPECT_NE(saved.find(head + "  3\n2F\n"), std::string::npos);
  std::unique_ptr<AcDbDatabase> again;
  EXPECT_EQ(dv::readDxf(saved, again, &msg), Acad::eOk) << dv::toUtf8(msg);
}

// A fuzzer's file (platform/db/tests/data) read, saved, read back and
// saved again.
struct SavedTwice {
  std::unique_ptr<AcDbDatabase> read;
  std::string first, second;
};
void saveTwice(const char* fixture, SavedTwice& out) {
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(std::string(DORVANE_SOURCE_DIR) + "/platform/db/tests/data/" + fixture, out.read, &msg),
            Acad::eOk)
      << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxf(out.read.get(), out.first, &msg), Acad::eOk) << dv::toUtf8(msg);
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxf(out.first, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxf(back.get(), out.second, &msg), Acad::eOk) << dv::toUtf8(msg);
}

// Found by fuzzing (the file is the fuzzer's): a dimension style whose text
// style pointer names nothing the file holds lost it at the first save and
// wrote "340 0" at the second, so no two saves agreed.
TEST(DxfFuzzFindings, ADimensionStyleWithoutItsTextStyleSavesTheSameEachTime) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-dimstyle-textstyle.dxf", saved));
  const std::string& first = saved.first;
  const std::string& second = saved.second;
  auto count340 = [](const std::string& t) {
    std::size_t n = 0;
    for (std::size_t at = t.find("\n340\n"); at != std::string::npos; at = t.find("\n340\n", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count340(first), count340(second));
}

// Found by fuzzing (the file is the fuzzer's): a TEXT whose second AcDbText
// section follows a stray 101 group kept that group ahead of the section it
// writes after its first, so the saved file read the section's marker as
// part of the embedded object and refused it ("the subclass marker AcDbText
// comes twice"). Saved and opened again and again, the file stays the same.
TEST(DxfFuzzFindings, ATextWithAStray101SavesAndOpensTheSameEachTime) {
  std::unique_ptr<AcDbDatabase> read;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(std::string(DORVANE_SOURCE_DIR) + "/platform/db/tests/data/fuzz-text-after-101.dxf", read,
                            &msg),
            Acad::eOk)
      << dv::toUtf8(msg);
  std::string first;
  ASSERT_EQ(dv::writeDxf(read.get(), first, &msg), Acad::eOk) << dv::toUtf8(msg);
  // The embedded groups stand after the class's second section.
  EXPECT_NE(first.find("100\nAcDbText\n101\nAcDbText\n 73\n1\n"), std::string::npos);
  std::string saved = first;
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<AcDbDatabase> back;
    ASSERT_EQ(dv::readDxf(saved, back, &msg), Acad::eOk) << "round " << round << ": " << dv::toUtf8(msg);
    std::string again;
    ASSERT_EQ(dv::writeDxf(back.get(), again, &msg), Acad::eOk) << dv::toUtf8(msg);
    EXPECT_EQ(again, first) << "round " << round;
    saved = again;
  }
}

TEST_F(DxfBroken, RandomDamageNeverCrashesAndWhatOpensSavesAndOpensAgain) {
  // Lines deleted, doubled, swapped, replaced by odd values, the file cut:
  // each damaged file gives an error with a message, or a drawing that
  // saves and opens again. The sanitizers watch for the rest.
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = good.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(good.substr(at, nl - at));
  const char* odd[] = {"277", "-99999", "1e308", "-1", "0", "40000", "2147483647", "1e-320", "  0", "SECTION", ""};
  std::mt19937 rng(20240611);
  int opened = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> m = lines;
    for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n && !m.empty(); ++k) {
      const std::size_t i = rng() % m.size();
      switch (rng() % 5) {
        case 0: m.erase(m.begin() + static_cast<long>(i)); break;
        case 1: m.insert(m.begin() + static_cast<long>(i), m[i]); break;
        case 2: std::swap(m[i], m[(i + 2) % m.size()]); break;
        case 3: m[i] = odd[rng() % std::size(odd)]; break;
        default: m.resize(i); break;
      }
    }
    std::string text;
    for (const std::string& l : m) text += l + "\n";
    std::unique_ptr<AcDbDatabase> out;
    std::wstring msg;
    if (dv::readDxf(text, out, &msg) != Acad::eOk) {
      EXPECT_FALSE(msg.empty()) << text;
      continue;
    }
    ++opened;
    std::string saved;
    ASSERT_EQ(dv::writeDxf(out.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg) << "\n" << text;
    std::unique_ptr<AcDbDatabase> again;
    ASSERT_EQ(dv::readDxf(saved, again, &msg), Acad::eOk) << dv::toUtf8(msg) << "\n" << saved;
  }
  EXPECT_GT(opened, 0);
}

TEST_F(DxfBroken, TheCheckerFindsWhatEzdxfLetsPass) {
  // One file with each fault that ezdxf reads without a word.
  const std::string line = dv::toUtf8(lineId.handle().text());
  const std::string pline = dv::toUtf8(plineId.handle().text());
  const std::string lineRecord = "  0\nLINE\n  5\n" + line + "\n330\n";
  const std::string layerTable = dv::toUtf8(db->layerTableId().handle().text());
  const std::string ltypeTable = dv::toUtf8(db->linetypeTableId().handle().text());
  const std::string layerA = dv::toUtf8(dv::findSymbol(db.get(), AcDb::kLayerTable, L"A").handle().text());
  std::string text = good;
  const std::string ms = dv::toUtf8(db->modelSpaceId().handle().text());
  text = replaced(text, lineRecord + ms + "\n100\nAcDbEntity\n  8\nA\n", lineRecord + "FFFF\n100\nAcDbEntity\n  8\nNOPE\n");
  text = replaced(text, "1001\nAPP\n", "1001\nNOAPP\n");
  text = replaced(text, " 90\n2\n", " 90\n3\n");
  text = replaced(text, "  0\nLWPOLYLINE\n  5\n" + pline + "\n", "  0\nLWPOLYLINE\n  5\n" + line + "\n");
  text = replaced(text, "  0\nLAYER\n  5\n" + layerA + "\n330\n" + layerTable + "\n",
                  "  0\nLAYER\n  5\n" + layerA + "\n330\n" + ltypeTable + "\n");
  const auto dir = dvtest::dxfOutputDir("checker");
  std::ofstream(dir / "faults.dxf", std::ios::binary) << text;
  const dvtest::DxfCheckResult r = dvtest::runDxfCheck((dir / "faults.dxf").string());
  EXPECT_EQ(r.status, 1);
  auto reported = [&](const std::string& what) {
    return r.output.find(what) != std::string::npos ? ::testing::AssertionSuccess()
                                                      : ::testing::AssertionFailure() << what << " not in:\n" << r.output;
  };
  const int lineAt = lineOf(text, lineRecord);
  EXPECT_TRUE(reported("line " + std::to_string(lineAt) + ": LINE " + line + ": owner FFFF names no object"));
  EXPECT_TRUE(reported("line " + std::to_string(lineAt) + ": LINE " + line + ": layer 'NOPE' is not in the LAYER table"));
  EXPECT_TRUE(reported("xdata application 'NOAPP' is not in the APPID table"));
  EXPECT_TRUE(reported(": LWPOLYLINE " + line + ": count 90 is 3 but 2 vertices follow"));
  EXPECT_TRUE(reported(": LWPOLYLINE: handle " + line + " is used twice (also at line " + std::to_string(lineAt) + ")"));
  EXPECT_TRUE(reported(": LAYER " + layerA + ": owner " + ltypeTable + ", expected " + layerTable +
                       " (a table record is owned by its TABLE)"));

  // What ezdxf itself refuses, and a file that is not there.
  std::ofstream(dir / "cut.dxf", std::ios::binary) << good.substr(0, good.size() / 2);
  const dvtest::DxfCheckResult cut = dvtest::runDxfCheck((dir / "cut.dxf").string());
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.output.find("ezdxf cannot read the file"), std::string::npos) << cut.output;
  EXPECT_EQ(dvtest::runDxfCheck((dir / "none.dxf").string()).status, 2);
}

// Found by fuzzing (the files are the fuzzer's, the second cut down): an
// entity with "6 ByLayer" in its entity section and a second group 6 kept
// elsewhere: behind its class's marker (an MTEXT), or in the head before
// any marker (a POINT of an R12-like file). The save left the default
// linetype out, so the next open read the stray 6 as the linetype and made
// a record for it: no two saves agreed. The entity's own value is written.
TEST(DxfFuzzFindings, AStrayCommonGroupOutsideTheEntitySectionStaysWhereItWas) {
  struct Case {
    const char* fixture;
    const wchar_t* strayName;
    const char* written;  // the entity's own linetype, before its class's marker
  };
  for (const Case& c : {
           Case{"fuzz-stray-linetype.dxf", L"62.88889300318722", "  6\nByLayer\n100\nAcDbMText\n"},
           Case{"fuzz-stray-linetype-head.dxf", L"6c", "  6\nByLayer\n100\nAcDbPoint\n"},
       }) {
    SCOPED_TRACE(c.fixture);
    SavedTwice saved;
    ASSERT_NO_FATAL_FAILURE(saveTwice(c.fixture, saved));
    EXPECT_EQ(saved.first, saved.second);
    std::unique_ptr<AcDbDatabase> back;
    ASSERT_EQ(dv::readDxf(saved.first, back), Acad::eOk);
    EXPECT_TRUE(dv::findSymbol(back.get(), AcDb::kLinetypeTable, c.strayName).isNull());
    EXPECT_NE(saved.second.find(c.written), std::string::npos);
  }
}

// Found by fuzzing (the file is cut down from the fuzzer's): a subclass
// marker without a name in the middle of an entity. Its groups were kept
// as a section of their own under the empty name, which also names the
// head before the first marker, so the save wrote them before AcDbEntity
// and the next open refused the record. The empty marker is left out and
// its groups are the line's, as other readers take them.
TEST(DxfFuzzFindings, ASubclassMarkerWithoutANameIsLeftOut) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-empty-marker.dxf", saved));
  EXPECT_EQ(saved.first, saved.second);
  EXPECT_EQ(saved.first.find("100\n\n"), std::string::npos);
  AcDbObjectId id;
  ASSERT_EQ(saved.read->getAcDbObjectId(id, false, AcDbHandle(0x5D)), Acad::eOk);
  const auto* line = AcDbLine::cast(dv::peekObject(id));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->startPoint(), AcGePoint3d(1, 2, 0));
  EXPECT_EQ(line->endPoint(), AcGePoint3d(4, 6, 0));
}

// Found by fuzzing (the file is cut down from the fuzzer's): a HATCH
// without subclass markers holding nothing but its owner. A record without
// markers is read by code from its first group, so the hatch took the
// owner's 330 for a boundary's object; the save left that pointer out and
// wrote an empty hatch section, which the next open filled with the usual
// structure. The owner is not the hatch's: it has the usual structure from
// the first read on.
TEST(DxfFuzzFindings, AMarkerlessHatchDoesNotTakeItsOwnerForItsOwnPointer) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-markerless-hatch.dxf", saved));
  EXPECT_EQ(saved.first, saved.second);
  EXPECT_NE(saved.first.find("AcDbHatch\n 10\n"), std::string::npos);
}

// A section under an empty marker that a list brings (no reader pass
// sees a list) is kept at the end of the object's own data, where a save
// writes it and the next open finds it again.
TEST(DxfFuzzFindings, AListsSectionUnderAnEmptyMarkerIsKeptAtTheEnd) {
  std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>();
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(ms->appendAcDbEntity(id, line), Acad::eOk);
  ms->close();
  AcDbDxfFiler in({DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(8, L"0"), DxfItem::ofString(100, L"AcDbLine"),
                   DxfItem::ofPoint(10, AcGePoint3d(0, 0, 0)), DxfItem::ofPoint(11, AcGePoint3d(1, 0, 0)),
                   DxfItem::ofString(100, L""), DxfItem::ofReal(40, 2.5)},
                  AcDb::kBagFiler, db.get());
  ASSERT_EQ(line->dxfIn(&in), Acad::eOk);
  line->close();
  std::string first, second;
  std::wstring msg;
  ASSERT_EQ(dv::writeDxf(db.get(), first, &msg), Acad::eOk) << dv::toUtf8(msg);
  const std::size_t at = first.find("\nLINE\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(first.find("AcDbLine", at), first.find("100\n\n 40\n2.5\n", at));
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxf(first, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxf(back.get(), second, &msg), Acad::eOk) << dv::toUtf8(msg);
}

// The named-object dictionary lists the group dictionary of the handle
// given, and owns it.
void expectGroupDictionary(AcDbDatabase* db, const wchar_t* handle) {
  const auto* nod = AcDbDictionary::cast(dv::peekObject(db->namedObjectsDictionaryId()));
  ASSERT_NE(nod, nullptr);
  AcDbObjectId groups;
  ASSERT_EQ(nod->getAt(L"ACAD_GROUP", groups), Acad::eOk);
  EXPECT_EQ(groups.handle().text(), handle);
  EXPECT_EQ(dv::peekObject(groups)->ownerId(), nod->objectId());
}

// Found by fuzzing (the file is the fuzzer's): the group dictionary names
// itself as its owner. The save follows owners, so it left the dictionary
// out, and the next open made a new one. An object cannot own itself: the
// dictionary that lists it takes it.
TEST(DxfFuzzFindings, AnObjectThatNamesItselfAsOwnerBelongsToItsDictionary) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-self-owned-dictionary.dxf", saved));
  ASSERT_NO_FATAL_FAILURE(expectGroupDictionary(saved.read.get(), L"D"));
  EXPECT_EQ(saved.first, saved.second);
}

// Found by fuzzing (the file is the fuzzer's): a record of an unknown type
// in model space whose kept groups carry another entity's "330 18" and
// "67 1". The reader took the record's last 67, so the entity moved to paper
// space when the saved file was opened again. The flag belongs to the
// entity's common section; one among a class's own groups is kept as data.
TEST(DxfFuzzFindings, APaperSpaceFlagAmongAProxysGroupsLeavesItInModelSpace) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-proxy-paper-flag.dxf", saved));
  std::unique_ptr<AcDbDatabase> back;
  std::wstring msg;
  ASSERT_EQ(dv::readDxf(saved.first, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  const AcDbObject* proxy = back->objectAt(0x16);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->ownerId(), back->modelSpaceId());
  EXPECT_EQ(saved.first, saved.second);
}

// Found by fuzzing (the file is the fuzzer's): a POLYLINE with a vertex's
// marker (kept as a proxy) and no vertices before its SEQEND. The save left
// a lone SEQEND out, as for a block reference without attributes, and the
// saved file did not open ("SEQEND expected after the VERTEX records").
TEST(DxfFuzzFindings, AProxyPolylineWithoutVerticesKeepsItsSequenceEnd) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-proxy-polyline-without-vertices.dxf", saved));
  const std::size_t head = saved.first.find("  0\nPOLYLINE\n  5\n3B\n");
  ASSERT_NE(head, std::string::npos);
  const std::size_t next = saved.first.find("  0\n", head + 1);
  ASSERT_NE(next, std::string::npos);
  EXPECT_EQ(std::string_view(saved.first).substr(next, 11), "  0\nSEQEND\n");
  EXPECT_EQ(saved.first, saved.second);
}

// Found by fuzzing (the fuzzer's file, cut down to the groups that matter):
// a BLOCK record without markers holding an embedded object (101) with a
// group 6 in it. The 6 was kept as the entity's own and written before the
// block's marker, where the next open took it for the linetype.
TEST(DxfFuzzFindings, ACommonCodeInsideAMarkerlessEmbeddedObjectStaysInIt) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-markerless-embedded-object.dxf", saved));
  EXPECT_NE(saved.first.find("101\n.\n  6\n\n  0\nENDBLK\n"), std::string::npos);
  EXPECT_EQ(saved.first, saved.second);
}

// Found by fuzzing (the fuzzer's file, cut down to the groups that matter):
// the group dictionary's owner is a record of an unknown type that has no
// owner itself. The save follows owners, so it left both out, with the
// named-object dictionary's entry, and the next open made a new group
// dictionary. The dictionary that lists it, which the save writes, takes it.
TEST(DxfFuzzFindings, AnObjectWhoseOwnersAreNotSavedBelongsToItsDictionary) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-dictionary-entry-owned-by-orphan.dxf", saved));
  ASSERT_NO_FATAL_FAILURE(expectGroupDictionary(saved.read.get(), L"C"));
  EXPECT_NE(saved.first.find("  0\nDICTIONARY\n  5\nC\n"), std::string::npos);
  EXPECT_EQ(saved.first, saved.second);
}

// Found by fuzzing (cut down to the groups that matter): the name of a
// section the reader does not know, in a file of code page 932, was decoded
// before the header's code page was known. Its half-width katakana came in
// as a degree sign, which each save and open turned into other characters.
TEST(DxfFuzzFindings, AnUnknownSectionsNameIsReadInTheFilesCodePage) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-section-name-in-code-page.dxf", saved));
  const auto& sections = saved.read->headerVars().sections;
  ASSERT_TRUE(sections && sections->size() == 1);
  EXPECT_EQ(sections->front().first, std::wstring(L"CLA\0`\uFF70\0\u00810SSES", 13));
  EXPECT_NE(saved.first.find("`\xB0"), std::string::npos);
  EXPECT_EQ(saved.first, saved.second);
}

// Found by fuzzing (the file is the fuzzer's): "0 BLOcK" among a block's
// entities. Classes are found by name in any case, so it was made a block
// head and saved as "0 BLOCK", which the next open took for the start of
// another block. It is kept as it came, in its own spelling.
TEST(DxfFuzzFindings, AMixedCaseBlockHeadAmongEntitiesIsKeptAsItCame) {
  SavedTwice saved;
  ASSERT_NO_FATAL_FAILURE(saveTwice("fuzz-mixed-case-block.dxf", saved));
  EXPECT_NE(saved.first.find("\nBLOcK\n"), std::string::npos);
  EXPECT_EQ(saved.first, saved.second);
}
