// Reading a drawing file, first stage: bytes to groups (see dxflexer.h).

#include "db/dxflexer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/strutil.h"

namespace dv {

bool DxfFailure::fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  failV(line, es, fmt, ap);
  va_end(ap);
  return false;
}

bool DxfFailure::failV(int line, Acad::ErrorStatus es, const wchar_t* fmt, va_list args) {
  if (status_ != Acad::eOk) return false;
  status_ = es;
  const std::wstring what = formatV(fmt, args);
  message_ = line > 0 ? format(L"line %d: %s", line, what.c_str()) : what;
  return false;
}

namespace {
constexpr int kGroupOffsetBits = 45;

// The text of a code line, quoted for a message (Windows-1252 or UTF-8 as
// the file is: the code page is not known yet).
std::wstring quoteCodeLine(std::string_view raw, bool utf8) {
  std::wstring t = decodeDxfText(raw, utf8);
  if (t.size() > 40) t = t.substr(0, 40) + L"...";
  return L"\"" + t + L"\"";
}

// A code line as a number: the usual form (blanks, up to five digits)
// read at once, anything else as any whole number is read.
bool lexCodeOf(std::string_view text, std::int64_t& code) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t v = 0;
  const std::size_t digits = i;
  while (i < text.size() && i - digits < 5 && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
  if (i > digits && i == text.size()) {
    code = v;
    return true;
  }
  return parseDxfInt(text, code);
}
}  // namespace

bool DxfGroups::lex(DxfFailure& failure) {
  utf8_ = isValidUtf8(bytes_);
  std::size_t pos = 0;
  int line = 0;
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
  // Binary DXF is a format of its own: its first 22 bytes are a sentinel
  // line ending "Binary DXF", CR LF, SUB and NUL, then binary groups.
  static constexpr std::string_view kBinaryEnd("Binary DXF\r\n\x1a\0", 14);
  if (bytes_.size() >= 22 && bytes_.substr(8, 14) == kBinaryEnd)
    return failure.fail(0, Acad::eBadDxfSequence, L"a binary DXF file: only ASCII DXF files are read");
  // A code line of the usual form (blanks, up to five digits, the line
  // end) read in one go, without looking for its end first; false leaves
  // pos as it was.
  auto plainCodeLine = [&](std::string_view& text, std::int64_t& code) {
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
  groups_.reserve(bytes_.size() / 12);
  std::string_view codeText, value;
  while (pos < bytes_.size()) {
    std::int64_t code = 0;
    if (!plainCodeLine(codeText, code)) {
      nextLine(codeText);
      if (!lexCodeOf(codeText, code)) code = INT64_MIN;  // refused below
    }
    const int codeLine = line;
    if (code < -32768 || code > 32767)
      return failure.fail(codeLine, Acad::eInvalidDxfCode, L"a group code expected, found %s",
                          quoteCodeLine(codeText, utf8_).c_str());
    if (dxfValueKind(static_cast<int>(code)) == DxfValueKind::kInvalid)
      return failure.fail(codeLine, Acad::eInvalidDxfCode, L"%d is not a group code", static_cast<int>(code));
    if (!nextLine(value))
      return failure.fail(codeLine, Acad::eEndOfFile, L"the file ends after group code %d: its value is missing",
                          static_cast<int>(code));
    lastLine_ = line;
    if (code == 999) {  // a comment
      commentsAt_.push_back(groups_.size());
      continue;
    }
    const auto off = static_cast<std::uint64_t>(value.data() - bytes_.data());
    if (off >> kGroupOffsetBits || value.size() > UINT32_MAX)
      return failure.fail(codeLine, Acad::eOutOfMemory, L"the file is too large to read");
    DxfZero zero = DxfZero::kOther;
    if (code == 0) {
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
    added.offHigh = static_cast<std::uint16_t>(off >> 32) & 0x1FFF;
    added.zero = static_cast<std::uint16_t>(zero) & 0x7;
    if (zero == DxfZero::kEof) {
      const std::string_view rest = bytes_.substr(std::min(pos, bytes_.size()));
      if (rest.find_first_not_of(" \t\r\n\x1a") != std::string_view::npos) trailingLine_ = line + 1;
      return true;
    }
  }
  lastLine_ = line;
  return true;
}

bool appendDxfChunk(std::string_view hex, std::vector<std::uint8_t>& out) {
  hex = trimDxfBlanks(hex);
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return false;
  for (std::size_t k = 0; k < hex.size(); k += 2) {
    const int hi = digit(hex[k]), lo = digit(hex[k + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

bool DxfGroups::chunk(const DxfGroup& g, std::vector<std::uint8_t>& out) const { return appendDxfChunk(text(g), out); }

std::string_view DxfGroups::reread(std::uint64_t off, std::uint32_t len) const {
  std::string& text = reread_.emplace_back(len, '\0');
  std::size_t done = 0;
  while (done < len) {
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
  if (file_ < 0 || offset < released_ + kStep) return;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t end = offset / page * page;
  if (end <= released_) return;
  ::madvise(const_cast<char*>(bytes_.data()) + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

}  // namespace dv
