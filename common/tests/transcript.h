#pragma once
// Reading what a dorvane run printed, for the tests that run the program.

#include <string>

namespace ctest {

// The text without its first and last line breaks.
inline std::string trimmed(const std::string& text) {
  const std::size_t from = text.find_first_not_of('\n');
  if (from == std::string::npos) return std::string();
  return text.substr(from, text.find_last_not_of('\n') - from + 1);
}

}  // namespace ctest
