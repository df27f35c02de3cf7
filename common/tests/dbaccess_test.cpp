// System-variable guard, model-space append, xdata, name look-ups and the
// environment registry value.

#include <stdexcept>

#include "ads/rbutil.h"
#include "base/strutil.h"
#include "commontest.h"
#include "dbnames.h"
#include "dbxdata.h"
#include "editor/sysvars.h"
#include "editor/docman.h"
#include "envreg.h"
#include "sysvarguard.h"
#include "win/registry.h"

namespace {

using ctest::CommonTest;
using ctest::xdataText;

// ---- CSysVarGuard -----------------------------------------------------------------

TEST_F(CommonTest, SysVarGuardRestoresOnEveryWayOut) {
  ASSERT_EQ(dv::sysVarShort(L"PICKBOX"), 3);
  {
    CSysVarGuard guard;
    guard.SaveAndSetShort(L"PICKBOX", 0);
    EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 0);
    guard.Restore();
    EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 3);
    dv::setSysVarInternal(L"PICKBOX", dv::SysVarValue::shortValue(9));
  }  // restored once only: the later change stays
  EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 9);

  // Guarded code that fails still restores.
  try {
    CSysVarGuard guard;
    guard.SaveAndSetShort(L"PICKBOX", 0);
    throw std::runtime_error("guarded code failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 9);

  // Two guards on one variable unwind in reverse order; reals work alike.
  {
    CSysVarGuard outer, inner;
    outer.SaveAndSetReal(L"FILLETRAD", 2.5);
    inner.SaveAndSetReal(L"FILLETRAD", 7.0);
    EXPECT_EQ(dv::sysVarReal(L"FILLETRAD"), 7.0);
    inner.Restore();
    EXPECT_EQ(dv::sysVarReal(L"FILLETRAD"), 2.5);
  }
  EXPECT_EQ(dv::sysVarReal(L"FILLETRAD"), 0.0);
}

TEST_F(CommonTest, SysVarGuardToldNotToRestoreLeavesTheNewValue) {
  {
    CSysVarGuard guard;
    guard.SaveAndSetShort(L"PICKBOX", 0, false);
    EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 0);
    EXPECT_TRUE(guard.HasSavedValue());
  }
  EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 0);

  // A value of any type as a result buffer, restored or not.
  resbuf radius{};
  radius.restype = RTREAL;
  radius.resval.rreal = 4.0;
  {
    CSysVarGuard guard;
    guard.SaveAndSet(L"FILLETRAD", &radius);
    EXPECT_EQ(dv::sysVarReal(L"FILLETRAD"), 4.0);
  }
  EXPECT_EQ(dv::sysVarReal(L"FILLETRAD"), 0.0);
  {
    CSysVarGuard guard;
    guard.SaveAndSet(L"FILLETRAD", &radius, false);
  }
  EXPECT_EQ(dv::sysVarReal(L"FILLETRAD"), 4.0);
}

TEST_F(CommonTest, SysVarGuardRestoresNothingItCouldNotRead) {
  // A variable that can be set but not read: the guard must not write back
  // a value it never read.
  static std::vector<int> writes;
  writes.clear();
  dv::SysVarDef def;
  def.name = L"DVWRITEONLY";
  def.type = RTSHORT;
  def.initial = dv::SysVarValue::shortValue(0);
  def.read = [] { return dv::SysVarValue{}; };  // no value: acedGetVar fails
  def.write = [](const dv::SysVarValue& v) {
    writes.push_back(v.integer);
    return true;
  };
  dv::registerSysVar(def);
  {
    CSysVarGuard guard;
    guard.SaveAndSetShort(L"DVWRITEONLY", 5);
    EXPECT_FALSE(guard.HasSavedValue());
  }
  EXPECT_EQ(writes, std::vector<int>({5}));

  // A string variable's saved copy is restored and released (no leak).
  const std::wstring layer = dv::sysVarString(L"CLAYER");
  {
    CSysVarGuard guard;
    guard.SaveAndSetShort(L"CLAYER", 1);  // refused: wrong type
    EXPECT_TRUE(guard.HasSavedValue());
  }
  EXPECT_EQ(dv::sysVarString(L"CLAYER"), layer);
}

// ---- model space and xdata ------------------------------------------------------

TEST_F(CommonTest, AppendToModelSpaceHandsOwnershipOnlyOnSuccess) {
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  const AcDbObjectId id = AppendToModelSpace(line);
  ASSERT_FALSE(id.isNull());
  AcDbLine* reopened = nullptr;
  ASSERT_EQ(acdbOpenObject(reopened, id, AcDb::kForWrite), Acad::eOk);  // it was closed
  // An entity already in a database cannot be appended: null id, the caller
  // keeps it (here still open for write).
  EXPECT_TRUE(AppendToModelSpace(reopened).isNull());
  EXPECT_TRUE(reopened->isWriteEnabled());
  reopened->close();

  // Model space held open for write elsewhere.
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  auto* other = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0));
  EXPECT_TRUE(AppendToModelSpace(other).isNull());
  ms->close();
  EXPECT_EQ(dv::transcript(), L"\nfailed!");

  // No working database.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_TRUE(AppendToModelSpace(other).isNull());
  EXPECT_EQ(dv::transcript(), L"\nfailed!\n failed!");
  delete other;
  acdbHostApplicationServices()->setWorkingDatabase(db.get());
}

