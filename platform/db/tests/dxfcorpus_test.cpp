// Drawings other programs wrote (tests/data/dxf-corpus, each file's source,
// licence and writer in its MANIFEST.tsv) open, and a save brings them back
// whole: tools/dxfcompare.py reads each original and its save with ezdxf
// and compares entity counts, layers, blocks with their entities and
// flags, each entity's properties, texts (MTEXT formatting codes included),
// text styles and geometry, the header variables (dimension variables the
// file leaves out against its dimension style) and the objects by type,
// then checks the save as tools/dxfcheck.py does. Small hand-made files
// show what saves used to change that a reader shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/strutil.h"
#include "db/dbproxy.h"
#include "db/dxffile.h"
#include "dxftest.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(DORVANE_SOURCE_DIR) / "tests" / "data" / "dxf-corpus";

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs tools/dxfcompare.py once on pairs (" ORIGINAL SAVED ..." quoted;
// ezdxf starts once): true when every pair agrees. Its report goes to
// report.
bool compared(const std::string& pairs, std::string* report) {
  const std::string cmd = "/usr/bin/python3 " + shellQuoted(std::string(DORVANE_SOURCE_DIR) + "/tools/dxfcompare.py") +
                          pairs + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) {
    *report = "the comparison does not start";
    return false;
  }
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) report->append(buf.data(), n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kCorpus))
    if (e.path().extension() == ".dxf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DxfCorpus, EveryFileHasItsSourceAndLicence) {
  std::ifstream in(kCorpus / "MANIFEST.tsv");
  ASSERT_TRUE(in) << "no MANIFEST.tsv";
  std::string line;
  std::getline(in, line);  // the heading
  std::set<std::string> listed, writers;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) cols.push_back(line.substr(at, tab - at));
    cols.push_back(line.substr(at));
    ASSERT_EQ(cols.size(), 7u) << line;
    for (const std::string& c : cols) EXPECT_FALSE(c.empty()) << line;
    listed.insert(cols[0]);
    // The program, without its version or library ("LibreCAD (its library
    // dxfrw 0.6.3)", "a commercial CAD program A, AC1027 ..."); files that
    // name no writer do not count.
    if (cols[6].rfind("not recorded", 0) != 0) writers.insert(cols[6].substr(0, cols[6].find_first_of(",(")));
  }
  std::set<std::string> present;
  for (const fs::path& p : corpusFiles()) present.insert(p.filename().string());
  EXPECT_EQ(listed, present);
  EXPECT_GE(present.size(), 60u);
  EXPECT_GE(writers.size(), 8u);
}

TEST(DxfCorpus, OpensAndComesBackWhole) {
  const fs::path out = dvtest::dxfOutputDir("corpus");
  std::string pairs;
  int opened = 0;
  for (const fs::path& p : corpusFiles()) {
    SCOPED_TRACE(p.filename().string());
    std::unique_ptr<AcDbDatabase> db;
    std::wstring msg;
    if (dv::readDxfFile(p, db, &msg) != Acad::eOk) {
      ADD_FAILURE() << "does not open: " << dv::toUtf8(msg);
      continue;
    }
    // Saved as the host saves: dimensions without a block get one.
    const fs::path saved = out / p.filename();
    ASSERT_TRUE(dv::writeDrawingFile(db.get(), saved, msg)) << dv::toUtf8(msg);
    // A save read and saved again comes back to the byte: nothing creeps
    // from save to save (a direction renormalised, an angle recomputed).
    std::unique_ptr<AcDbDatabase> again;
    ASSERT_EQ(dv::readDxfFile(saved, again, &msg), Acad::eOk) << dv::toUtf8(msg);
    const fs::path second = out / (p.stem().string() + ".second.dxf");
    ASSERT_TRUE(dv::writeDrawingFile(again.get(), second, msg)) << dv::toUtf8(msg);
    EXPECT_TRUE(dvtest::slurp(saved) == dvtest::slurp(second)) << "a second save differs from the first";
    ++opened;
    pairs += " " + shellQuoted(p.string()) + " " + shellQuoted(saved.string());
  }
  ASSERT_GT(opened, 0);
  std::string report;
  EXPECT_TRUE(compared(pairs, &report)) << report;
}

// ---- what a save changed that a reader shows, each in a small hand-made file ----

// A drawing file from lines "CODE VALUE" (the value after the first blank,
// possibly empty).
std::string dxfFrom(const char* lines) {
  std::string out;
  std::size_t at = 0;
  const std::string text = lines;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const std::size_t blank = line.find(' ');
    out += line.substr(0, blank) + "\n" + (blank == std::string::npos ? "" : line.substr(blank + 1)) + "\n";
  }
  return out;
}

