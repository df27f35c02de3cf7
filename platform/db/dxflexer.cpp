// Reading a drawing file, first stage: bytes to groups (see dxflexer.h).

#include "db/dxflexer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/strutil.h"

namespace dv {

// Formats the message through failV and always answers false, so a caller can end with return
// failure.fail(...).
bool DxfFailure::fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  failV(line, es, fmt, ap);
  va_end(ap);
  return false;
}

bool DxfFailure::failV(int line, Acad::ErrorStatus es, const wchar_t* fmt, va_list args) {
  // Only the first failure counts: once status_ holds an error, later calls leave the status and
  // message as they are.
  if (status_ != Acad::eOk) return false;
  status_ = es;
  const std::wstring what = formatV(fmt, args);
  // A line of 0 means no place in the file (as for "not a DXF file"), so no "line N: " prefix is
  // added.
  message_ = line > 0 ? format(L"line %d: %s", line, what.c_str()) : what;
  return false;
}

// Spells each NUL character as the two characters "\0", because messages pass through format with
// c_str(), where a NUL would cut the text short.
std::wstring messageText(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    if (c == L'\0') out += L"\\0";
    else out += c;
  }
  return out;
}

namespace {
// The 45 bits are the 32 of offLow plus the 13 of offHigh (masked with 0x1FFF in addGroup); a
// value starting at 2^45 bytes or later is refused.
constexpr int kGroupOffsetBits = 45;

// The text of a code line, quoted for a message (Windows-1252 or UTF-8 as
// the file is: the code page is not known yet).
std::wstring quoteCodeLine(std::string_view raw, bool utf8) {
  std::wstring t = decodeDxfText(raw, utf8);
  // A long line that is not a code is cut to 40 characters plus "...", so one bad line cannot
  // flood the message.
  if (t.size() > 40) t = t.substr(0, 40) + L"...";
  return L"\"" + messageText(t) + L"\"";
}

// A code line as a number: the usual form (blanks, up to five digits)
// read at once, anything else as any whole number is read.
bool lexCodeOf(std::string_view text, std::int64_t& code) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t v = 0;
  const std::size_t digits = i;
  while (i < text.size() && i - digits < 5 && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
  // The fast path needs at least one digit and nothing after at most five digits: "  10" gives 10,
  // while "-1", "123456" or "10\t" go to parseDxfInt.
  if (i > digits && i == text.size()) {
    code = v;
    return true;
  }
  return parseDxfInt(text, code);
}
}  // namespace

namespace {
// Binary DXF starts with this sentinel (any 8 bytes before it).
constexpr std::string_view kBinaryEnd("Binary DXF\r\n\x1a\0", 14);
// The 8 leading bytes plus the 14 of kBinaryEnd; the first group starts right after them.
constexpr std::size_t kBinarySentinel = 22;

bool isBinaryDxf(std::string_view bytes) {
  // The size test comes first, so substr(8, 14) always has all 14 bytes to compare.
  return bytes.size() >= kBinarySentinel && bytes.substr(8, kBinaryEnd.size()) == kBinaryEnd;
}

// A DWG drawing starts with its version: "AC1015", "AC1.50", "AC2.10".
bool isDwg(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 2) != "AC") return false;
  for (std::size_t i = 2; i < 6; ++i)
    if (!((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == '.')) return false;
  return true;
}

// Little-endian whole numbers from the bytes at p.
std::uint64_t littleEndian(const char* p, std::size_t n) {
  std::uint64_t v = 0;
  // Walks from the last byte to the first, shifting each in below the ones before: bytes 34 12
  // give 0x1234.
  for (std::size_t k = n; k-- > 0;) v = (v << 8) | static_cast<unsigned char>(p[k]);
  return v;
}

