#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "win/crtfile.h"
#include "win/tests/tempdir.h"

namespace {
std::string readAll(FILE* f) {
  std::string s;
  char buf[300];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}
}  // namespace

TEST(TextMode, WritesCrLfAndReadsItBack) {
  dvtest::TempDir dir;
  FILE* f = _wfopen(dir.win(L"t.txt").c_str(), L"w");
  ASSERT_NE(nullptr, f);
  std::fputs("one\ntwo\r\nlast", f);
  std::fclose(f);
  // An existing CR before "\n" gets a second one, as the runtime does.
  EXPECT_EQ("one\r\ntwo\r\r\nlast", dvtest::readBytes(dir / "t.txt"));

  f = _wfopen(dir.win(L"T.TXT").c_str(), L"rt");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ("one\ntwo\r\nlast", readAll(f));
  std::fclose(f);

  f = _wfopen(dir.win(L"t.txt").c_str(), L"a");
  std::fputs("\nmore\n", f);
  std::fclose(f);
  EXPECT_EQ("one\r\ntwo\r\r\nlast\r\nmore\r\n", dvtest::readBytes(dir / "t.txt"));
}

TEST(TextMode, ReadingDropsCrLfPairsOnlyAndStopsAtCtrlZ) {
  dvtest::TempDir dir;
  struct Case {
    std::string bytes, text;
  };
  // A CR at the last byte of the first 4096-byte read must still pair with
  // the LF that the next read brings.
  const std::string longLine(4095, 'a');
  const Case cases[] = {
      {"x\r\ny\rz\r\n", "x\ny\rz\n"},
      {"a\r\n\x1A" "after\r\n", "a\n"},
      {"\r", "\r"},
      {"\r\r\n", "\r\n"},
      {longLine + "\r\nb", longLine + "\nb"},
      {std::string("\x80\xFF\0z", 4), std::string("\x80\xFF\0z", 4)},
  };
  for (const auto& c : cases) {
    dvtest::writeBytes(dir / "r.txt", c.bytes);
    FILE* f = _wfopen(dir.win(L"r.txt").c_str(), L"r");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(c.text, readAll(f));
    // Back to the start, the same text again.
    std::rewind(f);
    EXPECT_EQ(c.text, readAll(f));
    std::fclose(f);
  }
}

TEST(TextMode, BinaryModeAndRefusals) {
  dvtest::TempDir dir;
  FILE* f = _wfopen(dir.win(L"b.bin").c_str(), L"wb");
  ASSERT_NE(nullptr, f);
  std::fputs("a\nb\x1A\r\n", f);
  std::fclose(f);
  EXPECT_EQ("a\nb\x1A\r\n", dvtest::readBytes(dir / "b.bin"));
  f = _wfopen(dir.win(L"b.bin").c_str(), L"rb");
  EXPECT_EQ("a\nb\x1A\r\n", readAll(f));
  std::fclose(f);

  errno = 0;
  EXPECT_EQ(nullptr, _wfopen(dir.win(L"missing.txt").c_str(), L"r"));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(nullptr, _wfopen(dir.win().c_str(), L"r"));
  EXPECT_EQ(EACCES, errno);
  EXPECT_EQ(nullptr, _wfopen(dir.win(L"b.bin").c_str(), L"rq"));
  EXPECT_EQ(EINVAL, errno);

  EXPECT_EQ(-1, _wremove(dir.win().c_str()));
  EXPECT_EQ(0, _wremove(dir.win(L"B.BIN").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.bin"));
}

TEST(TextMode, PositionsAreFileOffsetsWhileInputIsReadAhead) {
  dvtest::TempDir dir;
  dvtest::writeBytes(dir / "p.txt", "ab\r\ncd\r\nef");
  FILE* f = _wfopen(dir.win(L"p.txt").c_str(), L"r+");
  ASSERT_NE(nullptr, f);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ('a', std::fgetc(f));
    EXPECT_EQ('b', std::fgetc(f));
    EXPECT_EQ('\n', std::fgetc(f));
    EXPECT_EQ(4, std::ftell(f));
    EXPECT_EQ('c', std::fgetc(f));
    EXPECT_EQ(5, std::ftell(f));
    std::rewind(f);  // the second round starts from a known position
  }
  EXPECT_EQ(0, std::fseek(f, 4, SEEK_SET));
  EXPECT_EQ('c', std::fgetc(f));
  EXPECT_EQ('d', std::fgetc(f));
  EXPECT_EQ('\n', std::fgetc(f));
  // From reading to writing in place: the write lands after what was read.
  EXPECT_EQ(0, std::fseek(f, 0, SEEK_CUR));
  std::fputs("XY", f);
  std::fclose(f);
  EXPECT_EQ("ab\r\ncd\r\nXY", dvtest::readBytes(dir / "p.txt"));
}