// TEXT and MTEXT without group 7, in model space and in a block, in a
// drawing whose current style is S2.
const char* const kTextsWithoutStyle = R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
9 $TEXTSTYLE
7 S2
0 ENDSEC
0 SECTION
2 TABLES
0 TABLE
2 STYLE
70 2
0 STYLE
2 STANDARD
70 0
40 0.0
41 1.0
3 txt
0 STYLE
2 S2
70 0
40 0.0
41 1.0
3 arial.ttf
0 ENDTAB
0 ENDSEC
0 SECTION
2 BLOCKS
0 BLOCK
5 20
100 AcDbEntity
8 0
100 AcDbBlockBegin
2 B1
70 0
10 0.0
20 0.0
30 0.0
3 B1
0 TEXT
5 21
100 AcDbEntity
8 0
100 AcDbText
10 0.0
20 0.0
30 0.0
40 1.0
1 in the block
0 MTEXT
5 22
100 AcDbEntity
8 0
100 AcDbMText
10 0.0
20 2.0
30 0.0
40 1.0
1 paragraph in the block
0 TEXT
5 23
100 AcDbEntity
8 0
100 AcDbText
10 0.0
20 4.0
30 0.0
40 1.0
1 styled
7 S2
0 ENDBLK
5 24
100 AcDbEntity
8 0
100 AcDbBlockEnd
0 ENDSEC
0 SECTION
2 ENTITIES
0 TEXT
5 30
100 AcDbEntity
8 0
100 AcDbText
10 0.0
20 0.0
30 0.0
40 1.0
1 in model space
0 MTEXT
5 31
100 AcDbEntity
8 0
100 AcDbMText
10 0.0
20 5.0
30 0.0
40 1.0
1 paragraph in model space
0 INSERT
5 32
100 AcDbEntity
8 0
100 AcDbBlockReference
2 B1
10 20.0
20 0.0
30 0.0
0 ENDSEC
0 EOF
)";

// Two rotated dimensions naming one block the file lacks, each measuring
// 10: one over x 0..10, one over x 100..110.
const char* const kDimensionsSharingAMissingBlock = R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
0 ENDSEC
0 SECTION
2 ENTITIES
0 DIMENSION
5 A1
100 AcDbEntity
8 0
100 AcDbDimension
2 *D1
10 10.0
20 5.0
30 0.0
11 5.0
21 5.0
31 0.0
70 32
1 <>
42 10.0
3 Standard
100 AcDbAlignedDimension
13 0.0
23 0.0
33 0.0
14 10.0
24 0.0
34 0.0
100 AcDbRotatedDimension
0 DIMENSION
5 A2
100 AcDbEntity
8 0
100 AcDbDimension
2 *D1
10 110.0
20 5.0
30 0.0
11 105.0
21 5.0
31 0.0
70 32
1 <>
42 10.0
3 Standard
100 AcDbAlignedDimension
13 100.0
23 0.0
33 0.0
14 110.0
24 0.0
34 0.0
100 AcDbRotatedDimension
0 ENDSEC
0 EOF
)";

// An MTEXT seen from below (normal -Z) running toward world -X: at rotation
// 0 in its plane, whose X axis is world -X.
const char* const kMTextSeenFromBelow = R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
0 ENDSEC
0 SECTION
2 ENTITIES
0 MTEXT
5 60
100 AcDbEntity
8 0
100 AcDbMText
10 -5.0
20 2.0
30 0.0
40 1.0
1 seen from below
210 0.0
220 0.0
230 -1.0
11 -1.0
21 0.0
31 0.0
0 ENDSEC
0 EOF
)";

// A block holding an attribute definition (flags 2) and an external
// reference (4 and 32, resolved) with its path.
const char* const kBlockFlagsAndXrefPath = R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
0 ENDSEC
0 SECTION
2 BLOCKS
0 BLOCK
5 40
100 AcDbEntity
8 0
100 AcDbBlockBegin
2 WITHATT
70 2
10 0.0
20 0.0
30 0.0
3 WITHATT
1
0 ATTDEF
5 41
100 AcDbEntity
8 0
100 AcDbText
10 0.0
20 0.0
30 0.0
40 1.0
1 x
100 AcDbAttributeDefinition
3 Prompt
2 TAG
70 0
0 ENDBLK
5 42
100 AcDbEntity
8 0
100 AcDbBlockEnd
0 BLOCK
5 50
100 AcDbEntity
8 0
100 AcDbBlockBegin
2 XR
70 36
10 0.0
20 0.0
30 0.0
3 XR
1 parts/plate.dwg
0 ENDBLK
5 51
100 AcDbEntity
8 0
100 AcDbBlockEnd
0 ENDSEC
0 EOF
)";

