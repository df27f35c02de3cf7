#pragma once
// The test kit of every test that meets a module as a user does, through the
// host: a fresh session and editor, an install folder of its own (DORVANE
// names a fresh temporary folder, removed afterwards, its previous value put
// back), a host with a new drawing and the module loaded, LISP evaluation,
// the transcript, and the drawing helpers those tests share. Header-only;
// test binaries alone include it.
//
// The module is named by its file name in the build's bin folder
// ("wirekit.so"), or by a full path (a module built elsewhere). A fixture
// derives from ModuleHostTest, naming its module and how much SetUp does:
// nothing but the host, a new drawing, or a new drawing with the module
// loaded (what a test needs first goes into beforeModuleLoads).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ads/ads.h"
#include "base/session.h"
#include "base/tests/breakatpolls.h"
#include "base/strutil.h"
#include "db/acdb.h"
#include "editor/editor.h"
#include "host/host.h"
#include "lisp/interp.h"
#include "lisp/value.h"
#include "win/winenv.h"

namespace dvtest {

// The module's file as the kit loads it: a file name of the build's bin
// folder, or a full path as it is.
inline std::filesystem::path builtModule(const std::filesystem::path& module) {
  return std::filesystem::path(DORVANE_BINARY_DIR) / "bin" / module;
}

class ModuleHostTest : public ::testing::Test {
 protected:
  enum class AtStart { kHostOnly, kDrawing, kDrawingAndModule };

  // module: see builtModule; empty for none.
  explicit ModuleHostTest(std::filesystem::path module = {}, AtStart atStart = AtStart::kDrawingAndModule)
      : module_(std::move(module)), atStart_(atStart) {}

  void SetUp() override {
    dv::resetSession();
    dv::resetEditor();
    makeInstallFolder();
    host = std::make_unique<dv::Host>();
    if (atStart_ == AtStart::kHostOnly) return;
    doc = host->newDrawing();
    beforeModuleLoads();
    if (HasFatalFailure()) return;
    if (atStart_ == AtStart::kDrawingAndModule && !module_.empty()) loadModule();
  }
  void TearDown() override {
    host.reset();
    doc = nullptr;
    dv::resetSelectionSets();
    SetEnvironmentVariableW(L"DORVANE", savedDorvane_ ? savedDorvane_->c_str() : nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    dv::resetSession();
  }
  // What a test needs in the drawing before the module loads.
  virtual void beforeModuleLoads() {}

  // Loads the fixture's module into the host; a fatal failure when it does
  // not load.
  void loadModule() {
    std::wstring error;
    ASSERT_TRUE(host->loadModule(builtModule(module_), error)) << dv::toUtf8(error);
  }
  // The printed value of the text, or "error: <message>".
  static std::wstring eval(std::wstring_view text) {
    dv::lisp::EvalOutcome out = dv::lisp::evalText(text);
    return out.ok ? dv::lisp::toText(out.value, true) : L"error: " + out.error;
  }
  // The break landed on every poll of form's evaluation in turn
  // (dvtest::breakAtEveryPoll): a run is cancelled when the evaluation fails
  // with "Function cancelled" or leaves the break pending for the form
  // after it, as a tool does that returns on the break. cancelled() checks
  // what each cancelled run left; answers their number.
  template <typename Cancelled>
  static std::uint64_t breakAtEveryPollOf(std::wstring_view form, Cancelled&& cancelled) {
    return breakAtEveryPoll([form] { return eval(form) == L"error: Function cancelled"; },
                            std::forward<Cancelled>(cancelled));
  }
  static const std::wstring& transcript() { return dv::transcript(); }
  // How often part occurs in text (not overlapping).
  static std::size_t countOf(const std::wstring& text, const std::wstring& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++n;
    return n;
  }

  // Appends ent to model space of the current drawing and closes it.
  static AcDbObjectId append(AcDbEntity* ent) {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
    ms->close();
    return id;
  }
  // Binds the entity name of id to the LISP symbol sym.
  static void bind(const wchar_t* sym, AcDbObjectId id) {
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    dv::RbPtr value(dv::rbNewName(RTENAME, name));
    acedPutSym(sym, value.get());
  }
  // The live entities of the current drawing's model space.
  static int modelSpaceCount() {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    int n = 0;
    for (const AcDbObjectId& id : ms->entityIds()) n += id.isErased() ? 0 : 1;
    ms->close();
    return n;
  }
  // Every object of the current drawing as its entity list (erased ones
  // marked), and the handle seed: equal texts mean an unchanged drawing.
  static std::wstring drawingText() {
    AcDbDatabase* db = acdbCurDwg();
    std::wstring text = db->handseed().text();
    for (Adesk::UInt64 handle : db->handles()) {
      const AcDbObjectId id = AcDbObjectId::fromParts(db->serialNumber(), handle);
      ads_name name;
      if (!dv::idToAdsName(id, name)) continue;
      dv::RbPtr list(acdbEntGet(name));
      text += L"\n" + id.handle().text() + (id.isErased() ? L" erased " : L" ") + dv::rbToString(list.get());
    }
    return text;
  }

  std::filesystem::path install;  // the install folder DORVANE names
  std::unique_ptr<dv::Host> host;
  AcApDocument* doc = nullptr;  // the drawing SetUp opened

 private:
  // A fresh, empty install folder (its name has a blank, as users' folders
  // often do) that DORVANE names; the variable's value before is kept.
  void makeInstallFolder() {
    root_ = std::filesystem::path(::testing::TempDir()) / ("dvtest_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    install = root_ / "install folder";
    std::filesystem::create_directories(install);
    savedDorvane_.reset();
    std::vector<wchar_t> buffer(32768);
    if (GetEnvironmentVariableW(L"DORVANE", buffer.data(), static_cast<DWORD>(buffer.size())) != 0) {
      savedDorvane_ = std::wstring(buffer.data());
    }
    SetEnvironmentVariableW(L"DORVANE", dv::fromUtf8(install.string()).c_str());
  }

  std::filesystem::path module_;
  AtStart atStart_;
  std::filesystem::path root_;
  std::optional<std::wstring> savedDorvane_;
};

}  // namespace dvtest
