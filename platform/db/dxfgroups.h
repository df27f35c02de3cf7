#pragma once
// How a drawing file (ASCII DXF) spells its group values: the kind of value
// each group code carries on its value line, the text of numbers and the
// escapes of strings. Shared by the file reader and writer.
//
// - The kind of value each code carries is the group-code table's
//   (base/groupcodes.h: dv::dxfValueKind); a code it calls kInvalid is not
//   a group code of a drawing file.
// - Reals are written in the shortest form that reads back to the same
//   double, always with "." as the decimal point and never depending on the
//   locale ("1.0", "0.1", "1e+20"); a value that is not finite cannot be
//   written.
// - Text: the writer writes each character the file's code page holds as
//   its bytes (DxfCodePage, below) and every other character (and every
//   control character, which would break the line structure) as \U+XXXX
//   (UTF-16 units, upper-case hex). A backslash that would read as the
//   start of such an escape is itself written as \U+005C, so text that
//   holds "\U+0041" literally comes back as it was. The reader decodes the
//   bytes (see DxfCodePage), then turns \U+XXXX escapes back into
//   characters (surrogate pairs joined).

#include <cstdint>
#include <string>
#include <string_view>

#include "base/groupcodes.h"

namespace dv {

// Shortest round-trip text of a real ("2.0" for 2); false for NaN and
// infinities.
bool formatDxfReal(double value, std::string& out);
// The same text appended to out (nothing appended for NaN and infinities).
bool appendDxfReal(double value, std::string& out);
// The same text written at `at`, which has room for kDxfRealRoom bytes;
// answers its end, or null for NaN and infinities.
constexpr std::size_t kDxfRealRoom = 40;
char* formatDxfRealAt(double value, char* at);
// A value line without the blanks (spaces and tabs) around it (inline:
// every group of a file passes through it).
inline std::string_view trimDxfBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}
// A whole value line as a number (blanks around it allowed); false for
// anything else.
bool parseDxfReal(std::string_view text, double& value);
bool parseDxfInt(std::string_view text, std::int64_t& value);

// The code page a file's text is in: $DWGCODEPAGE ("ANSI_1250", "dos850",
// ...) through iconv (glibc) for files before R2007, UTF-8 from R2007 on.
// Without one (a file that declares none or a code page iconv lacks) text
// is UTF-8 when the whole file is valid UTF-8 and Windows-1252 otherwise.
class DxfCodePage {
 public:
  DxfCodePage() = default;
  ~DxfCodePage();
  DxfCodePage(const DxfCodePage&) = delete;
  DxfCodePage& operator=(const DxfCodePage&) = delete;
  // The iconv name of a $DWGCODEPAGE value ("ANSI_1250" -> "CP1250"), or
  // empty for one not known.
  static std::string iconvName(std::wstring_view dwgCodePage);
  // Reads (and writes) in that code page; false, changing nothing, when
  // iconv cannot. ANSI_1252 keeps the UTF-8 test (see above).
  bool open(std::wstring_view dwgCodePage);
  void setUtf8(bool utf8) { utf8_ = utf8; }
  // The declared name once open succeeded, else empty.
  const std::wstring& name() const { return name_; }
  // A value line's characters, escapes decoded.
  std::wstring decode(std::string_view raw) const;
  // Appends c in the code page; false when it cannot hold it.
  bool encode(wchar_t c, std::string& out) const;

 private:
  bool utf8_ = false;
  std::wstring name_;
  void* in_ = nullptr;   // iconv_t: bytes -> WCHAR_T
  void* out_ = nullptr;  // iconv_t: WCHAR_T -> bytes
};

// A string value as the file carries it (pure ASCII, see above).
std::string encodeDxfString(std::wstring_view text);
// The same text appended to out; with a code page, the characters it can
// hold (beyond ASCII) go as its bytes and only the others as escapes.
void appendDxfString(std::wstring_view text, std::string& out, const DxfCodePage* page = nullptr);
// Turns \U+XXXX escapes into the characters they stand for.
std::wstring decodeDxfEscapes(std::wstring_view text);
bool isValidUtf8(std::string_view bytes);
// How many of the bytes, from the first, are valid UTF-8 (all of them for
// valid UTF-8; the offset of the first byte that is not, else).
std::size_t validUtf8Length(std::string_view bytes);
// A value line's characters: UTF-8 or Windows-1252 bytes (its five
// undefined bytes kept as the control characters of the same value), then
// the escapes decoded.
std::wstring decodeDxfText(std::string_view raw, bool utf8);

}  // namespace dv
