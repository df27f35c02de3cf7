// Drawings other programs and older versions write: what the reader
// forgives (each repair one transcript line), what it keeps for the save,
// and what it still refuses.

#include <algorithm>
#include <fstream>
#include <functional>

#include "base/session.h"
#include "db/dbproxy.h"
#include "db/dbspline.h"
#include "db/dbtext.h"
#include "db/tests/dxfcheck.h"

#include "dxftest.h"

using dvtest::DbTest;

namespace {

// Returns text with only the first occurrence of from replaced by to. Each case below builds a
// variant of a drawing this way, so the anchor text must occur in that drawing exactly as written.
std::string swapped(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // When the anchor is missing, the result is a marker string that is not a drawing. The read of
  // that case then fails instead of silently testing the unchanged text.
  if (at == std::string::npos) return "(" + from + " not found)";
  return text.replace(at, from.size(), to);
}

// Looks the block record up by the handle of its id and casts each entity id it lists, in the
// order entityIds gives. The tests index the result (ms[0] is the first record), so they rely on
// that order.
std::vector<const AcDbEntity*> entitiesOf(const AcDbDatabase* db, const AcDbObjectId& block) {
  std::vector<const AcDbEntity*> out;
  const auto* btr = AcDbBlockTableRecord::cast(db->objectAt(block.handleValue()));
  // An id that names no block record gives an empty list, so size expectations fail instead of
  // dereferencing null.
  if (!btr) return out;
  // An id whose object is not an entity leaves a null in the list; layerOf and the ASSERTs on
  // casts tolerate that.
  for (const AcDbObjectId& id : btr->entityIds()) out.push_back(AcDbEntity::cast(db->objectAt(id.handleValue())));
  return out;
}

// A string the caller owns (layer(), textString()), freed.
std::wstring ownedText(ACHAR* s) {
  // A null pointer reads as the empty string; the buffer is released once copied, so the caller
  // never touches it again.
  std::wstring out = s ? s : L"";
  acutDelBuffer(s);
  return out;
}

// A missing entity reads as "(none)", so the failed expectation shows it instead of crashing.
std::wstring layerOf(const AcDbEntity* e) { return e ? ownedText(e->layer()) : L"(none)"; }

// SetUp builds one small drawing and writes it to good; every case derives a damaged variant of
// good by swapping a piece of its text, and open reads it back and checks what the reader reports
// and saves.
class DxfRepair : public DbTest {
 protected:
  // A LINE on layer A (colour 3), a CIRCLE, an INSERT of block B, text
  // style and dimension style Standard.
  void SetUp() override {
    DbTest::SetUp();
    // The line's layer A and colour 3 are what later cases match: "  8\nA\n" in the line's record
    // and the layer record's "  2\nA\n 70\n0\n 62\n7\n" both depend on this drawing as written.
    auto* line = new AcDbLine(AcGePoint3d(3, 7, 0), AcGePoint3d(4, 8, 0));
    line->setLayer(addLayer(L"A"));
    line->setColorIndex(3);
    lineId = append(line);
    // With the line, this circle and the INSERT below, model space holds three entities; the cases
    // expecting 3u count these.
    append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5.0));
    const AcDbObjectId b = addBlock(L"B");
    // Block B holds a single circle, so the INSERT's record carries "  2\nB\n" after its
    // AcDbBlockReference marker.
    appendTo(b, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    append(new AcDbBlockReference(AcGePoint3d(1, 1, 0), b));
    std::wstring msg;
    // An ASSERT in SetUp ends the test before its body when the drawing cannot be written, so no
    // case runs on an empty good.
    ASSERT_EQ(dv::writeDxf(db.get(), good, &msg), Acad::eOk) << dv::toUtf8(msg);
    lineHandle = dv::toUtf8(lineId.handle().text());
  }

  // Reads text (which must open), answering the transcript it wrote; the
  // drawing is saved again, the save checked with ezdxf and read back.
  std::wstring open(const std::string& text, std::unique_ptr<AcDbDatabase>& out, std::string* saved = nullptr) {
    // Clearing first makes notes hold only what this read wrote.
    dv::transcriptClear();
    std::wstring msg;
    // EXPECT rather than ASSERT, because a fatal assertion needs a void function; a failed read
    // still returns below with out left empty.
    EXPECT_EQ(dv::readDxf(text, out, &msg), Acad::eOk) << dv::toUtf8(msg);
    const std::wstring notes = dv::transcript();
    // Nothing was read, so there is nothing to save; the caller checks out and skips its own
    // checks.
    if (!out) return notes;
    const auto dir = dvtest::dxfOutputDir("repair");
    // The repaired drawing is saved to a file, which checkDxf then inspects as a whole file.
    EXPECT_EQ(dv::writeDxfFile(out.get(), dir / "saved.dxf", &msg), Acad::eOk) << dv::toUtf8(msg);
    dvtest::checkDxf((dir / "saved.dxf").string());
    if (saved) *saved = dvtest::slurp(dir / "saved.dxf");
    std::unique_ptr<AcDbDatabase> again;
    // Reading the save back must succeed as plainly as any drawing.
    EXPECT_EQ(dv::readDxfFile(dir / "saved.dxf", again, &msg), Acad::eOk) << dv::toUtf8(msg);
    // What the reader mended saves the same way the second time.
    std::string twice;
    // Writing the re-read drawing again must give the saved file byte for byte. A repair that
    // changed the drawing once more on its second pass would fail here.
    if (again && dv::writeDxf(again.get(), twice) == Acad::eOk) {
      EXPECT_EQ(twice, dvtest::slurp(dir / "saved.dxf"));
    }
    // Only the first read's transcript is returned; the re-read's notes are not checked.
    return notes;
  }

  // good is the fixture drawing as DXF text; lineHandle is the line's handle text, used to find
  // and alter its record.
  std::string good, lineHandle;
  AcDbObjectId lineId;
};

