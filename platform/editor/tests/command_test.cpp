/*
 * Drives the command line through acedCommand and acedCmd and checks the results in
 * dv::commandLog, dv::transcript and dv::pendingCommand. The tests cover name normalisation, the
 * argument sequences ZOOM accepts, error text for bad sequences, chaining and continuing commands
 * across calls, the bounded log and transcript, CMDECHO and OPMSTATE, and commands registered,
 * overridden or throwing from other code. Several tests count log records from zero, so each
 * relies on the fixture starting with an empty log and transcript.
 */
#include <stdexcept>

#include "ads/rbutil.h"
#include "base/strutil.h"
#include "editor/inputwords.h"
#include "editor_fixture.h"

namespace {

using Commands = EditorTest;

// Gives an empty string when nothing is logged, so a test can compare names without indexing an
// empty log.
std::wstring lastLogName() { return dv::commandLog().empty() ? L"" : dv::commandLog().back().name; }

TEST_F(Commands, NamesAreNormalised) {
  // Underscore and dot prefixes are dropped in either order and the rest is upper-cased, while a
  // leading dash stays part of the name.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"zoom", L"ZOOM"},          {L"_zoom", L"ZOOM"},         {L"._Zoom", L"ZOOM"},
      {L"_.insert", L"INSERT"},    {L"DrawOrder", L"DRAWORDER"}, {L"-linetype", L"-LINETYPE"},
      {L"_.-linetype", L"-LINETYPE"}, {L"_propertiesclose", L"PROPERTIESCLOSE"},
  };
  for (auto [given, expected] : cases) EXPECT_EQ(expected, dv::normaliseCommandName(given)) << dv::toUtf8(given);
  // A real call normalises the same way, and the log records the normalised name.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"_.Regen", RTNONE));
  EXPECT_EQ(L"REGEN", lastLogName());
  // "-" selects a form of its own: -REGEN is not REGEN.
  EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"-regen", RTNONE));
}

TEST_F(Commands, ZoomTakesTheSequencesModulesSend) {
  ads_point lo = {0, 0, 0}, hi = {10, 5, 0};
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"E", RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"P", RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"zoom", RTSTR, L"W", RTPOINT, lo, RTPOINT, hi, RTNONE));
  // A corner may be given as the text "10,5", and a 3D point can stand for the other corner.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"zoom", RTSTR, L"W", RT3DPOINT, lo, RTSTR, L"10,5", RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"zoom", RTSTR, L"p", RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"extents", RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"A", RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"C", RTPOINT, lo, RTREAL, 20.0, RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"S", RTSTR, L"0.5x", RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"2XP", RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTPOINT, lo, RTPOINT, hi, RTNONE));
  // Each of the eleven calls finishes its command within the call, so there is one record per
  // call.
  EXPECT_EQ(11u, dv::commandLog().size());
  for (const dv::CommandRecord& r : dv::commandLog()) EXPECT_EQ(RTNORM, r.status);
  // The third call is ZOOM W with two corners, and items holds what followed the command name.
  EXPECT_EQ(3u, dv::commandLog()[2].items.size()) << "the option and two corners";
  // The first P comes after an E zoom, so a previous view exists; the next test issues P first.
  EXPECT_EQ(std::wstring::npos, dv::transcript().find(L"No previous view"));
}

TEST_F(Commands, PreviousWithoutAViewSaysSoAndSucceeds) {
  // A fresh fixture has no earlier view, yet the call still returns RTNORM.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"P", RTNONE));
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"No previous view saved."));
}

TEST_F(Commands, WrongSequencesFailWithATranscriptLine) {
  ads_point p = {1, 1, 0};
  ads_name en = {5, 0};
  struct Case {
    const char* why;
    dv::RbPtr list;
    const wchar_t* says;
  };
  Case cases[] = {
      {"unknown command", dv::RbPtr(acutBuildList(RTSTR, L"FROB", 0)), L"Unknown command \"FROB\"."},
      {"not a name", dv::RbPtr(acutBuildList(RTREAL, 1.0, 0)), L"Unknown command 1."},
      {"unknown option", dv::RbPtr(acutBuildList(RTSTR, L"ZOOM", RTSTR, L"Q", 0)), L"ZOOM: expected"},
      {"interactive option", dv::RbPtr(acutBuildList(RTSTR, L"ZOOM", RTSTR, L"D", 0)), L"\"D\""},
      {"real-time zoom", dv::RbPtr(acutBuildList(RTSTR, L"ZOOM", RTSTR, L"", 0)), L"ZOOM: expected"},
      {"entity for a corner", dv::RbPtr(acutBuildList(RTSTR, L"ZOOM", RTSTR, L"W", RTPOINT, p, RTENAME, en, 0)),
       L"ZOOM: expected the opposite corner, got <Entity name: 5>."},
      {"bad factor", dv::RbPtr(acutBuildList(RTSTR, L"ZOOM", RTSTR, L"S", RTSTR, L"big", 0)), L"zoom factor"},
      {"input for a command without any", dv::RbPtr(acutBuildList(RTSTR, L"REDRAW", RTSTR, L"X", 0)),
       L"Unknown command \"X\"."},
  };
  // The transcript is cleared for each case, so find matches only that case's text, and a failed
  // command must leave nothing pending.
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    dv::transcriptClear();
    EXPECT_EQ(RTERROR, acedCmd(c.list.get()));
    EXPECT_NE(std::wstring::npos, dv::transcript().find(c.says)) << dv::toUtf8(dv::transcript());
    EXPECT_EQ(L"", dv::pendingCommand());
  }
  // The failure is logged too, with RTERROR as its status.
  EXPECT_EQ(RTERROR, dv::commandLog().back().status);
}