// The bytes a binary value of this kind of code takes: 0 for one that runs
// to a NUL byte (text), -1 for a chunk (its length first).
int binaryWidth(int code, DxfValueKind kind) {
  switch (kind) {
    case DxfValueKind::kReal:
    case DxfValueKind::kPointX:
    case DxfValueKind::kPointY:
    case DxfValueKind::kPointZ:
    case DxfValueKind::kInt64: return 8;
    case DxfValueKind::kInt32: return 4;
    // Codes 290 to 299 take a single byte in binary files; other 16-bit codes take two.
    case DxfValueKind::kInt16: return code >= 290 && code <= 299 ? 1 : 2;
    case DxfValueKind::kBinary: return -1;
    default: return 0;
  }
}
}  // namespace

bool DxfGroups::lex(DxfFailure& failure) {
  // DWG is tested first so that such a file gets this message rather than "not a DXF file";
  // anything without the binary sentinel is read as ASCII.
  if (isDwg(bytes_)) return failure.fail(0, Acad::eInvalidFileVersion, L"a DWG drawing: save it as DXF to open it here");
  if (isBinaryDxf(bytes_)) return lexBinary(failure);
  return lexAscii(failure);
}

bool DxfGroups::lexAscii(DxfFailure& failure) {
  const std::size_t utf8Length = validUtf8Length(bytes_);
  utf8_ = utf8Length == bytes_.size();
  if (!utf8_) {
    const std::string_view before = bytes_.substr(0, utf8Length);
    notUtf8Line_ = static_cast<int>(std::min<std::ptrdiff_t>(std::count(before.begin(), before.end(), '\n'), INT_MAX - 1)) + 1;
  }
  std::size_t pos = 0;
  int line = 0;
  // Yields a line without its "\n" and one "\r" before it; a last line without a newline still
  // counts; false only once pos has passed the end.
  auto nextLine = [&](std::string_view& out) {
    if (pos >= bytes_.size()) return false;
    std::size_t nl = bytes_.find('\n', pos);
    if (nl == std::string_view::npos) nl = bytes_.size();
    out = bytes_.substr(pos, nl - pos);
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    pos = nl + 1;
    ++line;
    return true;
  };
  // A code line of the usual form (blanks, up to five digits, the line
  // end) read in one go, without looking for its end first; false leaves
  // pos as it was.
  auto plainCodeLine = [&](std::string_view& text, std::int64_t& code) {
    // Accepts a "\r" only right before the "\n"; "10 " or "10\t" fail here, and since pos is
    // untouched, nextLine then reads the same line from its start.
    const char* const start = bytes_.data() + pos;
    const char* p = start;
    const char* const end = bytes_.data() + bytes_.size();
    while (p != end && *p == ' ') ++p;
    const char* const digits = p;
    std::int64_t v = 0;
    while (p != end && p - digits < 5 && *p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    if (p == digits) return false;
    text = std::string_view(start, static_cast<std::size_t>(p - start));
    if (p != end && *p == '\r') ++p;
    if (p == end || *p != '\n') return false;
    code = v;
    pos = static_cast<std::size_t>(p - bytes_.data()) + 1;
    ++line;
    return true;
  };
  // A guess of one group per 12 bytes; the vector still grows past it when a file needs more.
  groups_.reserve(bytes_.size() / 12);
  std::string_view codeText, value;
  while (pos < bytes_.size()) {
    std::int64_t code = 0;
    if (!plainCodeLine(codeText, code)) {
      nextLine(codeText);
      // INT64_MIN fails the range test below, so an unreadable code line is quoted in "a group
      // code expected".
      if (!lexCodeOf(codeText, code)) code = INT64_MIN;  // refused below
    }
    const int codeLine = line;
    // A first line that is no group at all: the file is something else.
    const bool first = groups_.empty() && commentsAt_.empty();
    // A 999 comment also makes later groups not first; only a bad very first code gives the
    // line-less "not a DXF file".
    if (first && (code < -32768 || code > 32767 || dxfValueKind(static_cast<int>(code)) == DxfValueKind::kInvalid))
      return failure.fail(0, Acad::eInvalidDxfCode, L"not a DXF file");
    if (code < -32768 || code > 32767)
      return failure.fail(codeLine, Acad::eInvalidDxfCode, L"a group code expected, found %s",
                          quoteCodeLine(codeText, utf8_).c_str());
    if (dxfValueKind(static_cast<int>(code)) == DxfValueKind::kInvalid)
      return failure.fail(codeLine, Acad::eInvalidDxfCode, L"%d is not a group code", static_cast<int>(code));
    if (!nextLine(value))
      return failure.fail(codeLine, Acad::eEndOfFile, L"the file ends after group code %d: its value is missing",
                          static_cast<int>(code));
    // Tracks the value line of the last group or comment read.
    lastLine_ = line;
    if (code == 999) {  // a comment
      // The comment's text is dropped; commentsAt_ keeps the index the next group will get, which
      // places the comment among the groups.
      commentsAt_.push_back(groups_.size());
      continue;
    }
    if (!addGroup(static_cast<int>(code), value, codeLine, failure)) return false;
    if (groups_.back().zeroValue() == DxfZero::kEof) {
      const std::string_view rest = bytes_.substr(std::min(pos, bytes_.size()));
      // Only something other than blanks, line ends and 0x1A after 0/EOF is noted, as the line
      // after the EOF value; it does not fail the read.
      if (rest.find_first_not_of(" \t\r\n\x1a") != std::string_view::npos) trailingLine_ = line + 1;
      return true;
    }
  }
  // A file ending without 0/EOF still lexes successfully here, with lastLine_ as its final line.
  lastLine_ = line;
  return true;
}

bool DxfGroups::addGroup(int code, std::string_view value, int codeLine, DxfFailure& failure) {
  // Groups keep an offset into bytes_ and a length rather than the text, so value must point
  // inside bytes_.
  const auto off = static_cast<std::uint64_t>(value.data() - bytes_.data());
  if (off >> kGroupOffsetBits || value.size() > UINT32_MAX)
    return failure.fail(codeLine, Acad::eOutOfMemory, L"the file is too large to read");
  DxfZero zero = DxfZero::kOther;
  if (code == 0) {
    // Only code 0 values are classified, blanks trimmed: " SECTION " is kSection, but "section" is
    // kOther.
    const std::string_view what = trimDxfBlanks(value);
    zero = what.empty()          ? DxfZero::kEmpty
           : what == "SECTION" ? DxfZero::kSection
           : what == "ENDSEC"  ? DxfZero::kEndSec
           : what == "EOF"     ? DxfZero::kEof
                               : DxfZero::kOther;
  }
  DxfGroup& added = groups_.emplace_back();
  added.offLow = static_cast<std::uint32_t>(off);
  added.len = static_cast<std::uint32_t>(value.size());
  added.code = static_cast<std::int16_t>(code);
  // The offset's bits 32 to 44 go here, the kind in 3 bits below.
  added.offHigh = static_cast<std::uint16_t>(off >> 32) & 0x1FFF;
  added.zero = static_cast<std::uint16_t>(zero) & 0x7;
  return true;
}

bool DxfGroups::lexBinary(DxfFailure& failure) {
  binary_ = true;
  // Starts as UTF-8; the first text value that is not valid UTF-8 turns it off for the whole file.
  utf8_ = true;
  std::size_t pos = kBinarySentinel;
  const std::size_t size = bytes_.size();
  // Codes of two bytes have a NUL second byte in the first code (0).
  const bool wide = size > kBinarySentinel + 1 && bytes_[kBinarySentinel + 1] == '\0';
  groups_.reserve(size / 12);
  while (pos < size) {
    // The line the group has in the file's ASCII form.
    const int codeLine = static_cast<int>(std::min<std::size_t>(2 * (groups_.size() + commentsAt_.size()) + 1, INT_MAX));
    const bool first = groups_.empty() && commentsAt_.empty();
    int code = 0;
    if (wide || static_cast<unsigned char>(bytes_[pos]) == 255) {
      if (!wide) ++pos;
      if (size - pos < 2)
        return failure.fail(codeLine, Acad::eEndOfFile, L"the file ends inside a group code");
      // Signed: bytes FF 3A 01 give code 314, bytes FF FF FF give -1.
      code = static_cast<std::int16_t>(littleEndian(bytes_.data() + pos, 2));
      pos += 2;
    } else {
      code = static_cast<unsigned char>(bytes_[pos++]);
    }
    const DxfValueKind kind = dxfValueKind(code);
    if (kind == DxfValueKind::kInvalid) {
      if (first) return failure.fail(0, Acad::eInvalidDxfCode, L"not a DXF file");
      return failure.fail(codeLine, Acad::eInvalidDxfCode, L"%d is not a group code", code);
    }
    std::size_t off = pos, len = 0;
    const int width = binaryWidth(code, kind);
    if (width > 0) {
      len = static_cast<std::size_t>(width);
    } else if (width < 0) {
      if (pos >= size)
        return failure.fail(codeLine, Acad::eEndOfFile, L"the file ends before the value of group %d", code);
      // A chunk's first byte is its length, so one chunk holds at most 255 bytes.
      len = static_cast<unsigned char>(bytes_[pos]);
      off = pos + 1;
    } else {
      const std::size_t nul = bytes_.find('\0', pos);
      if (nul == std::string_view::npos)
        return failure.fail(codeLine, Acad::eEndOfFile,
                            L"the file ends inside the value of group %d: the NUL byte that ends it is missing", code);
      len = nul - pos;
    }
    // Catches fixed-width values and chunks cut short by the end of the file; text already found
    // its NUL inside the bytes.
    if (off + len > size)
      return failure.fail(codeLine, Acad::eEndOfFile, L"the file ends inside the value of group %d", code);
    // Only text steps over its terminating NUL.
    pos = off + len + (width == 0 ? 1 : 0);
    lastLine_ = codeLine + 1;
    if (code == 999) {
      commentsAt_.push_back(groups_.size());
      continue;
    }
    const std::string_view value = bytes_.substr(off, len);
    if (width == 0 && utf8_ && !isValidUtf8(value)) {
      utf8_ = false;
      notUtf8Line_ = codeLine + 1;
    }
    if (!addGroup(code, value, codeLine, failure)) return false;
    if (groups_.back().zeroValue() == DxfZero::kEof) {
      // Padding after the end (NUL and end-of-file bytes) is nothing.
      const std::string_view rest = bytes_.substr(std::min(pos, size));
      if (rest.find_first_not_of(std::string_view(" \t\r\n\x1a\0", 6)) != std::string_view::npos)
        trailingLine_ = codeLine + 2;
      return true;
    }
  }
  return true;
}

// True for codes whose binary value runs to a NUL, which are then read as text.
bool DxfGroups::binaryIsText(int code) { return binaryWidth(code, dxfValueKind(code)) == 0; }

bool DxfGroups::binaryWhole(const DxfGroup& g, std::int64_t& v) const {
  if (dxfValueKind(g.code) == DxfValueKind::kBinary) return false;
  const std::string_view b = raw(g);
  switch (b.size()) {
    case 1: v = static_cast<unsigned char>(b[0]); return true;
    case 2: v = static_cast<std::int16_t>(littleEndian(b.data(), 2)); return true;
    case 4: v = static_cast<std::int32_t>(littleEndian(b.data(), 4)); return true;
    case 8:
      // Eight bytes of any other kind hold a double, not a whole number.
      if (dxfValueKind(g.code) != DxfValueKind::kInt64) return false;  // a real
      v = static_cast<std::int64_t>(littleEndian(b.data(), 8));
      return true;
    default: return false;
  }
}

bool DxfGroups::binaryNumber(const DxfGroup& g, double& v) const {
  if (dxfValueKind(g.code) == DxfValueKind::kBinary) return false;
  const std::string_view b = raw(g);
  if (b.size() == 8 && dxfValueKind(g.code) != DxfValueKind::kInt64) {
    const std::uint64_t bits = littleEndian(b.data(), 8);
    std::memcpy(&v, &bits, sizeof v);
    // The bytes are taken as an IEEE double; NaN and infinities are refused.
    return std::isfinite(v);
  }
  std::int64_t whole = 0;
  if (!binaryWhole(g, whole)) return false;
  v = static_cast<double>(whole);
  return true;
}

std::string_view DxfGroups::binaryNumberText(const DxfGroup& g) const {
  // Each call adds a new string to spelled_ and answers a view of it.
  std::string& text = spelled_.emplace_back();
  std::int64_t whole = 0;
  double real = 0.0;
  const std::string_view b = raw(g);
  if (dxfValueKind(g.code) == DxfValueKind::kBinary) {
    // A chunk as the ASCII form spells it: two hexadecimal digits a byte.
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : b) {
      text.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
      // A byte 0xAB becomes "AB".
      text.push_back(kHex[static_cast<unsigned char>(c) & 0xF]);
    }
  } else if (b.size() == 8 && dxfValueKind(g.code) != DxfValueKind::kInt64) {
    const std::uint64_t bits = littleEndian(b.data(), 8);
    std::memcpy(&real, &bits, sizeof real);
    // appendDxfReal refuses non-finite values, so they are spelled "nan", "inf" or "-inf"; real !=
    // real holds only for NaN.
    if (!appendDxfReal(real, text)) text = real != real ? "nan" : real > 0 ? "inf" : "-inf";
  } else if (binaryWhole(g, whole)) {
    text = std::to_string(whole);
  }
  return text;
}