// An R12 drawing as old CAM tools write it: no subclass markers, no handles,
// no $HANDSEED, a DIMSTYLE whose group 5 is its arrow block's name, an
// entity on a layer the LAYER table lacks, a 2D POLYLINE with its vertices.
const char* const kR12 =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLTYPE\n 70\n1\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n0\n  3\nSolid line\n 72\n65\n 73\n0\n 40\n0.0\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  2\nWALLS\n 70\n0\n 62\n3\n  6\nCONTINUOUS\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nDIMSTYLE\n 70\n1\n  0\nDIMSTYLE\n  2\nSTANDARD\n 70\n0\n  3\n\n  4\n\n  5\n\n  6\n\n  7\n\n"
    " 40\n1.0\n  0\nENDTAB\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  8\n0\n  2\nPIN\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
    "  0\nCIRCLE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n"
    "  0\nENDBLK\n  8\n0\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  8\nWALLS\n 62\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n0.0\n 31\n0.0\n"
    "  0\nPOLYLINE\n  8\nCUT\n 66\n1\n 70\n1\n"
    "  0\nVERTEX\n  8\nCUT\n 10\n0.0\n 20\n0.0\n 42\n0.5\n"
    "  0\nVERTEX\n  8\nCUT\n 10\n5.0\n 20\n0.0\n"
    "  0\nSEQEND\n  8\nCUT\n"
    "  0\nINSERT\n  8\nWALLS\n  2\nPIN\n 10\n5.0\n 20\n5.0\n 30\n0.0\n"
    "  0\nTEXT\n  8\nWALLS\n 10\n1.0\n 20\n1.0\n 30\n0.0\n 40\n2.5\n  1\nHello\n 50\n90.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

// Reads kR12 and checks each repair note, the four model-space entities with their layers, colours
// and geometry, and that the save round-trips.
TEST_F(DxfRepair, AnR12DrawingWithoutMarkersOrHandlesOpensWhole) {
  std::unique_ptr<AcDbDatabase> r12;
  std::string saved;
  const std::wstring notes = open(kR12, r12, &saved);
  ASSERT_TRUE(r12);
  // Each entry is a leading part of a transcript line, matched by find, so the second one stops at
  // "(" before the rest of its line.
  for (const wchar_t* note : {L"LAYER record CUT, which the drawing names but lacks, is made",
                              L"records without a handle get new handles (first TABLE at line 15) (",
                              L"the tables the file lacks are made: BLOCK_RECORD, STYLE,",
                              L"the records a drawing needs and the file lacks are made: LTYPE ByBlock, LTYPE ByLayer, LAYER 0,"})
    EXPECT_NE(notes.find(note), std::wstring::npos) << dv::toUtf8(notes);
  // The four entities are LINE, POLYLINE, INSERT and TEXT in file order; the VERTEX and SEQEND
  // records belong to the polyline and are not counted.
  const std::vector<const AcDbEntity*> ms = entitiesOf(r12.get(), r12->modelSpaceId());
  ASSERT_EQ(ms.size(), 4u);
  const auto* line = AcDbLine::cast(ms[0]);
  ASSERT_TRUE(line);
  EXPECT_EQ(layerOf(line), L"WALLS");
  // The LINE's own group 62 of 1 wins over layer WALLS's colour 3.
  EXPECT_EQ(line->colorIndex(), 1);
  EXPECT_EQ(line->endPoint(), AcGePoint3d(10, 0, 0));
  const auto* pline = AcDb2dPolyline::cast(ms[1]);
  ASSERT_TRUE(pline) << "a POLYLINE without markers is a 2D polyline";
  // The POLYLINE's group 70 of 1 is the closed flag.
  EXPECT_TRUE(pline->isClosed());
  // Two VERTEX records give two vertices; the first one's bulge 0.5 does not add any.
  EXPECT_EQ(pline->vertexIds().size(), 2u);
  EXPECT_EQ(layerOf(ms[1]), L"CUT");
  const auto* ref = AcDbBlockReference::cast(ms[2]);
  ASSERT_TRUE(ref);
  // PIN's one CIRCLE comes through with the block the INSERT names.
  EXPECT_EQ(entitiesOf(r12.get(), ref->blockTableRecord()).size(), 1u);
  const auto* text = AcDbText::cast(ms[3]);
  ASSERT_TRUE(text);
  EXPECT_EQ(ownedText(text->textString()), L"Hello");
  // Group 50 of 90.0 is degrees, read as 90 * pi / 180 = pi / 2 radians.
  EXPECT_NEAR(text->rotation(), kGePi / 2, 1e-12) << "angles of an R12 file are degrees too";
  // Every object got a handle below the seed.
  for (Adesk::UInt64 h : r12->handles()) EXPECT_LT(h, r12->handseed().value());
  // What was made (layer CUT with the file's CONTINUOUS linetype) is saved
  // the same way again.
  std::unique_ptr<AcDbDatabase> back;
  // The file itself, read and written once more, gives the same text, so the records the reader
  // made (layer CUT, the missing tables) are written the same way both times.
  ASSERT_EQ(dv::readDxf(saved, back), Acad::eOk);
  std::string again;
  ASSERT_EQ(dv::writeDxf(back.get(), again), Acad::eOk);
  EXPECT_EQ(again, saved);
  // The DIMSTYLE's arrow block (group 5) stays with it, apart from its handle.
  const std::size_t dimstyle = saved.find("  0\nDIMSTYLE\n105\n");
  ASSERT_NE(dimstyle, std::string::npos);
  // From the record's start to the next "  0" line is the whole record; an empty group 5 must be
  // in it, the arrow block name kept.
  EXPECT_NE(saved.substr(dimstyle, saved.find("  0\n", dimstyle + 1) - dimstyle).find("\n  5\n\n"), std::string::npos);
}

