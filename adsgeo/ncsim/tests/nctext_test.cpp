// The tokeniser and the command model on single lines and small programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/session.h"
#include "base/strutil.h"
#include "win/codepage.h"
#include "win/safefile.h"
#include "ncsim/nccommand.h"
#include "ncsim/nctext.h"

namespace {

// The words of a line as "text/kind" items.
std::vector<std::wstring> words(const wchar_t* line) {
  CCNCParamList list;
  const CString text(line);
  ParseNCLine(list, text);
  std::vector<std::wstring> out;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) out.push_back(std::wstring(list[i].m_Text) + L"/" + list[i].GetKind());
  return out;
}

using W = std::vector<std::wstring>;

TEST(NCTokeniser, CutsLinesIntoWordsOfTheirKinds) {
  const struct {
    const wchar_t* line;
    W expected;
  } cases[] = {
      {L"G01 X10.5 Y-2\n", {L"G01/GCode", L"X10.5/GCodeParam", L"Y-2/GCodeParam"}},
      {L"G1X5Y5\n", {L"G1/GCode", L"X5/GCodeParam", L"Y5/GCodeParam"}},
      {L"(A(B)C) M02\n", {L"(A(B)C)/Commentary", L"M02/MCode"}},
      {L"(open comment G01\n", {L"(open comment G01\n/"}},
      {L"G01 A X5\n", {L"G01/GCode", L"A X5/"}},
      {L"g01 x5\n", {L"g01 x5/"}},
      {L"G01 X5\tY5 Z1\n", {L"G01/GCode", L"X5/GCodeParam", L"\tY5 Z1/"}},
      {L"G02 X10 Y10 R5 F100\n", {L"G02/GCode", L"X10/GCodeParam", L"Y10/GCodeParam", L"R5 F100/"}},
      {L"X \n", {L"X/GCodeParam"}},
      {L"X+5\n", {L"X/GCodeParam", L"+5/"}},
      {L"T84 A1.5\n", {L"T84/ACode", L"A1.5/ACode"}},
      {L"   \n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.line), c.expected) << CString(c.line).str().size();
}

TEST(NCTokeniser, TaperWordsAreAtMost45Degrees) {
  const struct {
    const wchar_t* word;
    int taper;
  } cases[] = {{L"T84", 0}, {L"A1.5", 1}, {L"A-3", 1}, {L"A45", 1}, {L"A45.01", 0}};
  for (const auto& c : cases) {
    CCNCParamList list;
    const CString text(c.word);
    ParseNCLine(list, text);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0].isTaperACode(), c.taper) << CString(c.word).str().size();
  }
}

TEST(NCTokeniser, CountsLines) {
  EXPECT_EQ(CountLines(L"a\nb\n"), 2);
  EXPECT_EQ(CountLines(L"a\nb"), 2);
  EXPECT_EQ(CountLines(L"\n"), 1);
  EXPECT_EQ(CountLines(L""), 0);
}

TEST(NCTextFile, ReadsAsTextModeDoesAndAppends) {
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / ("nctext_" + std::to_string(::getpid()) + ".nc");
  const struct {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"G01\r\nX1\rY\r\n", L"G01\nX1\rY\n"},    // CR LF pairs only
      {"G01\n\x1AG02\n", L"G01\n"},              // Ctrl-Z ends the file
      {std::string("G01\n\x1A", 5) + '\0' + "G02", L"G01\n"},  // a NUL after the end does not count
      {"A\r", L"A\r"},                          // a CR at the end stays
      {"A\r\r\nB", L"A\r\nB"},                    // only the CR before the LF goes
      {"A\r\x1A\n", L"A\r"},                      // the LF after the end does not count
      {"", L""},
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.bytes;
    CString text = L">";
    EXPECT_EQ(ReadTextFile(text, CString(path.wstring())), 1);
    EXPECT_EQ(text.str(), L">" + c.text);
  }
  // A NUL byte is damage: the file is refused whole, text unchanged, and
  // the command line names the file and the line.
  dv::resetSession();
  std::ofstream(path, std::ios::binary) << std::string("G01\r\nX1\nX") + '\0' + "G02\n";
  CString text = L">";
  EXPECT_EQ(ReadTextFile(text, CString(path.wstring())), 0);
  std::string utf8 = "kept";
  EXPECT_EQ(ReadTextFileUtf8(utf8, CString(path.wstring())), 0);
  EXPECT_EQ(text.str(), L">");
  EXPECT_EQ(utf8, "kept");
  const std::wstring message = dv::nulByteMessage(path.wstring(), 3);
  EXPECT_EQ(dv::transcript(), message + message);
  std::filesystem::remove(path);
}