// BLOCK records giving what other readers take as it comes: B1 a negative
// 70 (every flag set) and a CIRCLE, B2 its 70 and 1 twice (the last
// counts), B3 flag 2 and an ATTDEF.
const char* const kBlockFlagsAsOtherReadersTakeThem = R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
0 ENDSEC
0 SECTION
2 BLOCKS
0 BLOCK
5 60
100 AcDbEntity
8 0
100 AcDbBlockBegin
2 B1
70 -1
10 0.0
20 0.0
30 0.0
3 B1
1
0 CIRCLE
5 61
100 AcDbEntity
8 0
100 AcDbCircle
10 0.0
20 0.0
30 0.0
40 1.0
0 ENDBLK
5 62
100 AcDbEntity
8 0
100 AcDbBlockEnd
0 BLOCK
5 63
100 AcDbEntity
8 0
100 AcDbBlockBegin
2 B2
70 0
10 0.0
20 0.0
30 0.0
3 B2
1 first.dwg
70 36
1 parts/second.dwg
0 ENDBLK
5 64
100 AcDbEntity
8 0
100 AcDbBlockEnd
0 BLOCK
5 65
100 AcDbEntity
8 0
100 AcDbBlockBegin
2 B3
70 2
10 0.0
20 0.0
30 0.0
3 B3
1
0 ATTDEF
5 66
100 AcDbEntity
8 0
100 AcDbText
10 0.0
20 0.0
30 0.0
40 1.0
1 x
100 AcDbAttributeDefinition
3 Prompt
2 TAG
70 0
0 ENDBLK
5 67
100 AcDbEntity
8 0
100 AcDbBlockEnd
0 ENDSEC
0 EOF
)";

// The record of the block of db named name, or null.
const AcDbBlockTableRecord* blockNamed(AcDbDatabase* db, const wchar_t* name) {
  return AcDbBlockTableRecord::cast(db->objectAt(dv::findSymbol(db, AcDb::kBlockTable, name).handleValue()));
}

// A header that names only its dimension style, whose record gives a few
// variables: vertical texts above the line, two decimals, arrows of 2.5,
// and a switch of 1000 (DIMLIM), on as any value but 0 is.
// MEASUREMENT is inserted where "%" stands.
const char* const kDimensionStyleOnly = R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
9 $DIMSTYLE
2 Standard
%
0 ENDSEC
0 SECTION
2 TABLES
0 TABLE
2 DIMSTYLE
70 1
0 DIMSTYLE
105 30
100 AcDbSymbolTableRecord
100 AcDbDimStyleTableRecord
2 Standard
70 0
73 0
74 0
77 1
271 2
41 2.5
72 1000
0 ENDTAB
0 ENDSEC
0 EOF
)";

std::string withMeasurement(const char* measurement) {
  std::string text = kDimensionStyleOnly;
  text.replace(text.find('%'), 1, measurement ? std::string("9 $MEASUREMENT\n70 ") + measurement : std::string());
  return text;
}

// kDimensionStyleOnly whose $DIMTXSTY names a text style the drawing lacks,
// while its dimension style names one it has (Narrow).
std::string withMissingDimensionTextStyle() {
  std::string text = kDimensionStyleOnly;
  text.replace(text.find('%'), 1, "9 $DIMTXSTY\n7 Missing");
  text.insert(text.find("0 ENDTAB", text.find("0 DIMSTYLE")), "340 40\n");
  text.insert(text.find("0 TABLE\n2 DIMSTYLE"),
              "0 TABLE\n2 STYLE\n70 1\n0 STYLE\n5 40\n100 AcDbSymbolTableRecord\n100 AcDbTextStyleTableRecord\n"
              "2 Narrow\n70 0\n40 0\n41 0.8\n3 txt\n0 ENDTAB\n");
  return text;
}

// The entities of a block of db, by name.
std::vector<const AcDbEntity*> entitiesOf(AcDbDatabase* db, const std::wstring& block) {
  std::vector<const AcDbEntity*> out;
  const auto* rec = AcDbBlockTableRecord::cast(db->objectAt(dv::findSymbol(db, AcDb::kBlockTable, block).handleValue()));
  if (rec == nullptr) return out;
  for (const AcDbObjectId& id : rec->entityIds())
    if (const auto* ent = AcDbEntity::cast(db->objectAt(id.handleValue())); ent && !id.isErased()) out.push_back(ent);
  return out;
}