// A table of damaged variants of good. Each must open, write its transcript note where one is
// given, and pass its check against the read drawing and its save.
TEST_F(DxfRepair, RecordsOtherProgramsWriteOpenWithANote) {
  // Model space's handle is the owner (group 330) of every entity record, so replacement records
  // can name it as their owner.
  const std::string ms = dv::toUtf8(db->modelSpaceId().handle().text());
  // The start of the line's record, used as an anchor to insert records before the line or to
  // replace its handle.
  const std::string lineRecord = "  0\nLINE\n  5\n" + lineHandle + "\n";
  // $MEASUREMENT and $INSUNITS each given twice: one line names the first
  // repeated, at the line of its repeat.
  const std::string units = "$MEASUREMENT\n 70\n0\n  9\n$INSUNITS\n 70\n1\n";
  // Repeats both variables right after their first pair, with values 1 and 6; the last of each is
  // the one read.
  const std::string unitsTwice = swapped(good, units, units + "  9\n$MEASUREMENT\n 70\n1\n  9\n$INSUNITS\n 70\n6\n");
  // Searching from just past the first pair finds the repeat's "  9" line, not the original one.
  const std::size_t repeat = unitsTwice.find("  9\n$MEASUREMENT", unitsTwice.find(units) + units.size());
  const std::wstring unitsTwiceNote =
      L"header variables given more than once are read with the last (first $MEASUREMENT at line " +
      std::to_wstring(1 + std::count(unitsTwice.begin(), unitsTwice.begin() + std::ptrdiff_t(repeat), '\n')) +
      L") (2 times).";
  // A one-character string holding NUL; inside a string literal, \0 would end a const char* text,
  // but joined as std::string it stays in the text.
  const std::string nul(1, '\0');
  struct Case {
    const char* what;
    std::string text;
    const wchar_t* note;  // a part of the transcript line; null: no note
    // Receives the read drawing and the saved text; a null check leaves the case with only its
    // note to meet.
    std::function<void(const AcDbDatabase*, const std::string& saved)> check;
  };
  const Case cases[] = {
      {"a DIMSTYLE's group 5 in a file of R13/R14",
       swapped(good, "100\nAcDbDimStyleTableRecord\n", "100\nAcDbDimStyleTableRecord\n  5\n\n"), nullptr,
       [](const AcDbDatabase*, const std::string& saved) { EXPECT_NE(saved.find("\n  5\n\n"), std::string::npos); }},
      {"a pointer group holding a name",
       swapped(good, "100\nAcDbDimStyleTableRecord\n", "100\nAcDbDimStyleTableRecord\n340\nStandard\n"),
       L"pointer groups that hold no handle (first group 340 \"Standard\"", nullptr},
      {"a text style without a name (a shape file)",
       swapped(good, "  0\nENDTAB\n  0\nTABLE\n  2\nVIEW\n",
                "  0\nSTYLE\n  5\nFFF0\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n  2\n\n 70\n1\n"
                " 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n1.0\n  3\nltypeshp.shx\n  4\n\n  0\nENDTAB\n  0\nTABLE\n  2\nVIEW\n"),
       nullptr,
       [](const AcDbDatabase*, const std::string& saved) { EXPECT_NE(saved.find("ltypeshp.shx"), std::string::npos); }},
      {"two VPORT records of one name (a tiled configuration)",
       swapped(good, "  0\nENDTAB\n  0\nTABLE\n  2\nLTYPE\n",
                "  0\nVPORT\n  5\nFFF1\n100\nAcDbSymbolTableRecord\n100\nAcDbViewportTableRecord\n  2\n*Active\n 70\n0\n"
                "  0\nENDTAB\n  0\nTABLE\n  2\nLTYPE\n"),
       nullptr,
       [](const AcDbDatabase*, const std::string& saved) {
         // Counts the saved occurrences of "  2\n*Active\n", stepping one past each match. Two
         // means the added VPORT of the same name is kept beside the drawing's own.
         std::size_t n = 0;
         for (std::size_t at = 0; (at = saved.find("  2\n*Active\n", at)) != std::string::npos; ++at) ++n;
         EXPECT_EQ(n, 2u);
       }},
      {"a CLASS without its record name",
       swapped(good, "  2\nCLASSES\n", "  2\nCLASSES\n  0\nCLASS\n  2\nAcDbSomething\n  3\nApp\n 90\n0\n280\n0\n281\n0\n"),
       L"a CLASS without its record name (line", nullptr},
      {"a whole number written as a real", swapped(good, "$INSUNITS\n 70\n1\n", "$INSUNITS\n 70\n6.0\n"),
       L"whole numbers written as reals (first \"6.0\"",
       [](const AcDbDatabase* read, const std::string&) { EXPECT_EQ(read->headerVars().insunits, 6); }},
      {"an INSERT of scale 0", swapped(good, "100\nAcDbBlockReference\n  2\nB\n", "100\nAcDbBlockReference\n  2\nB\n 43\n0.0\n"),
       L"INSERT scale factors of 0 (first group 43", nullptr},
      {"a layer the table lacks",
       swapped(good, lineRecord + "330\n" + ms + "\n100\nAcDbEntity\n  8\nA\n", lineRecord + "330\n" + ms + "\n100\nAcDbEntity\n  8\nNEW\n"),
       L"LAYER record NEW, which the drawing names but lacks, is made",
       [](const AcDbDatabase* read, const std::string&) {
         // The layer the LINE names but the table lacks is now in the table.
         EXPECT_FALSE(dv::findSymbol(const_cast<AcDbDatabase*>(read), AcDb::kLayerTable, L"NEW").isNull());
       }},
      {"header variables before the first section",
       "  9\n$INSUNITS\n 70\n6\n" + good, L"header variables outside the HEADER section (line 1)",
       [](const AcDbDatabase* read, const std::string&) { EXPECT_EQ(read->headerVars().insunits, AcDb::kUnitsInches); }},
      {"header variables after the HEADER's ENDSEC",
       swapped(good, "  0\nENDSEC\n  0\nSECTION\n  2\nCLASSES\n",
                "  0\nENDSEC\n  9\n$LUPREC\n 70\n7\n  0\nENDSEC\n  0\nSECTION\n  2\nCLASSES\n"),
       L"header variables outside the HEADER section",
       [](const AcDbDatabase* read, const std::string&) { EXPECT_EQ(read->headerVars().luprec, 7); }},
      {"header variables given twice", unitsTwice, unitsTwiceNote.c_str(),
       [](const AcDbDatabase* read, const std::string&) {
         // The last of each pair counts: $MEASUREMENT 1 (metric) and $INSUNITS 6, not the first 0
         // and 1.
         EXPECT_EQ(read->headerVars().measurement, dv::kMeasurementMetric);
         EXPECT_EQ(read->headerVars().insunits, 6);
       }},
      {"a header variable that does not fit", swapped(good, "$LUPREC\n 70\n4\n", "$LUPREC\n 70\n10\n"),
       L"$LUPREC must be a whole number from 0 to 8; the variable keeps its usual value", nullptr},
      {"a header variable given twice, the last not fitting",
       swapped(good, "$LUPREC\n 70\n4\n", "$LUPREC\n 70\n7\n  9\n$LUPREC\n 70\n10\n"),
       L"$LUPREC must be a whole number from 0 to 8; the variable keeps its usual value",
       [](const AcDbDatabase* read, const std::string&) { EXPECT_EQ(read->headerVars().luprec, 4); }},
      {"a dimension variable outside its range", swapped(good, "$DIMTAD\n 70\n0\n", "$DIMTAD\n 70\n9\n"),
       L"$DIMTAD must be a whole number from 0 to 4; the variable keeps its usual value",
       [](const AcDbDatabase* read, const std::string&) { EXPECT_EQ(read->headerVars().dim.integer(L"DIMTAD"), 0); }},
      {"an empty handle", swapped(good, lineRecord, "  0\nLINE\n  5\n\n"),
       L"records with an empty handle get new handles",
       [](const AcDbDatabase* read, const std::string&) {
         // The line with the empty handle is still there: line, circle and insert.
         EXPECT_EQ(entitiesOf(read, read->modelSpaceId()).size(), 3u);
       }},
      {"every entity with one handle",
       swapped(swapped(good, "  0\nCIRCLE\n  5\n", "  0\nCIRCLE\n  5\n" + lineHandle + "\n999\n"),
                "  0\nINSERT\n  5\n", "  0\nINSERT\n  5\n" + lineHandle + "\n999\n"),
       L"records whose handle another object has (first " ,
       [](const AcDbDatabase* read, const std::string&) {
         // The CIRCLE and the INSERT each got the line's handle, and the 999 turns their own
         // handle that followed into a comment. All three entities must still be there, in order
         // and of their kinds.
         const auto ents = entitiesOf(read, read->modelSpaceId());
         ASSERT_EQ(ents.size(), 3u);
         EXPECT_TRUE(AcDbLine::cast(ents[0]) && AcDbCircle::cast(ents[1]) && AcDbBlockReference::cast(ents[2]));
       }},
      {"a block's ENDBLK with the handle of another block's BLOCK",
       "  0\nSECTION\n  2\nBLOCKS\n"
       "  0\nBLOCK\n  5\n10\n  8\n0\n  2\nP\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n  0\nENDBLK\n  5\n11\n  8\n0\n"
       "  0\nBLOCK\n  5\n12\n  8\n0\n  2\nQ\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n  0\nENDBLK\n  5\n10\n  8\n0\n"
       "  0\nENDSEC\n  0\nEOF\n",
       L"records whose handle another object has (first 10 at line 43)",
       [](const AcDbDatabase* read, const std::string&) {
         // Q's ENDBLK reuses handle 10 of P's BLOCK. Each block must still have its own begin and
         // end objects, so the clash was resolved by giving one a new handle, not by dropping a
         // record.
         for (const wchar_t* name : {L"P", L"Q"}) {
           const auto* btr = AcDbBlockTableRecord::cast(
               read->objectAt(dv::findSymbol(const_cast<AcDbDatabase*>(read), AcDb::kBlockTable, name).handleValue()));
           ASSERT_TRUE(btr);
           EXPECT_TRUE(AcDbBlockBegin::cast(read->objectAt(btr->blockBeginId().handleValue())));
           EXPECT_TRUE(AcDbBlockEnd::cast(read->objectAt(btr->blockEndId().handleValue())));
         }
       }},
      {"a linetype element group before the first dash, after a group of no field",
       swapped(good, "  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n",
               "  0\nLTYPE\n  5\nFFF6\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n  2\nDASHED\n 70\n0\n"
               "  3\nDashed\n 72\n65\n 73\n2\n 40\n1.0\n 24\n6.35\n 74\n0\n 49\n0.5\n 74\n0\n 49\n-0.5\n 74\n0\n"
               "  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n"),
       nullptr, nullptr},
      {"a BLOCK record with groups of another record after its own",
       swapped(good, "100\nAcDbBlockBegin\n  2\nB\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nB\n  1\n\n",
               "100\nAcDbBlockBegin\n  2\nB\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nB\n  1\n\n"
               "100\nAcDbLine\n 10\n5.0\n 20\n5.0\n 30\n0.0\n"),
       nullptr,
       [](const AcDbDatabase* read, const std::string&) {
         // The AcDbLine groups after the BLOCK record's own (10/20/30 of 5.0) are not taken as its
         // origin; it stays at 0,0,0.
         const auto* btr = AcDbBlockTableRecord::cast(
             read->objectAt(dv::findSymbol(const_cast<AcDbDatabase*>(read), AcDb::kBlockTable, L"B").handleValue()));
         ASSERT_TRUE(btr);
         EXPECT_EQ(btr->origin(), AcGePoint3d(0, 0, 0));
       }},
      {"a layer naming a linetype that cannot be (its name is not valid)",
       swapped(swapped(good, "  2\nContinuous\n 70\n0\n", "  2\nCONTINUOUS\n 70\n0\n"),
               "  2\nA\n 70\n0\n 62\n7\n  6\nContinuous\n", "  2\nA\n 70\n0\n 62\n7\n  6\nNO?NAME\n"),
       nullptr,
       [](const AcDbDatabase*, const std::string& saved) {
         // The LTYPE table was renamed to CONTINUOUS. Layer A's invalid NO?NAME is replaced by
         // that record, written as the drawing spells it.
         EXPECT_NE(saved.find("  2\nA\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"), std::string::npos)
             << "the drawing's own record, as it spells it";
       }},
      {"a handle of 0", swapped(good, lineRecord, "  0\nLINE\n  5\n0\n"), L"records with handle 0 get new handles",
       [](const AcDbDatabase* read, const std::string&) {
         // A LINE with handle 0 is kept; it gets a new one.
         EXPECT_EQ(entitiesOf(read, read->modelSpaceId()).size(), 3u);
       }},
      {"layer names a command would not accept, in the table and only named",
       swapped(swapped(good, "  2\nA\n 70\n0\n", "  2\nMILL: 1 Tg: -3\n 70\n0\n"),
               lineRecord + "330\n" + ms + "\n100\nAcDbEntity\n  8\nA\n",
               lineRecord + "330\n" + ms + "\n100\nAcDbEntity\n  8\nA<B|C\n"),
       nullptr,
       [](const AcDbDatabase* read, const std::string& saved) {
         // One name is in the LAYER table, the other only named by the line; both are layers after
         // the read.
         for (const wchar_t* name : {L"MILL: 1 Tg: -3", L"A<B|C"})
           EXPECT_FALSE(dv::findSymbol(const_cast<AcDbDatabase*>(read), AcDb::kLayerTable, name).isNull());
         // The line's layer name is saved as read.
         EXPECT_NE(saved.find("  8\nA<B|C\n"), std::string::npos);
         // A command still may not give such a name.
         AcDbLayerTableRecord fresh;
         // The reader admits these names, but setName still refuses them to a command.
         EXPECT_EQ(fresh.setName(L"MILL: 1"), Acad::eInvalidSymbolTableName);
       }},
      {"what follows 0 EOF", good + "  0\nSECTION\n  2\nENTITIES\n garbage\n", L"what follows 0 EOF (from line", nullptr},
      // A NUL in what a note or a listing shows is shown as \0.
      {"a code page named ANSI_1252, a NUL and x",
       swapped(good, "$DWGCODEPAGE\n  3\nANSI_1252\n", "$DWGCODEPAGE\n  3\nANSI_1252" + nul + "x\n"),
       L"code page ANSI_1252\\0x is not known: text is read as Windows-1252", nullptr},
      {"an entity of a record type named FOO, a NUL and X",
       swapped(good, lineRecord,
               "  0\nFOO" + nul + "X\n  5\nFFF2\n330\n" + ms + "\n100\nAcDbEntity\n  8\n0\n" + lineRecord),
       nullptr,
       [](const AcDbDatabase* read, const std::string&) {
         // The FOO record becomes a proxy entity under the handle FFF2 it gave.
         const auto* proxy = AcDbProxyEntity::cast(read->objectAt(0xFFF2));
         ASSERT_TRUE(proxy);
         // Clearing makes the transcript hold only the listing, so the whole of it can be
         // compared.
         dv::transcriptClear();
         proxy->list();
         EXPECT_EQ(dv::transcript(), L"\nFOO\\0X  Layer: \"0\"\n  Handle = FFF2");
       }},
      {"an R10 drawing's empty DWGMGR table",
       swapped(swapped(kR12, "AC1009", "AC1006"), "  0\nENDTAB\n  0\nENDSEC\n",
               "  0\nENDTAB\n  0\nTABLE\n  2\nDWGMGR\n 70\n0\n  0\nENDTAB\n  0\nENDSEC\n"),
       L"tables of a kind the platform does not know are left out with their records (first DWGMGR at line 81)",
       [](const AcDbDatabase* read, const std::string& saved) {
         // The R10 version with an empty DWGMGR table keeps kR12's four entities; only the table
         // is dropped.
         EXPECT_EQ(entitiesOf(read, read->modelSpaceId()).size(), 4u);
         // The save has no trace of the table.
         EXPECT_EQ(saved.find("DWGMGR"), std::string::npos);
       }},
      {"tables of unknown kinds, one with a record, one without a name",
       swapped(good, "  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n",
               "  0\nENDTAB\n  0\nTABLE\n  2\nODDTAB\n  5\nFFF8\n100\nAcDbSymbolTable\n 70\n1\n"
               "  0\nODDTAB\n  5\nFFF9\n330\nFFF8\n100\nAcDbSymbolTableRecord\n  2\nX\n 70\n0\n  0\nENDTAB\n"
               "  0\nTABLE\n 70\n0\n  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n"),
       L"left out with their records (first ODDTAB at line",
       [](const AcDbDatabase* read, const std::string& saved) {
         // The ODDTAB record (FFF9) is not read, and the TABLE without a name is dropped too; the
         // three fixture entities remain.
         EXPECT_EQ(read->objectAt(0xFFF9), nullptr);
         EXPECT_EQ(saved.find("ODDTAB"), std::string::npos);
         EXPECT_EQ(entitiesOf(read, read->modelSpaceId()).size(), 3u);
       }},
      {"an MTEXT turned by group 50 alone, in degrees as its writers give it",
       swapped(good, lineRecord,
               "  0\nMTEXT\n  5\nFFF7\n330\n" + ms + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbMText\n 10\n1.0\n 20\n2.0\n"
               " 30\n0.0\n 40\n2.5\n  1\nturned\n 50\n90.0\n" + lineRecord),
       L"MTEXT rotations given in group 50 without a direction (first at line",
       [](const AcDbDatabase* read, const std::string& saved) {
         // The MTEXT was inserted before the line, so it is model space's first entity.
         const auto* text = AcDbMText::cast(entitiesOf(read, read->modelSpaceId())[0]);
         ASSERT_TRUE(text);
         // Group 50 of 90.0 is taken as degrees: pi / 2.
         EXPECT_NEAR(text->rotation(), kGePi / 2, 1e-12);
         // Saved as its direction, which ezdxf reads as the same turn.
         EXPECT_EQ(saved.find("  1\nturned\n 50\n"), std::string::npos);
         // The save goes to a file of its own, so ezdxf can read it.
         const auto file = dvtest::dxfOutputDir("repair-mtext") / "saved.dxf";
         std::ofstream(file, std::ios::binary) << saved;
         // ezdxf prints the MTEXT's rotation in degrees, rounded to 9 places, which must be
         // exactly 90.0.
         const dvtest::CommandResult ez = dvtest::commandOutput(
             "/usr/bin/python3 -c \"import ezdxf,sys; print(round(ezdxf.readfile(sys.argv[1]).modelspace()"
             ".query('MTEXT')[0].get_rotation(), 9))\" '" + file.string() + "'");
         EXPECT_EQ(ez.output, "90.0\n");
       }},
      // A negative 70 is the block's flags (it once read as a block made
      // here, saved 0); of a 70 and a 1 given twice, the last counts, as
      // other readers take them.
      {"an R12 BLOCK with a negative 70, another with its 70 and 1 twice",
       swapped(swapped(kR12, "  2\nPIN\n 70\n0\n", "  2\nPIN\n 70\n-1\n"), "  0\nENDBLK\n  8\n0\n",
               "  0\nENDBLK\n  8\n0\n  0\nBLOCK\n  8\n0\n  2\nQ\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
               "  1\na.dwg\n 70\n36\n  1\nb.dwg\n  0\nENDBLK\n  8\n0\n"),
       L"BLOCK records giving their flags (70) or path (1) more than once are read with the last (first Q at line",
       [](const AcDbDatabase* read, const std::string&) {
         // Finds a block record by name through the BLOCK table.
         const auto block = [read](const wchar_t* name) {
           return AcDbBlockTableRecord::cast(
               read->objectAt(dv::findSymbol(const_cast<AcDbDatabase*>(read), AcDb::kBlockTable, name).handleValue()));
         };
         ASSERT_TRUE(block(L"PIN") && block(L"Q"));
         EXPECT_EQ(block(L"PIN")->blockFlags(), -1 & ~2) << "every flag but 2: the block holds no ATTDEF";
         // Of Q's 70 given as 0 and then 36, the last is its flags; of the paths a.dwg and b.dwg,
         // the last is its path.
         EXPECT_EQ(block(L"Q")->blockFlags(), 36);
         EXPECT_STREQ(block(L"Q")->xrefPath(), L"b.dwg");
       }},
  };
  // Each case runs on its own: SCOPED_TRACE labels its failures with what.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AcDbDatabase> read;
    std::string saved;
    const std::wstring notes = open(c.text, read, &saved);
    // A failed read was already reported in open; the checks would only dereference null.
    if (!read) continue;
    if (c.note) {
      EXPECT_NE(notes.find(c.note), std::wstring::npos) << dv::toUtf8(notes);
    }
    if (c.check) c.check(read.get(), saved);
  }
}