// A program far longer than the reader's pieces, with a character of more
// than one byte on every line, reads as one conversion of its bytes would
// give it, in a single-byte code page and in UTF-8 alike.
TEST(NCTextFile, ReadsALongTextWholeInEveryCodePage) {
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / ("nclong_" + std::to_string(::getpid()) + ".nc");
  std::string bytes;
  std::string wide;  // most bytes of a line are in characters of two and three bytes
  for (int k = 0; k < 10; ++k) wide += "\xC3\xA9\xE2\x82\xAC";
  for (int i = 0; bytes.size() < 300000; ++i) bytes += "G01 X" + std::to_string(i) + " (" + wide + ")\r\n";
  bytes += "M02 (\xF0\x9F\x98\x80)";  // no final line end
  std::ofstream(path, std::ios::binary) << bytes;
  std::string lf;  // the CR LF pairs as the reader leaves them
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lf += bytes[i];
  }
  const UINT was = dv::ansiCodePage();
  for (const UINT cp : {UINT(CP_1252), UINT(CP_UTF8)}) {
    ASSERT_TRUE(dv::setAnsiCodePage(cp));
    CString text;
    EXPECT_EQ(ReadTextFile(text, CString(path.wstring())), 1);
    EXPECT_EQ(text.str(), dv::toWide(lf, cp)) << cp;
    // The program as the back-plotter reads it: the same characters, as
    // UTF-8, and lines that show as the wide text's lines show.
    CCNCProgram program;
    EXPECT_EQ(ReadTextFileUtf8(program.m_strUtf8, CString(path.wstring())), 1);
    EXPECT_EQ(program.m_strUtf8, dv::toUtf8(text.str())) << cp;
    CCNCCommands fromBytes, fromWide;
    SplitWireProgram(std::move(program), fromBytes);
    CCNCProgram asWide;
    asWide.m_strText = text;
    SplitWireProgram(asWide, fromWide);
    ASSERT_EQ(fromBytes.GetSize(), fromWide.GetSize());
    for (const INT_PTR i : {INT_PTR(0), fromBytes.GetSize() - 1}) EXPECT_EQ(fromBytes[i].GetText(), fromWide[i].GetText());
    EXPECT_EQ(fromBytes[fromBytes.GetSize() - 1].GetText().str(), dv::toWide("M02(\xF0\x9F\x98\x80)", cp));
  }
  dv::setAnsiCodePage(was);
  std::filesystem::remove(path);
}

