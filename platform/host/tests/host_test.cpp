// The host in process: drawings, module messages, LISP calls into a module
// and the checks at unload, with the probe module of tests/modules.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ads/ads.h"
#include "db/dbdatabase.h"
#include "host/tests/probe.h"
#include "host/tests/testkit/modulehost.h"
#include "win/registry.h"
#include "win/winmsg.h"

namespace {

using hosttest::kModules;
using hosttest::kProbe;

// The shared test kit with the host alone at first: each test opens its
// drawings and loads the probe module when it needs them.
class HostTest : public dvtest::ModuleHostTest {
 protected:
  HostTest() : ModuleHostTest(kProbe, AtStart::kHostOnly) {}
  void SetUp() override {
    // Each test starts with none of the probe's request variables set: one left by an earlier
    // test, such as those the left-behind cases set with setenv, would make the probe refuse its
    // start or leave things registered in this one.
    dv::clearLinkerLog();
    for (const char* v : {"PROBE_REFUSE_INIT", "PROBE_LEAVE_FILTER", "PROBE_LEAVE_CLASS", "PROBE_LEAVE_REGKEY"})
      unsetenv(v);
    ModuleHostTest::SetUp();
  }
  void TearDown() override {
    // The base fixture ends first; then the host-wide window-message filters and registry are
    // reset. A module that stays loaded with its filter registered would otherwise leave that
    // state to the next test.
    ModuleHostTest::TearDown();
    dv::clearWinMsgFilters();
    dv::regReset();
  }