// The name of a text's or paragraph's style.
std::wstring styleOf(const AcDbEntity* ent) {
  if (const auto* text = AcDbText::cast(ent)) return dv::symbolName(text->textStyle());
  if (const auto* mtext = AcDbMText::cast(ent)) return dv::symbolName(mtext->textStyle());
  return L"(no text)";
}

// The first group of that code in items, or null.
const dv::DxfItem* groupOf(const dv::DxfItems& items, int code) {
  const auto it = std::find_if(items.begin(), items.end(), [code](const dv::DxfItem& i) { return i.code == code; });
  return it == items.end() ? nullptr : &*it;
}

// A drawing read from path, or null (with a failure).
std::unique_ptr<AcDbDatabase> opened(const fs::path& path) {
  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  EXPECT_EQ(dv::readDxfFile(path, db, &msg), Acad::eOk) << path << ": " << dv::toUtf8(msg);
  return db;
}

// Saves db as the host saves and reads the save back.
std::unique_ptr<AcDbDatabase> savedAndOpened(AcDbDatabase* db, const fs::path& path) {
  std::wstring msg;
  EXPECT_TRUE(dv::writeDrawingFile(db, path, msg)) << dv::toUtf8(msg);
  return opened(path);
}

// db's current dimension style and its header's dimension variables have
// the format's defaults for that measurement system.
void expectDimensionDefaults(AcDbDatabase* db, int measurement) {
  const dv::DimVars defaults = dv::DimVars::defaults(measurement);
  const auto* style = AcDbDimStyleTableRecord::cast(db->objectAt(db->headerVars().dimstyle.handleValue()));
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(style->dimVars().items() == defaults.items()) << "the style";
  EXPECT_TRUE(db->headerVars().dim.items() == defaults.items()) << "the header";
  EXPECT_EQ(db->headerVars().dim.real(L"DIMASZ"), measurement == dv::kMeasurementMetric ? 2.5 : 0.18);
}

