// A drawing that another program wrote (ezdxf, through
// tools/make_ezdxf_fixture.py) opens with every entity, property and xdata
// item, and is saved back clean.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "db/tests/dxfcheck.h"

#include "db/dbspline.h"
#include "dxftest.h"

namespace {

// The text of the first record of a type, up to the next record.
std::string recordText(const std::string& file, const std::string& type) {
  const std::size_t at = file.find("  0\n" + type + "\n");
  if (at == std::string::npos) return "";
  // The end search starts one past the match so it skips the record's own "  0" line. When no
  // later record follows, find returns npos, and npos minus at still exceeds what remains, so
  // substr takes the rest of the file.
  return file.substr(at, file.find("  0\n", at + 1) - at);
}

// The groups (code and value) of each record of a type, by its handle.
std::map<std::string, std::multiset<std::string>> recordGroups(const std::string& file, const std::string& type) {
  // Each handle maps to a multiset of "code value" strings. Order inside a record is ignored, but
  // a group repeated in a record is counted as many times as it occurs.
  std::map<std::string, std::multiset<std::string>> out;
  std::istringstream in(file);
  std::string code, value;
  // groups points into out once the record's handle has been read. Until then, groups collect in
  // pending.
  std::multiset<std::string>* groups = nullptr;
  std::multiset<std::string> pending;
  // Drops a trailing carriage return, so CRLF files parse too, and leading spaces, so " 70" and
  // "70" compare equal; trailing spaces are kept.
  auto trim = [](std::string t) {
    if (!t.empty() && t.back() == '\r') t.pop_back();
    t.erase(0, t.find_first_not_of(' '));
    return t;
  };
  bool inType = false;
  // Lines are taken in pairs, code then value; an unpaired last line ends the loop.
  while (std::getline(in, code) && std::getline(in, value)) {
    code = trim(code);
    value = trim(value);
    // Group code 0 starts every record, so the per-record state resets here and groups never carry
    // over from one record to the next.
    if (code == "0") {
      inType = value == type;
      groups = nullptr;
      pending.clear();
      continue;
    }
    if (!inType) continue;
    // The first group 5, or 105 (the handle code DXF gives DIMSTYLE), fixes the key, and groups
    // read before it move from pending into that record's set. Example: "2 Contour" then "5 A1"
    // yields out["A1"] = {"2 Contour", "5 A1"}. A record of the type with neither code never
    // enters the map, and two records with one handle merge into one set.
    if (!groups && (code == "5" || code == "105")) {
      groups = &out[value];
      groups->insert(pending.begin(), pending.end());
    }
    (groups ? *groups : pending).insert(code + " " + value);
  }
  return out;
}

// The fixture script runs once for the suite; every test then reads the resulting file into its
// own fresh database in SetUp.
class DxfFromEzdxf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // dir lives from SetUpTestSuite to TearDownTestSuite, and SetUp and the tests dereference it,
    // so they rely on the test framework running them between the two.
    dir = new std::filesystem::path(dvtest::dxfOutputDir("ezdxf"));
    // The script path and the output path are each wrapped in single quotes, so a path with spaces
    // stays one shell argument.
    const std::string cmd = std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR +
                            "/tools/make_ezdxf_fixture.py' '" + (*dir / "fixture.dxf").string() + "'";
    // A failing script does not stop the suite here; made stays false and each test's SetUp fails
    // at its first assertion instead.
    made = std::system(cmd.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(made) << "the ezdxf fixture script failed";
    std::wstring msg;
    // Each test reads its own copy, so nothing one test does to db reaches another.
    ASSERT_EQ(dv::readDxfFile(*dir / "fixture.dxf", db, &msg), Acad::eOk) << dv::toUtf8(msg);
  }

  // The model space entities in order.
  std::vector<const AcDbEntity*> modelSpace() const {
    std::vector<const AcDbEntity*> out;
    // The ids come in model space's own order; the first test indexes ents by position and relies
    // on it matching the order the fixture added them.
    const auto* ms = AcDbBlockTableRecord::cast(db->objectAt(db->modelSpaceId().handleValue()));
    for (const AcDbObjectId& id : ms->entityIds()) out.push_back(AcDbEntity::cast(db->objectAt(id.handleValue())));
    return out;
  }
  const AcDbLayerTableRecord* layer(const wchar_t* name) const {
    return AcDbLayerTableRecord::cast(db->objectAt(dv::findSymbol(db.get(), AcDb::kLayerTable, name).handleValue()));
  }
  std::wstring layerOf(const AcDbEntity* e) const {
    const auto* rec = AcDbSymbolTableRecord::cast(db->objectAt(e->layerId().handleValue()));
    // "?" stands in when the layer id does not resolve to a symbol table record, so a comparison
    // fails with a readable value rather than dereferencing null.
    return rec ? rec->name() : L"?";
  }