  // The transcript's lines that the probe wrote, in order.
  static std::vector<std::wstring> probeLines() {
    std::vector<std::wstring> lines;
    const std::wstring& t = dv::transcript();
    // Each match of "[probe] " (8 characters) gives the text after it up to the next newline, or
    // to the end of the transcript. For example, "x[probe] kInitAppMsg\n" yields "kInitAppMsg".
    // The search resumes one character past the match.
    for (std::size_t at = t.find(L"[probe] "); at != std::wstring::npos; at = t.find(L"[probe] ", at + 1)) {
      const std::size_t end = t.find(L'\n', at);
      lines.push_back(t.substr(at + 8, end == std::wstring::npos ? std::wstring::npos : end - at - 8));
    }
    return lines;
  }
};

TEST_F(HostTest, ModuleHearsEveryMessageInOrderWithItsDrawingCurrent) {
  AcApDocument* first = host->newDrawing();
  loadModule();
  AcApDocument* second = host->newDrawing();
  host->activate(second);
  ASSERT_TRUE(host->closeDrawing(first));
  EXPECT_EQ(acDocManager->curDocument(), second);
  ASSERT_TRUE(host->unloadModule(L"hosttest_probe"));

  // Drawing1 existed before the load and Drawing2 was opened after it, so each gets a load
  // message. Only Drawing1 was closed, so only it gets an unload message; Drawing2 is still open
  // when the module is unloaded and gets none.
  const std::vector<std::wstring> expected = {L"DllMain attach",           L"kInitAppMsg",
                                              L"kLoadDwgMsg Drawing1.dwg", L"kLoadDwgMsg Drawing2.dwg",
                                              L"kUnloadDwgMsg Drawing1.dwg", L"kUnloadAppMsg",
                                              L"DllMain detach"};
  EXPECT_EQ(probeLines(), expected);
  // Exactly two linker calls are logged. Both carry the same non-null application id, so the
  // module made them with one handle.
  ASSERT_EQ(dv::linkerLog().size(), 2u);
  EXPECT_EQ(dv::linkerLog()[0].call, L"unlockApplication");
  EXPECT_EQ(dv::linkerLog()[1].call, L"registerAppMDIAware");
  EXPECT_NE(dv::linkerLog()[0].appId, nullptr);
  EXPECT_EQ(dv::linkerLog()[0].appId, dv::linkerLog()[1].appId);
  EXPECT_TRUE(host->faults().empty());
}

TEST_F(HostTest, LispCallsReachTheModuleInEachOfItsDrawings) {
  host->newDrawing();
  loadModule();
  // The probe returns its arguments as a list. The points come back as reals, and 70000, beyond
  // the 16-bit range, comes back whole.
  EXPECT_EQ(eval(L"(probe_echo 1 \"a\" '(1 2) 70000)"), L"(1 \"a\" (1.0 2.0) 70000)");
  EXPECT_EQ(eval(L"(probe_echo)"), L"nil");

  AcApDocument* second = host->newDrawing();
  EXPECT_EQ(eval(L"(probe_echo 2)"), L"(2)");
  // After the second drawing closes, the call still reaches the module in the drawing that
  // remains.
  host->closeDrawing(second);
  EXPECT_EQ(eval(L"(probe_echo 3)"), L"(3)");

  host->unloadModule(L"hosttest_probe");
  // Once the module is unloaded, its LISP function is no longer defined.
  EXPECT_EQ(eval(L"(probe_echo 4)"), L"error: no function definition: PROBE_ECHO");
}

TEST_F(HostTest, FailuresInsideACallBecomeLispErrorsAndTheSessionGoesOn) {
  host->newDrawing();
  loadModule();
  // A failure thrown in the module comes back as text carrying its message. A refused call is
  // reported as "function failed". Either way, the next call still works.
  const std::wstring thrown = eval(L"(probe_throw)");
  EXPECT_NE(thrown.find(L"probe failure"), std::wstring::npos) << dv::toUtf8(thrown);
  EXPECT_EQ(eval(L"(probe_refuse)"), L"error: function failed: PROBE_REFUSE");
  EXPECT_EQ(eval(L"(probe_echo 5)"), L"(5)");
}

TEST_F(HostTest, ACommandLeftWaitingByACallIsCancelledAndReported) {
  host->newDrawing();
  loadModule();
  EXPECT_EQ(eval(L"(probe_pending)"), L"T");
  EXPECT_EQ(dv::pendingCommand(), L"");
  EXPECT_NE(dv::transcript().find(L"PROBE_PENDING left the command LINE waiting for input; it was cancelled."),
            std::wstring::npos);
}

TEST_F(HostTest, AnObjectACallLeavesOpenIsReportedAndOnlyThatCallIsBlamed) {
  host->newDrawing();
  loadModule();
  eval(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0)))");
  // entget gives the handle as a quoted LISP string. The substr below strips the two quotes, so
  // "\"2A\"" becomes 2A in the expected fault.
  const std::wstring handle = eval(L"(cdr (assoc 5 (entget (entlast))))");
  EXPECT_EQ(eval(L"(probe_leave_open (entlast))"), L"T");
  ASSERT_EQ(host->faults().size(), 1u);
  EXPECT_EQ(host->faults().back(), L"; module hosttest_probe: PROBE_LEAVE_OPEN left 1 object(s) open: AcDbLine " +
                                       handle.substr(1, handle.size() - 2) + L" (write).");
  EXPECT_NE(dv::transcript().find(host->faults().back()), std::wstring::npos);
  // What was open before a call is not that call's.
  EXPECT_EQ(eval(L"(probe_echo 1)"), L"(1)");
  EXPECT_EQ(host->faults().size(), 1u);

  AcDbObjectId id;
  ads_name last;
  ASSERT_EQ(acdbEntLast(last), RTNORM);
  ASSERT_EQ(acdbGetObjectId(id, last), Acad::eOk);
  EXPECT_EQ(dv::openObjectCount(), 1u);
  // The test closes the object that was left open, so the drawing ends with no open objects.
  dv::peekObject(id)->close();
  EXPECT_EQ(dv::openObjectCount(), 0u);
}

TEST_F(HostTest, LibrariesThatAreNoWorkingModulesAreRefusedWhole) {
  host->newDrawing();
  std::wstring error;
  EXPECT_FALSE(host->loadModule(kModules / "hosttest_noentry.so", error));
  EXPECT_NE(error.find(L"no acrxEntryPoint"), std::wstring::npos) << dv::toUtf8(error);
  EXPECT_FALSE(host->loadModule(kModules / "missing.so", error));

  // A module whose start is refused is loaded and then detached again, leaving no module name and
  // no LISP function behind.
  setenv("PROBE_REFUSE_INIT", "1", 1);
  EXPECT_FALSE(host->loadModule(kProbe, error));
  EXPECT_NE(error.find(L"kInitAppMsg"), std::wstring::npos) << dv::toUtf8(error);
  EXPECT_TRUE(host->moduleNames().empty());
  EXPECT_EQ(probeLines().back(), L"DllMain detach");
  EXPECT_EQ(eval(L"(probe_echo 1)"), L"error: no function definition: PROBE_ECHO");

  unsetenv("PROBE_REFUSE_INIT");
  loadModule();
  // A second load of a module already loaded is refused.
  EXPECT_FALSE(host->loadModule(kProbe, error));
  EXPECT_NE(error.find(L"loaded already"), std::wstring::npos);
}