// Each file is opened, saved as the host saves and read back: its case
// checks its save as read back (and may go on with the drawing as read),
// and tools/dxfcompare.py must find every save agreeing with its file.
TEST(DxfCorpus, ASaveChangesNothingAReaderShowsOfTheseFiles) {
  struct Case {
    const char* name;
    std::string text;
    // with: the path of a further file it may write (NAME-with.dxf).
    std::function<void(AcDbDatabase* read, AcDbDatabase* saved, const fs::path& with)> check;
  };
  // The dimension variables the style of kDimensionStyleOnly gives, as the
  // header of its save must carry them, and DIMTXT, which it leaves out;
  // the header agrees with the style but for DIMLIM, which it holds as 1.
  const auto dimensionVariables = [](double dimtxt) {
    return [dimtxt](AcDbDatabase*, AcDbDatabase* saved, const fs::path&) {
      const dv::DimVars& header = saved->headerVars().dim;
      EXPECT_EQ(header.integer(L"DIMTIH"), 0);
      EXPECT_EQ(header.integer(L"DIMTOH"), 0);
      EXPECT_EQ(header.integer(L"DIMTAD"), 1);
      EXPECT_EQ(header.integer(L"DIMDEC"), 2);
      EXPECT_EQ(header.real(L"DIMASZ"), 2.5);
      EXPECT_EQ(header.real(L"DIMTXT"), dimtxt);
      EXPECT_EQ(header.integer(L"DIMLIM"), 1);
      const auto* style = AcDbDimStyleTableRecord::cast(saved->objectAt(saved->headerVars().dimstyle.handleValue()));
      ASSERT_NE(style, nullptr);
      EXPECT_EQ(style->dimVars().integer(L"DIMLIM"), 1000);
      for (const dv::DimVarDef& def : dv::dimVarDefs()) {
        dv::DxfItem inHeader, inStyle;
        header.get(def.name, inHeader);
        style->dimVars().get(def.name, inStyle);
        if (std::wstring_view(def.name) == L"DIMLIM") continue;
        EXPECT_TRUE(inHeader == inStyle) << dv::toUtf8(def.name) << ": the header contradicts its dimension style";
      }
    };
  };
  const std::vector<Case> cases{
      // A text naming no style is in STANDARD, not the current style; one
      // made from a list without 7 (entmake) still takes the current style,
      // as a host drawing it does.
      {"texts-without-style", dxfFrom(kTextsWithoutStyle),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path&) {
         for (const wchar_t* block : {ACDB_MODEL_SPACE, L"B1"})
           for (const AcDbEntity* ent : entitiesOf(saved, block)) {
             if (AcDbBlockReference::cast(ent)) continue;
             const auto* text = AcDbText::cast(ent);
             const bool styled = text && std::wstring(text->textStringConst()) == L"styled";
             EXPECT_EQ(dv::toUtf8(styleOf(ent)), styled ? "S2" : "STANDARD") << dv::toUtf8(block);
           }
         resbuf* list = acutBuildList(10, std::array<double, 3>{0, 8, 0}.data(), 40, 1.0, 1, L"made", 0);
         AcDbDxfFiler bag(dv::dxfItemsFromList(list), AcDb::kBagFiler, read);
         acutRelRb(list);
         auto* made = new AcDbText();
         ASSERT_EQ(made->dxfInFields(&bag), Acad::eOk) << dv::toUtf8(bag.errorMessage());
         const AcDbObjectId id = dvtest::appendTo(read->modelSpaceId(), made);
         EXPECT_EQ(dv::toUtf8(styleOf(AcDbEntity::cast(read->objectAt(id.handleValue())))), "S2");
       }},
      // Each dimension without a picture of its own gets its own block,
      // its text at its own text position.
      {"dimensions-sharing-a-missing-block", dxfFrom(kDimensionsSharingAMissingBlock),
       [](AcDbDatabase*, AcDbDatabase* saved, const fs::path&) {
         std::vector<std::wstring> blocks;
         std::vector<AcGePoint3d> texts;
         for (const AcDbEntity* ent : entitiesOf(saved, ACDB_MODEL_SPACE)) {
           const auto* proxy = AcDbProxyEntity::cast(ent);
           ASSERT_NE(proxy, nullptr);
           const auto section = std::find_if(proxy->data().begin(), proxy->data().end(),
                                             [](const dv::DxfItem& it) { return it.text == L"AcDbDimension"; });
           const auto name = std::find_if(section, proxy->data().end(), [](const dv::DxfItem& it) { return it.code == 2; });
           ASSERT_NE(name, proxy->data().end());
           blocks.push_back(dv::toUpper(name->text));
           for (const AcDbEntity* piece : entitiesOf(saved, name->text))
             if (const auto* mtext = AcDbMText::cast(piece)) texts.push_back(mtext->location());
         }
         ASSERT_EQ(blocks.size(), 2u);
         EXPECT_NE(blocks[0], blocks[1]);
         EXPECT_EQ(texts, (std::vector<AcGePoint3d>{{5, 5, 0}, {105, 5, 0}}));
       }},
      // The direction is written (and listed) whenever the normal is not +Z.
      {"mtext-seen-from-below", dxfFrom(kMTextSeenFromBelow),
       [](AcDbDatabase*, AcDbDatabase* saved, const fs::path&) {
         const std::vector<const AcDbEntity*> ents = entitiesOf(saved, ACDB_MODEL_SPACE);
         ASSERT_EQ(ents.size(), 1u);
         for (AcDb::FilerType type : {AcDb::kFileFiler, AcDb::kBagFiler}) {
           AcDbDxfFiler filer(type, saved);
           ASSERT_EQ(ents[0]->dxfOutFields(&filer), Acad::eOk);
           const dv::DxfItem* direction = groupOf(filer.items(), 11);
           ASSERT_NE(direction, nullptr) << (type == AcDb::kFileFiler ? "file" : "entity list");
           EXPECT_TRUE(direction->point.isEqualTo(AcGePoint3d(-1, 0, 0))) << direction->point.x;
         }
       }},
      // Flags and path as read; a block the drawing makes gets 2 from its
      // attribute definitions and 1 when it is anonymous.
      {"block-flags-and-xref-path", dxfFrom(kBlockFlagsAndXrefPath),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path& with) {
         const auto block = [](AcDbDatabase* db, const wchar_t* name) {
           return AcDbBlockTableRecord::cast(db->objectAt(dv::findSymbol(db, AcDb::kBlockTable, name).handleValue()));
         };
         ASSERT_NE(block(saved, L"XR"), nullptr);
         EXPECT_EQ(block(saved, L"XR")->blockFlags(), 36);
         EXPECT_STREQ(block(saved, L"XR")->xrefPath(), L"parts/plate.dwg");
         EXPECT_EQ(block(saved, L"WITHATT")->blockFlags(), 2);
         // Blocks made in the drawing as read, saved apart.
         const std::vector<const AcDbEntity*> attdef = entitiesOf(read, L"WITHATT");
         ASSERT_EQ(attdef.size(), 1u);
         for (const wchar_t* name : {L"MADE", L"*U1"}) {
           auto* rec = new AcDbBlockTableRecord();
           rec->setName(name);
           const AcDbObjectId id = dvtest::addRecord(read, AcDb::kBlockTable, rec);
           if (name[0] != L'*') dvtest::appendTo(id, static_cast<AcDbEntity*>(attdef[0]->clone()));
         }
         const std::unique_ptr<AcDbDatabase> made = savedAndOpened(read, with);
         ASSERT_NE(made, nullptr);
         EXPECT_EQ(block(made.get(), L"MADE")->blockFlags(), 2);
         EXPECT_EQ(block(made.get(), L"*U1")->blockFlags(), 1);
         EXPECT_EQ(block(made.get(), L"XR")->blockFlags(), 36);
       }},
      // Dimension variables the header leaves out are its current style's;
      // those the style leaves out too the format's defaults for the
      // drawing's measurement system (metric when the file does not say).
      {"dimension-style-only", dxfFrom(withMeasurement(nullptr).c_str()), dimensionVariables(2.5)},
      {"dimension-style-only-imperial", dxfFrom(withMeasurement("0").c_str()), dimensionVariables(0.18)},
      // A $DIMTXSTY naming a style the drawing lacks is the dimension
      // style's, as read and as saved (left out, it came back as the
      // style's at the next read, so the drawing changed from save to save).
      {"dimension-text-style-missing", dxfFrom(withMissingDimensionTextStyle().c_str()),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path&) {
         EXPECT_EQ(dv::toUtf8(dv::symbolName(read->headerVars().dim.textStyle)), "Narrow");
         EXPECT_EQ(dv::toUtf8(dv::symbolName(saved->headerVars().dim.textStyle)), "Narrow");
       }},
      // An MTEXT without a direction (11) or rotation (50) runs along world
      // X in its plane, the plane's own X axis where world X has no part in
      // it (normal along world X); one with 50 alone keeps it in its plane.
      // Each is saved and listed with that direction.
      {"mtext-without-direction", dxfFrom(R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
0 ENDSEC
0 SECTION
2 ENTITIES
0 MTEXT
5 60
100 AcDbEntity
8 0
100 AcDbMText
10 5
20 5
40 2.5
1 AB
210 0
220 0
230 -1
0 MTEXT
5 61
100 AcDbEntity
8 0
100 AcDbMText
10 0
20 0
40 2.5
1 tilted
210 0.6
220 0
230 0.8
0 MTEXT
5 62
100 AcDbEntity
8 0
100 AcDbMText
10 0
20 0
40 2.5
1 along X
210 1
220 0
230 0
0 MTEXT
5 63
100 AcDbEntity
8 0
100 AcDbMText
10 0
20 0
40 2.5
1 turned
210 0
220 0
230 -1
50 30
0 ENDSEC
0 EOF
)"),
       [](AcDbDatabase*, AcDbDatabase* saved, const fs::path&) {
         const std::vector<AcGeVector3d> want{
             {1, 0, 0}, {0.8, 0, -0.6}, {0, 1, 0}, {-std::sqrt(3.0) / 2, 0.5, 0}};
         const std::vector<const AcDbEntity*> ents = entitiesOf(saved, ACDB_MODEL_SPACE);
         ASSERT_EQ(ents.size(), want.size());
         for (std::size_t i = 0; i < want.size(); ++i) {
           SCOPED_TRACE(i);
           const auto* mtext = AcDbMText::cast(ents[i]);
           ASSERT_NE(mtext, nullptr);
           EXPECT_TRUE(mtext->direction().isEqualTo(want[i], AcGeTol(1e-9, 1e-9)));
           for (AcDb::FilerType type : {AcDb::kFileFiler, AcDb::kBagFiler}) {
             AcDbDxfFiler filer(type, saved);
             ASSERT_EQ(mtext->dxfOutFields(&filer), Acad::eOk);
             const dv::DxfItem* direction = groupOf(filer.items(), 11);
             ASSERT_NE(direction, nullptr) << (type == AcDb::kFileFiler ? "file" : "entity list");
             EXPECT_TRUE(direction->point.isEqualTo(AcGePoint3d::kOrigin + want[i], AcGeTol(1e-9, 1e-9)))
                 << direction->point.x << " " << direction->point.y << " " << direction->point.z;
           }
         }
       }},
      // On/off dimension settings other than 0 are on: the header fills them
      // from the style as 1; the style keeps what it read. DIMSD1 and DIMTAD
      // out of their ranges get the format's (metric) defaults.
      {"dimension-switches-on-when-not-zero", dxfFrom(R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
9 $DIMSTYLE
2 Standard
0 ENDSEC
0 SECTION
2 TABLES
0 TABLE
2 DIMSTYLE
70 1
0 DIMSTYLE
105 30
100 AcDbSymbolTableRecord
100 AcDbDimStyleTableRecord
2 Standard
70 0
73 0
74 3
75 -1
77 9
172 2
281 5
0 ENDTAB
0 ENDSEC
0 EOF
)"),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path&) {
         const std::pair<const wchar_t*, std::array<int, 2>> want[] = {
             {L"DIMTIH", {0, 0}}, {L"DIMTOH", {1, 3}}, {L"DIMSE1", {1, -1}},
             {L"DIMTOFL", {1, 2}}, {L"DIMSD1", {0, 5}}, {L"DIMTAD", {1, 9}}};
         for (AcDbDatabase* db : {read, saved}) {
           const auto* style = AcDbDimStyleTableRecord::cast(db->objectAt(db->headerVars().dimstyle.handleValue()));
           ASSERT_NE(style, nullptr);
           for (const auto& [name, values] : want) {
             EXPECT_EQ(db->headerVars().dim.integer(name), values[0]) << dv::toUtf8(name) << " in the header";
             EXPECT_EQ(style->dimVars().integer(name), values[1]) << dv::toUtf8(name) << " in the style";
           }
         }
       }},
      // A dimension style's text style (340) naming a layer or a block
      // record is none: the style has none and neither has the header that
      // leaves DIMTXSTY out (it named the layer, a text style the drawing
      // lacks). The block record comes after the styles.
      {"dimension-text-style-not-a-style", dxfFrom(R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
9 $DIMSTYLE
2 Standard
0 ENDSEC
0 SECTION
2 TABLES
0 TABLE
2 LAYER
70 1
0 LAYER
5 30
100 AcDbSymbolTableRecord
100 AcDbLayerTableRecord
2 L1
70 0
62 7
6 Continuous
0 ENDTAB
0 TABLE
2 DIMSTYLE
70 2
0 DIMSTYLE
105 40
100 AcDbSymbolTableRecord
100 AcDbDimStyleTableRecord
2 Standard
70 0
340 30
0 DIMSTYLE
105 41
100 AcDbSymbolTableRecord
100 AcDbDimStyleTableRecord
2 Other
70 0
340 50
0 ENDTAB
0 TABLE
2 BLOCK_RECORD
70 1
0 BLOCK_RECORD
5 50
100 AcDbSymbolTableRecord
100 AcDbBlockTableRecord
2 B1
0 ENDTAB
0 ENDSEC
0 SECTION
2 BLOCKS
0 BLOCK
5 51
100 AcDbEntity
8 0
100 AcDbBlockBegin
2 B1
70 0
10 0
20 0
30 0
3 B1
0 ENDBLK
5 52
100 AcDbEntity
8 0
100 AcDbBlockEnd
0 ENDSEC
0 EOF
)"),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path&) {
         for (AcDbDatabase* db : {read, saved}) {
           for (const wchar_t* name : {L"Standard", L"Other"}) {
             const auto* style = AcDbDimStyleTableRecord::cast(
                 db->objectAt(dv::findSymbol(db, AcDb::kDimStyleTable, name).handleValue()));
             ASSERT_NE(style, nullptr);
             EXPECT_TRUE(style->dimVars().textStyle.isNull()) << dv::toUtf8(name);
           }
           EXPECT_TRUE(db->headerVars().dim.textStyle.isNull());
         }
       }},
      // A file without a DIMSTYLE table: the Standard style the reader
      // makes and the header's dimension variables have the defaults of the
      // drawing's measurement system, as a style read without those groups
      // has (metric in a file without a header).
      {"made-dimension-style-metric", dxfFrom(R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
9 $MEASUREMENT
70 1
0 ENDSEC
0 EOF
)"),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path&) {
         for (AcDbDatabase* db : {read, saved}) expectDimensionDefaults(db, dv::kMeasurementMetric);
       }},
      {"made-dimension-style-imperial", dxfFrom(R"(
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
9 $MEASUREMENT
70 0
0 ENDSEC
0 EOF
)"),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path&) {
         for (AcDbDatabase* db : {read, saved}) expectDimensionDefaults(db, dv::kMeasurementImperial);
       }},
      {"made-dimension-style-without-header", dxfFrom(R"(
0 SECTION
2 ENTITIES
0 LINE
8 0
10 0
20 0
30 0
11 1
21 1
31 0
0 ENDSEC
0 EOF
)"),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path&) {
         for (AcDbDatabase* db : {read, saved}) expectDimensionDefaults(db, dv::kMeasurementMetric);
       }},
      // A negative flags value is kept (it once read as a block made here,
      // saved 0), a repeated one read as the last; flag 2 says whether the
      // block holds an ATTDEF at the save, and the block's queries answer
      // from the same flags.
      {"block-flags-as-other-readers-take-them", dxfFrom(kBlockFlagsAsOtherReadersTakeThem),
       [](AcDbDatabase* read, AcDbDatabase* saved, const fs::path& with) {
         for (const wchar_t* name : {L"B1", L"B2", L"B3"}) ASSERT_NE(blockNamed(saved, name), nullptr);
         EXPECT_EQ(blockNamed(saved, L"B1")->blockFlags(), -1 & ~2);
         EXPECT_TRUE(blockNamed(saved, L"B1")->isFromExternalReference());
         EXPECT_FALSE(blockNamed(saved, L"B1")->hasAttributeDefinitions());
         EXPECT_EQ(blockNamed(saved, L"B2")->blockFlags(), 36);
         EXPECT_STREQ(blockNamed(saved, L"B2")->xrefPath(), L"parts/second.dwg");
         EXPECT_TRUE(blockNamed(saved, L"B3")->hasAttributeDefinitions());
         EXPECT_FALSE(blockNamed(saved, L"B3")->isFromExternalReference());
         // The ATTDEF moves from B3 to B1: the flags follow, as the drawing
         // answers and as its save carries them.
         const std::vector<const AcDbEntity*> attdef = entitiesOf(read, L"B3");
         ASSERT_EQ(attdef.size(), 1u);
         dvtest::appendTo(blockNamed(read, L"B1")->objectId(), static_cast<AcDbEntity*>(attdef[0]->clone()));
         AcDbEntity* erased = nullptr;
         ASSERT_EQ(acdbOpenAcDbEntity(erased, attdef[0]->objectId(), AcDb::kForWrite), Acad::eOk);
         erased->erase();
         erased->close();
         EXPECT_EQ(blockNamed(read, L"B1")->blockFlags(), -1);
         EXPECT_TRUE(blockNamed(read, L"B1")->hasAttributeDefinitions());
         EXPECT_EQ(blockNamed(read, L"B3")->blockFlags(), 0);
         EXPECT_FALSE(blockNamed(read, L"B3")->hasAttributeDefinitions());
         const std::unique_ptr<AcDbDatabase> moved = savedAndOpened(read, with);
         ASSERT_NE(moved, nullptr);
         EXPECT_EQ(blockNamed(moved.get(), L"B1")->blockFlags(), -1);
         EXPECT_EQ(blockNamed(moved.get(), L"B3")->blockFlags(), 0);
       }},
  };
  const fs::path out = dvtest::dxfOutputDir("save-shows-the-same");
  std::string pairs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path original = out / (std::string(c.name) + ".dxf");
    std::ofstream(original, std::ios::binary) << c.text;
    const std::unique_ptr<AcDbDatabase> read = opened(original);
    if (read == nullptr) continue;
    const fs::path saved = out / (std::string(c.name) + ".saved.dxf");
    const std::unique_ptr<AcDbDatabase> back = savedAndOpened(read.get(), saved);
    if (back == nullptr) continue;
    c.check(read.get(), back.get(), out / (std::string(c.name) + "-with.dxf"));
    pairs += " " + shellQuoted(original.string()) + " " + shellQuoted(saved.string());
  }
  // The comparison agrees with every save (and, run on the saves of the
  // faults these files show, found each).
  std::string report;
  EXPECT_TRUE(compared(pairs, &report)) << report;
  for (const Case& c : cases)
    EXPECT_EQ(report.find(std::string(c.name) + ".dxf: "), std::string::npos) << c.name;
}

// A file that is no DXF drawing (refused/: a DWG drawing's first bytes, a
// PDF file) is refused in one line that says what it is.
TEST(DxfCorpus, AFileThatIsNoDxfIsSaidSoInOneLine) {
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c : {Case{"drawing.dwg", "a DWG drawing: save it as DXF to open it here"},
                        Case{"drawing.pdf", "not a DXF file"}}) {
    SCOPED_TRACE(c.file);
    const fs::path p = kCorpus / "refused" / c.file;
    std::unique_ptr<AcDbDatabase> db;
    std::wstring msg;
    EXPECT_NE(dv::readDxfFile(p, db, &msg), Acad::eOk);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(dv::toUtf8(msg), p.string() + ", " + c.message);
  }
}

}  // namespace