TEST_F(CommonTest, WriteEntXDataAddsTheHeadAndLeavesTheCallersList) {
  const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  resbuf* items = acutBuildList(1002, L"{", 1000, L"a", 1040, 2.5, 1070, 7, 1002, L"}", 0);
  const std::wstring before = dv::rbToString(items);
  EXPECT_TRUE(WriteEntXData(id, L"DVAPP", items, true));
  EXPECT_EQ(dv::rbToString(items), before);  // intact, still the caller's
  EXPECT_EQ(xdataText(id, L"DVAPP"),
            L"(1001 . \"DVAPP\") (1002 . \"{\") (1000 . \"a\") (1040 . 2.5) (1070 . 7) (1002 . \"}\")");
  EXPECT_TRUE(EntHasXData(id, L"DVAPP"));
  EXPECT_FALSE(EntHasXData(id, L"OTHER"));

  // A list that carries its own head; then an empty list removes the data.
  resbuf* own = acutBuildList(1001, L"DVAPP", 1000, L"b", 0);
  EXPECT_TRUE(WriteEntXData(id, L"DVAPP", own, false));
  EXPECT_EQ(xdataText(id, L"DVAPP"), L"(1001 . \"DVAPP\") (1000 . \"b\")");
  acutRelRb(own);
  EXPECT_TRUE(WriteEntXData(id, L"DVAPP", nullptr, true));
  EXPECT_FALSE(EntHasXData(id, L"DVAPP"));

  // An object that does not open: false, the list untouched.
  AcDbLine* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_FALSE(WriteEntXData(id, L"DVAPP", items, true));
  line->erase();
  line->close();
  EXPECT_EQ(dv::rbToString(items), before);
  EXPECT_FALSE(EntHasXData(id, L"DVAPP"));
  EXPECT_FALSE(EntHasXData(AcDbObjectId(), L"DVAPP"));
  acutRelRb(items);
}

TEST_F(CommonTest, ReadEntXDataOutcomes) {
  const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  resbuf* sentinel = acutBuildList(1000, L"keep", 0);
  resbuf* out = sentinel;
  EXPECT_FALSE(ReadEntXData(id, L"DVAPP", &out));  // opens, holds none
  EXPECT_EQ(out, nullptr);
  out = sentinel;
  EXPECT_FALSE(ReadEntXData(AcDbObjectId(), L"DVAPP", &out));  // does not open
  EXPECT_EQ(out, sentinel);
  acutRelRb(sentinel);
}

// ---- name look-ups ------------------------------------------------------------------

TEST_F(CommonTest, NameLookups) {
  EXPECT_FALSE(GetTextStyleId(L"standard").isNull());
  EXPECT_TRUE(GetTextStyleId(L"NoSuchStyle").isNull());

  const AcDbObjectId blockId = addBlock(L"Punch-A");
  const AcDbObjectId ref = append(new AcDbBlockReference(AcGePoint3d(1, 2, 0), blockId));
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  CString name = L"unchanged";
  EXPECT_TRUE(GetBlockName(ref, name));
  EXPECT_EQ(name.str(), L"Punch-A");
  name = L"unchanged";
  EXPECT_FALSE(GetBlockName(line, name));
  EXPECT_EQ(name.str(), L"unchanged");

  WriteEntXData(line, L"WIRDIR", nullptr, true);  // registers WIRDIR
  WriteEntXData(line, L"ZETA", nullptr, true);
  std::vector<CString> names = {L"stale", L"names"};
  EXPECT_EQ(GetRegAppNames(names), 3);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].str(), L"ACAD");
  EXPECT_EQ(names[1].str(), L"WIRDIR");
  EXPECT_EQ(names[2].str(), L"ZETA");
}

// ---- environment registry value -------------------------------------------------------

TEST_F(CommonTest, EnvironmentRegistryValueUsesTheStore) {
  const wchar_t* key = L"SYSTEM\\ControlSet001\\Control\\Session Manager\\Environment";
  dv::regReset();
  CStringA text = "untouched";
  EXPECT_FALSE(WriteEnvRegValue("DVHOME", "x"));  // no such key yet
  EXPECT_FALSE(ReadEnvRegValue("DVHOME", text));
  EXPECT_EQ(text.str(), "untouched");

  dv::regSetString(HKEY_LOCAL_MACHINE, key, L"Path", L"C:\\bin");
  EXPECT_TRUE(ReadEnvRegValue("path", text));
  EXPECT_EQ(text.str(), "C:\\bin");
  EXPECT_FALSE(ReadEnvRegValue("DVHOME", text));  // key there, value not

  EXPECT_TRUE(WriteEnvRegValue("DVHOME", "D:\\dorvane\\wire"));
  EXPECT_EQ(dv::regGetString(HKEY_LOCAL_MACHINE, key, L"DVHOME").value_or(L"?"), L"D:\\dorvane\\wire");
  EXPECT_TRUE(ReadEnvRegValue("DVHOME", text));
  EXPECT_EQ(text.str(), "D:\\dorvane\\wire");

  // 255 characters and a terminator do not fit the reader's buffer.
  dv::regSetString(HKEY_LOCAL_MACHINE, key, L"LONG", std::wstring(300, L'x'));
  EXPECT_FALSE(ReadEnvRegValue("LONG", text));
  dv::regSetString(HKEY_LOCAL_MACHINE, key, L"FITS", std::wstring(254, L'y'));
  EXPECT_TRUE(ReadEnvRegValue("FITS", text));
  EXPECT_EQ(text.GetLength(), 254);
  EXPECT_EQ(dv::regOpenHandleCount(), 0u);
  dv::regReset();
}

}  // namespace