  static std::filesystem::path* dir;
  static bool made;
  std::unique_ptr<AcDbDatabase> db;
};
std::filesystem::path* DxfFromEzdxf::dir = nullptr;
bool DxfFromEzdxf::made = false;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

}  // namespace

TEST_F(DxfFromEzdxf, EveryEntityAndPropertyArrives) {
  const std::vector<const AcDbEntity*> ents = modelSpace();
  std::vector<std::string> types;
  for (const AcDbEntity* e : ents) types.push_back(dv::toUtf8(dv::dxfNameOf(e)));
  // ASSERT rather than EXPECT: every ents[i] below is cast by position, which is only meaningful
  // once the types and their order match.
  ASSERT_EQ(types, (std::vector<std::string>{"LINE", "ARC", "CIRCLE", "LWPOLYLINE", "LWPOLYLINE", "TEXT", "TEXT",
                                              "MTEXT", "INSERT", "INSERT", "ELLIPSE", "INSERT"}));

  const auto* line = AcDbLine::cast(ents[0]);
  EXPECT_EQ(line->startPoint(), AcGePoint3d(0, 0, 0));
  EXPECT_EQ(line->endPoint(), AcGePoint3d(100, 0, 0));
  EXPECT_EQ(layerOf(line), L"Contour");
  EXPECT_EQ(line->colorIndex(), kColorByLayer);

  const auto* arc = AcDbArc::cast(ents[1]);
  EXPECT_EQ(arc->center(), AcGePoint3d(50, 50, 0));
  EXPECT_EQ(arc->radius(), 25.0);
  // Angles are kept in radians, so the degrees from the fixture are compared within 1e-14 instead
  // of exactly.
  EXPECT_NEAR(arc->startAngle(), 30 * kDeg, 1e-14);
  EXPECT_NEAR(arc->endAngle(), 150 * kDeg, 1e-14);
  EXPECT_EQ(arc->colorIndex(), 2);

  const auto* circle = AcDbCircle::cast(ents[2]);
  EXPECT_EQ(circle->center(), AcGePoint3d(20, 20, 0));
  EXPECT_EQ(circle->radius(), 5.0);
  EXPECT_EQ(circle->linetypeScale(), 2.0);
  EXPECT_EQ(layerOf(circle), L"Holes");

  const auto* pl = AcDbPolyline::cast(ents[3]);
  ASSERT_EQ(pl->numVerts(), 3u);
  EXPECT_TRUE(pl->isClosed());
  struct V {
    double x, y, sw, ew, bulge;
  };
  // Per vertex: x, y, start width, end width, bulge. The bulge of -1 on the second vertex is a
  // clockwise half circle under the DXF bulge rule (tan of a quarter of the included angle).
  const V want[] = {{0, 0, 0.5, 1.0, 0.5}, {10, 0, 0, 0, -1}, {10, 10, 0, 0, 0}};
  for (unsigned i = 0; i < 3; ++i) {
    AcGePoint2d p;
    double sw = 0, ew = 0, b = 0;
    pl->getPointAt(i, p);
    pl->getWidthsAt(i, sw, ew);
    pl->getBulgeAt(i, b);
    EXPECT_EQ(p, AcGePoint2d(want[i].x, want[i].y)) << i;
    EXPECT_EQ(sw, want[i].sw) << i;
    EXPECT_EQ(ew, want[i].ew) << i;
    EXPECT_EQ(b, want[i].bulge) << i;
  }
  // The second polyline uses one constant width for all segments and stays open.
  EXPECT_EQ(AcDbPolyline::cast(ents[4])->constantWidth(), 0.25);
  EXPECT_FALSE(AcDbPolyline::cast(ents[4])->isClosed());

  const auto* hello = AcDbText::cast(ents[5]);
  EXPECT_STREQ(hello->textStringConst(), L"Hello DXF");
  EXPECT_EQ(hello->position(), AcGePoint3d(5, 5, 0));
  EXPECT_EQ(hello->height(), 2.5);
  EXPECT_NEAR(hello->rotation(), 30 * kDeg, 1e-14);
  EXPECT_EQ(layerOf(hello), L"Text");
  // ezdxf writes an R2000 file in its code page (Windows-1252) and escapes
  // what the code page lacks.
  EXPECT_STREQ(AcDbText::cast(ents[6])->textStringConst(), L"Maß Ø20 – 中");

  const auto* mt = AcDbMText::cast(ents[7]);
  // The "\\P" paragraph code arrives as its two characters, not as a line break. The 300 extra
  // characters go past the 250-character limit DXF sets for one text group, so the contents only
  // match if every piece is read back and joined in order.
  EXPECT_EQ(std::wstring(mt->contents()), L"Line one\\PLine two" + std::wstring(300, L'x'));
  EXPECT_EQ(mt->textHeight(), 3.5);
  EXPECT_EQ(mt->width(), 40.0);
  EXPECT_EQ(mt->attachment(), AcDbMText::kMiddleCenter);
  EXPECT_EQ(mt->location(), AcGePoint3d(0, 40, 0));

  const auto* bolt = AcDbBlockReference::cast(ents[8]);
  EXPECT_EQ(bolt->position(), AcGePoint3d(30, 30, 0));
  EXPECT_EQ(bolt->scaleFactors().sx, 2.0);
  EXPECT_NEAR(bolt->rotation(), 45 * kDeg, 1e-14);
  const auto* boltBlock = AcDbBlockTableRecord::cast(db->objectAt(bolt->blockTableRecord().handleValue()));
  EXPECT_EQ(boltBlock->name(), L"BOLT");
  ASSERT_EQ(boltBlock->entityIds().size(), 2u);
  EXPECT_EQ(AcDbCircle::cast(db->objectAt(boltBlock->entityIds()[0].handleValue()))->radius(), 1.0);
  // The PAIR-style block behind ents[9] holds two INSERTs, and both must resolve to BOLT's record:
  // nested references share one block, not copies.
  const auto* pairBlock = AcDbBlockTableRecord::cast(
      db->objectAt(AcDbBlockReference::cast(ents[9])->blockTableRecord().handleValue()));
  ASSERT_EQ(pairBlock->entityIds().size(), 2u);
  for (const AcDbObjectId& id : pairBlock->entityIds())
    EXPECT_EQ(AcDbBlockReference::cast(db->objectAt(id.handleValue()))->blockTableRecord(), boltBlock->objectId());

  const auto* ellipse = AcDbEllipse::cast(ents[10]);
  ASSERT_NE(ellipse, nullptr);
  EXPECT_EQ(ellipse->center(), AcGePoint3d(70, 10, 0));
  EXPECT_EQ(ellipse->majorAxis(), AcGeVector3d(10, 0, 0));
  EXPECT_EQ(ellipse->radiusRatio(), 0.5);
  // The attribute of the last INSERT and its SEQEND belong to the INSERT.
  int parts = 0;
  // Counting owners across every handle finds parts that model space's entity list does not
  // include.
  for (Adesk::UInt64 h : db->handles())
    if (db->objectAt(h)->ownerId() == ents[11]->objectId()) ++parts;
  EXPECT_EQ(parts, 2);

  const auto* ps = AcDbBlockTableRecord::cast(db->objectAt(db->paperSpaceId().handleValue()));
  ASSERT_EQ(ps->entityIds().size(), 1u);
  // Paper space holds exactly one line, which checks that its entity was kept apart from model
  // space.
  EXPECT_EQ(AcDbLine::cast(db->objectAt(ps->entityIds()[0].handleValue()))->endPoint(), AcGePoint3d(10, 10, 0));
}

