// Drawings other programs wrote (tests/data/dxf-corpus, each file's source,
// licence and writer in its MANIFEST.tsv) open, and a save brings them back
// whole: tools/dxfcompare.py reads each original and its save with ezdxf
// and compares entity counts, layers, blocks with their entities and
// flags, each entity's properties, texts (MTEXT formatting codes included),
// text styles and geometry, the header variables (dimension variables the
// file leaves out against its dimension style) and the objects by type,
// then checks the save as tools/dxfcheck.py does. Small drawings written by
// hand (tests/data/dxf-saves, each listed with what it shows in its
// MANIFEST.tsv) show what saves used to change that a reader shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "db/dbproxy.h"
#include "db/dxffile.h"
#include "dxfcheck.h"
#include "dxftest.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(DORVANE_SOURCE_DIR) / "tests" / "data" / "dxf-corpus";
const fs::path kSaves = fs::path(DORVANE_SOURCE_DIR) / "tests" / "data" / "dxf-saves";

// tools/dxfcompare.py run once on every ORIGINAL, SAVED pair (ezdxf starts
// once): status 0 when every pair agrees, 1 with a line "ORIGINAL-NAME: ..."
// for each difference.
dvtest::CommandResult comparison(const std::vector<std::pair<fs::path, fs::path>>& pairs) {
  std::string cmd = "/usr/bin/python3 " + dvtest::shellQuoted(DORVANE_SOURCE_DIR "/tools/dxfcompare.py");
  for (const auto& [original, saved] : pairs)
    cmd += " " + dvtest::shellQuoted(original.string()) + " " + dvtest::shellQuoted(saved.string());
  return dvtest::commandOutput(cmd + " 2>&1");
}

// The .dxf files of a folder, sorted.
std::vector<fs::path> dxfFilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".dxf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A line of a MANIFEST.tsv split at its tabs.
std::vector<std::string> tabFields(const std::string& line) {
  std::vector<std::string> cols;
  std::size_t at = 0;
  for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) cols.push_back(line.substr(at, tab - at));
  cols.push_back(line.substr(at));
  return cols;
}

TEST(DxfCorpus, EveryFileHasItsSourceAndLicence) {
  std::ifstream in(kCorpus / "MANIFEST.tsv");
  ASSERT_TRUE(in) << "no MANIFEST.tsv";
  std::string line;
  std::getline(in, line);  // the heading
  std::set<std::string> listed, writers;
  while (std::getline(in, line)) {
    const std::vector<std::string> cols = tabFields(line);
    ASSERT_EQ(cols.size(), 7u) << line;
    for (const std::string& c : cols) EXPECT_FALSE(c.empty()) << line;
    listed.insert(cols[0]);
    // The program, without its version or library ("LibreCAD (its library
    // dxfrw 0.6.3)", "a commercial CAD program A, AC1027 ..."); files that
    // name no writer do not count.
    if (cols[6].rfind("not recorded", 0) != 0) writers.insert(cols[6].substr(0, cols[6].find_first_of(",(")));
  }
  std::set<std::string> present;
  for (const fs::path& p : dxfFilesIn(kCorpus)) present.insert(p.filename().string());
  EXPECT_EQ(listed, present);
  EXPECT_GE(present.size(), 60u);
  EXPECT_GE(writers.size(), 8u);
}