TEST_F(Commands, ItemsAfterACommandStartTheNextOne) {
  // ZOOM E is complete, so REGEN and then REDRAW each start a new command within one call, which
  // gives three records.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"E", RTSTR, L"REGEN", RTSTR, L"REDRAW", RTNONE));
  ASSERT_EQ(3u, dv::commandLog().size());
  EXPECT_EQ(L"REGEN", dv::commandLog()[1].name);
  // Enter at the command prompt repeats the previous command.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"", RTNONE));
  EXPECT_EQ(L"REDRAW", lastLogName());
  EXPECT_EQ(4u, dv::commandLog().size());
}

// A long run of commands keeps the newest ones only: the log stays bounded
// and its last record is the last command.
TEST_F(Commands, TheLogKeepsTheNewestCommands) {
  // Three times the keep size forces trimming. The bounds below allow anything from
  // kCommandLogKeep up to twice that, so the log may be trimmed in batches.
  const std::size_t n = 3 * dv::kCommandLogKeep;
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(RTNORM, acedCommand(RTSTR, i + 1 < n ? L"REDRAW" : L"REGEN", RTNONE));
  EXPECT_GE(dv::commandLog().size(), dv::kCommandLogKeep);
  EXPECT_LT(dv::commandLog().size(), 2 * dv::kCommandLogKeep);
  EXPECT_EQ(L"REGEN", lastLogName());
  // The record before the last is still REDRAW, so trimming removed the oldest records, not the
  // newest.
  EXPECT_EQ(L"REDRAW", dv::commandLog()[dv::commandLog().size() - 2].name);
}

// The transcript too keeps only its newest text.
TEST_F(Commands, TheTranscriptKeepsTheNewestText) {
  const std::wstring piece(1000, L'x');
  // Writes 1000-character pieces until three times the keep size has gone in.
  for (std::size_t written = 0; written < 3 * dv::kTranscriptKeep; written += piece.size()) dv::transcriptWrite(piece);
  dv::transcriptWrite(L"\nlast line");
  EXPECT_GE(dv::transcript().size(), dv::kTranscriptKeep);
  EXPECT_LT(dv::transcript().size(), 2 * dv::kTranscriptKeep);
  // The tail survives trimming intact, including the x characters just before the final line.
  EXPECT_TRUE(dv::transcript().ends_with(std::wstring(10, L'x') + L"\nlast line"));
}

TEST_F(Commands, AnUnfinishedCommandWaitsForTheNextCall) {
  ads_point lo = {0, 0, 0}, hi = {4, 4, 0};
  // ZOOM W with one corner waits for more input, and nothing is logged until the command ends.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"W", RTPOINT, lo, RTNONE));
  EXPECT_EQ(L"ZOOM", dv::pendingCommand());
  EXPECT_TRUE(dv::commandLog().empty());
  EXPECT_EQ(RTNORM, acedCommand(RTPOINT, hi, RTNONE));
  EXPECT_EQ(L"", dv::pendingCommand());
  ASSERT_EQ(1u, dv::commandLog().size());
  // The point from the continuation joins the first call's items: W and both corners.
  EXPECT_EQ(3u, dv::commandLog()[0].items.size());
  // An empty call cancels a waiting command.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"C", RTNONE));
  // A call with RTNONE alone is the empty call; the cancelled ZOOM is not logged.
  EXPECT_EQ(RTNORM, acedCommand(RTNONE));
  EXPECT_EQ(L"", dv::pendingCommand());
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"*Cancel*"));
  EXPECT_EQ(1u, dv::commandLog().size());
  // A bad item in the continuation ends the waiting command.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"ZOOM", RTSTR, L"W", RTNONE));
  // E is not a corner, so the waiting ZOOM fails and this call returns RTERROR.
  EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"E", RTNONE));
  EXPECT_EQ(L"", dv::pendingCommand());
}

TEST_F(Commands, CmdechoEchoesEachCommand) {
  ads_point lo = {0, 0, 0}, hi = {10, 5, 0};
  acedCommand(RTSTR, L"zoom", RTSTR, L"w", RTPOINT, lo, RTPOINT, hi, RTNONE);
  // The echo follows a newline and the Command: prompt, with the name upper-cased, the option as
  // typed and the points as x,y.
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"\nCommand: ZOOM w 0,0 10,5")) << dv::toUtf8(dv::transcript());
  dv::transcriptClear();
  // With CMDECHO at 0, a REGEN that succeeds writes nothing at all.
  dv::setSysVarInternal(L"CMDECHO", dv::SysVarValue::shortValue(0));
  acedCommand(RTSTR, L"REGEN", RTNONE);
  EXPECT_EQ(L"", dv::transcript());
}