TEST_F(DxfFromEzdxf, LayersAndXDataArrive) {
  struct L {
    const wchar_t* name;
    short color;
    const wchar_t* linetype;
    bool off, frozen;
  };
  // Hidden is the only layer expected to be both off and frozen, which covers both flags being
  // read independently of color and linetype.
  for (const L& want : {L{L"Contour", 1, L"DASHED", false, false}, L{L"Holes", 3, L"CENTER", false, false},
                        L{L"Text", 5, L"Continuous", false, false}, L{L"Hidden", 8, L"Continuous", true, true}}) {
    const AcDbLayerTableRecord* rec = layer(want.name);
    ASSERT_NE(rec, nullptr) << dv::toUtf8(want.name);
    EXPECT_EQ(rec->colorIndex(), want.color);
    // The linetype is stored as an id, so it is resolved to its record and compared by name.
    const auto* lt = AcDbSymbolTableRecord::cast(db->objectAt(rec->linetypeObjectId().handleValue()));
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(lt->name(), want.linetype);
    EXPECT_EQ(rec->isOff(), want.off);
    EXPECT_EQ(rec->isFrozen(), want.frozen);
  }
  const AcDbEntity* line = modelSpace()[0];
  resbuf* xd = line->xData();
  // Each application's items follow its 1001 name in file order. DORVANE_B's items sit inside a
  // 1002 "{" "}" pair, which must survive as list delimiters.
  EXPECT_EQ(dv::rbToString(xd),
            L"(1001 . \"DORVANE_A\") (1000 . \"alpha\") (1040 . 3.25) (1070 . 7) (1010 1 2 3) (1001 . \"DORVANE_B\") "
            L"(1002 . \"{\") (1000 . \"x\") (1071 . 123456) (1002 . \"}\")");
  // The chain from xData is freed by the test once compared.
  acutRelRb(xd);
}

