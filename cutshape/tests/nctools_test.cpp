// The NC text-file tools: qev_chtool, qev_chtoolsfq and qev_caddfile on
// files of the test's install folder, compared byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cutshapehost.h"

namespace {

namespace fs = std::filesystem;

class NcToolsTest : public cstest::CutshapeHostTest {
 protected:
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(install / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(install / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The file's path as a LISP string.
  std::wstring path(const std::string& name) const { return L"\"" + dv::fromUtf8((install / name).string()) + L"\""; }
  // No temporary file of a replacement is left in the folder.
  void expectNoTemporaries() const {
    for (const auto& entry : fs::directory_iterator(install))
      EXPECT_EQ(entry.path().string().find(".dorvane-tmp"), std::string::npos) << entry.path();
  }
};

TEST_F(NcToolsTest, ChtoolReplacesEveryOldTextUnlessTheNewOneIsThere) {
  write("a.nc", "O1000\r\nT1 M06\r\nG81 X1 T11\r\nM30\r\n");
  EXPECT_EQ(eval(L"(qev_chtool \"T1\" \"T3\" " + path("a.nc") + L")"), L"\"Y\"");
  // Also inside longer words; the last line gets no line end.
  EXPECT_EQ(read("a.nc"), "O1000\r\nT3 M06\r\nG81 X1 T31\r\nM30");

  const std::string holding = "T1 M06\nT12 M06\nT1\n";
  write("b.nc", holding);
  EXPECT_EQ(eval(L"(qev_chtool \"T1\" \"T12\" " + path("b.nc") + L")"), L"\"N\"");
  EXPECT_EQ(read("b.nc"), holding);

  // Nothing to replace: "N", the file as it was.
  write("c.nc", "G0 X0\r\n");
  EXPECT_EQ(eval(L"(qev_chtool \"T9\" \"T8\" " + path("c.nc") + L")"), L"\"N\"");
  EXPECT_EQ(read("c.nc"), "G0 X0\r\n");
  // A shorter text leaves nothing of the longer one behind.
  write("d.nc", "T1 LONGTOOL9\r\nX\r\n");
  EXPECT_EQ(eval(L"(qev_chtool \"LONGTOOL9\" \"K2\" " + path("d.nc") + L")"), L"\"Y\"");
  EXPECT_EQ(read("d.nc"), "T1 K2\r\nX");
  expectNoTemporaries();
}

TEST_F(NcToolsTest, BadArgumentsAndMissingFilesAnswerN) {
  write("a.nc", "T1\r\n");
  for (const std::wstring& call : std::vector<std::wstring>{(L"(qev_chtool \"T1\" \"T2\")"), L"(qev_chtool \"T1\" 2 " + path("a.nc") + L")",
        L"(qev_chtoolsfq \"T1\" \"T1\" \"T2\")", L"(qev_chtoolsfq \"T1\" \"T1\" \"T2\" 4)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"\"N\"") << dv::toUtf8(call);
    EXPECT_NE(transcript().find(L"\n Parameters error!"), std::wstring::npos);
  }
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_chtool \"T1\" \"T2\" " + path("none.nc") + L")"), L"\"N\"");
  EXPECT_EQ(eval(L"(qev_chtoolsfq \"T1\" \"T1\" \"T2\" " + path("none.nc") + L")"), L"\"N\"");
  EXPECT_EQ(transcript(), L"");
  EXPECT_EQ(read("a.nc"), "T1\r\n");
}

TEST_F(NcToolsTest, AFailedRewriteAnswersNNamesTheFileAndLeavesItAsItWas) {
  // A file with a second name (a hard link) is not replaced: a rename would
  // part the names.
  const std::string program = "T1 M06\r\nG81 T1\r\n";
  write("a.nc", program);
  fs::create_hard_link(install / "a.nc", install / "other name.nc");
  for (const std::wstring& call : std::vector<std::wstring>{L"(qev_chtool \"T1\" \"T2\" " + path("a.nc") + L")",
                                   L"(qev_chtoolsfq \"T1\" \"T1\" \"T2\" " + path("a.nc") + L")"}) {
    write("a.nc", "T1 (DRILL)\r\nG81 T1\r\n");
    const std::string before = read("a.nc");
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"\"N\"") << dv::toUtf8(call);
    EXPECT_NE(transcript().find(dv::fromUtf8((install / "a.nc").string())), std::wstring::npos)
        << dv::toUtf8(transcript());
    EXPECT_EQ(read("a.nc"), before);
  }
  expectNoTemporaries();
}

