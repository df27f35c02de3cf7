// Common entity groups given outside the AcDbEntity section: one placement
// for files and lists, answered by the field tables, and the kept groups
// that placement leaves behind coming back where they were.

#include "db/dbcommongroups.h"
#include "db/dbfields.h"
#include "db/tests/dxftest.h"

// An entity whose own section claims a code of the common section (62):
// there the group is the class's, wherever the common section stands.
class CgOwnColour : public AcDbEntity {
  // DV_RX_DECLARE and the DV_RX_DEFINE below give this class desc, cast and isA, and register it
  // under the DXF record name CGOWNCOLOUR when the library loads.
  DV_RX_DECLARE(CgOwnColour)
  DV_DECLARE_FIELDS

 public:
  int colour = 0;
};
DV_RX_DEFINE(CgOwnColour, AcDbEntity, L"CGOWNCOLOUR")
DV_DEFINE_FIELDS(CgOwnColour, AcDbEntity) {
  // Code 62 is claimed by the CgOwnColour section. So a 62 after "100 CgOwnColour" belongs to the
  // class, and the case that expects it to stay where it is depends on this table.
  static const dv::ClassFields table{{{L"CgOwnColour", {dv::field<&CgOwnColour::colour>(62, dv::FieldKind::kInt)}}}};
  return table;
}