bool DxfGroups::chunk(const DxfGroup& g, std::vector<std::uint8_t>& out) const {
  // Binary files hold the chunk's bytes as they are; ASCII files spell them in hex.
  if (binary_) {
    const std::string_view b = raw(g);
    out.insert(out.end(), b.begin(), b.end());
    return true;
  }
  return appendDxfChunk(text(g), out);
}

bool appendDxfChunk(std::string_view hex, std::vector<std::uint8_t>& out) {
  hex = trimDxfBlanks(hex);
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // "0aFF" gives 0x0A and 0xFF; an odd count fails at once, while a bad digit fails after the
  // pairs before it were already appended.
  if (hex.size() % 2 != 0) return false;
  for (std::size_t k = 0; k < hex.size(); k += 2) {
    const int hi = digit(hex[k]), lo = digit(hex[k + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::string_view DxfGroups::reread(std::uint64_t off, std::uint32_t len) const {
  std::string& text = reread_.emplace_back(len, '\0');
  std::size_t done = 0;
  while (done < len) {
    // Retries when interrupted by a signal; the result is kept in reread_ and answered as a view.
    const ssize_t n = ::pread(file_, text.data() + done, len - done, static_cast<off_t>(off + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file changed meanwhile: what is left reads as nothing
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

void DxfGroups::releaseBefore(std::uint64_t offset) {
  constexpr std::uint64_t kStep = 8u << 20;  // give back 8 MiB at a time
  // Memory is given back only from a file (file_ not negative) and once offset is at least 8 MiB
  // past the last release.
  if (file_ < 0 || offset < released_ + kStep) return;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // Rounded down to a page, so a partly read page stays: with 4096-byte pages and released_ 0,
  // offset 9,000,000 gives end 8,998,912.
  const std::uint64_t end = offset / page * page;
  if (end <= released_) return;
  ::madvise(const_cast<char*>(bytes_.data()) + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

}  // namespace dv