std::string ncWrittenBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NCTextFile, WritesLineFeedsAsCrLfInTheAnsiCodePageReplacingTheFile) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("ncwrite_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "out.lsp";
  std::ofstream(path, std::ios::binary) << std::string(100, 'x');  // longer than the new text
  const struct {
    const wchar_t* text;
    std::string bytes;
  } cases[] = {
      {L"A 1\nB \u00e9\u20ac\n", "A 1\r\nB \xE9\x80\r\n"},
      {L"(setq \nA 1)", "(setq \r\nA 1)"},  // no line feed, no line end
      {L"\n\n", "\r\n\r\n"},
      {L"", ""},
  };
  for (const auto& c : cases) {
    dv::clearMessageBoxes();
    ASSERT_EQ(WriteTextFile(CString(c.text), CString(path.wstring())), 1);
    EXPECT_EQ(ncWrittenBytes(path), c.bytes);
    EXPECT_TRUE(dv::messageBoxes().empty());
    CString back;
    ASSERT_EQ(ReadTextFile(back, CString(path.wstring())), 1);
    EXPECT_EQ(back.str(), c.text);  // what the reader reads back
  }

  // A file that cannot be made: the framework's box, 0, and nothing left
  // behind; a folder in the file's place stays a folder.
  const struct {
    std::filesystem::path target;
    std::wstring box;
  } failures[] = {
      {dir / "missing" / "out.lsp", L" contains an invalid path."},
      {dir, L"Access to "},
  };
  for (const auto& f : failures) {
    dv::clearMessageBoxes();
    EXPECT_EQ(WriteTextFile(CString(L"A 1\n"), CString(f.target.wstring())), 0);
    ASSERT_EQ(dv::messageBoxes().size(), 1u);
    EXPECT_NE(dv::messageBoxes()[0].text.find(f.box), std::wstring::npos);
    EXPECT_NE(dv::messageBoxes()[0].text.find(f.target.wstring()), std::wstring::npos);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);  // out.lsp alone: no temporary file left
  std::filesystem::remove_all(dir);
}

// The commands of one line as "type:word word ..." items.
std::vector<std::wstring> commands(const wchar_t* line, bool mill = false) {
  CCNCParamList list;
  const CString text(line);
  ParseNCLine(list, text);
  CCNCCommandOneLine built;
  if (mill) built.BuildMill(list);
  else built.BuildWire(list);
  std::vector<std::wstring> out;
  for (INT_PTR i = 0; i < built.GetSize(); ++i) {
    std::wstring t = std::to_wstring(built[i].m_nType) + L":";
    for (INT_PTR k = 0; k < built[i].m_Words.GetSize(); ++k) t += (k ? L" " : L"") + dv::fromUtf8(built[i].m_Words[k]);
    out.push_back(t);
  }
  return out;
}

TEST(NCCommandModel, BuildsWireCutAndMillingCommands) {
  const struct {
    const wchar_t* line;
    bool mill;
    W expected;
  } cases[] = {
      {L"G01 X10 Y20\n", false, {L"2:G01 Y20 X10"}},
      {L"G90 G01 X5\n", false, {L"2:G90", L"2:G01 X5"}},
      {L"G01 X5 G02 X10 Y10 I5 J0\n", false, {L"2:G01 J0 I5 Y10 X10 X5", L"2:G02"}},
      {L"G40 G01 X5 A1.5\n", false, {L"2:A 1.5", L"2:G40", L"2:G01 X5"}},
      {L"G40 G01 X5 T84\n", false, {L"2:G40", L"2:G01 X5", L"1:T84"}},
      {L"X5 Y5\n", false, {L"1:X5", L"1:Y5"}},
      {L"A2 M02 (stop)\n", false, {L"2:A 2", L"1:M02", L"1:(stop)"}},
      {L"X5 Y5\n", true, {L"2:G100 Y5 X5"}},
      {L"\n", true, {L"2:G100"}},
      {L"T1 (D10)\n", true, {L"4:T1 (D10)"}},
      {L"G02 X10 Y10 R5 F100\n", true, {L"2:G02 R5 F100 Y10 X10"}},
  };
  for (const auto& c : cases) EXPECT_EQ(commands(c.line, c.mill), c.expected) << CString(c.line).str().size();
}