namespace {

using dv::DxfItem;
using dv::DxfItems;

// Items from "code text" words separated by "|" ("100 AcDbEntity|62 1"):
// whole-number codes take the text as a number.
DxfItems itemsOf(const std::wstring& spec) {
  // For example, "62 1" becomes an integer item 62 = 1, while "101 Embedded Object" keeps
  // everything after the first space as its text. A whole-number code must be followed by its
  // number, because std::stoi throws on empty text.
  DxfItems out;
  std::size_t at = 0;
  while (at < spec.size()) {
    std::size_t end = spec.find(L'|', at);
    if (end == std::wstring::npos) end = spec.size();
    const std::wstring word = spec.substr(at, end - at);
    const std::size_t space = word.find(L' ');
    const int code = std::stoi(word.substr(0, space));
    const std::wstring text = space == std::wstring::npos ? L"" : word.substr(space + 1);
    if (dv::rbKind(code) == dv::RbKind::kShort || dv::rbKind(code) == dv::RbKind::kLong) out.push_back(DxfItem::ofInt(code, std::stoi(text)));
    else out.push_back(DxfItem::ofString(code, text));
    // When the last word has been read, end equals the size, so at goes past it and the loop
    // stops.
    at = end + 1;
  }
  return out;
}

// Strings are written as their text and the other kinds as their integer, so a spec made by
// itemsOf comes back the same and results can be compared as text.
std::wstring specOf(const DxfItems& items) {
  std::wstring out;
  for (const DxfItem& it : items) {
    if (!out.empty()) out += L"|";
    out += std::to_wstring(it.code) + L" " + (it.kind == dv::RbKind::kString ? it.text : std::to_wstring(it.integer));
  }
  return out;
}

// E, L: the entity's and the line's markers.
std::wstring expand(std::wstring spec) {
  // Only an E or L standing alone between bars is replaced, so "E|8 A|L|62 1" becomes "100
  // AcDbEntity|8 A|100 AcDbLine|62 1". The L inside "AcDbLine" is left alone.
  for (const auto& [from, to] : {std::pair<std::wstring, std::wstring>{L"E", L"100 AcDbEntity"}, {L"L", L"100 AcDbLine"}}) {
    for (std::size_t at = 0; (at = spec.find(from, at)) != std::wstring::npos;) {
      const bool alone = (at == 0 || spec[at - 1] == L'|') && (at + 1 == spec.size() || spec[at + 1] == L'|');
      if (alone) spec.replace(at, 1, to);
      // Skipping past the inserted text keeps it from being scanned again by the same pass.
      at += alone ? to.size() : 1;
    }
  }
  return spec;
}

class CommonGroups : public dvtest::DbTest {};

TEST_F(CommonGroups, FilesAndListsPutThemBackByTheSameRuleAndDifferOnlyWhereAFileKeepsData) {
  // A null fromFile means placement from a file leaves the items as given. A null fromList means a
  // list gives the same result as a file.
  struct Case {
    const char* what;
    const AcRxClass* cls;
    const wchar_t* given;
    const wchar_t* fromFile;  // null: as given
    const wchar_t* fromList;  // null: as from a file
  };
  const Case cases[] = {
      {"a colour after the class's marker", AcDbLine::desc(), L"E|8 A|L|62 1", L"E|8 A|62 1|L", nullptr},
      {"several, in the order given", AcDbLine::desc(), L"E|8 A|L|6 DASHED|39 0|62 1|370 5",
       L"E|8 A|6 DASHED|62 1|370 5|L|39 0", nullptr},
      {"a colour the entity section has: a file's first stands, a list's later one wins", AcDbLine::desc(),
       L"E|62 5|L|62 1", nullptr, L"E|62 5|62 1|L"},
      {"after a marker the class does not have: a file keeps it there, a list moves it", AcDbLine::desc(),
       L"E|L|100 AcDbFoo|62 1", nullptr, L"E|62 1|L|100 AcDbFoo"},
      {"a code the later section claims as its own", CgOwnColour::desc(), L"E|100 CgOwnColour|62 1", nullptr, nullptr},
      {"after a section of the class without fields", AcDb2dVertex::desc(), L"E|100 AcDbVertex|8 X|100 AcDb2dVertex|70 0",
       L"E|8 X|100 AcDbVertex|100 AcDb2dVertex|70 0", nullptr},
      {"in the head, before the entity's marker", AcDbLine::desc(), L"5 1F|8 A|102 {APP|62 3|102 }|E|L",
       L"5 1F|102 {APP|62 3|102 }|E|8 A|L", nullptr},
      {"inside an application's 102 group", AcDbLine::desc(), L"E|L|102 {APP|62 1|102 }", nullptr, nullptr},
      {"from an embedded object on", AcDbLine::desc(), L"E|L|101 Embedded Object|62 1", nullptr, nullptr},
      {"from the extended data on", AcDbLine::desc(), L"E|L|1001 APP|62 1", nullptr, nullptr},
      {"without the entity's marker: the start up to the first marker", AcDbLine::desc(), L"L|62 1", L"62 1|L", nullptr},
      {"the entity's marker in another case", AcDbLine::desc(), L"100 ACDBENTITY|L|62 1", L"100 ACDBENTITY|62 1|L",
       nullptr},
      {"without markers", AcDbLine::desc(), L"8 A|62 1", nullptr, nullptr},
      {"a class without a common section", AcDbLayerTableRecord::desc(), L"100 AcDbSymbolTableRecord|100 AcDbLayerTableRecord|62 1",
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring given = expand(c.given);
    const std::wstring fromFile = c.fromFile ? expand(c.fromFile) : given;
    const std::wstring fromList = c.fromList ? expand(c.fromList) : fromFile;
    // Each placement kind works on a fresh parse, so one run cannot affect the other.
    for (const auto from : {dv::CommonGroupsFrom::kFile, dv::CommonGroupsFrom::kList}) {
      DxfItems items = itemsOf(given);
      std::vector<int> lines;
      // Each entry starts as its item's own index, and place must move it along with its item.
      for (std::size_t i = 0; i < items.size(); ++i) lines.push_back(static_cast<int>(i));
      const std::size_t at = dv::CommonGroupPlacer(from).place(c.cls, items, &lines);
      const std::wstring& want = from == dv::CommonGroupsFrom::kFile ? fromFile : fromList;
      // The specs are compared as UTF-8 so that gtest can print them when they differ.
      EXPECT_EQ(dv::toUtf8(specOf(items)), dv::toUtf8(want)) << (from == dv::CommonGroupsFrom::kFile ? "file" : "list");
      // The test requires place to answer static_cast<size_t>(-1) exactly when the result is the
      // same as the input.
      EXPECT_EQ(at == static_cast<std::size_t>(-1), want == given);
      // The lines travel with their items.
      const DxfItems before = itemsOf(given);
      // lines[i] indexes the untouched parse, so item i must be the item it started as.
      for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(specOf({before[static_cast<std::size_t>(lines[i])]}), specOf({items[i]}));
    }
  }
}

TEST_F(CommonGroups, AColourKeptAfterTheClassMarkerStaysThereWhenTheEntityGoesByLayer) {
  // A file's second colour, after the line's marker, is kept there; once
  // the line goes by layer (62 left out), its own 256 is written, or the
  // kept 1 would be read as the line's colour at the next open.
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  const AcDbObjectId id = append(line);
  std::string text;
  ASSERT_EQ(dv::writeDxf(db.get(), text), Acad::eOk);
  const std::string handle = dv::toUtf8(id.handle().text());
  // The LINE record is found by its handle group, so the edits below touch only this entity.
  const std::string from = "  0\nLINE\n  5\n" + handle + "\n";
  std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  at = text.find("100\nAcDbLine\n", at);
  ASSERT_NE(at, std::string::npos);
  // 13 is the length of "100\nAcDbLine\n", so the inserted colour 1 comes right after the line's
  // class marker.
  text.insert(at + 13, " 62\n1\n");
  // 15 is the length of "100\nAcDbEntity\n". The search starts at the record, so colour 5 goes
  // right after this entity's own marker; the insertion above lies later in the text and does not
  // shift it.
  text.replace(text.find("100\nAcDbEntity\n", text.find(from)) + 15, 0, " 62\n5\n");

  std::unique_ptr<AcDbDatabase> read;
  ASSERT_EQ(dv::readDxf(text, read), Acad::eOk);
  AcDbEntity* got = nullptr;
  // The read database keeps the handles, so the same handle names the line there.
  ASSERT_EQ(acdbOpenAcDbEntity(got, AcDbObjectId::fromParts(read->serialNumber(), id.handleValue()), AcDb::kForWrite),
            Acad::eOk);
  // Of the two 62 groups, the one in the entity section is the one read, as in the file cases
  // above.
  EXPECT_EQ(got->colorIndex(), 5) << "the first stands";
  EXPECT_EQ(got->setColorIndex(kColorByLayer), Acad::eOk);
  got->close();
  std::string saved;
  ASSERT_EQ(dv::writeDxf(read.get(), saved), Acad::eOk);
  std::unique_ptr<AcDbDatabase> again;
  ASSERT_EQ(dv::readDxf(saved, again), Acad::eOk);
  const auto* back = AcDbEntity::cast(again->objectAt(id.handleValue()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colorIndex(), kColorByLayer);
  std::string twice;
  ASSERT_EQ(dv::writeDxf(again.get(), twice), Acad::eOk);
  // Once the by-layer colour has been written, reading and writing again gives the same text.
  EXPECT_EQ(twice, saved);
}

}  // namespace
