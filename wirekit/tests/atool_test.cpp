// qev_atool: the next tool's call written after each tool call of an NC
// program, and the blocks numbered again; the program replaced whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/session.h"
#include "base/strutil.h"
#include "win/tests/smalldisk.h"
#include "wirekithost.h"

namespace fs = std::filesystem;

namespace {

class AtoolTest : public wktest::WirekitHostTest {
 protected:
  fs::path program() const { return install / "prog.nc"; }
  void write(const std::string& bytes) const { std::ofstream(program(), std::ios::binary) << bytes; }
  std::string read() const {
    std::ifstream in(program(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::wstring lispPath() const { return L"\"" + dv::fromUtf8(program().string()) + L"\""; }
  std::wstring run(const std::wstring& mode, const std::wstring& closing, const std::wstring& word = L"T") {
    return eval(L"(qev_atool " + mode + L" " + lispPath() + L" \"" + word + L"\" \"" + closing + L"\")");
  }
};

// Lines joined with CR LF, as the tool writes them.
std::string crlf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

TEST_F(AtoolTest, EachModePlacesTheNextToolWhereItSays) {
  // T1 on line 2, T2 on line 7, then two more lines.
  const std::string source = "%\nT1 M06\nA\nB\nC\nD\nT2 M06\nE\nM30\n";
  struct Case {
    int mode;
    const char* closing;
    std::string expected;
  };
  const Case cases[] = {
      {0, "", crlf({"%", "T1 M06", "AT2", "B", "C", "D", "T2 M06", "E", "M30"})},
      {1, "", crlf({"%", "T1T2 M06", "A", "B", "C", "D", "T2 M06", "E", "M30"})},
      {2, "", crlf({"%", "T1 M06", "A", "T2", "B", "C", "D", "T2 M06", "E", "M30"})},
      {3, "FIRST", crlf({"%", "T1 M06", "T2", "A", "B", "C", "D", "T2 M06", "T1", "E", "M30"})},
      {4, "", crlf({"%", "T1 M06", "A", "BT2", "C", "D", "T2 M06", "E", "M30"})},
      {5, "", crlf({"%", "T1 M06", "A", "B", "C", "T2", "D", "T2 M06", "E", "M30"})},
      {6, "", crlf({"%", "T1 M06", "A", "B", "C", "DT2", "T2 M06", "E", "M30"})},
      // the closing word as given (upper-cased); mode 0 appends it after T2
      {0, "t9", crlf({"%", "T1 M06", "AT2", "B", "C", "D", "T2 M06", "ET9", "M30"})},
      {7, "FIRST", crlf({"%", "T1 M06", "A", "B", "C", "D", "T2 M06", "E", "M30"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    write(source);
    EXPECT_EQ(run(std::to_wstring(c.mode), dv::fromUtf8(c.closing)), L"nil");
    EXPECT_EQ(read(), c.expected);
  }
  // Mode 5 needs four lines before the next call: T2 right after T1 gets none.
  write("T1\nT2\nA\nB\nC\nD\n");
  run(L"5", L"");
  EXPECT_EQ(read(), crlf({"T1", "T2", "A", "B", "C", "D"}));
  EXPECT_EQ(transcript(), L"");
}

TEST_F(AtoolTest, NumberedProgramsAreNumberedAgainWithTheFirstWidth) {
  // The first N line is followed by another: numbering. A comment line's T
  // is no call; T inside a later parenthesis is. The trailing lines keep no
  // number.
  write("%\nN0010 (TOOL T5)\nN0020 T1 M06\nN0030 G0 X0\nN0040 M06 (T2)\nN0050 G1 X1\n  M30 \n%\n");
  EXPECT_EQ(run(L"3.7", L"FIRST"), L"nil");
  EXPECT_EQ(read(), crlf({"%", "N0001 (TOOL T5)", "N0002 T1 M06", "N0003 T2", "N0004 G0 X0",
                           "N0005 M06 (T2)", "N0006 T1", "N0007 G1 X1", "M30", "%"}));

  // A lone N line starts no numbering; a program without a tool call closes
  // with the word FIRST itself (mode 1 then has no call to extend).
  write("N10 G0\nX1\nN20 G1\n");
  run(L"1", L"first");
  EXPECT_EQ(read(), crlf({"N10 G0", "X1", "N20 G1"}));
  // Numbers wider than the first block's keep all their digits.
  std::string many = "N1 A\nN2 T1\n";
  for (int i = 0; i < 9; ++i) many += "N3 B\n";
  write(many);
  run(L"7", L"");
  EXPECT_NE(read().find("N9 B\r\nN10 B\r\nN11 B\r\n"), std::string::npos) << read();
}

TEST_F(AtoolTest, BadArgumentsAndUnreadableProgramsChangeNothing) {
  write("T1\nT2\n");
  EXPECT_EQ(eval(L"(qev_atool \"3\" " + lispPath() + L" \"T\" \"\")"), L"nil");
  EXPECT_EQ(eval(L"(qev_atool 3 " + lispPath() + L" \"T\")"), L"nil");
  EXPECT_EQ(eval(L"(qev_atool)"), L"nil");
  EXPECT_EQ(transcript(), L"\nParam error! \nParam(ads_name) error!\nParam error! ");
  EXPECT_EQ(read(), "T1\nT2\n");

  EXPECT_EQ(eval(L"(qev_atool 3 \"" + dv::fromUtf8((install / "missing.nc").string()) + L"\" \"T\" \"\")"), L"nil");
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"File could not be opened");
  EXPECT_FALSE(fs::exists(install / "missing.nc"));
}

TEST_F(AtoolTest, TheUsersBreakLeavesTheProgramAsItWas) {
  // 300 numbered blocks with a tool call in every tenth. The break lands on
  // each poll in turn: in the evaluation, or while the lines are read, the
  // next tools placed or the blocks numbered again. The call is cancelled
  // and the program is not written; once the break comes too late, the
  // program is written as a call without a break writes it.
  std::string source;
  for (int i = 0; i < 300; ++i)
    source += "N" + std::to_string(10 * (i + 1)) + (i % 10 == 0 ? " T" + std::to_string(i) : " G01 X1") + "\n";
  write(source);
  run(L"3", L"FIRST");
  const std::string whole = read();
  ASSERT_NE(whole, source);
  write(source);
  const std::uint64_t polls = breakAtEveryPollOf(L"(qev_atool 3 " + lispPath() + L" \"T\" \"FIRST\")",
                                                 [&] { EXPECT_EQ(read(), source); });
  EXPECT_GT(polls, 3u * 300);  // the lines read, the tools placed, the blocks numbered
  EXPECT_EQ(read(), whole);
  EXPECT_TRUE(dv::messageBoxes().empty());
}

// A write that fails halfway (a full disk) keeps the old program whole and
// leaves no temporary file.
TEST_F(AtoolTest, AFailedWriteKeepsTheProgram) {
  const fs::path small = install / "small";
  dvtest::SmallDisk disk(small, 64 * 1024);
  ASSERT_TRUE(disk.ready());
  std::string big;
  for (int i = 0; i < 3000; ++i) big += "T" + std::to_string(i) + " M06 X1.0 Y2.0\n";
  ASSERT_LT(big.size(), 64u * 1024u);
  { std::ofstream(small / "prog.nc", std::ios::binary) << big; }
  const std::wstring path = L"\"" + dv::fromUtf8((small / "prog.nc").string()) + L"\"";
  EXPECT_EQ(eval(L"(qev_atool 1 " + path + L" \"T\" \"FIRST\")"), L"nil");
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"File could not be opened");
  std::ifstream in(small / "prog.nc", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), big);
  for (const auto& e : fs::directory_iterator(small)) EXPECT_EQ(e.path().filename(), "prog.nc");
}

}  // namespace
