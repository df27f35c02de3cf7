#pragma once
// Reading a drawing file, first stage: its bytes become groups (see
// dxfreader.cpp for the stages that follow).
//
// A group is a code of the group-code table (base/groupcodes.h: the code
// alone says what kind of value it carries, dv::dxfValueKind) and where its
// value lies. Values are not converted here: a big file has millions of
// groups and most of them are read once, by the record they belong to. The
// later stages read a value only through DxfGroups (text, real, whole,
// handle, chunk) and name a group's place only by its line (lineOf), so
// that both fronts below fill the same groups and everything after the
// lexer works alike on either.
//
// ASCII DXF: a code line (blanks, then a whole number), then a value line;
// lines end with LF or CR LF. Comments (999) are left out (their lines still
// count). It fails, naming the line, at a code line that is no group code
// and a value missing at the end.
//
// Binary DXF: a sentinel of 22 bytes ending "Binary DXF", CR LF, SUB and
// NUL, then groups: a code of two bytes, little-endian (one byte in files
// of older versions, whose second byte is then no NUL; there 255 is followed
// by a code of two bytes), then its value as the code's kind says: a string
// or handle up to a NUL byte, a real in 8 bytes (IEEE, little-endian), a
// whole number in 2 (16-bit codes; the flags 290-299 in 1), 4 or 8 bytes,
// a binary chunk as its length in one byte and that many bytes. A group's
// value is its bytes in the file (a number's too: real() and whole() read
// them). A binary file has no lines: a place in it is named by the line its
// group has in the file's ASCII form (two lines a group), so that it opens,
// notes and all, exactly as that form does. It fails, naming that line, at
// a code that is no group code and a value cut short by the end.
//
// Either form: lexing stops at the first 0 EOF, since what follows is no
// part of the drawing (trailingLine says where something does). A file that
// is neither says so in one line: a DWG drawing (its first bytes "AC1015" or
// another version) "a DWG drawing: save it as DXF to open it here", anything
// whose first group is no group at all "not a DXF file".

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/acdefs.h"
#include "base/groupcodes.h"
#include "db/dxfgroups.h"

namespace dv {

// A file's text as a message or a note shows it. Messages are made as C
// strings, so a NUL byte in a value would end one there ("0 TABLE
// expected, found 0 TABLE" for a record named "TABLE", NUL, "x"): it is
// shown as \0.
std::wstring messageText(std::wstring_view text);

// The first failure of a reading: its status and its message ("line 7:
// ..."). Every stage reports through one, and stops at its first failure.
class DxfFailure {
 public:
  // Records a failure at line (none when 0) unless one is recorded already;
  // answers false, so that `return failure.fail(...)` ends a stage.
  bool fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...);
  bool failV(int line, Acad::ErrorStatus es, const wchar_t* fmt, va_list args);
  bool failed() const { return status_ != Acad::eOk; }
  Acad::ErrorStatus status() const { return status_; }
  const std::wstring& message() const { return message_; }

 private:
  Acad::ErrorStatus status_ = Acad::eOk;
  std::wstring message_;
};

// What the value of a 0 group says to the stages that split the file, noted
// while the line is read so that they need not read it again.
enum class DxfZero : std::uint8_t { kOther, kSection, kEndSec, kEof, kEmpty };

// One group: its code and where its value lies in the file. Its line
// number follows from its place among the groups (DxfGroups::lineOf).
// Twelve bytes: a big file has millions of groups.
struct DxfGroup {
  std::uint32_t offLow;  // the value's first byte: offHigh * 2^32 + offLow
  std::uint32_t len;     // the value's length, without the line end
  std::int16_t code;
  std::uint16_t offHigh : 13;  // files up to 2^45 bytes
  std::uint16_t zero : 3;      // a DxfZero, for a 0 group
  std::uint64_t off() const { return (std::uint64_t{offHigh} << 32) | offLow; }
  DxfZero zeroValue() const { return static_cast<DxfZero>(zero); }
};

// A handle written as plain hexadecimal digits (the usual form), blanks
// around it allowed; false for anything else (empty, longer than 16
// digits, another character).
inline bool plainDxfHandle(std::string_view text, Adesk::UInt64& h) {
  text = trimDxfBlanks(text);
  if (text.empty() || text.size() > 16) return false;
  h = 0;
  for (const char c : text) {
    int d = 0;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    h = (h << 4) | static_cast<Adesk::UInt64>(d);
  }
  return true;
}

// A binary chunk's value (hexadecimal digits, either case, blanks around
// them allowed) as bytes, appended; false when it holds anything else.
bool appendDxfChunk(std::string_view hex, std::vector<std::uint8_t>& out);

// A file's groups and the way to their values.
class DxfGroups {
 public:
  // file: the descriptor of the file the bytes were read from, or -1. With
  // a file, bytes lie in pages of their own that may be given back once
  // read (releaseBefore); a value asked for there later is read from the
  // file again.
  DxfGroups(std::string_view bytes, int file) : bytes_(bytes), file_(file) {}
  DxfGroups(const DxfGroups&) = delete;
  DxfGroups& operator=(const DxfGroups&) = delete;

