// The shared entry form: codes of a table with empty slots, registration,
// dispatch and the application class, with a stand-in module.

#include <gtest/gtest.h>

#include "entry/lispentry.h"
#include "host/tests/testkit/modulehost.h"
#include "lisp/extcall.h"

namespace {

// Each entry appends its letter here when it runs, so a test can check which entries ran and in
// what order; SetUp clears it before every test.
std::vector<std::wstring> g_calls;
// Each of these three entries returns its own function code through acedGetFunCode, so a Lisp
// result shows the code it was dispatched under; for example, ent_c defined at code 2 evaluates to
// 2.
int callA() { g_calls.push_back(L"A"); return acedRetInt(acedGetFunCode()); }
int callB() { g_calls.push_back(L"B"); return acedRetInt(acedGetFunCode()); }
int callC() { g_calls.push_back(L"C"); return acedRetInt(acedGetFunCode()); }
// This entry returns T itself and reports RSRSLT, so the test can tell a direct call apart from
// the entries that return their code.
int callRegistered() { g_calls.push_back(L"R"); acedRetT(); return RSRSLT; }

const stLispFunc kA = {L"ent_a", callA};
const stLispFunc kB = {L"ent_b", callB};
const stLispFunc kC = {L"ent_c", callC};
// With no name this entry is never defined, but it still holds a slot that counts toward the codes
// of later entries.
const stLispFunc kUnnamed = {nullptr, callB, false, 101};
// The third field set to true makes registeredLispFunc give this function back for its code, so
// evaluation calls it directly.
const stLispFunc kReg = {L"ent_r", callRegistered, true};

// The shared test kit with a drawing and no module loaded: the stand-in
// module defines its table in that drawing.
class EntryTest : public dvtest::ModuleHostTest {
 protected:
  // The kit starts with a drawing open and no module loaded.
  EntryTest() : ModuleHostTest({}, AtStart::kDrawing) {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    g_calls.clear();
  }
  void TearDown() override {
    // The module is forgotten before the base tear-down runs, so the next test does not find this
    // module's functions.
    dv::forgetLispModule(&module);
    ModuleHostTest::TearDown();
  }
  // Makes `table` the module's and defines it.
  void define(LispFuncTable table) {
    // The lambda captures the table, so each host invocation of this module dispatches through the
    // same table that was registered.
    module.invoke = [table] { DispatchLispFunc(table); };
    // While the scope is alive, module is current, so the definitions made by RegisterLispFuncs
    // belong to it.
    dv::LispModuleScope scope(&module);
    EXPECT_EQ(RegisterLispFuncs(table), AcRx::kRetOK);
  }
  // Returns -1 when no function of that name is defined.
  static int codeOf(const wchar_t* name) {
    const dv::LispFunctionDef* def = dv::findLispFunction(name);
    return def ? def->code : -1;
  }

  dv::LispModule module{L"entrytest", nullptr};
};

TEST_F(EntryTest, CodesCountOnlyPresentEntriesAndDispatchRunsTheEntryOfTheCode) {
  // Null slots take no code: kA gets 0, kB gets 1 although it sits at index 2, and kC gets 2 at
  // index 5.
  const stLispFunc* const table[] = {&kA, nullptr, &kB, nullptr, nullptr, &kC};
  define(table);
  EXPECT_EQ(codeOf(L"ent_a"), 0);
  EXPECT_EQ(codeOf(L"ent_b"), 1);
  EXPECT_EQ(codeOf(L"ent_c"), 2);
  EXPECT_EQ(eval(L"(list (ent_c) (ent_a) (ent_b))"), L"(2 0 1)");
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"C", L"A", L"B"}));
  EXPECT_EQ(LispFuncOfCode(table, 2), &kC);
  // Code 3 is one past the last present entry; it and -1 both find nothing.
  EXPECT_EQ(LispFuncOfCode(table, 3), nullptr);
  EXPECT_EQ(LispFuncOfCode(table, -1), nullptr);

  {
    dv::LispModuleScope scope(&module);
    EXPECT_EQ(UnregisterLispFuncs(table), AcRx::kRetOK);
  }
  EXPECT_TRUE(dv::lispFunctions().empty());
}

TEST_F(EntryTest, ACodeWithoutAnEntryRunsNothing) {
  const stLispFunc* const table[] = {&kA};
  define(table);
  {
    dv::LispModuleScope scope(&module);
    // Code 7 has no entry in a one-entry table, so dispatch runs nothing, and the call yields nil.
    ASSERT_EQ(acedDefun(L"ghost", 7), RTNORM);
  }
  EXPECT_EQ(eval(L"(ghost 1 2)"), L"nil");
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(EntryTest, AnEntryWithoutANameStaysUndefinedButKeepsItsCode) {
  const stLispFunc* const table[] = {&kA, &kUnnamed, &kC};
  define(table);
  // Only kA and kC are defined, yet kC keeps code 2 because the unnamed entry still holds code 1.
  EXPECT_EQ(dv::lispFunctions().size(), 2u);
  EXPECT_EQ(codeOf(L"ent_c"), 2);
}

TEST_F(EntryTest, RegFuncEntriesAreCalledDirectly) {
  const stLispFunc* const table[] = {&kA, &kReg};
  define(table);
  EXPECT_EQ(dv::registeredLispFunc(&module, 1), &callRegistered);
  // kA has no direct-call flag, so code 0 gives nullptr.
  EXPECT_EQ(dv::registeredLispFunc(&module, 0), nullptr);
  EXPECT_EQ(eval(L"(ent_r)"), L"T");
}

class TableApp : public CLispTableApp {
 public:
  explicit TableApp(LispFuncTable table) : CLispTableApp(table) {}
};

TEST_F(EntryTest, TheApplicationClassTiesTheTableToTheHostsMessages) {
  static const stLispFunc* const table[] = {&kA, &kB};
  TableApp app(table);
  dv::clearLinkerLog();
  dv::LispModuleScope scope(&module);
  // Lisp calls reach the table only through the application's kInvkSubrMsg handling.
  module.invoke = [&app] { app.EntryPoint(AcRx::kInvkSubrMsg, nullptr); };

  int appId = 0;
  EXPECT_EQ(app.EntryPoint(AcRx::kInitAppMsg, &appId), AcRx::kRetOK);
  // Initialisation makes two linker calls, and the first carries the appId pointer it was given.
  ASSERT_EQ(dv::linkerLog().size(), 2u);
  EXPECT_EQ(dv::linkerLog()[0].appId, &appId);
  // Loading a drawing defines the table's functions, and unloading the drawing removes them, after
  // which codeOf falls back to -1.
  EXPECT_EQ(app.EntryPoint(AcRx::kLoadDwgMsg, nullptr), AcRx::kRetOK);
  EXPECT_EQ(codeOf(L"ent_b"), 1);
  EXPECT_EQ(eval(L"(ent_b)"), L"1");
  EXPECT_EQ(app.EntryPoint(AcRx::kUnloadDwgMsg, nullptr), AcRx::kRetOK);
  EXPECT_EQ(codeOf(L"ent_b"), -1);
  // Every other message, including the unknown code 99, is accepted with kRetOK.
  for (AcRx::AppMsgCode other : {AcRx::kCfgMsg, AcRx::kSaveMsg, AcRx::kEndDialogMsg, AcRx::kNullMsg,
                                 static_cast<AcRx::AppMsgCode>(99)})
    EXPECT_EQ(app.EntryPoint(other, nullptr), AcRx::kRetOK);
  EXPECT_EQ(app.EntryPoint(AcRx::kUnloadAppMsg, &appId), AcRx::kRetOK);
}

}  // namespace