// request is the environment variable that asks the probe to leave something behind; fault is text
// the one reported fault must contain; staysLoaded means the module is not detached at unload.
struct LeftBehind {
  const char* request;
  const wchar_t* fault;
  bool staysLoaded;
};

TEST_F(HostTest, WhatAModuleLeavesBehindIsReportedAndMadeSafe) {
  const LeftBehind cases[] = {
      {"PROBE_LEAVE_FILTER", L"left 1 window-message filter(s) registered; the module stays loaded.", true},
      {"PROBE_LEAVE_CLASS", L"left its runtime class ProbeMark registered", false},
      {"PROBE_LEAVE_REGKEY", L"left 1 registry key(s) open.", false},
  };
  for (const LeftBehind& c : cases) {
    SCOPED_TRACE(c.request);
    // TearDown and SetUp are called by hand so that each case gets a fresh host, a cleared
    // environment and a cleared linker log. On the first pass, this replaces what the fixture's
    // own SetUp made.
    TearDown();
    SetUp();
    setenv(c.request, "1", 1);
    host->newDrawing();
    loadModule();
    eval(L"(probe_mark)");
    ASSERT_TRUE(host->unloadModule(L"hosttest_probe"));
    ASSERT_EQ(host->faults().size(), 1u);
    EXPECT_NE(host->faults()[0].find(c.fault), std::wstring::npos) << dv::toUtf8(host->faults()[0]);
    EXPECT_NE(dv::transcript().find(L"\n; module hosttest_probe: "), std::wstring::npos);
    // A module that stays loaded never prints its detach line.
    EXPECT_EQ(probeLines().back() == L"DllMain detach", !c.staysLoaded);

    // The mark the module made is still in the drawing, as a proxy once the
    // module's class is gone; closing the drawing deletes it safely.
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(ms->entityIds().size(), 1u);
    const AcDbObjectId mark = ms->entityIds()[0];
    ms->close();
    // Only when the runtime class is left registered is the mark checked to be a proxy entity.
    if (std::string(c.request) == "PROBE_LEAVE_CLASS") {
      EXPECT_EQ(mark.objectClass(), AcDbProxyEntity::desc());
    }
    host->closeAllDrawings();
  }
}

TEST_F(HostTest, EachDrawingHasItsDatabaseTransactionsAndLispSymbols) {
  AcApDocument* first = host->newDrawing();
  AcDbDatabase* db1 = first->database();
  ASSERT_NE(db1, nullptr);
  EXPECT_EQ(acdbCurDwg(), db1);
  ASSERT_NE(first->transactionManager(), nullptr);
  // The transaction started through the drawing is counted by its database's manager. The abort
  // ends it before any LISP runs.
  first->transactionManager()->startTransaction();
  EXPECT_EQ(db1->transactionManager()->numActiveTransactions(), 1);
  first->transactionManager()->abortTransaction();
  eval(L"(setq a 1)");

  AcApDocument* second = host->newDrawing();
  EXPECT_EQ(acdbCurDwg(), second->database());
  // Symbols are kept per drawing: a, set in the first drawing, is nil in the second and 1 again
  // once the first is active.
  EXPECT_EQ(eval(L"a"), L"nil");
  host->activate(first);
  EXPECT_EQ(acdbCurDwg(), db1);
  EXPECT_EQ(eval(L"a"), L"1");

  host->closeDrawing(first);
  EXPECT_EQ(acDocManager->curDocument(), second);
  EXPECT_EQ(acdbCurDwg(), second->database());
  EXPECT_EQ(host->drawings().size(), 1u);
  // Closing a drawing that is already closed returns false.
  EXPECT_FALSE(host->closeDrawing(first));
}

TEST_F(HostTest, ModulesBesideTheProgramAreTheNonLibrarySharedObjectsByName) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "dv_modules_in";
  std::filesystem::remove_all(dir);
  // The folder sub.so, the lib-prefixed library and the text file must all be passed over; only
  // the two plain .so files count, and they come back in name order.
  std::filesystem::create_directories(dir / "sub.so");
  for (const char* f : {"wirekit.so", "autord.so", "libdorvane_platform.so", "notes.txt"}) std::ofstream(dir / f) << "x";
  const std::vector<std::filesystem::path> found = dv::modulesIn(dir);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].filename(), "autord.so");
  EXPECT_EQ(found[1].filename(), "wirekit.so");
  std::filesystem::remove_all(dir);
}

}  // namespace
