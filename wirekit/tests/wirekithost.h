#pragma once
// Fixture of the tests that meet Wirekit as a user does: a fresh session and
// editor, a host with a new drawing and the built module loaded, and helpers
// that draw into the drawing, bind entity names to LISP symbols and
// evaluate LISP.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ads/ads.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/acdb.h"
#include "editor/editor.h"
#include "host/host.h"
#include "lisp/interp.h"
#include "lisp/value.h"

namespace wktest {

inline const std::filesystem::path kWirekit = std::filesystem::path(DORVANE_BINARY_DIR) / "bin" / "wirekit.so";

class WirekitHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dv::resetSession();
    dv::resetEditor();
    host = std::make_unique<dv::Host>();
    doc = host->newDrawing();
    beforeModuleLoads();
    std::wstring error;
    ASSERT_TRUE(host->loadModule(kWirekit, error)) << dv::toUtf8(error);
  }
  void TearDown() override {
    host.reset();
    dv::resetSelectionSets();
    dv::resetSession();
  }
  // What a test needs in the drawing before Wirekit loads.
  virtual void beforeModuleLoads() {}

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
  // The printed value of the text, or "error: <message>".
  static std::wstring eval(const std::wstring& text) {
    dv::lisp::EvalOutcome out = dv::lisp::evalText(text);
    return out.ok ? dv::lisp::toText(out.value, true) : L"error: " + out.error;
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

  std::unique_ptr<dv::Host> host;
  AcApDocument* doc = nullptr;
};

}  // namespace wktest