TEST_F(DxfFromEzdxf, SavedBackItIsCleanAndReopensTheSame) {
  const auto file = *dir / "saved.dxf";
  std::wstring msg;
  // The round trip writes, validates the file with checkDxf, reads it back and compares both
  // databases, so a loss shows up either in the file or in the reread data.
  ASSERT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(file, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  EXPECT_TRUE(dvtest::sameDatabase(db.get(), back.get()));
  // The record the database does not know goes back as it came.
  const std::string ellipse = recordText(dvtest::slurp(*dir / "fixture.dxf"), "ELLIPSE");
  ASSERT_FALSE(ellipse.empty());
  EXPECT_EQ(recordText(dvtest::slurp(file), "ELLIPSE"), ellipse);
  // Table records keep every group the file gave them, those the platform
  // does not interpret (a viewport's view, a layer's plot style) too.
  for (const char* type : {"VPORT", "LTYPE", "LAYER", "STYLE", "APPID", "DIMSTYLE"}) {
    // std::includes works on the sorted multisets: a saved record may gain groups, but it must
    // keep every given group at least as often as it came. It must also keep its handle, since
    // records are matched by it.
    const auto given = recordGroups(dvtest::slurp(*dir / "fixture.dxf"), type);
    const auto kept = recordGroups(dvtest::slurp(file), type);
    // Without this check, a table that parsed to no records would pass the loop without testing
    // anything.
    EXPECT_FALSE(given.empty()) << type;
    for (const auto& [handle, groups] : given) {
      auto saved = kept.find(handle);
      ASSERT_NE(saved, kept.end()) << type << " " << handle;
      EXPECT_TRUE(std::includes(saved->second.begin(), saved->second.end(), groups.begin(), groups.end()))
          << type << " " << handle;
    }
  }
}

namespace {

using dvtest::pythonOn;

// The count (group 70) of a table's head in a file: the first 70 after
// "0 TABLE 2 name".
std::string tableCount(const std::string& file, const std::string& name) {
  // Returns strings, not numbers, so a failure shows "(no table)" or "(no count)" rather than a
  // bare mismatch.
  const std::size_t head = file.find("  0\nTABLE\n  2\n" + name + "\n");
  if (head == std::string::npos) return "(no table)";
  // The search for the 70 group starts at the table head, so the first 70 after it is the table's
  // count.
  const std::size_t at = file.find("\n 70\n", head);
  if (at == std::string::npos) return "(no count)";
  // at + 5 skips the five characters of "\n 70\n". The value line is returned up to its newline as
  // written, without trimming.
  return file.substr(at + 5, file.find('\n', at + 5) - at - 5);
}

// A table of more records than a 16-bit count holds: ezdxf writes the full
// count (33002 here), which is only a hint and opens; a save writes a count
// every reader takes, and ezdxf and the platform read every record back.
TEST(DxfTableCounts, MoreRecordsThanASixteenBitCountHoldOpenAndSaveWhole) {
  const std::filesystem::path dir = dvtest::dxfOutputDir("tablecount");
  const std::filesystem::path original = dir / "layers.dxf", saved = dir / "saved.dxf";
  const std::string made = pythonOn(
      "import ezdxf, sys\n"
      "doc = ezdxf.new('R2000')\n"
      "for i in range(33000): doc.layers.add('L%d' % i)\n"
      "doc.modelspace().add_line((0, 0), (1, 1), dxfattribs={'layer': 'L32999'})\n"
      "doc.saveas(sys.argv[1])",
      original);
  // Checks that the fixture really holds more records than a 16-bit count allows before testing
  // how they are read.
  ASSERT_EQ(tableCount(dvtest::slurp(original), "LAYER"), "33002") << made;

  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(original, db, &msg), Acad::eOk) << dv::toUtf8(msg);
  // The last layer is present, so reading went past any 16-bit limit and did not trust the count.
  EXPECT_FALSE(dv::findSymbol(db.get(), AcDb::kLayerTable, L"L32999").isNull());
  ASSERT_EQ(dv::writeDxfFile(db.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
  const std::string text = dvtest::slurp(saved);
  // The saved count is capped at 32767, the largest signed 16-bit value, even though all 33002
  // records are written.
  EXPECT_EQ(tableCount(text, "LAYER"), "32767");
  std::size_t apps = 0;
  // Counts APPID records by their starts; each search begins one past the last match so the same
  // record is not counted twice.
  for (std::size_t at = text.find("  0\nAPPID\n"); at != std::string::npos; at = text.find("  0\nAPPID\n", at + 1)) ++apps;
  EXPECT_EQ(tableCount(text, "APPID"), std::to_string(apps)) << "a count that fits is the true one";

  // ezdxf must read all 33002 layers despite the capped count, and the line must still name its
  // layer.
  EXPECT_EQ(pythonOn("import ezdxf, sys\n"
                     "doc = ezdxf.readfile(sys.argv[1])\n"
                     "print(len(doc.layers), doc.modelspace()[0].dxf.layer)",
                     saved),
            "33002 L32999\n");

  std::unique_ptr<AcDbDatabase> again;
  ASSERT_EQ(dv::readDxfFile(saved, again, &msg), Acad::eOk) << dv::toUtf8(msg);
  const auto* layers =
      AcDbSymbolTable::cast(again->objectAt(again->symbolTableId(AcDb::kLayerTable).handleValue()));
  ASSERT_TRUE(layers);
  // The platform also reads every record rather than stopping at the written count.
  EXPECT_EQ(layers->recordIds().size(), 33002u);
}

// An R12 file's attributes (ATTDEF in a block, ATTRIB after an INSERT)
// have no subclass markers; a save writes them with their markers, so that
// ezdxf reads their tags, prompts, texts, alignment and places as it read
// the R12 file.
TEST(DxfAttributes, AnR12FilesAttributesKeepTheirTagsAndPromptsInASave) {
  const std::filesystem::path dir = dvtest::dxfOutputDir("r12attributes");
  const std::filesystem::path original = dir / "r12.dxf", saved = dir / "saved.dxf";
  const std::string made = pythonOn(
      "import ezdxf, sys\n"
      "doc = ezdxf.new('R12')\n"
      "b = doc.blocks.new('B')\n"
      "b.add_attdef('TAG1', (1, 2), text='P-0', dxfattribs={'prompt': 'Part no.', 'height': 2.5, 'flags': 8, 'field_length': 6,"
      " 'valign': 2, 'halign': 1, 'align_point': (3, 2), 'rotation': 30})\n"
      "b.add_circle((0, 0), 5)\n"
      "ins = doc.modelspace().add_blockref('B', (10, 10))\n"
      "ins.add_attrib('TAG1', 'P-17', (11, 12), dxfattribs={'height': 2.5, 'valign': 2, 'flags': 1})\n"
      "doc.saveas(sys.argv[1])",
      original);
  // The script's output is the only failure detail, so the file's existence is checked before
  // reading it.
  ASSERT_TRUE(std::filesystem::exists(original)) << made;
  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(original, db, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxfFile(db.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(saved.string());

  const std::string show =
      "import ezdxf, sys\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "d = [e for e in doc.blocks.get('B') if e.dxftype() == 'ATTDEF'][0]\n"
      "print(d.dxf.tag, d.dxf.prompt, d.dxf.text, d.dxf.flags, d.dxf.field_length, d.dxf.valign, d.dxf.halign,"
      " d.dxf.insert, d.dxf.align_point, d.dxf.rotation)\n"
      "a = doc.modelspace().query('INSERT')[0].attribs[0]\n"
      "print(a.dxf.tag, a.dxf.text, a.dxf.flags, a.dxf.valign, a.dxf.insert, a.dxf.height)\n";
  const std::string before = pythonOn(show, original);
  // Pins the values ezdxf read from the R12 file, so the equality below cannot pass with both
  // outputs empty or wrong in the same way.
  EXPECT_NE(before.find("TAG1 Part no. P-0 8 6 2 1"), std::string::npos) << before;
  EXPECT_EQ(pythonOn(show, saved), before);

  // Read back, the save comes back to the byte.
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(saved, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  const std::filesystem::path second = dir / "second.dxf";
  ASSERT_EQ(dv::writeDxfFile(back.get(), second, &msg), Acad::eOk) << dv::toUtf8(msg);
  // Saving, reading and saving again gives identical bytes, so the markers added by the first save
  // read back into the same data and add nothing more.
  EXPECT_TRUE(dvtest::slurp(saved) == dvtest::slurp(second));
}

}  // namespace
