// The symbol-table catalogue seen from its users: a new drawing, drawings
// read from files that lack tables, and the files written from them agree
// on the tables and on the records a drawing must hold.

#include "db/dbtablecatalog.h"

#include "db/dxfgroups.h"

#include "dxftest.h"

namespace {

// What a record holds, without handles, owners and other pointers (these
// differ between databases).
dv::DxfItems contents(const AcDbObject* obj) {
  dv::DxfItems kept;
  int group = 0;
  for (const dv::DxfItem& it : dvtest::fileItems(obj)) {
    if (it.code == 102) {
      group = it.text == L"}" ? 0 : 1;
      continue;
    }
    if (group || it.code == 5 || it.code == 105 || it.kind == dv::RbKind::kName) continue;
    kept.push_back(it);
  }
  return kept;
}

// The table names of a written file, in the order it lists them.
std::vector<std::string> tableNames(const std::string& text) {
  std::vector<std::string> names;
  const std::string head = "  0\nTABLE\n  2\n";
  for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    const std::size_t begin = at + head.size();
    names.push_back(text.substr(begin, text.find('\n', begin) - begin));
  }
  return names;
}

// text without the table of that name.
std::string withoutTable(const std::string& text, const std::string& name) {
  const std::size_t begin = text.find("  0\nTABLE\n  2\n" + name + "\n");
  const std::string end = "  0\nENDTAB\n";
  const std::size_t stop = text.find(end, begin);
  if (begin == std::string::npos || stop == std::string::npos) return text;
  return text.substr(0, begin) + text.substr(stop + end.size());
}

// db holds every table of the catalogue, of its classes, and every required
// record as a new drawing holds it (reference), current where a new drawing
// makes it current; its Standard dimension style has the defaults of its
// own measurement system (a file without a header is metric, a new drawing
// imperial).
void expectCatalogue(const AcDbDatabase* db, const AcDbDatabase* reference) {
  auto* d = const_cast<AcDbDatabase*>(db);
  for (const dv::SymbolTableInfo& info : dv::symbolTables()) {
    const auto* table = AcDbSymbolTable::cast(db->objectAt(db->symbolTableId(info.kind).handleValue()));
    ASSERT_NE(table, nullptr) << dv::toUtf8(info.dxfName);
    EXPECT_EQ(table->isA(), info.tableClass()) << dv::toUtf8(info.dxfName);
    EXPECT_EQ(table->recordClass(), info.recordClass()) << dv::toUtf8(info.dxfName);
  }
  for (const dv::RequiredRecord& required : dv::requiredRecords()) {
    SCOPED_TRACE(dv::toUtf8(required.name));
    const AcDbObjectId id = dv::findSymbol(d, required.kind, required.name);
    const AcDbObject* rec = db->objectAt(id.handleValue());
    ASSERT_NE(rec, nullptr);
    const AcDbObject* expected =
        reference->objectAt(dv::findSymbol(const_cast<AcDbDatabase*>(reference), required.kind, required.name).handleValue());
    const auto* style = AcDbDimStyleTableRecord::cast(rec);
    if (style) {
      EXPECT_TRUE(style->dimVars() == dv::DimVars::defaults(db->measurement()));
    }
    if (!style || db->measurement() == reference->measurement()) {
      EXPECT_TRUE(dvtest::sameItems(contents(rec), contents(expected)));
    }
    if (required.current) {
      EXPECT_EQ(db->headerVars().*required.current, id);
    }
  }
}

TEST(TableCatalogue, ANewDrawingFilesLackingTablesAndTheFilesWrittenAgree) {
  AcDbDatabase fresh;
  std::string written;
  ASSERT_EQ(dv::writeDxf(&fresh, written), Acad::eOk);
  std::vector<std::string> order;
  for (const dv::SymbolTableInfo& info : dv::symbolTables()) order.push_back(dv::toUtf8(info.dxfName));
  EXPECT_EQ(tableNames(written), order);

  // The file itself, one without any table, and one without each table.
  std::vector<std::pair<std::string, std::string>> files{{"as written", written}, {"no tables", "  0\nEOF\n"}};
  for (const std::string& name : order) {
    const std::string cut = withoutTable(written, name);
    ASSERT_NE(cut, written) << name;
    files.emplace_back("without " + name, cut);
  }
  for (const auto& [what, text] : files) {
    SCOPED_TRACE(what);
    std::unique_ptr<AcDbDatabase> db;
    std::wstring msg;
    ASSERT_EQ(dv::readDxf(text, db, &msg), Acad::eOk) << dv::toUtf8(msg);
    expectCatalogue(db.get(), &fresh);
    std::string again;
    ASSERT_EQ(dv::writeDxf(db.get(), again), Acad::eOk);
    EXPECT_EQ(tableNames(again), order);
    std::unique_ptr<AcDbDatabase> back;
    ASSERT_EQ(dv::readDxf(again, back, &msg), Acad::eOk) << dv::toUtf8(msg);
    expectCatalogue(back.get(), &fresh);
  }
}

}  // namespace
