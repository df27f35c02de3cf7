#include "ads/wcmatch.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace dv {
// (Named, not anonymous: a compiled pattern of the header holds pieces.)
namespace wcmatch_detail {

// One element of a compiled pattern.
struct Piece {
  enum Kind { kLiteral, kAny, kStar, kDigit, kAlpha, kNonAlnum, kSet } kind = kLiteral;
  wchar_t ch = 0;
  wchar_t upper = 0;                                // kLiteral: ch folded (upper)
  bool negated = false;                            // kSet: [~...]
  std::vector<std::pair<wchar_t, wchar_t>> ranges;  // kSet: inclusive ranges
  std::vector<std::pair<wchar_t, wchar_t>> upperRanges;  // kSet: their ends folded
};

// Case folding to upper case: ASCII directly (a filter's names and the
// texts it tests are nearly all ASCII), any other character by towupper.
wchar_t upper(wchar_t c) {
  if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
  return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}
wchar_t fold(wchar_t c, bool ignoreCase) { return ignoreCase ? upper(c) : c; }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool isAlpha(wchar_t c) {
  if (c < 0x80) return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
  return std::iswalpha(static_cast<wint_t>(c)) != 0;
}
bool isAlnum(wchar_t c) {
  if (c < 0x80) return isAlpha(c) || isDigit(c);
  return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

// Reads a bracket set starting after '['; false when no ']' closes it.
bool readSet(std::wstring_view p, std::size_t& i, Piece& out) {
  std::size_t k = i;
  out.kind = Piece::kSet;
  if (k < p.size() && p[k] == L'~') {
    out.negated = true;
    ++k;
  }
  bool first = true;
  while (k < p.size()) {
    wchar_t c = p[k];
    if (c == L']' && !first) {
      i = k + 1;
      return true;
    }
    first = false;
    if (c == L'`' && k + 1 < p.size()) c = p[++k];
    ++k;
    wchar_t hi = c;
    if (k + 1 < p.size() && p[k] == L'-' && p[k + 1] != L']') {
      hi = p[k + 1];
      if (hi == L'`' && k + 2 < p.size()) {
        hi = p[k + 2];
        ++k;
      }
      k += 2;
    }
    out.ranges.emplace_back(c, hi);
    out.upperRanges.emplace_back(upper(c), upper(hi));
  }
  return false;
}

std::vector<Piece> compile(std::wstring_view p) {
  std::vector<Piece> out;
  for (std::size_t i = 0; i < p.size();) {
    Piece piece;
    const wchar_t c = p[i];
    switch (c) {
      case L'*': piece.kind = Piece::kStar; ++i; break;
      case L'?': piece.kind = Piece::kAny; ++i; break;
      case L'#': piece.kind = Piece::kDigit; ++i; break;
      case L'@': piece.kind = Piece::kAlpha; ++i; break;
      case L'.': piece.kind = Piece::kNonAlnum; ++i; break;
      case L'`':
        piece.ch = i + 1 < p.size() ? p[i + 1] : L'`';
        i += i + 1 < p.size() ? 2 : 1;
        break;
      case L'[': {
        std::size_t j = i + 1;
        if (readSet(p, j, piece)) {
          i = j;
        } else {
          piece = Piece();
          piece.ch = L'[';
          ++i;
        }
        break;
      }
      default: piece.ch = c; ++i; break;
    }
    piece.upper = upper(piece.ch);
    out.push_back(std::move(piece));
  }
  return out;
}

bool pieceMatches(const Piece& piece, wchar_t c, bool ignoreCase) {
  switch (piece.kind) {
    case Piece::kLiteral: return ignoreCase ? piece.upper == upper(c) : piece.ch == c;
    case Piece::kAny: return true;
    case Piece::kDigit: return isDigit(c);
    case Piece::kAlpha: return isAlpha(c);
    case Piece::kNonAlnum: return !isAlnum(c);
    case Piece::kSet: {
      bool in = false;
      const wchar_t fc = fold(c, ignoreCase);
      for (std::size_t k = 0; k < piece.ranges.size() && !in; ++k) {
        const auto& [lo, hi] = piece.ranges[k];
        const auto& [ulo, uhi] = ignoreCase ? piece.upperRanges[k] : piece.ranges[k];
        in = (c >= lo && c <= hi) || (fc >= ulo && fc <= uhi);
      }
      return in != piece.negated;
    }
    case Piece::kStar: return false;
  }
  return false;
}

// Whole-text match of one compiled alternative (dynamic programming over
// the pattern, so no pattern makes it slow); plain is true when every piece
// is a literal.
bool matchPieces(std::wstring_view text, const std::vector<Piece>& pieces, bool plain, bool ignoreCase) {
  // A pattern of plain characters is the text itself.
  if (plain) {
    if (pieces.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (ignoreCase ? pieces[i].upper != upper(text[i]) : pieces[i].ch != text[i]) return false;
    return true;
  }
  // The two rows kept from call to call.
  thread_local std::vector<char> can, next;
  can.assign(text.size() + 1, 0);
  next.assign(text.size() + 1, 0);
  can[0] = 1;  // after no pieces, only the empty prefix is matched
  for (const Piece& piece : pieces) {
    std::fill(next.begin(), next.end(), 0);
    if (piece.kind == Piece::kStar) {
      bool any = false;
      for (std::size_t i = 0; i <= text.size(); ++i) {
        any = any || can[i];
        next[i] = any;
      }
    } else {
      for (std::size_t i = 0; i < text.size(); ++i)
        if (can[i] && pieceMatches(piece, text[i], ignoreCase)) next[i + 1] = 1;
    }
    can.swap(next);
  }
  return can[text.size()] != 0;
}

// The alternatives of a pattern: split at commas that are neither escaped
// nor inside a bracket set.
std::vector<std::wstring_view> alternatives(std::wstring_view p) {
  std::vector<std::wstring_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == L'`') {
      ++i;
    } else if (p[i] == L'[') {
      Piece skip;
      std::size_t j = i + 1;
      if (readSet(p, j, skip)) i = j - 1;
    } else if (p[i] == L',') {
      out.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(p.substr(start));
  return out;
}

}  // namespace wcmatch_detail

struct WcPattern::Compiled {
  struct Alternative {
    bool negated = false;
    bool plain = false;  // every piece a literal
    std::vector<wcmatch_detail::Piece> pieces;
  };
  std::vector<Alternative> alternatives;
};

WcPattern::WcPattern(std::wstring_view pattern) {
  auto c = std::make_unique<Compiled>();
  for (std::wstring_view alt : wcmatch_detail::alternatives(pattern)) {
    Compiled::Alternative& a = c->alternatives.emplace_back();
    if (!alt.empty() && alt[0] == L'~') {
      a.negated = true;
      alt.remove_prefix(1);
    }
    a.pieces = wcmatch_detail::compile(alt);
    a.plain = std::all_of(a.pieces.begin(), a.pieces.end(),
                          [](const wcmatch_detail::Piece& p) { return p.kind == wcmatch_detail::Piece::kLiteral; });
  }
  compiled_ = std::move(c);
}

WcPattern::~WcPattern() = default;
WcPattern::WcPattern(WcPattern&&) noexcept = default;
WcPattern& WcPattern::operator=(WcPattern&&) noexcept = default;

bool WcPattern::matches(std::wstring_view text, bool ignoreCase) const {
  for (const Compiled::Alternative& a : compiled_->alternatives)
    if (wcmatch_detail::matchPieces(text, a.pieces, a.plain, ignoreCase) != a.negated) return true;
  return false;
}

bool wcMatch(std::wstring_view text, std::wstring_view pattern, bool ignoreCase) {
  return WcPattern(pattern).matches(text, ignoreCase);
}

}  // namespace dv