TEST_F(NcToolsTest, ChtoolsfqEditsOnlyTheFirstToolSection) {
  struct Case {
    std::string head;
    bool starts;
  };
  for (const Case& c : {Case{"T02 (DRILL 8.5)  \t", true}, Case{"T02", false}, Case{"T02 (DRILL) X", false},
                        Case{"T02(X)", true}, Case{"(T02)", false}, Case{"X T02(", false}}) {
    SCOPED_TRACE(c.head);
    write("p.nc", "S1 X\r\n" + c.head + "\r\nX1 Y2\r\nG81 X1\r\nG80 X1\r\nX5\r\nT02 (AGAIN)\r\nX6\r\n");
    const std::wstring answer = eval(L"(qev_chtoolsfq \"T02\" \"X\" \"U\" " + path("p.nc") + L")");
    if (c.starts) {
      EXPECT_EQ(answer, L"\"Y\"");
      std::string head = c.head;
      while (!head.empty() && (head.back() == ' ' || head.back() == '\t')) head.pop_back();
      for (char& ch : head)
        if (ch == 'X') ch = 'U';
      EXPECT_EQ(read("p.nc"), "S1 X\r\n" + head + "\r\nU1 Y2\r\nG81 U1\r\nG80 X1\r\nX5\r\nT02 (AGAIN)\r\nX6");
    } else {
      // The later "T02 (AGAIN)" is the first section then.
      EXPECT_EQ(answer, L"\"Y\"");
      std::string head = c.head;
      while (!head.empty() && (head.back() == ' ' || head.back() == '\t')) head.pop_back();
      EXPECT_EQ(read("p.nc"), "S1 X\r\n" + head + "\r\nX1 Y2\r\nG81 X1\r\nG80 X1\r\nX5\r\nT02 (AGAIN)\r\nU6");
    }
  }
  // The section ends at M05 or M09 too, and a section without the old text
  // answers "N" and leaves the file alone.
  write("q.nc", "T05 (MILL)\r\nM05\r\nX1\r\n");
  EXPECT_EQ(eval(L"(qev_chtoolsfq \"T05\" \"X\" \"U\" " + path("q.nc") + L")"), L"\"N\"");
  EXPECT_EQ(read("q.nc"), "T05 (MILL)\r\nM05\r\nX1\r\n");
  write("q.nc", "T05 (MILL)\r\nX2\r\nM09 X\r\nX1\r\n");
  EXPECT_EQ(eval(L"(qev_chtoolsfq \"T05\" \"X\" \"U\" " + path("q.nc") + L")"), L"\"Y\"");
  EXPECT_EQ(read("q.nc"), "T05 (MILL)\r\nU2\r\nM09 X\r\nX1");
}

TEST_F(NcToolsTest, CaddfileJoinsTheInputsAndReportsAMissingOne) {
  write("a.txt", "A1\r\nA2");
  write("b.txt", "B1\nB2\n");
  write("c.txt", "old contents\r\n");
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_caddfile " + path("a.txt") + L" " + path("gone.txt") + L" " + path("b.txt") + L" " +
                 path("c.txt") + L")"),
            L"nil");
  EXPECT_EQ(read("c.txt"), "A1\r\nA2\r\nB1\r\nB2\r\n");
  EXPECT_NE(transcript().find(L"[box] Can't find  file: " + dv::fromUtf8((install / "gone.txt").string())),
            std::wstring::npos)
      << dv::toUtf8(transcript());

  // The output may be one of the inputs: it is read before it is written.
  EXPECT_EQ(eval(L"(qev_caddfile " + path("c.txt") + L" " + path("a.txt") + L" " + path("c.txt") + L")"), L"nil");
  EXPECT_EQ(read("c.txt"), "A1\r\nA2\r\nB1\r\nB2\r\nA1\r\nA2\r\n");
  expectNoTemporaries();
}

TEST_F(NcToolsTest, CaddfileRefusesBadArgumentsAndReportsAnOutputItCannotWrite) {
  write("a.txt", "A\r\n");
  for (const std::wstring& call : std::vector<std::wstring>{std::wstring(L"(qev_caddfile ") + path("a.txt") + L")", L"(qev_caddfile " + path("a.txt") + L" 3)",
                                   L"(qev_caddfile 3 " + path("a.txt") + L")",
                                   L"(qev_caddfile " + path("a.txt") + L" \"\")"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_NE(transcript().find(L"\n Parameters error!"), std::wstring::npos) << dv::toUtf8(call);
  }
  EXPECT_EQ(read("a.txt"), "A\r\n");
  // An output that is a folder: the message users know, nothing written.
  fs::create_directory(install / "out");
  dv::transcriptClear();
  eval(L"(qev_caddfile " + path("a.txt") + L" " + path("out") + L")");
  ASSERT_FALSE(dv::messageBoxes().empty());
  EXPECT_EQ(dv::messageBoxes().back().text, L"Can't find unfold output file");
  EXPECT_TRUE(fs::is_directory(install / "out"));
  expectNoTemporaries();
}

}  // namespace
