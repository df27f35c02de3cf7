#pragma once
// The host's wildcard patterns, as selection filters and application-name
// lists use them.
//
//   *        any run of characters, the empty run too
//   ?        any one character
//   #        one digit            @   one letter
//   .        one character that is neither a letter nor a digit
//   [abc]    one of the characters listed; a-z inside the brackets is a
//            range, and a ] right after [ (or [~) stands for itself
//   [~abc]   one character not listed
//   `x       the character x itself (`*, `,, ``)
//   a,b      either pattern (commas inside brackets or after ` do not split)
//   ~p       (at the start of an alternative) anything that p does not match
// A [ without its closing ] stands for itself. The empty pattern matches
// only the empty text. Letters compare without regard to case when
// ignoreCase is true (selection filters), exactly otherwise.

#include <memory>
#include <string_view>

namespace dv {

bool wcMatch(std::wstring_view text, std::wstring_view pattern, bool ignoreCase = true);

// A pattern read once and matched against many texts (a selection filter
// tests its pattern on every candidate): the same answers as wcMatch.
class WcPattern {
 public:
  explicit WcPattern(std::wstring_view pattern);
  ~WcPattern();
  WcPattern(WcPattern&&) noexcept;
  WcPattern& operator=(WcPattern&&) noexcept;
  bool matches(std::wstring_view text, bool ignoreCase = true) const;

  struct Compiled;

 private:
  std::unique_ptr<const Compiled> compiled_;
};

}  // namespace dv