TEST(DxfCorpus, OpensAndComesBackWhole) {
  const fs::path out = dvtest::dxfOutputDir("corpus");
  std::vector<std::pair<fs::path, fs::path>> pairs;
  int opened = 0;
  for (const fs::path& p : dxfFilesIn(kCorpus)) {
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
    pairs.emplace_back(p, saved);
  }
  ASSERT_GT(opened, 0);
  const dvtest::CommandResult compared = comparison(pairs);
  EXPECT_EQ(compared.status, 0) << compared.output;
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

// ---- what a save changed that a reader shows, each in a small drawing written by hand ----

// The record of the block of db named name, or null.
const AcDbBlockTableRecord* blockNamed(AcDbDatabase* db, const wchar_t* name) {
  return AcDbBlockTableRecord::cast(db->objectAt(dv::findSymbol(db, AcDb::kBlockTable, name).handleValue()));
}

// The entities of a block of db, by name.
std::vector<const AcDbEntity*> entitiesOf(AcDbDatabase* db, const std::wstring& block) {
  std::vector<const AcDbEntity*> out;
  const AcDbBlockTableRecord* rec = blockNamed(db, block.c_str());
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

// The dimension variables the style of dimension-style-only.dxf gives, as
// the header of its save must carry them, and DIMTXT, which it leaves out;
// the header agrees with the style but for DIMLIM, which it holds as 1.
void expectDimensionVariablesOfTheStyle(AcDbDatabase* saved, double dimtxt) {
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
}

// Each drawing of tests/data/dxf-saves opened, saved as the host saves and
// read back, once for the suite; tools/dxfcompare.py then runs once on
// every drawing and its save (one ezdxf start costs about a third of a
// second, one for each drawing several seconds). A test takes its drawing
// with open(NAME): read is the drawing as read, saved its save as read
// back, and the comparison's report on that drawing fails the test; the
// test checks what its drawing shows and may go on with the drawing as
// read, saving it again to with.
class DxfSaves : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    out_ = dvtest::dxfOutputDir("dxf-saves");
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const fs::path& p : dxfFilesIn(kSaves)) {
      Drawing& d = drawings_[p.stem().string()];
      std::wstring msg;
      const fs::path saved = out_ / (p.stem().string() + ".saved.dxf");
      if (dv::readDxfFile(p, d.read, &msg) != Acad::eOk)
        d.problems = "does not open: " + dv::toUtf8(msg);
      else if (!dv::writeDrawingFile(d.read.get(), saved, msg))
        d.problems = "does not save: " + dv::toUtf8(msg);
      else if (dv::readDxfFile(saved, d.saved, &msg) != Acad::eOk)
        d.problems = "its save does not open: " + dv::toUtf8(msg);
      else
        pairs.emplace_back(p, saved);
    }
    const dvtest::CommandResult compared = comparison(pairs);
    const bool ran = (compared.status == 0 || compared.status == 1) &&
                     compared.output.find(" files round-trip\n") != std::string::npos;
    for (auto& [name, d] : drawings_) {
      if (!d.problems.empty()) continue;
      if (!ran) {
        d.problems = "the comparison did not run (status " + std::to_string(compared.status) + "):\n" + compared.output;
        continue;
      }
      const std::string label = name + ".dxf: ";
      for (std::size_t at = 0, nl; (nl = compared.output.find('\n', at)) != std::string::npos; at = nl + 1)
        if (compared.output.compare(at, label.size(), label) == 0) d.problems += compared.output.substr(at, nl + 1 - at);
    }
  }

  // Where every test of the suite ran, every drawing was taken by one: a
  // drawing none takes would have its comparison unreported.
  static void TearDownTestSuite() {
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    if (suite != nullptr && suite->test_to_run_count() == suite->total_test_count())
      for (const auto& [name, d] : drawings_)
        if (!d.taken) ADD_FAILURE() << "no test takes tests/data/dxf-saves/" << name << ".dxf";
    drawings_.clear();
  }

 protected:
  // Takes the drawing NAME.dxf: fails when it or its save did not open,
  // and (going on) when the comparison finds its save differs.
  ::testing::AssertionResult open(const std::string& name) {
    const auto it = drawings_.find(name);
    if (it == drawings_.end()) return ::testing::AssertionFailure() << "no drawing " << name << ".dxf in " << kSaves;
    Drawing& d = it->second;
    d.taken = true;
    if (d.read == nullptr || d.saved == nullptr) return ::testing::AssertionFailure() << name << ".dxf " << d.problems;
    if (!d.problems.empty()) ADD_FAILURE() << "tools/dxfcompare.py on " << name << ".dxf and its save:\n" << d.problems;
    read = d.read.get();
    saved = d.saved.get();
    with = out_ / (name + "-with.dxf");
    return ::testing::AssertionSuccess();
  }

  AcDbDatabase* read = nullptr;   // the drawing as read
  AcDbDatabase* saved = nullptr;  // its save as read back
  fs::path with;                  // a further file the test may write

 private:
  struct Drawing {
    std::unique_ptr<AcDbDatabase> read, saved;
    std::string problems;  // what failed before the comparison, or the comparison's lines on it
    bool taken = false;
  };
  inline static std::map<std::string, Drawing> drawings_;
  inline static fs::path out_;
};

