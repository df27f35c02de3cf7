// The layer tools and the Esc lock as the LISP layer meets them: layer
// states as the saved drawing holds them, the reports, and Esc kept from
// prompts while the lock is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "base/session.h"
#include "db/tests/dxfcheck.h"
#include "lisp/extcall.h"
#include "win/winmsg.h"
#include "wirekithost.h"

namespace {

namespace fs = std::filesystem;

// Default members are all false, so LayerState{} stands for a thawed, on, unlocked layer; the
// defaulted == compares all three flags at once.
struct LayerState {
  bool frozen = false;
  bool off = false;
  bool locked = false;
  bool operator==(const LayerState&) const = default;
};

class LayerToolsTest : public wktest::WirekitHostTest {
 protected:
  // Runs before the module loads, so the module finds these layers already in the table. The names
  // mix case ("Lout2", "axle") so the tests can show that matching ignores case while reports keep
  // each name's own spelling.
  void beforeModuleLoads() override {
    addLayers({L"-P7", L"-P71", L"-P7DIM", L"-P7DASH", L"-P7DIMX", L"-Q2", L"-Q2DIM", L"MARK", L"LOUT1", L"Lout2",
               L"MM", L"WIR", L"ABC", L"axle", L"B"});
  }

  // One write-open of the layer table serves every name; each record is closed as soon as the
  // table has taken it.
  static void addLayers(std::initializer_list<const wchar_t*> names) {
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    for (const wchar_t* name : names) {
      auto* rec = new AcDbLayerTableRecord();
      ASSERT_EQ(rec->setName(name), Acad::eOk);
      ASSERT_EQ(table->add(rec), Acad::eOk);
      rec->close();
    }
    table->close();
  }
  // The table is opened only for reading to look up the record, and closed before the record is
  // edited through its own write-open.
  static void setState(const wchar_t* name, LayerState s) {
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(table->getAt(name, rec, AcDb::kForWrite), Acad::eOk);
    table->close();
    rec->setIsFrozen(s.frozen);
    rec->setIsOff(s.off);
    rec->setIsLocked(s.locked);
    rec->close();
  }
  // Every layer's state as the saved drawing holds it (70 bit 1 frozen,
  // bit 4 locked, a negative colour off); checked by the independent reader
// when asked.
  std::map<std::wstring, LayerState> savedStates(bool checked = false) {
    // Saves to DXF, then reads the file as pairs of lines, a group code and then its value. Code
    // lines carry leading spaces, so they are trimmed before comparing; values are not trimmed.
    const fs::path path = install / "layers.dxf";
    std::wstring error;
    EXPECT_TRUE(host->saveDrawing(acDocManager->curDocument(), path, error)) << dv::toUtf8(error);
    if (checked) dvtest::checkDxf(path.string());
    std::ifstream in(path);
    std::map<std::wstring, LayerState> out;
    std::string code, value, name;
    bool inLayer = false;
    auto trim = [](std::string t) {
      t.erase(0, t.find_first_not_of(' '));
      return t;
    };
    // Stops at the first code without a value line, so a trailing odd line is ignored.
    while (std::getline(in, code) && std::getline(in, value)) {
      code = trim(code);
      // Each code 0 starts a new entity. Only LAYER entities are read, and the name is cleared so
      // that flags never attach to the previous layer.
      if (code == "0") {
        inLayer = value == "LAYER";
        name.clear();
      } else if (inLayer && code == "2") {
        name = value;
        // Registers the name with a default state, so a layer whose record has no 70 or 62 still
        // appears in the map.
        out[dv::fromUtf8(name)];
      } else if (inLayer && !name.empty() && code == "70") {
        // For example, 70 = 5 sets bits 1 and 4, which reads as frozen and locked.
        const int flags = std::stoi(value);
        out[dv::fromUtf8(name)].frozen = flags & 1;
        out[dv::fromUtf8(name)].locked = flags & 4;
      } else if (inLayer && !name.empty() && code == "62") {
        // The sign is all that matters here: -7 reads as off and 7 as on.
        out[dv::fromUtf8(name)].off = std::stoi(value) < 0;
      }
    }
    return out;
  }
  // The frozen layers of the saved drawing, in table order of names.
  std::wstring frozenLayers() {
    std::wstring out;
    // The std::map keeps names in code-point order, so "-P7DASH" comes before "-P7DIM" and "axle"
    // comes after "WIR".
    for (const auto& [name, s] : savedStates())
      if (s.frozen) out += (out.empty() ? L"" : L",") + name;
    return out;
  }
  // Returns the LISP printed form, which is why the expected names carry quotes.
  static std::wstring currentLayer() { return eval(L"(getvar \"CLAYER\")"); }
};

TEST_F(LayerToolsTest, LayoffFreezesFamiliesAndPrefixes) {
  const struct {
    const wchar_t* list;
    const wchar_t* frozen;
  } cases[] = {
      {L"-P7", L"-P7,-P71,-P7DASH,-P7DIM"},
      {L"-p7dim", L"-P7DIM"},
      {L"A*", L"ABC,axle"},
      {L"a**,B", L"ABC,B,axle"},
      {L",MM,,WIR,", L"MM,WIR"},
      {L" ABC", L""},  // items are not trimmed
      {L"*", L"-P7,-P71,-P7DASH,-P7DIM,-P7DIMX,-Q2,-Q2DIM,ABC,B,LOUT1,Lout2,MARK,MM,WIR,axle"},
  };
  // Each case starts from a drawing with nothing frozen. First the case's own families are thawed,
  // then every layer is frozen and thawed again, and the empty result is asserted before the call
  // under test runs.
  for (const auto& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.list));
    EXPECT_EQ(eval(L"(qev_layon \"11\" \"" + std::wstring(c.list) + L",*\")"), L"nil");  // every family thawed again
    EXPECT_EQ(eval(L"(qev_layoff \"*\")"), L"nil");
    EXPECT_EQ(eval(L"(qev_layon \"11\" \"*\")"), L"nil");
    ASSERT_EQ(frozenLayers(), L"");
    EXPECT_EQ(eval(L"(qev_layoff \"" + std::wstring(c.list) + L"\")"), L"nil");
    EXPECT_EQ(frozenLayers(), c.frozen);  // the current layer "0" never freezes
  }
  // qev_layoff returns no value, and eval prints that as nil.
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
  EXPECT_EQ(transcript(), L"");
}

