// The built-in functions that reach the editor: getvar, setvar, command and
// the input functions answered from the session's script.

#include "base/strutil.h"
#include "db/dxffile.h"
#include "editor/docdb.h"
#include "editor/tests/editor_fixture.h"
#include "lisp_test_util.h"

namespace {

using lisptest::run;

class EditorBuiltinsTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    bindDocument();
  }

  lisptest::FreshDocument doc;
};

TEST_F(EditorBuiltinsTest, VariablesReadAndWriteWithTheirTypes) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"(getvar \"cmdecho\")", L"1"},
      {L"(setvar \"PICKBOX\" 7)", L"7"},
      {L"(getvar \"PICKBOX\")", L"7"},
      {L"(setvar \"FILLETRAD\" 2)", L"2.0"},
      {L"(setvar \"LASTPOINT\" '(1 2))", L"(1.0 2.0 0.0)"},
      {L"(getvar \"NOSUCHVAR\")", L"nil"},
      {L"(setvar \"PICKBOX\" \"x\")", L"error: variable setting rejected: \"PICKBOX\" \"x\" in (SETVAR \"PICKBOX\" \"x\")"},
      {L"(setvar \"DWGNAME\" \"a\")", L"error: variable setting rejected: \"DWGNAME\" \"a\" in (SETVAR \"DWGNAME\" \"a\")"},
      {L"(getvar 1)", L"error: bad argument type: stringp: 1 in (GETVAR 1)"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(run(expr), expected) << dv::toUtf8(expr);
}

// The dimension variables of a drawing read from a file are what the file
// means: an on/off setting its style or header gives as 3 or 5 is on, 1,
// which setvar takes back (setvar itself takes only 0 and 1); where the
// reader makes the style (no DIMSTYLE table), the defaults of the drawing's
// measurement system.
TEST_F(EditorBuiltinsTest, DimensionVariablesOfADrawingReadAreWhatItsFileMeans) {
  const std::string head = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$MEASUREMENT\n70\n1\n0\nENDSEC\n";
  const std::string styleGivingDimtoh3 =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n70\n1\n0\nDIMSTYLE\n105\n30\n100\nAcDbSymbolTableRecord\n"
      "100\nAcDbDimStyleTableRecord\n2\nStandard\n70\n0\n74\n3\n0\nENDTAB\n0\nENDSEC\n";
  const std::string headGivingDimse1of5 =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DIMSE1\n70\n5\n9\n$DIMTIX\n70\n-1\n0\nENDSEC\n0\nEOF\n";
  struct Case {
    const char* what;
    std::string file;
    const wchar_t* expr;
    const wchar_t* value;
  };
  const Case cases[] = {
      {"DIMTOH 3", head + styleGivingDimtoh3 + "0\nEOF\n", L"(getvar \"DIMTOH\")", L"1"},
      {"$DIMSE1 5, $DIMTIX -1", headGivingDimse1of5,
       L"(list (getvar \"DIMSE1\") (getvar \"DIMTIX\") (setvar \"DIMSE1\" (getvar \"DIMSE1\")))", L"(1 1 1)"},
      {"setvar DIMSE1 5", headGivingDimse1of5, L"(setvar \"DIMSE1\" 5)",
       L"error: variable setting rejected: \"DIMSE1\" 5 in (SETVAR \"DIMSE1\" 5)"},
      {"a metric drawing without styles", head + "0\nEOF\n",
       L"(mapcar 'getvar '(\"DIMASZ\" \"DIMTXT\" \"DIMGAP\" \"DIMDEC\" \"DIMDSEP\"))", L"(2.5 2.5 0.625 2 44)"},
  };
  // Bound as the host binds them.
  struct Bound {
    Bound() { dv::bindDrawingSysVars(); }
    ~Bound() { dv::unbindDrawingSysVars(); }
  } bound;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AcDbDatabase> read;
    std::wstring msg;
    ASSERT_EQ(dv::readDxf(c.file, read, &msg), Acad::eOk) << dv::toUtf8(msg);
    db = std::move(read);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    bindDocument();
    EXPECT_EQ(run(c.expr), c.value);
  }
}

