// The ADS table functions and acdbEntMake reach every table of the
// catalogue: by its ADS name in any case, and by its records' DXF name.

#include <cwctype>

#include "db/dbtablecatalog.h"

#include "ent_fixture.h"

namespace {

using enttest::EntTest;

TEST_F(EntTest, EveryTableIsSearchedByItsAdsNameAndTakesEntMadeRecords) {
  // Each required record, through the lower-case ADS name of its table.
  for (const dv::RequiredRecord& required : dv::requiredRecords()) {
    const dv::SymbolTableInfo& table = dv::symbolTable(required.kind);
    SCOPED_TRACE(dv::toUtf8(table.adsName));
    std::wstring lower = table.adsName;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    dv::RbPtr list(acdbTblSearch(lower.c_str(), required.name, 0));
    ASSERT_NE(list, nullptr) << dv::toUtf8(required.name);
    EXPECT_STREQ(list->resval.rstring, table.adsName);
    ASSERT_EQ(list->rbnext->restype, 2);
    EXPECT_STREQ(list->rbnext->resval.rstring, required.name);
  }

  // entmake adds a record of its DXF name to that table; block definitions
  // are not made this way.
  for (const dv::SymbolTableInfo& table : dv::symbolTables()) {
    SCOPED_TRACE(dv::toUtf8(table.dxfName));
    dv::RbPtr make(acutBuildList(RTDXF0, table.dxfName, 2, L"MADE", 70, 0, 0));
    const bool block = table.kind == AcDb::kBlockTable;
    EXPECT_EQ(acdbEntMake(make.get()), block ? RTERROR : RTNORM);
    EXPECT_EQ(dv::findSymbol(db.get(), table.kind, L"MADE").isNull(), block);
  }
}

}  // namespace