TEST_F(LayerToolsTest, LayonSwitchesTheFixedGroupsByItsCode) {
  const struct {
    const wchar_t* code;
    const wchar_t* frozenAfter;  // every layer frozen before but "0"
  } cases[] = {
      {L"1", L"all"},  // too short: nothing
      {L"12", L"-P7,-P71,-P7DASH,-P7DIM,-P7DIMX,-Q2,-Q2DIM,LOUT1,Lout2,MM,WIR,axle"},
      {L"11", L"-P7DIMX,-Q2,-Q2DIM,LOUT1,Lout2,MM,WIR,axle"},
      {L"111", L"-P7DIMX,-Q2,-Q2DIM,MM,WIR,axle"},
      {L"000", L"-P7,-P71,-P7DASH,-P7DIM,-P7DIMX,-Q2,-Q2DIM,LOUT1,Lout2,MARK,MM,WIR,axle"},
  };
  const std::wstring all = L"-P7,-P71,-P7DASH,-P7DIM,-P7DIMX,-Q2,-Q2DIM,ABC,B,LOUT1,Lout2,MARK,MM,WIR,axle";
  // Each case starts with every layer but the current "0" frozen. The display records are reset so
  // that the redraw log counts only the redraw made by this call.
  for (const auto& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.code));
    eval(L"(qev_layoff \"*\")");
    ASSERT_EQ(frozenLayers(), all);
    dv::resetDisplayRecords();
    EXPECT_EQ(eval(L"(qev_layon \"" + std::wstring(c.code) + L"\" \"-P7,ABC,B\")"), L"nil");
    // "all" marks a case in which the call thawed nothing.
    EXPECT_EQ(frozenLayers(), std::wstring(c.frozenAfter) == L"all" ? all : c.frozenAfter);
    EXPECT_EQ(dv::redrawLog().size(), 1u);  // the entry's redraw
  }
  // "000" thawed the list's plain items and froze MARK and LOUT* again.
  eval(L"(qev_layon \"11\" \"*\")");
  // After everything has been thawed, a numeric code and a missing list must both leave nothing
  // frozen.
  EXPECT_EQ(eval(L"(qev_layon 11 \"ABC\")"), L"nil");
  EXPECT_EQ(eval(L"(qev_layon \"11\")"), L"nil");
  EXPECT_EQ(frozenLayers(), L"");
}

