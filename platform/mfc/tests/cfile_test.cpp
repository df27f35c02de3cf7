#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "base/session.h"
#include "mfc/cstdiofile.h"
#include "win/codepage.h"
#include "win/tests/tempdir.h"

namespace {
std::vector<CString> readLines(const std::wstring& path, UINT flags = CFile::modeRead) {
  CStdioFile f;
  std::vector<CString> lines;
  if (!f.Open(path.c_str(), flags)) return lines;
  CString line(L"stale");
  while (f.ReadString(line)) lines.push_back(line);
  EXPECT_TRUE(line.IsEmpty());
  return lines;
}
}  // namespace

TEST(CStdioFile, TextModeWritesCrLfInTheCodePage) {
  dvtest::TempDir dir;
  CStdioFile f;
  ASSERT_TRUE(f.Open(dir.win(L"out.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
  f.WriteString(L"first\n");
  f.WriteString(L"caf\u00e9 \u20ac \u2122 \u4e2d\n");
  f.WriteString(L"no end");
  f.Close();
  EXPECT_EQ("first\r\ncaf\xE9 \x80 \x99 ?\r\nno end", dvtest::readBytes(dir / "out.txt"));

  // Without a type flag a CStdioFile is a text file too; typeBinary is not.
  ASSERT_TRUE(f.Open(dir.win(L"OUT.TXT").c_str(), CFile::modeCreate | CFile::modeWrite));
  f.WriteString(L"a\n");
  f.Close();
  EXPECT_EQ("a\r\n", dvtest::readBytes(dir / "out.txt"));
  ASSERT_TRUE(f.Open(dir.win(L"out.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
  f.WriteString(L"a\n");
  f.Close();
  EXPECT_EQ("a\n", dvtest::readBytes(dir / "out.txt"));
}

TEST(CStdioFile, ReadStringGivesLinesWithoutTheirEnds) {
  dvtest::TempDir dir;
  std::string everyHighByte;
  std::wstring everyHighChar;
  for (int b = 0x80; b <= 0xFF; ++b) everyHighByte.push_back(static_cast<char>(b));
  everyHighChar = dv::toWide(everyHighByte);
  struct Case {
    std::string bytes;
    std::vector<CString> lines;
  };
  const Case cases[] = {
      {"one\r\ntwo\n\r\nlast", {L"one", L"two", L"", L"last"}},
      {"one\r\n", {L"one"}},
      {"", {}},
      {"\r\n", {L""}},
      {"a\rb\r\n", {L"a\rb"}},
      {"a\r\nb\x1A" "c\r\nd\r\n", {L"a", L"b"}},
      {everyHighByte + "\r\n", {CString(everyHighChar)}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    dvtest::writeBytes(dir / "in.txt", cases[i].bytes);
    EXPECT_EQ(cases[i].lines, readLines(dir.win(L"in.txt"))) << "case " << i;
  }
  // In binary mode the CR stays with the line.
  dvtest::writeBytes(dir / "in.txt", "a\r\nb");
  EXPECT_EQ((std::vector<CString>{L"a\r", L"b"}), readLines(dir.win(L"in.txt"), CFile::modeRead | CFile::typeBinary));

  // Every byte written back through WriteString comes out unchanged.
  CStdioFile f;
  ASSERT_TRUE(f.Open(dir.win(L"round.txt").c_str(), CFile::modeCreate | CFile::modeWrite));
  f.WriteString(everyHighChar.c_str());
  f.Close();
  EXPECT_EQ(everyHighByte, dvtest::readBytes(dir / "round.txt"));
}

TEST(CStdioFile, WholeFileReadInTextModeGetsFewerBytesThanItsLength) {
  dvtest::TempDir dir;
  dvtest::writeBytes(dir / "nc.txt", "G01\r\nX1\r\n\x1Atrailer");
  CStdioFile f;
  ASSERT_TRUE(f.Open(dir.win(L"nc.txt").c_str(), CFile::modeRead | CFile::typeText));
  const auto length = static_cast<UINT>(f.GetLength());
  EXPECT_EQ(17u, length);
  std::string buf(length, '\0');
  UINT got = f.Read(buf.data(), 2);
  EXPECT_EQ(length, f.GetLength());  // asking for the length mid-read moves nothing
  got += f.Read(buf.data() + got, length - got);
  EXPECT_EQ("G01\nX1\n", buf.substr(0, got));
  EXPECT_EQ(0u, f.Read(buf.data(), length));
}

TEST(CFile, OpenModesAndFailures) {
  dvtest::TempDir dir;
  CFile f;
  CFileException error;

  const std::wstring missing = dir.win(L"none.bin");
  EXPECT_FALSE(f.Open(missing.c_str(), CFile::modeRead, &error));
  EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
  EXPECT_EQ(CString(missing.c_str()), error.m_strFileName);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, error.m_lOsError);
  EXPECT_EQ(CFile::hFileNull, f.m_hFile);
  EXPECT_FALSE(f.Open(missing.c_str(), CFile::modeWrite, &error));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.bin"));

  EXPECT_FALSE(f.Open(dir.win().c_str(), CFile::modeCreate | CFile::modeWrite, &error));
  EXPECT_EQ(CFileException::accessDenied, error.m_cause);
  EXPECT_FALSE(f.Open(dir.win(L"no\\such\\dir\\x").c_str(), CFile::modeCreate | CFile::modeWrite, &error));
  EXPECT_EQ(CFileException::badPath, error.m_cause);
  EXPECT_FALSE(f.Open(L"Q:\\x", CFile::modeRead, &error));
  EXPECT_EQ(CFileException::badPath, error.m_cause);

  dvtest::writeBytes(dir / "data.bin", "0123456789");
  ASSERT_TRUE(f.Open(dir.win(L"DATA.BIN").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
  EXPECT_NE(CFile::hFileNull, f.m_hFile);
  EXPECT_EQ(10u, f.GetLength());
  char buf[4] = {};
  EXPECT_EQ(4u, f.Read(buf, 4));
  EXPECT_EQ("0123", std::string(buf, 4));
  f.Write("ab\n", 3);  // right after the read, with no seek between
  EXPECT_EQ(7u, f.GetPosition());
  EXPECT_EQ(10u, f.SeekToEnd());
  EXPECT_EQ(10u, f.Seek(-20, CFile::current));  // before the start: unchanged
  EXPECT_EQ(2u, f.Seek(2, CFile::begin));
  EXPECT_EQ(CString(L"DATA.BIN"), f.GetFileName());
  f.Close();
  EXPECT_EQ("0123ab\n789", dvtest::readBytes(dir / "data.bin"));

  // Writing without modeCreate starts at the first byte and keeps the rest.
  ASSERT_TRUE(f.Open(dir.win(L"data.bin").c_str(), CFile::modeWrite));
  f.Write("XY", 2);
  EXPECT_EQ(0u, f.Read(buf, 4));  // not open for reading
  // Opening again closes the earlier file first.
  ASSERT_TRUE(f.Open(dir.win(L"data.bin").c_str(), CFile::modeCreate | CFile::modeWrite));
  f.Close();
  EXPECT_EQ("", dvtest::readBytes(dir / "data.bin"));
}

TEST(CFileException, ReportErrorShowsTheStandardTextInABox) {
  dv::resetSession();
  dvtest::TempDir dir;
  CFileException error;
  CStdioFile f;
  const std::wstring missing = dir.win(L"file.nc");
  ASSERT_FALSE(f.Open(missing.c_str(), CFile::modeRead, &error));
  EXPECT_EQ(IDOK, error.ReportError());
  ASSERT_FALSE(f.Open(L"C:\\no\\such\\file.nc", CFile::modeRead, &error));
  error.ReportError();
  CFileException unnamed(CFileException::accessDenied);
  unnamed.ReportError(MB_OK | MB_ICONEXCLAMATION);
  ASSERT_EQ(3u, dv::messageBoxes().size());
  EXPECT_EQ(missing + L" was not found.", dv::messageBoxes()[0].text);
  EXPECT_EQ(L"C:\\no\\such\\file.nc contains an invalid path.", dv::messageBoxes()[1].text);
  EXPECT_EQ(L"Access to an unnamed file was denied.", dv::messageBoxes()[2].text);
  EXPECT_EQ(MB_OK | MB_ICONEXCLAMATION, dv::messageBoxes()[2].type);
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"[box] " + missing + L" was not found.\n"));
  dv::resetSession();
}
