#pragma once
// Keyword lists of acedInitGet and the command options, matched the way the
// host matches typed input.
//
// A list is keywords separated by blanks. Each keyword shows its required
// abbreviation in capitals: "LType" accepts "lt", "lty", ..., "ltype"; a
// keyword that starts with a lower-case letter ("exit") must be typed in
// full, and so must one in capitals only ("QUIT"). The form "LTYPE,LT" names
// the abbreviation after a comma. Matching ignores case. A lone "_" splits
// the list into local keywords (what a person types) and global ones, in the
// same order: a match answers the global keyword of the same position, and
// typed input that starts with "_" is matched against the global keywords.
// A typed word equal to a whole keyword wins over an abbreviation of another.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

class KeywordList {
 public:
  KeywordList() = default;
  explicit KeywordList(std::wstring_view text);

  bool empty() const { return local_.empty(); }
  // The keyword (global form) that the typed word selects.
  std::optional<std::wstring> match(std::wstring_view typed) const;

 private:
  struct Keyword {
    std::wstring full;      // as written, without the ",ABBR" part
    std::wstring required;  // the shortest accepted input
  };
  static Keyword parseOne(std::wstring_view token);
  static std::optional<std::size_t> find(const std::vector<Keyword>& list, std::wstring_view typed);

  std::vector<Keyword> local_;
  std::vector<Keyword> global_;  // same length as local_
};

}  // namespace dv