TEST_F(DxfSaves, EveryDrawingIsListedWithWhatItShows) {
  std::ifstream in(kSaves / "MANIFEST.tsv");
  ASSERT_TRUE(in) << "no MANIFEST.tsv";
  std::string line;
  std::getline(in, line);  // the heading
  std::set<std::string> listed;
  while (std::getline(in, line)) {
    const std::vector<std::string> cols = tabFields(line);
    ASSERT_EQ(cols.size(), 3u) << line;
    for (const std::string& c : cols) EXPECT_FALSE(c.empty()) << line;
    listed.insert(cols[0]);
  }
  std::set<std::string> present;
  for (const fs::path& p : dxfFilesIn(kSaves)) present.insert(p.filename().string());
  EXPECT_EQ(listed, present);
  EXPECT_FALSE(present.empty());
}

// A text naming no style is in STANDARD, not the current style; one made
// from a list without 7 (entmake) still takes the current style, as a host
// drawing it does.
TEST_F(DxfSaves, TextsWithoutAStyleAreInStandard) {
  ASSERT_TRUE(open("texts-without-style"));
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
}

// Each dimension without a picture of its own gets its own block, its text
// at its own text position.
TEST_F(DxfSaves, DimensionsSharingAMissingBlockGetABlockEach) {
  ASSERT_TRUE(open("dimensions-sharing-a-missing-block"));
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
}

// The direction is written (and listed) whenever the normal is not +Z: an
// MTEXT seen from below (normal -Z) running toward world -X, at rotation 0
// in its plane.
TEST_F(DxfSaves, AnMTextSeenFromBelowWritesItsDirection) {
  ASSERT_TRUE(open("mtext-seen-from-below"));
  const std::vector<const AcDbEntity*> ents = entitiesOf(saved, ACDB_MODEL_SPACE);
  ASSERT_EQ(ents.size(), 1u);
  for (AcDb::FilerType type : {AcDb::kFileFiler, AcDb::kBagFiler}) {
    AcDbDxfFiler filer(type, saved);
    ASSERT_EQ(ents[0]->dxfOutFields(&filer), Acad::eOk);
    const dv::DxfItem* direction = groupOf(filer.items(), 11);
    ASSERT_NE(direction, nullptr) << (type == AcDb::kFileFiler ? "file" : "entity list");
    EXPECT_TRUE(direction->point.isEqualTo(AcGePoint3d(-1, 0, 0))) << direction->point.x;
  }
}

// Flags and path as read; a block the drawing makes gets 2 from its
// attribute definitions and 1 when it is anonymous.
TEST_F(DxfSaves, BlockFlagsAndXrefPathAreKeptAndMadeBlocksGetTheirs) {
  ASSERT_TRUE(open("block-flags-and-xref-path"));
  ASSERT_NE(blockNamed(saved, L"XR"), nullptr);
  EXPECT_EQ(blockNamed(saved, L"XR")->blockFlags(), 36);
  EXPECT_STREQ(blockNamed(saved, L"XR")->xrefPath(), L"parts/plate.dwg");
  EXPECT_EQ(blockNamed(saved, L"WITHATT")->blockFlags(), 2);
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
  EXPECT_EQ(blockNamed(made.get(), L"MADE")->blockFlags(), 2);
  EXPECT_EQ(blockNamed(made.get(), L"*U1")->blockFlags(), 1);
  EXPECT_EQ(blockNamed(made.get(), L"XR")->blockFlags(), 36);
}

// Dimension variables the header leaves out are its current style's; those
// the style leaves out too the format's defaults for the drawing's
// measurement system (metric when the file does not say).
TEST_F(DxfSaves, DimensionVariablesTheHeaderLeavesOutAreItsStyles) {
  ASSERT_TRUE(open("dimension-style-only"));
  expectDimensionVariablesOfTheStyle(saved, 2.5);
}

TEST_F(DxfSaves, DimensionVariablesNeitherGivesAreTheImperialDefaultsInAnImperialDrawing) {
  ASSERT_TRUE(open("dimension-style-only-imperial"));
  expectDimensionVariablesOfTheStyle(saved, 0.18);
}

