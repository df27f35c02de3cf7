#pragma once
// How a drawing file (ASCII DXF) spells its group values: the kind of value
// each group code carries on its value line, the text of numbers and the
// escapes of strings. Shared by the file reader and writer.
//
// - Kinds follow the DXF group-code ranges: strings 0-9, 100-102, 300-309,
//   410-419, 430-439, 470-479, 1000-1009 (1004 binary); handles 5 and 105;
//   pointers (handles of other objects) 320-369, 390-399, 480-481; binary
//   chunks 310-319 and 1004 as hexadecimal digits; reals 38-59, 140-149,
//   460-469, 1040-1059; 16-bit integers 60-79, 170-179, 270-299, 370-389,
//   400-409, 1060-1070; 32-bit integers 90-99, 420-429, 440-459, 1071;
//   64-bit integers 160-169; points 10-18, 110-112, 210-219, 1010-1013
//   (their X; Y is the code + 10, Z the code + 20); 999 a comment. Any other
//   code is not a group code of a drawing file.
// - Reals are written in the shortest form that reads back to the same
//   double, always with "." as the decimal point and never depending on the
//   locale ("1.0", "0.1", "1e+20"); a value that is not finite cannot be
//   written.
// - Text: the writer keeps the file pure ASCII. Every character outside
//   printable ASCII (and every control character, which would break the
//   line structure) is written as \U+XXXX (UTF-16 units, upper-case hex), so
//   the bytes read the same as UTF-8 and as the ANSI_1252 code page the
//   header names. A backslash that would read as the start of such an
//   escape is itself written as \U+005C, so text that holds "\U+0041"
//   literally comes back as it was. The reader takes UTF-8 when the whole
//   file is valid UTF-8
//   and Windows-1252 otherwise, then turns \U+XXXX escapes back into
//   characters (surrogate pairs joined).

#include <cstdint>
#include <string>
#include <string_view>

namespace dv {

enum class DxfValueKind {
  kInvalid,   // not a group code of a drawing file
  kString,
  kHandle,    // 5, 105: the object's own handle
  kPointer,   // a handle naming another object
  kBinary,    // hexadecimal digits
  kReal,
  kInt16,
  kInt32,
  kInt64,
  kPointX,    // a point's X (the point itself)
  kPointY,    // a point's Y or Z: only right after its X
  kPointZ,
  kComment,   // 999
};
DxfValueKind dxfValueKind(int code);

// Shortest round-trip text of a real ("2.0" for 2); false for NaN and
// infinities.
bool formatDxfReal(double value, std::string& out);
// A value line without the blanks (spaces and tabs) around it.
std::string_view trimDxfBlanks(std::string_view text);
// A whole value line as a number (blanks around it allowed); false for
// anything else.
bool parseDxfReal(std::string_view text, double& value);
bool parseDxfInt(std::string_view text, std::int64_t& value);

// A string value as the file carries it (pure ASCII, see above).
std::string encodeDxfString(std::wstring_view text);
// Turns \U+XXXX escapes into the characters they stand for.
std::wstring decodeDxfEscapes(std::wstring_view text);
bool isValidUtf8(std::string_view bytes);
// A value line's characters: UTF-8 or Windows-1252 bytes (its five
// undefined bytes kept as the control characters of the same value), then
// the escapes decoded.
std::wstring decodeDxfText(std::string_view raw, bool utf8);

}  // namespace dv