TEST_F(LayerToolsTest, LayonlyShowsTheFirstFamilyAndMakesItCurrent) {
  eval(L"(qev_layoff \"ABC,MM,LOUT1\")");
  EXPECT_EQ(eval(L"(qev_layonly \"10\" \"-P7,ABC\")"), L"nil");
  // The first family in the list becomes current.
  EXPECT_EQ(currentLayer(), L"\"-P7\"");
  // Other families frozen, the listed ones and the fixed group thawed,
  // -P7DIM (and its own family) frozen by the code's "0".
  EXPECT_EQ(frozenLayers(), L"-P7DIM,-P7DIMX,-Q2,-Q2DIM,LOUT1");
  // With code "011" and list "-Q2", the -Q2 family is thawed and made current, and the -P7
  // families are frozen.
  EXPECT_EQ(eval(L"(qev_layonlyon \"011\" \"-Q2\")"), L"nil");
  EXPECT_EQ(currentLayer(), L"\"-Q2\"");
  EXPECT_EQ(frozenLayers(), L"-P7,-P71,-P7DASH,-P7DIM,-P7DIMX,MARK");
}

TEST_F(LayerToolsTest, LayonlyoffFreezesTheListAndThawsEveryOtherFamily) {
  eval(L"(qev_layoff \"-Q2,ABC\")");
  EXPECT_EQ(eval(L"(qev_layonlyoff \"-P7\")"), L"nil");
  EXPECT_EQ(frozenLayers(), L"-P7,-P71,-P7DASH,-P7DIM,ABC");
  // Called with no list, it changes no layer's state.
  EXPECT_EQ(eval(L"(qev_layonlyoff)"), L"nil");
  EXPECT_EQ(frozenLayers(), L"-P7,-P71,-P7DASH,-P7DIM,ABC");
}

TEST_F(LayerToolsTest, LaysetMakesALayerCurrentOnlyWhenItCan) {
  // The name is matched without regard to case, and the table's own spelling becomes current.
  EXPECT_EQ(eval(L"(qev_layset \"abc\")"), L"nil");
  EXPECT_EQ(currentLayer(), L"\"ABC\"");
  eval(L"(qev_layoff \"B\")");
  // A frozen layer, a missing name, a non-string argument and no argument each leave the current
  // layer as it was.
  for (const wchar_t* call : {L"(qev_layset \"B\")", L"(qev_layset \"NOPE\")", L"(qev_layset 1)", L"(qev_layset)"}) {
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(currentLayer(), L"\"ABC\"") << dv::toUtf8(call);
  }
}

TEST_F(LayerToolsTest, ChklayerMakesMissingLayersAndShowsTheListedOnes) {
  // ABC starts frozen, off and locked, and B starts off. The call must leave both plain.
  setState(L"ABC", {true, true, true});
  setState(L"B", {false, true, false});
  EXPECT_EQ(eval(L"(qev_chklayer \"ABC,NEW1,B,bad*name\" \"CUR\")"), L"nil");
  // This read also runs the independent DXF checker over the saved file.
  const auto states = savedStates(true);
  EXPECT_EQ(states.at(L"ABC"), LayerState{});
  EXPECT_EQ(states.at(L"B"), LayerState{});
  EXPECT_EQ(states.count(L"NEW1"), 1u);
  EXPECT_EQ(states.count(L"CUR"), 1u);
  EXPECT_EQ(states.count(L"bad*name"), 0u);  // a name a layer cannot have
  EXPECT_EQ(currentLayer(), L"\"CUR\"");
  // Without a current name the current layer stays.
  EXPECT_EQ(eval(L"(qev_chklayer \"NEW2\")"), L"nil");
  EXPECT_EQ(currentLayer(), L"\"CUR\"");
  EXPECT_EQ(savedStates().count(L"NEW2"), 1u);
  const std::wstring before = drawingText();
  // A non-string list is rejected before anything in the drawing is written.
  EXPECT_EQ(eval(L"(qev_chklayer 1 \"X\")"), L"nil");
  EXPECT_EQ(drawingText(), before);
}