// A $DIMTXSTY naming a style the drawing lacks is the dimension style's, as
// read and as saved (left out, it came back as the style's at the next
// read, so the drawing changed from save to save).
TEST_F(DxfSaves, AMissingDimensionTextStyleIsTheDimensionStyles) {
  ASSERT_TRUE(open("dimension-text-style-missing"));
  EXPECT_EQ(dv::toUtf8(dv::symbolName(read->headerVars().dim.textStyle)), "Narrow");
  EXPECT_EQ(dv::toUtf8(dv::symbolName(saved->headerVars().dim.textStyle)), "Narrow");
}

// An MTEXT without a direction (11) or rotation (50) runs along world X in
// its plane, the plane's own X axis where world X has no part in it (normal
// along world X); one with 50 alone keeps it in its plane. Each is saved
// and listed with that direction: world X itself, to the bit, in planes
// facing -Z and +Y.
TEST_F(DxfSaves, AnMTextWithoutADirectionRunsAlongWorldXInItsPlane) {
  ASSERT_TRUE(open("mtext-without-direction"));
  // Each direction to the bit (within: 0) or to the rounding of its angle.
  const std::pair<AcGeVector3d, double> want[] = {{{1, 0, 0}, 0.0},
                                                  {{0.8, 0, -0.6}, 1e-9},
                                                  {{0, 1, 0}, 1e-9},
                                                  {{-std::sqrt(3.0) / 2, 0.5, 0}, 1e-9},
                                                  {{1, 0, 0}, 0.0}};
  const std::vector<const AcDbEntity*> ents = entitiesOf(saved, ACDB_MODEL_SPACE);
  ASSERT_EQ(ents.size(), std::size(want));
  for (std::size_t i = 0; i < ents.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* mtext = AcDbMText::cast(ents[i]);
    ASSERT_NE(mtext, nullptr);
    const auto& [d, within] = want[i];
    EXPECT_TRUE(dvtest::sameVector(mtext->direction(), d, within));
    for (AcDb::FilerType type : {AcDb::kFileFiler, AcDb::kBagFiler}) {
      AcDbDxfFiler filer(type, saved);
      ASSERT_EQ(mtext->dxfOutFields(&filer), Acad::eOk);
      const dv::DxfItem* direction = groupOf(filer.items(), 11);
      ASSERT_NE(direction, nullptr) << (type == AcDb::kFileFiler ? "file" : "entity list");
      EXPECT_TRUE(dvtest::sameVector(direction->point.asVector(), d, within));
    }
  }
}