  // Lexes the whole file; false with the failure recorded.
  bool lex(DxfFailure& failure);
  // Whether the file is binary DXF (its values are bytes, not text).
  bool binary() const { return binary_; }

  std::size_t size() const { return groups_.size(); }
  const DxfGroup& operator[](std::size_t i) const { return groups_[i]; }
  std::size_t indexOf(const DxfGroup& g) const { return static_cast<std::size_t>(&g - groups_.data()); }

  // ---- values ----
  // The value as the file spells it (for a string, its bytes: the code
  // page decodes them; a number or chunk of a binary file as an ASCII file
  // spells it).
  std::string_view text(const DxfGroup& g) const {
    if (binary_ && !binaryIsText(g.code)) return binaryNumberText(g);
    return raw(g);
  }
  // The value as a number (blanks around it allowed); false when it is none.
  bool real(const DxfGroup& g, double& v) const {
    if (binary_ && !binaryIsText(g.code)) return binaryNumber(g, v);
    return parseDxfReal(raw(g), v);
  }
  bool whole(const DxfGroup& g, std::int64_t& v) const {
    if (binary_ && !binaryIsText(g.code)) return binaryWhole(g, v);
    return parseDxfInt(raw(g), v);
  }
  // The value as a handle in its usual form (plainDxfHandle).
  bool handle(const DxfGroup& g, Adesk::UInt64& h) const { return plainDxfHandle(text(g), h); }
  // A binary chunk's bytes (310-319, 1004: hexadecimal digits, or the bytes
  // themselves in a binary file), appended; false when the value holds
  // anything else.
  bool chunk(const DxfGroup& g, std::vector<std::uint8_t>& out) const;
  // Whether the file's bytes are valid UTF-8 as a whole (the code page's
  // guess for a file that declares none).
  bool bytesAreUtf8() const { return utf8_; }
  // The line of the first value (in an ASCII file, the first line) that is
  // not UTF-8; 0 when bytesAreUtf8().
  int firstLineNotUtf8() const { return notUtf8Line_; }

  // ---- places ----
  // The line of a group's code (its value is on the next line); each group
  // takes two lines, and so does each comment left out before it.
  int lineOf(const DxfGroup& g) const {
    const std::size_t index = indexOf(g);
    if (commentsAt_.empty()) return static_cast<int>(2 * index + 1);
    const auto comments = static_cast<std::size_t>(
        std::upper_bound(commentsAt_.begin(), commentsAt_.end(), index) - commentsAt_.begin());
    return static_cast<int>(2 * (index + comments) + 1);
  }
  // The file's last line read.
  int lastLine() const { return lastLine_; }
  // The first line after 0 EOF, when anything but blank lines (or an end
  // of file character) follows it; else 0.
  int trailingLine() const { return trailingLine_; }
  // Where a group's value starts in the bytes (for releaseBefore).
  std::uint64_t offsetOf(const DxfGroup& g) const { return g.off(); }

  // Gives back the pages of the bytes before offset (bytes read from a
  // file only): the entities, nearly all of a big file, are read once, in
  // order, so the file is not held in memory next to the drawing.
  void releaseBefore(std::uint64_t offset);

 private:
  bool lexAscii(DxfFailure& failure);
  bool lexBinary(DxfFailure& failure);
  // Adds the group of this code whose value is `value` (bytes of the file);
  // false when the file is too large for a group's place.
  bool addGroup(int code, std::string_view value, int codeLine, DxfFailure& failure);
  // The value's bytes as they lie in the file.
  std::string_view raw(const DxfGroup& g) const {
    if (g.off() < released_) return reread(g.off(), g.len);
    return bytes_.substr(g.off(), g.len);
  }
  std::string_view reread(std::uint64_t off, std::uint32_t len) const;
  // Binary values: whether a code's value is text (strings, handles), and
  // a number's value read from its bytes.
  static bool binaryIsText(int code);
  bool binaryWhole(const DxfGroup& g, std::int64_t& v) const;
  bool binaryNumber(const DxfGroup& g, double& v) const;
  std::string_view binaryNumberText(const DxfGroup& g) const;

  std::string_view bytes_;
  int file_ = -1;
  bool binary_ = false;
  bool utf8_ = false;
  int notUtf8Line_ = 0;
  std::uint64_t released_ = 0;              // bytes given back so far
  mutable std::deque<std::string> reread_;  // values read again from the file
  mutable std::deque<std::string> spelled_;  // numbers of a binary file spelled as text
  std::vector<DxfGroup> groups_;
  std::vector<std::size_t> commentsAt_;  // for each comment, the number of groups before it
  int lastLine_ = 0;
  int trailingLine_ = 0;
};

}  // namespace dv