// Appends a record named DIMSTYLE to the objects, with its handle under group 5 and the named
// objects dictionary as owner. It must be kept with that handle through a read, a save and a
// second read, and save the same both times.
TEST_F(DxfRepair, ARecordNamedDimstyleAmongTheObjectsKeepsItsHandle) {
  // Only a DIMSTYLE of the DIMSTYLE table has its handle under 105; a
  // record of that name elsewhere is a proxy whose group 5 is its handle.
  const std::string nod = dv::toUtf8(db->namedObjectsDictionaryId().handle().text());
  // The first "0 ENDSEC 0 EOF" is the end of the last section, so the record ends it.
  const std::string text = swapped(good, "  0\nENDSEC\n  0\nEOF\n",
                                   "  0\nDIMSTYLE\n  5\nFFF7\n330\n" + nod + "\n100\nAcDbOther\n  1\nx\n  0\nENDSEC\n  0\nEOF\n");
  std::unique_ptr<AcDbDatabase> read, back;
  ASSERT_EQ(dv::readDxf(text, read), Acad::eOk);
  // The handle of group 5 is kept: the object is found at FFF7.
  EXPECT_TRUE(read->objectAt(0xFFF7));
  std::string saved, again;
  ASSERT_EQ(dv::writeDxf(read.get(), saved), Acad::eOk);
  ASSERT_EQ(dv::readDxf(saved, back), Acad::eOk);
  EXPECT_TRUE(back->objectAt(0xFFF7));
  ASSERT_EQ(dv::writeDxf(back.get(), again), Acad::eOk);
  // The second save equals the first, so the record's text is stable.
  EXPECT_EQ(again, saved);
}