// MTEXTs turned every way keep their direction to the bit from save to
// save: read from a file with 50 alone (degrees there) and with 11, and
// made from a list with 50 (radians, as entmake gives it), at angles
// within a turn and outside it (negative, several turns), in planes facing
// +Z, -Z and tilted. A file's 11 in the text's plane is saved as it came
// (of unit length: (3 4 0) as (0.6 0.8 0)), one out of it as its
// projection; ezdxf reads the save's directions as the file's.
TEST_F(DxfSaves, TurnedMTextsKeepTheirDirectionToTheBitFromSaveToSave) {
  const fs::path out = dvtest::dxfOutputDir("mtext-turned");
  const double angles[] = {0.5, kGePi, kGeTwoPi, -0.5, -7 * kGePi / 180, 7.5, -13.0, 1000.0, 1e6};
  const AcGeVector3d normals[] = {{0, 0, 1}, {0, 0, -1}, {0.6, 0, 0.8}, {1, 2, 3}};
  const auto along = [](const AcGeVector3d& normal, double angle) {
    const dv::Ocs ocs(normal);
    return ocs.x * std::cos(angle) + ocs.y * std::sin(angle);
  };
  // The direction each MTEXT is to run along, in order: to the bit (a
  // file's 11 in its plane, within 0) or to the rounding of its angle's.
  struct Row {
    AcGeVector3d direction;
    double within;
  };
  constexpr double kAngleRounding = 1e-9;
  // Saves db, reads the save back and saves that: the two saves are alike
  // to the byte, and the MTEXTs of the first run as rows says.
  const auto savedTwice = [&out](AcDbDatabase* db, const std::string& name, const std::vector<Row>& rows) {
    const std::unique_ptr<AcDbDatabase> first = savedAndOpened(db, out / (name + ".dxf"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(savedAndOpened(first.get(), out / (name + ".second.dxf")), nullptr);
    EXPECT_TRUE(dvtest::slurp(out / (name + ".dxf")) == dvtest::slurp(out / (name + ".second.dxf")))
        << name << ": a second save differs from the first";
    const std::vector<const AcDbEntity*> ents = entitiesOf(first.get(), ACDB_MODEL_SPACE);
    ASSERT_EQ(ents.size(), rows.size()) << name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(name + " " + std::to_string(i));
      const auto* text = AcDbMText::cast(ents[i]);
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(dvtest::sameVector(text->direction(), rows[i].direction, rows[i].within));
    }
  };

  // Read from a file.
  std::vector<Row> rows;
  std::ofstream file(out / "original.dxf");
  file << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  int handle = 0x60;
  // A vector as groups code, code + 10 and code + 20.
  const auto vector = [](int code, const AcGeVector3d& v) {
    return std::to_string(code) + "\n" + dv::formatReal(v.x) + "\n" + std::to_string(code + 10) + "\n" +
           dv::formatReal(v.y) + "\n" + std::to_string(code + 20) + "\n" + dv::formatReal(v.z) + "\n";
  };
  const auto mtext = [&](const AcGeVector3d& normal, const std::string& turn) {
    file << "0\nMTEXT\n5\n" << std::hex << handle++ << std::dec
         << "\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n0\n20\n0\n30\n0\n40\n2.5\n1\nturned\n"
         << vector(210, normal) << turn;
  };
  for (const AcGeVector3d& normal : normals)
    for (const double angle : angles) {
      mtext(normal, "50\n" + dv::formatReal(angle * 180 / kGePi) + "\n");
      rows.push_back({along(normal, angle), kAngleRounding});
      mtext(normal, vector(11, along(normal, angle)));
      rows.push_back({along(normal, angle), 0.0});
    }
  // Directions another writer gives: exact axes, of a length a unit in the
  // last place off, not of unit length, out of the plane.
  const std::pair<AcGeVector3d, AcGeVector3d> given[] = {
      {{0, 0, 1}, {0, 1, 0}},
      {{0, 0, -1}, {0.7071067811865476, 0.7071067811865476, 0}},
      {{0, 0, 1}, {3, 4, 0}},
      {{0, 0, 1}, {1, 1, 1}},
  };
  for (const auto& [normal, d] : given) {
    mtext(normal, vector(11, d));
    const bool inPlane = d.isPerpendicularTo(normal);
    rows.push_back({inPlane ? dv::unitVector(d) : (d - normal * d.dotProduct(normal)).normal(),
                    inPlane ? 0.0 : kAngleRounding});
  }
  file << "0\nENDSEC\n0\nEOF\n";
  file.close();
  const std::unique_ptr<AcDbDatabase> read = opened(out / "original.dxf");
  ASSERT_NE(read, nullptr);
  savedTwice(read.get(), "read", rows);
  const dvtest::CommandResult compared = comparison({{out / "original.dxf", out / "read.dxf"}});
  EXPECT_EQ(compared.status, 0) << compared.output;

  // Made from lists, as entmake makes them.
  AcDbDatabase made;
  rows.clear();
  for (const AcGeVector3d& normal : normals)
    for (const double angle : angles) {
      AcDbDxfFiler bag({dv::DxfItem::ofPoint(10, AcGePoint3d::kOrigin), dv::DxfItem::ofReal(40, 2.5),
                        dv::DxfItem::ofString(1, L"made"), dv::DxfItem::ofPoint(210, AcGePoint3d::kOrigin + normal),
                        dv::DxfItem::ofReal(50, angle)},
                       AcDb::kBagFiler, &made);
      auto* text = new AcDbMText();
      ASSERT_EQ(text->dxfInFields(&bag), Acad::eOk) << dv::toUtf8(bag.errorMessage());
      dvtest::appendTo(made.modelSpaceId(), text);
      rows.push_back({along(normal, angle), kAngleRounding});
    }
  savedTwice(&made, "made", rows);
}

// On/off dimension settings other than 0 are on: the header fills them from
// the style as 1; the style keeps what it read. DIMSD1 and DIMTAD out of
// their ranges get the format's (metric) defaults.
TEST_F(DxfSaves, OnOffDimensionSettingsOtherThanZeroAreOn) {
  ASSERT_TRUE(open("dimension-switches-on-when-not-zero"));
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
}

// The header's own on/off settings are read as a style's are: 5 and -1 are
// on, held and saved as 1, as ezdxf reads the save (they were refused with
// a note, and a setting the file turned on was saved off); 0 stays off.
TEST_F(DxfSaves, OnOffSettingsTheHeaderGivesOtherThanZeroAreOn) {
  ASSERT_TRUE(open("header-dimension-switches"));
  const std::pair<const wchar_t*, int> want[] = {{L"DIMSE1", 1}, {L"DIMTIX", 1}, {L"DIMTOH", 0}};
  for (AcDbDatabase* db : {read, saved})
    for (const auto& [name, value] : want) EXPECT_EQ(db->headerVars().dim.integer(name), value) << dv::toUtf8(name);
  ASSERT_NE(savedAndOpened(read, with), nullptr);
  EXPECT_EQ(dvtest::pythonOn("import ezdxf, sys\nh = ezdxf.readfile(sys.argv[1]).header\n"
                             "print(h['$DIMSE1'], h['$DIMTIX'], h['$DIMTOH'])",
                             with.string()),
            "1 1 0\n");
}

// A dimension style's text style (340) naming a layer or a block record is
// none: the style has none and neither has the header that leaves DIMTXSTY
// out (it named the layer, a text style the drawing lacks). The block
// record comes after the styles.
TEST_F(DxfSaves, ADimensionTextStyleNamingNoTextStyleIsNone) {
  ASSERT_TRUE(open("dimension-text-style-not-a-style"));
  for (AcDbDatabase* db : {read, saved}) {
    for (const wchar_t* name : {L"Standard", L"Other"}) {
      const auto* style =
          AcDbDimStyleTableRecord::cast(db->objectAt(dv::findSymbol(db, AcDb::kDimStyleTable, name).handleValue()));
      ASSERT_NE(style, nullptr);
      EXPECT_TRUE(style->dimVars().textStyle.isNull()) << dv::toUtf8(name);
    }
    EXPECT_TRUE(db->headerVars().dim.textStyle.isNull());
  }
}

// A file without a DIMSTYLE table: the Standard style the reader makes and
// the header's dimension variables have the defaults of the drawing's
// measurement system, as a style read without those groups has (metric in
// a file without a header).
TEST_F(DxfSaves, AMadeDimensionStyleHasTheMetricDefaultsInAMetricDrawing) {
  ASSERT_TRUE(open("made-dimension-style-metric"));
  for (AcDbDatabase* db : {read, saved}) expectDimensionDefaults(db, dv::kMeasurementMetric);
}

TEST_F(DxfSaves, AMadeDimensionStyleHasTheImperialDefaultsInAnImperialDrawing) {
  ASSERT_TRUE(open("made-dimension-style-imperial"));
  for (AcDbDatabase* db : {read, saved}) expectDimensionDefaults(db, dv::kMeasurementImperial);
}

TEST_F(DxfSaves, AMadeDimensionStyleHasTheMetricDefaultsInAFileWithoutAHeader) {
  ASSERT_TRUE(open("made-dimension-style-without-header"));
  for (AcDbDatabase* db : {read, saved}) {
    expectDimensionDefaults(db, dv::kMeasurementMetric);
    // So is the rest of its header, where a new drawing's is imperial.
    EXPECT_EQ(db->textsize(), 2.5);
    EXPECT_EQ(db->limmax(), AcGePoint2d(420, 297));
  }
}

// BLOCK records giving what other readers take as it comes: B1 a negative
// 70 (every flag set) and a CIRCLE, B2 its 70 and 1 twice, B3 flag 2 and an
// ATTDEF. A negative flags value is kept (it once read as a block made
// here, saved 0), a repeated one read as the last; flag 2 says whether the
// block holds an ATTDEF at the save, and the block's queries answer from
// the same flags.
TEST_F(DxfSaves, BlockFlagsAreReadAsOtherReadersTakeThemAndFollowTheAttributeDefinitions) {
  ASSERT_TRUE(open("block-flags-as-other-readers-take-them"));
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
}

}  // namespace
