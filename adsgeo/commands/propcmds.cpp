#include "propcmds.h"

#include <cstddef>
#include <string>

#include "adsbase.h"
#include "adsentity.h"
#include "adsoldpline.h"
#include "adspline.h"
#include "adsrecord.h"
#include "ads/ads.h"
#include "lisptable.h"
#include "ncsim/nctext.h"

namespace {

// The set walks: the set taken over, each member visited in set order.
template <class Visit>
int forEachMember(const ads_name set, Visit visit) {
  CAdsSelectionSets members;
  if (members.AddSS(CAdsName(set)) != RTNORM) return RTERROR;
  const long n = members.Length();
  for (long i = 0; i < n; ++i) visit(members[i]);
  return RTNORM;
}

// Characters that end a LISP symbol or start something else when read.
bool endsSymbol(wchar_t c) {
  return c <= L' ' || c == L'(' || c == L')' || c == L'\'' || c == L'"' || c == L';' || c == L'`' || c == L'|';
}

bool isLispDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Digits from `at` on; answers how many.
std::size_t digitsAt(const std::wstring& text, std::size_t& at) {
  const std::size_t from = at;
  while (at < text.size() && isLispDigit(text[at])) ++at;
  return at - from;
}

// A decimal number as the reader takes one: a sign, digits with a point
// (digits on at least one side) and an exponent.
bool isNumber(const std::wstring& text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) ++at;
  std::size_t digits = digitsAt(text, at);
  if (at < text.size() && text[at] == L'.') {
    ++at;
    digits += digitsAt(text, at);
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == L'e' || text[at] == L'E')) {
    ++at;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) ++at;
    if (digitsAt(text, at) == 0) return false;
  }
  return at == text.size();
}

// A name the reader takes as a symbol that setq may set: no character that
// ends a symbol, not a number, not "." and not T or nil.
bool isPlainSymbol(const std::wstring& word) {
  if (word.empty() || word == L".") return false;
  for (wchar_t c : word) {
    if (endsSymbol(c)) return false;
  }
  if (isNumber(word)) return false;
  CString upper(word.c_str());
  upper.MakeUpper();
  return upper != L"T" && upper != L"NIL";
}

std::wstring lispString(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

// One input line as LISP source (without its line feed); `comment` says
// whether it came out as a comment (which needs a line feed after it).
std::wstring setqLine(const std::wstring& line, bool& comment) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != L' ' && line[end] != L'\t') ++end;
  const std::wstring word = line.substr(0, end);
  comment = !isPlainSymbol(word);
  if (comment) return L";" + line;
  std::size_t at = end;
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  const std::wstring rest = line.substr(at);
  return word + L" " + (isNumber(rest) ? rest : lispString(rest));
}

// The call's argument list, released when the entry function ends.
class PropArgs {
 public:
  PropArgs() : m_list(acedGetArgs()) {}
  ~PropArgs() {
    if (m_list) acutRelRb(m_list);
  }
  PropArgs(const PropArgs&) = delete;
  PropArgs& operator=(const PropArgs&) = delete;
  resbuf* first() const { return m_list; }

 private:
  resbuf* m_list;
};

}  // namespace

int RemoveXDataInSet(const ads_name set, const CString& pattern) {
  return forEachMember(set, [&](const CAdsName& name) {
    CAdsResbufEntity entity;
    if (entity.init(name, 1) && !entity.IsNULL()) entity.RemoveXDataEx(pattern);
  });
}

int SetLinetypeScaleInSet(const ads_name set, double scale) {
  return forEachMember(set, [&](const CAdsName& name) {
    CAdsResbufEntity entity;
    if (!entity.init(name, 0) || entity.IsNULL()) return;
    entity.SetLineTypeScale(scale);
    entity.Modify();
  });
}

int ConvertOldPolylines(const ads_name set) {
  return forEachMember(set, [&](const CAdsName& name) {
    CAdsResbufEntity probe;
    if (!probe.init(name, 0) || !probe.isPolyline()) return;
    CAdsResbufOldPolyline old;
    if (!old.init(CAdsEntity(name), 1) || old.IsNULL()) return;
    CAdsResbufPolyline made;
    CAdsEntity entity;
    if (made.Create(old, entity) == RTNORM) {
      old.Del();
    } else if (!entity.IsNull()) {
      // Made but not written whole: the default outline goes again.
      entity.Del();
    }
  });
}

int ApplyDimensionStyle(const ads_name entity) {
  CAdsResbufDimension dimension;
  if (!dimension.init(CAdsName(entity), 1) || !dimension.isDimension()) return 0;
  const CString styleName = dimension.getDimStyleName();
  CAdsResbufTableDIMSTYLE table;
  CAdsResbufDimStyleTableRecord style;
  style.Attach(table.Search(styleName, 0), 1);
  style.setToCurence();
  dimension.setOverrideToSystemVariable();
  return 1;
}

CString SetqSourceOf(const CString& text) {
  const std::wstring& all = text.str();
  std::wstring out = L"(setq \n";
  std::size_t start = 0;
  bool lastWasComment = false;
  while (start < all.size()) {
    std::size_t end = all.find(L'\n', start);
    const bool hasFeed = end != std::wstring::npos;
    if (!hasFeed) end = all.size();
    out += setqLine(all.substr(start, end - start), lastWasComment);
    if (hasFeed) out += L'\n';
    start = end + 1;
    // A comment on the last line would swallow the closing parenthesis.
    if (!hasFeed && lastWasComment) out += L'\n';
  }
  out += L")\n";
  return CString(out.c_str());
}

int TextToSetqFile(const CString& inputPath, const CString& outputPath) {
  // An input that cannot be read (its box shown) leaves the output alone:
  // writing would only replace the file with an empty setq.
  CString text;
  if (!ReadTextFile(text, inputPath)) return -1;
  const int lines = CountLines(text);
  if (!WriteTextFile(SetqSourceOf(text), outputPath)) return -1;
  return lines;
}

// ---- entry functions ---------------------------------------------------------------------

int LispDelXData() {
  const PropArgs list;
  dv::entry::ArgCursor args(list.first());
  ads_name set;
  CString pattern;
  if (!args.selectionSet(set) || !args.text(pattern)) return RTERROR;
  return RemoveXDataInSet(set, pattern);
}

int LispPartLts() {
  const PropArgs list;
  dv::entry::ArgCursor args(list.first());
  ads_name set;
  double scale = 0.0;
  if (!CheckedSet(args, set) || !CheckedReal(args, scale)) return RTERROR;
  SetLinetypeScaleInSet(set, scale);
  return RTNORM;
}

int LispIPolyline() {
  const PropArgs list;
  dv::entry::ArgCursor args(list.first());
  ads_name set;
  if (!CheckedSet(args, set)) return RTERROR;
  ConvertOldPolylines(set);
  return RTNORM;
}

int LispDimension() {
  const PropArgs list;
  dv::entry::ArgCursor args(list.first());
  ads_name dimension;
  if (!CheckedEntity(args, dimension)) return RTERROR;
  ApplyDimensionStyle(dimension);
  return RTNORM;
}

int LispDorvaneAtol() {
  const PropArgs list;
  dv::entry::ArgCursor args(list.first());
  CString input, output;
  if (!CheckedText(args, input) || !CheckedText(args, output)) return RTERROR;
  const int lines = TextToSetqFile(input, output);
  acedRetInt(lines < 0 ? 0 : lines);
  return RTNORM;
}