// A layout and its space's block record name each other; a file that names
// one side only is linked from the other, and every save is one ezdxf reads
// with the layouts in place. An R12 drawing, which has no layouts, gets
// them linked when it is saved with its paper space.
TEST_F(DxfRepair, LayoutsAndTheirBlockRecordsAreLinkedBothWays) {
  const auto dir = dvtest::dxfOutputDir("layout-links");
  const std::string made = (dir / "layouts.dxf").string();
  // ezdxf makes an R2000 drawing with one line in Layout1; system returning 0 means the script ran
  // without error.
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.new('R2000'); "
                         "d.layouts.get('Layout1').add_line((0,0),(1,1)); d.saveas(sys.argv[1])\" '" + made + "'")
                            .c_str()),
            0);
  const std::string layouts = dvtest::slurp(made);
  // The text without the first group `code` that follows `key`.
  const auto without = [&](const std::string& key, const std::string& code) {
    // Finds the first line of code after key. When either search fails, npos + 1 wraps to 0, which
    // marks a missing group.
    const std::size_t at = layouts.find("\n" + code + "\n", layouts.find(key)) + 1;
    std::string text = layouts;
    // Erases the code line and its value line: the search starts after the code's newline, at the
    // value, and stops past the newline ending it.
    return at == 0 ? std::string("(no group)") : text.erase(at, text.find('\n', at + code.size() + 1) + 1 - at);
  };
  // The entity of the paper-space layout the dictionary lists under name
  // (which may hold a NUL), wherever its space is.
  const auto inLayout = [](const AcDbDatabase* read, const std::wstring& name) {
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(acdbGetLayoutDictionary(const_cast<AcDbDatabase*>(read), dict, AcDb::kForRead), Acad::eOk);
    AcDbObjectId layoutId;
    for (const auto& [key, id] : dict->entries())
      if (key == name) layoutId = id;
    dict->close();
    // With no matching entry, layoutId stays null and the cast fails the ASSERT.
    const auto* layout = AcDbLayout::cast(read->objectAt(layoutId.handleValue()));
    ASSERT_TRUE(layout);
    const auto* space = AcDbBlockTableRecord::cast(read->objectAt(layout->getBlockTableRecordId().handleValue()));
    ASSERT_TRUE(space);
    // The space names its layout back, so both directions of the link hold.
    EXPECT_EQ(space->getLayoutId(), layoutId);
    // The space holds one entity, the line ezdxf put in Layout1.
    EXPECT_EQ(entitiesOf(read, space->objectId()).size(), 1u);
  };
  // Layout1 named "Lay", a NUL and "out1" in the dictionary and by itself.
  const std::string nul(1, '\0');
  // The name keeps its trailing newline, since it replaces whole value lines.
  const std::string nulName = "Lay" + nul + "out1\n";
  // Renames Layout1 both in the dictionary's group 3 and in the layout's own group 1, starting
  // from the text without the first 330 after the layout's name.
  const std::string nulNamed =
      swapped(swapped(without("  1\nLayout1\n", "330"), "  3\nLayout1\n", "  3\n" + nulName), "  1\nLayout1\n", "  1\n" + nulName);
  struct Case {
    const char* what;
    std::string text;
    const wchar_t* note;
    // Cases that give no layout name check Layout1.
    std::wstring layout = L"Layout1";
  };
  const Case cases[] = {
      {"a layout without its block record", without("  1\nLayout1\n", "330"),
       L"layouts and their block records are linked where the file names only one side (first layout Layout1)"},
      {"model space's record without its layout", without("  2\n*Model_Space\n", "340"),
       L"layouts and their block records are linked where the file names only one side (first layout Model)"},
      {"a layout named Lay, a NUL and out1, without its block record", nulNamed,
       L"layouts and their block records are linked where the file names only one side (first layout Lay\\0out1)",
       std::wstring(L"Lay\0out1", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AcDbDatabase> read;
    std::string saved;
    const std::wstring notes = open(c.text, read, &saved);
    // ASSERT ends the test at the first case that fails to read, since inLayout would have no
    // drawing.
    ASSERT_TRUE(read);
    EXPECT_NE(notes.find(c.note), std::wstring::npos) << dv::toUtf8(notes);
    inLayout(read.get(), c.layout);
  }

  // An R12 drawing with a text in paper space, its layouts made once it is
  // read (as the editor asks for them), saved as R2000.
  std::unique_ptr<AcDbDatabase> r12;
  std::wstring msg;
  // Group 67 of 1 puts the TEXT in paper space.
  ASSERT_EQ(dv::readDxf(swapped(kR12, "  0\nTEXT\n  8\nWALLS\n", "  0\nTEXT\n 67\n1\n  8\nWALLS\n"), r12, &msg),
            Acad::eOk)
      << dv::toUtf8(msg);
  AcDbDictionary* dict = nullptr;
  // Asking for the layout dictionary makes the layouts of a drawing read without them; it is
  // closed at once.
  ASSERT_EQ(acdbGetLayoutDictionary(r12.get(), dict, AcDb::kForRead), Acad::eOk);
  dict->close();
  // The drawing read from R12 must save as a file that passes checkDxf.
  ASSERT_EQ(dv::writeDxfFile(r12.get(), dir / "r12.dxf", &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf((dir / "r12.dxf").string());
  const auto* ms = AcDbBlockTableRecord::cast(r12->objectAt(r12->modelSpaceId().handleValue()));
  ASSERT_TRUE(ms);
  // Model space names its layout, and that layout names model space back.
  const auto* model = AcDbLayout::cast(r12->objectAt(ms->getLayoutId().handleValue()));
  ASSERT_TRUE(model) << "model space names its layout";
  EXPECT_EQ(model->getBlockTableRecordId(), r12->modelSpaceId());
}

// A SPLINE an R12-headed file carries as an R2000 record, with a second
// layer group after its class marker: the AcDbEntity section's layer is the
// entity's, and the spline's own groups read as written.
TEST_F(DxfRepair, AnR2000RecordInAnR12FileTakesItsLayerFromItsEntitySection) {
  // The SPLINE carries layer WALLS in its AcDbEntity part and a second group 8 of 0 after its
  // AcDbSpline marker. Flags 8 (planar), degree 3, 8 knots, 4 control points.
  std::string spline = "  0\nSPLINE\n100\nAcDbEntity\n  8\nWALLS\n100\nAcDbSpline\n  8\n0\n 70\n8\n 71\n3\n 72\n8\n 73\n4\n";
  // Knots 0,0,0,0,1,1,1,1: four at each end, as a cubic with four control points needs.
  for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"}) spline += " 40\n" + std::string(k) + "\n";
  // Control points (0,0,0) to (3,0,0), all in one plane.
  for (const char* p : {"0", "1", "2", "3"}) spline += " 10\n" + std::string(p) + "\n 20\n0\n 30\n0\n";
  std::unique_ptr<AcDbDatabase> r12;
  // The spline goes before kR12's closing "0 ENDSEC 0 EOF", at the end of ENTITIES, so it is model
  // space's last entity.
  open(swapped(kR12, "  0\nENDSEC\n  0\nEOF\n", spline + "  0\nENDSEC\n  0\nEOF\n"), r12);
  ASSERT_TRUE(r12);
  const std::vector<const AcDbEntity*> ms = entitiesOf(r12.get(), r12->modelSpaceId());
  // An empty model space gives null, and the ASSERT stops the test there.
  const auto* read = ms.empty() ? nullptr : AcDbSpline::cast(ms.back());
  ASSERT_TRUE(read);
  EXPECT_EQ(layerOf(read), L"WALLS");
  EXPECT_TRUE(read->isPlanar());
  EXPECT_EQ(read->numControlPoints(), 4);
}

// Each of these texts must fail to read, leave no drawing and give an error message holding the
// text expected. The last case cuts good just past "\n  0\n" found after its middle (find + 5,
// that string's length), so the file ends where group 0's value should be.
TEST_F(DxfRepair, WhatIsTrulyBrokenStillFailsWithItsLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"a real that is not whole in an integer group", swapped(good, "$INSUNITS\n 70\n1\n", "$INSUNITS\n 70\n4.5\n"),
       "expects a whole number from -32768 to 32767, found \"4.5\""},
      {"an unknown table without its end",
       swapped(good, "  0\nTABLE\n  2\nLAYER\n", "  0\nTABLE\n  2\nODDTAB\n 70\n0\n  0\nTABLE\n  2\nLAYER\n"),
       "0 ENDTAB of table ODDTAB expected, found 0 TABLE"},
      {"a handle of rubbish", swapped(good, "  0\nLINE\n  5\n" + lineHandle + "\n", "  0\nLINE\n  5\nXYZ\n"),
       "a handle (1 to 16 hexadecimal digits, not 0) expected, found \"XYZ\""},
      {"a binary file cut short", "AutoCAD Binary DXF\r\n\x1a" + std::string(3, '\0') + "SECTION",
       "line 1: the file ends inside the value of group 0"},
      // Cut after a group code, wherever the half of the file falls.
      {"a file cut short", good.substr(0, good.find("\n  0\n", good.size() / 2) + 5), "the file ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AcDbDatabase> read;
    std::wstring msg;
    // Only a result other than eOk is required, not a particular code.
    EXPECT_NE(dv::readDxf(c.text, read, &msg), Acad::eOk);
    // A failed read leaves the output pointer empty.
    EXPECT_EQ(read, nullptr);
    EXPECT_NE(dv::toUtf8(msg).find(c.message), std::string::npos) << dv::toUtf8(msg);
  }
}

// Puts an XRECORD at the end of the objects and an ACDSDATA section after them. The section must
// come back as it came, and the record's own 1000/1071 groups must be kept apart from the xdata
// starting at 1001.
TEST_F(DxfRepair, UnknownSectionsAndObjectDataComeBack) {
  // A section of a newer version, kept as it came; an XRECORD whose own
  // data holds groups 1000-1071, with xdata after it.
  const std::string acds =
      "  0\nSECTION\n  2\nACDSDATA\n 70\n2\n 71\n6\n  0\nACDSSCHEMA\n 90\n0\n  1\nAcDb3DSolid_ASM_Data\n  0\nENDSEC\n";
  // The named objects dictionary is the XRECORD's owner (group 330).
  const std::string nod = dv::toUtf8(db->namedObjectsDictionaryId().handle().text());
  const std::string xrec = "  0\nXRECORD\n  5\nFFF2\n330\n" + nod +
                           "\n100\nAcDbXrecord\n280\n1\n1000\nown text\n1071\n7\n1001\nACAD\n1000\nxdata text\n";
  // The section is placed after the last ENDSEC, just before EOF.
  std::string text = swapped(good, "  0\nENDSEC\n  0\nEOF\n", "  0\nENDSEC\n" + acds + "  0\nEOF\n");
  // The XRECORD goes before the ENDSEC that precedes the section, that is, at the end of the
  // objects.
  text = swapped(text, "  0\nENDSEC\n" + acds, xrec + "  0\nENDSEC\n" + acds);
  std::unique_ptr<AcDbDatabase> read;
  std::string saved;
  const std::wstring notes = open(text, read, &saved);
  ASSERT_TRUE(read);
  // The whole section text, unaltered, is found in the save.
  EXPECT_NE(saved.find(acds), std::string::npos) << "the section comes back as it came";
  const AcDbObject* x = read->objectAt(0xFFF2);
  ASSERT_TRUE(x);
  // The one xdata application is ACAD.
  ASSERT_EQ(x->xDataApps().size(), 1u);
  // Only the 1000 after the 1001 is xdata; the record's own 1000 and 1071 are not taken into it.
  EXPECT_EQ(x->xDataApps()[0].items.size(), 1u) << "the xdata starts at 1001";
  // The save writes the record's data and its xdata in the same order as they came.
  EXPECT_NE(saved.find("1000\nown text\n1071\n7\n1001\nACAD\n1000\nxdata text\n"), std::string::npos);
}

}  // namespace