TEST(NCCommandModel, QueriesReadTheCommandsWords) {
  CCNCParamList list;
  const CString moveLine(L"G01 X10 X20\n");
  ParseNCLine(list, moveLine);
  CCNCCommandOneLine line;
  line.BuildWire(list);
  double x = 0;
  ASSERT_EQ(line[0].GetValue(L'X', x), 1);
  EXPECT_EQ(x, 20.0);

  list.RemoveAll();
  const CString arcLine(L"G02 X10 Y10 R5 F100\n");
  ParseNCLine(list, arcLine);
  CCNCCommandOneLine arc;
  arc.BuildMill(list);
  double r = 0;
  ASSERT_EQ(arc[0].GetR(r), 1);
  EXPECT_EQ(r, 5.0);

  list.RemoveAll();
  const CString toolLine(L"T1 (D10)\n");
  ParseNCLine(list, toolLine);
  CCNCCommandOneLine tool;
  tool.BuildMill(list);
  CString letter;
  double radius = 0;
  EXPECT_EQ(tool[0].isToolCommand(), 1);
  ASSERT_EQ(tool[0].GetToolRadius(letter, radius), 1);
  EXPECT_EQ(radius, 5.0);
  EXPECT_EQ(letter, CString(L"D"));

  // A G word without digits is G0; G040 is a G40 command too.
  list.RemoveAll();
  const CString gLine(L"GX10\n");
  ParseNCLine(list, gLine);
  CCNCCommandOneLine g;
  g.BuildWire(list);
  EXPECT_EQ(g[0].GetGNumber(), 0);
  EXPECT_EQ(g[0].m_Words.GetSize(), 2);

  // A taper word moves behind a leading G40 before the line runs.
  list.RemoveAll();
  const CString taperLine(L"G40 G01 X5 T84\n");
  ParseNCLine(list, taperLine);
  CCNCCommandOneLine moved;
  moved.BuildWire(list);
  moved.MoveTaperAfterG40();
  EXPECT_EQ(moved[1].m_Words[0], "T84");
  EXPECT_EQ(moved.GetText(), CString(L"G40G01X5T84"));
}

TEST(NCCommandModel, SplitsEveryLineKeepingAnUnterminatedLastOne) {
  CCNCProgram program;
  CCNCCommands lines;
  program.m_strText = L"\n\n\n";
  SplitWireProgram(program, lines);
  EXPECT_EQ(lines.GetSize(), 3);

  // A program saved without a final line feed keeps its last move.
  program.m_strText = L"G92 X0 Y0\nG01 X5 Y0";
  CCNCCommands last;
  SplitWireProgram(program, last);
  ASSERT_EQ(last.GetSize(), 2);
  EXPECT_EQ(last[1][0].m_Words[0], "G01");

  // The lines keep the text their words view: a copy outlives the program
  // record and the lines it was copied from.
  CCNCCommands kept;
  {
    CCNCProgram shortLived;
    shortLived.m_strText = L"G1\nG02 X10.5 Y-2 I5 J0\n";
    CCNCCommands first;
    SplitWireProgram(shortLived, first);
    shortLived.m_strText = L"overwritten";
    kept = first;
  }
  ASSERT_EQ(kept.GetSize(), 2);
  EXPECT_EQ(kept[0][0].m_Words[0], "G1");
  EXPECT_EQ(kept[1].GetText(), CString(L"G02X10.5Y-2I5J0"));
  double x = 0, y = 0, i = 0, j = 0;
  ASSERT_EQ(kept[1][0].GetXYIJ(x, y, i, j), 1);
  EXPECT_EQ(x, 10.5);
  EXPECT_EQ(y, -2.0);

  // A line longer than the short word places can hold: its words, and
  // those of the lines before and after it, are read where they stand.
  program.m_strText = CString((L"G01 X1 Y2\nG01 (" + std::wstring(70000, L'x') + L") X5 Y6\nG02 X7 Y8 I1 J0\n").c_str());
  CCNCCommands longLine;
  SplitWireProgram(program, longLine);
  ASSERT_EQ(longLine.GetSize(), 3);
  const double want[][2] = {{1, 2}, {5, 6}, {7, 8}};
  for (INT_PTR k = 0; k < 3; ++k) {
    ASSERT_EQ(longLine[k][0].GetXY(x, y), 1) << k;
    EXPECT_EQ(x, want[k][0]) << k;
    EXPECT_EQ(y, want[k][1]) << k;
  }
  EXPECT_EQ(longLine[1].GetSize(), 2);  // the comment is carried
  EXPECT_EQ(longLine[1][1].m_Words[0].size(), 70002u);

  // Echoing doubles the percent sign (the text is a format).
  program.m_strText = L"%\n";
  CCNCCommands percent;
  SplitMillProgram(program, percent);
  EXPECT_EQ(percent[0].GetText(), CString(L"%%"));
}

}  // namespace
