#pragma once
// Reading the words a person would type: numbers and points as the command
// line takes them, for scripted answers and for string arguments of driven
// commands.
//
// A number is the whole word (blanks around it allowed): an optional sign,
// digits with an optional '.' fraction and an optional exponent; '.' is
// always the decimal point. A point is two or three such numbers separated by
// ',' ("1,2" or "1,2,3"); a point of two numbers has z 0.

#include <optional>
#include <string>
#include <string_view>

#include "ge/gevec.h"

namespace dv {

std::optional<double> parseNumberWord(std::wstring_view word);
// A whole number in the range of int (no fraction, no exponent).
std::optional<long long> parseIntegerWord(std::wstring_view word);
std::optional<AcGePoint3d> parsePointWord(std::wstring_view word);

// Short text of a value for the command line and logs: the shortest form that
// reads back to the same double ("2", "0.5", "1e-07").
std::wstring numberText(double value);
std::wstring pointText(const AcGePoint3d& p);

}  // namespace dv