TEST_F(EditorBuiltinsTest, CommandRunsEditorCommandsAndFailsOnARefusedItem) {
  EXPECT_EQ(run(L"(command \"_.line\" '(0 0) '(3 4) \"\")"), L"nil");
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ms->entityIds().size(), 1u);
  ms->close();
  EXPECT_EQ(run(L"(command \"NOSUCHCOMMAND\")"), L"error: command failed in (COMMAND \"NOSUCHCOMMAND\")");
  EXPECT_EQ(run(L"(command \"LINE\" '(0 0))"), L"nil");
  EXPECT_EQ(dv::pendingCommand(), L"LINE");
  EXPECT_EQ(run(L"(command)"), L"nil");
  EXPECT_EQ(dv::pendingCommand(), L"");
}

TEST_F(EditorBuiltinsTest, ANameNoEditorCommandHasRunsTheLispCommand) {
  run(L"(setq n 0) (defun c:count () (setq n (1+ n)) (princ \"counted\"))");
  EXPECT_EQ(run(L"(command \"COUNT\" \"_.count\" \"\") n"), L"3");  // "" repeats it
  EXPECT_EQ(dv::commandLog().back().name, L"COUNT");
  EXPECT_EQ(dv::commandLog().back().status, RTNORM);
  // It takes no input: the next item starts the next command.
  EXPECT_EQ(run(L"(command \"COUNT\" \"_.line\" '(0 0) '(3 4) \"\") n"), L"4");
  // It may drive commands itself; one it leaves waiting is cancelled.
  run(L"(defun c:twolines () (command \"LINE\" '(0 0) '(1 0) '(1 1) \"\") (command \"LINE\" '(5 5)))");
  EXPECT_EQ(run(L"(command \"TWOLINES\" \"COUNT\") n"), L"5");
  EXPECT_EQ(dv::pendingCommand(), L"");
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ms->entityIds().size(), 3u);
  ms->close();
  // Its failure is the command's; a symbol that is no function is no command.
  dv::transcriptClear();
  run(L"(defun c:broken () (car 1))");
  EXPECT_EQ(run(L"(command \"BROKEN\")"), L"error: command failed in (COMMAND \"BROKEN\")");
  EXPECT_NE(dv::transcript().find(L"\n; error: bad argument type"), std::wstring::npos) << dv::toUtf8(dv::transcript());
  run(L"(setq c:five 5)");
  EXPECT_EQ(run(L"(command \"FIVE\")"), L"error: command failed in (COMMAND \"FIVE\")");
  EXPECT_NE(dv::transcript().find(L"Unknown command \"FIVE\"."), std::wstring::npos);
}

TEST_F(EditorBuiltinsTest, InputFunctionsTakeTheScriptedAnswers) {
  answers({L"1,2", L"", L"*cancel*", L"42", L"2.5", L"hello world", L"Yes", L"  ", L"Right"});
  EXPECT_EQ(run(L"(getpoint \"\\nPoint: \")"), L"(1.0 2.0 0.0)");
  EXPECT_EQ(run(L"(getpoint '(0 0) \"\\nNext: \")"), L"nil");
  EXPECT_EQ(run(L"(getpoint)"), L"error: Function cancelled in (GETPOINT)");
  EXPECT_EQ(run(L"(getint)"), L"42");
  EXPECT_EQ(run(L"(getreal)"), L"2.5");
  EXPECT_EQ(run(L"(getstring T \"\\nText: \")"), L"\"hello world\"");
  EXPECT_EQ(run(L"(initget \"Yes No\") (getkword \"\\nSure? \")"), L"\"Yes\"");
  EXPECT_EQ(run(L"(getstring)"), L"\"\"");
  EXPECT_EQ(run(L"(initget \"Left Right\") (getpoint)"), L"\"Right\"");
  EXPECT_NE(dv::transcript().find(L"Point: 1,2"), std::wstring::npos);
}

}  // namespace