TEST_F(Commands, PropertiesCommandsOpenAndCloseThePalette) {
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"_properties", RTNONE));
  // OPMSTATE is read-only to acedSetVar, yet these commands change it.
  EXPECT_EQ(1, dv::sysVarShort(L"OPMSTATE"));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"_propertiesclose", RTNONE));
  EXPECT_EQ(0, dv::sysVarShort(L"OPMSTATE"));
}

TEST_F(Commands, OtherFilesRegisterAndOverrideCommands) {
  // A command that takes an entity, a point and Enter, like many drawing commands.
  std::vector<std::wstring> seen;
  // Registered with its dash, so _-probe normalises to it while PROBE does not.
  dv::registerCommand(L"-PROBE", [&](dv::CommandInput& in) {
    std::int64_t e[2];
    AcGePoint3d p;
    // Each reader returns false when the next item does not fit, and the handler then returns
    // in.status() as the call's result.
    if (!in.entity(e) || !in.point(p) || !in.enter()) return in.status();
    seen.push_back(std::to_wstring(e[0]) + L"@" + dv::pointText(p));
    return RTNORM;
  });
  ads_name en = {9, 0};
  ads_point p = {1, 2, 3};
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"_-probe", RTENAME, en, RT3DPOINT, p, RTSTR, L"", RTNONE));
  ASSERT_EQ(1u, seen.size());
  // e[0] is the first word of the entity name (9), and the point keeps its z of 3.
  EXPECT_EQ(L"9@1,2,3", seen[0]);
  EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"PROBE", RTNONE)) << "the dash is part of the name";
  EXPECT_TRUE(dv::unregisterCommand(L"-probe"));
  EXPECT_FALSE(dv::isCommand(L"-PROBE"));

  // An object selection up to "", as ERASE or DRAWORDER read it.
  std::vector<dv::CommandItem> picked;
  dv::registerCommand(L"PICKS", [&](dv::CommandInput& in) {
    std::wstring front;
    if (!in.objects(picked) || !in.keyword(front, L"Front Back")) return in.status();
    return RTNORM;
  });
  ads_name ss = {3, 0};
  // objects collects the entity, the selection set and the keyword l up to the empty string, which
  // gives three items; F then answers the Front Back keyword.
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"PICKS", RTENAME, en, RTPICKS, ss, RTSTR, L"l", RTSTR, L"", RTSTR, L"F", RTNONE));
  ASSERT_EQ(3u, picked.size());
  EXPECT_EQ(RTPICKS, picked[1].type);
  // A point inside the selection is refused and the call fails.
  EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"PICKS", RTENAME, en, RT3DPOINT, p, RTNONE));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"PICKS", RTENAME, en, RTNONE));
  EXPECT_EQ(L"PICKS", dv::pendingCommand()) << "the selection is still open";
  // Cancels the waiting PICKS so that it does not take input from later calls.
  dv::cancelPendingCommand();
  dv::unregisterCommand(L"PICKS");

  // A test replaces REGEN and puts it back.
  int regens = 0;
  // registerCommand returns the handler it replaced. Putting that back means only the first regen
  // reaches the counter.
  dv::CommandHandler old = dv::registerCommand(L"REGEN", [&](dv::CommandInput&) {
    ++regens;
    return RTNORM;
  });
  acedCommand(RTSTR, L"regen", RTNONE);
  dv::registerCommand(L"REGEN", old);
  acedCommand(RTSTR, L"regen", RTNONE);
  EXPECT_EQ(1, regens);
}

TEST_F(Commands, AHandlerThatThrowsFailsTheCall) {
  // The exception's message reaches the transcript, and the call fails instead of letting the
  // exception propagate.
  dv::registerCommand(L"BOOM", [](dv::CommandInput&) -> int { throw std::runtime_error("bad state"); });
  EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"BOOM", RTNONE));
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"bad state"));
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"REGEN", RTNONE)) << "the editor is usable afterwards";
  dv::unregisterCommand(L"BOOM");
}

TEST_F(Commands, ItemsTheCommandLineCannotTakeFailBeforeAnythingRuns) {
  // A result type the command line does not take fails the whole call before REGEN runs, so the
  // log stays empty.
  EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"REGEN", 1004, RTNONE));
  EXPECT_TRUE(dv::commandLog().empty());
  dv::RbPtr list(acutBuildList(RTSTR, L"REGEN", 8, L"0", 0));
  EXPECT_EQ(RTERROR, acedCmd(list.get()));
  EXPECT_TRUE(dv::commandLog().empty());
  // A null list counts as an empty call and succeeds.
  EXPECT_EQ(RTNORM, acedCmd(nullptr));
}

}  // namespace
