#pragma once
// String helpers shared by the platform: UTF-8 <-> wide conversion that does
// not depend on the C locale, the framework's printf dialect (where "%s"
// takes a wide string), case folding and number parsing with the
// leading-number rule of _wtoi/_wtof.

#include <cstdarg>
#include <string>
#include <string_view>

#include "base/acdefs.h"

namespace dv {

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

// Formats like the framework's wide printf: %s and %c take wide arguments,
// %S, %hs and %C take narrow ones, %ls/%ws are wide, %I64d is a 64-bit int.
// Numbers always use '.' as the decimal point.
std::wstring formatV(const ACHAR* fmt, va_list args);
std::wstring format(const ACHAR* fmt, ...);

std::wstring toUpper(std::wstring_view text);
// The same folding done in place (no copy made).
void toUpperInPlace(std::wstring& text);
std::wstring toLower(std::wstring_view text);
bool equalsNoCase(std::wstring_view a, std::wstring_view b);

// _wtoi / _wtof: skip leading blanks, read the longest number prefix,
// 0 when nothing converts. Never throws.
int parseIntPrefix(std::wstring_view text);
long long parseLongPrefix(std::wstring_view text);
double parseRealPrefix(std::wstring_view text);
// The checked form of parseRealPrefix for numbers read from files: the
// same value in `out` (0 when nothing converts), but false, `out`
// unchanged, when the leading number is not finite ("nan", "inf") or lies
// beyond the range of a double ("1e999"); a number too small for a double
// reads as 0.
bool parseFiniteRealPrefix(std::wstring_view text, double& out);

// Shortest decimal text that reads back to the same double (for files).
std::string formatReal(double value);

}  // namespace dv

// The C runtime's wide conversions the modules call by name.
int _wtoi(const ACHAR* text);
long _wtol(const ACHAR* text);
double _wtof(const ACHAR* text);