// Each report echoes names in the spelling of the list, with duplicates kept ("abc,abc"). Names
// missing from the table are created even though they are not reported.
TEST_F(LayerToolsTest, ReportsNameTheLayersAsWrittenAndMakeTheMissingOnes) {
  setState(L"ABC", {true, false, false});
  setState(L"B", {false, true, false});
  const struct {
    const wchar_t* call;
    const wchar_t* result;
  } cases[] = {
      {L"(qev_freeze \"abc,NEWA,B,abc\")", L"\"abc,abc\""},
      {L"(qev_offlay \"abc,NEWB,B\")", L"\"B\""},
      {L"(qev_onlay \"abc,NEWC,B,MM\")", L"\"abc,MM\""},
      {L"(qev_onlay \"\")", L"\"\""},
      {L"(qev_freeze 1)", L"\"\""},
      {L"(qev_offlay)", L"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.result) << dv::toUtf8(c.call);
  const auto states = savedStates();
  for (const wchar_t* made : {L"NEWA", L"NEWB", L"NEWC"}) EXPECT_EQ(states.count(made), 1u) << dv::toUtf8(made);
  EXPECT_EQ(transcript(), L"");
}

// ---- the Esc lock ----

TEST_F(LayerToolsTest, TheEscLockKeepsEscFromPromptsAndPollsUntilReleased) {
  // Two locks in a row still install only one message filter.
  EXPECT_EQ(eval(L"(qev_lockesc)"), L"nil");
  EXPECT_EQ(eval(L"(qev_lockesc)"), L"nil");
  EXPECT_EQ(dv::winMsgFilterCount(), 1u);
  // While the lock is set, the "*cancel*" answer is swallowed, so getstring receives the next
  // answer, "abc".
  dv::pushAnswer(L"*cancel*");
  dv::pushAnswer(L"abc");
  EXPECT_EQ(eval(L"(getstring)"), L"\"abc\"");
  dv::pushAnswer(L"*esc*");
  // The Esc answer is consumed by the poll rather than left queued, and the poll reports no break.
  EXPECT_EQ(acedUsrBrk(), 0);  // the poll takes the Esc and sees none
  EXPECT_EQ(dv::answersLeft(), 0u);
  // Other keys pass.
  MSG enter = dv::makeKeyMsg(WM_KEYDOWN, VK_RETURN);
  // Keys other than Esc are not taken by the filter.
  EXPECT_FALSE(dv::dispatchWinMsg(enter));

  // A single release clears the lock even though it was set twice.
  EXPECT_EQ(eval(L"(qev_escon)"), L"nil");  // one release after two locks
  EXPECT_EQ(dv::winMsgFilterCount(), 0u);
  dv::pushAnswer(L"*cancel*");
  dv::pushAnswer(L"abc");
  EXPECT_EQ(eval(L"(getstring)"), L"error: Function cancelled");
  // Drops the "abc" answer that the cancelled getstring never read.
  dv::clearAnswers();
  dv::pushAnswer(L"*esc*");
  EXPECT_EQ(acedUsrBrk(), 1);
  // Releasing when no lock is set leaves the filter count at zero.
  EXPECT_EQ(eval(L"(qev_escon)"), L"nil");  // no lock: nothing
  EXPECT_EQ(dv::winMsgFilterCount(), 0u);
}

TEST_F(LayerToolsTest, ALockLeftAtTheEndOfARunLeavesNoFilterBehind) {
  // Runs a separate process that exits with the lock still set; its output must contain no message
  // mentioning the filter.
  const dvtest::CommandResult run = dvtest::runDorvane(install.string(), "-e '(qev_lockesc)' -e '(qev_lockesc)'", 60);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("filter"), std::string::npos) << run.output;

  // And in the host: the module unloads cleanly with the lock set.
  eval(L"(qev_lockesc)");
  // Unloading the module while the lock is set must remove the filter and record no faults.
  host->unloadModule(L"wirekit");
  EXPECT_EQ(dv::winMsgFilterCount(), 0u);
  EXPECT_EQ(host->faults(), std::vector<std::wstring>{});
}

}  // namespace
