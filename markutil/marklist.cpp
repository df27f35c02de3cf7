#include "marklist.h"

#include <map>
#include <optional>
#include <string>

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "tools.h"
#include "win/safefile.h"
#include "win/winpath.h"

namespace {

int LowByte(ACHAR ch) { return ch & 0xFF; }

// Group A of order 1: a first word of one character, or one whose second
// character is a digit. An empty first word (a line that starts with a
// space, an empty line) has no second character and goes to group B.
bool IsGroupA(const CString& word) {
  if (word.GetLength() == 1) return true;
  if (word.GetLength() < 2) return false;
  const int digit = LowByte(word[1]) - '0';
  return digit >= 0 && digit <= 9;
}

// The line with its last characters replaced by the count.
CString WithCount(const CString& line, UINT count) {
  const CString digits(std::to_wstring(count).c_str());
  if (line.GetLength() < digits.GetLength()) return digits;
  return line.Left(line.GetLength() - digits.GetLength()) + digits;
}

}  // namespace

int CNCFile::ReadLines() {
  m_pLines->RemoveAll();
  // The whole file at once: a regular file of a text's size only.
  const std::optional<std::string> path = dv::mapPath(m_strPath.GetString());
  std::string bytes;
  dv::FileError error;
  if (!path || !dv::readRegularFile(*path, dv::kMaxTextFileBytes, bytes, error)) return 0;
  CString line;
  bool open = false;  // bytes read since the last line feed
  for (const char byte : bytes) {
    if (byte == '\n') {
      m_pLines->Add(line);
      line.Empty();
      open = false;
      continue;
    }
    open = true;
    if (byte != '\t') line += static_cast<ACHAR>(static_cast<unsigned char>(byte));
  }
  if (open) m_pLines->Add(line);
  return static_cast<int>(m_pLines->GetSize());
}

CString GetFirstWord(const CString& line) {
  for (int i = 0; i < line.GetLength(); ++i)
    if (LowByte(line[i]) == 0x20) return line.Left(i);
  return line;
}

bool IsWordNotLess(const CString& a, const CString& b) {
  const int n = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
  for (int i = 0; i < n; ++i) {
    const auto x = static_cast<signed char>(LowByte(a[i]));
    const auto y = static_cast<signed char>(LowByte(b[i]));
    if (x != y) return x > y;
  }
  return a.GetLength() >= b.GetLength();
}

void SortByFirstWord(CStringArray& lines) {
  CStringArray sorted;
  for (const CString& line : lines) {
    const CString word = GetFirstWord(line);
    INT_PTR at = sorted.GetSize();
    for (INT_PTR j = 0; j < sorted.GetSize(); ++j) {
      if (!IsWordNotLess(word, GetFirstWord(sorted[j]))) {
        at = j;
        break;
      }
    }
    sorted.InsertAt(at, line);
  }
  lines.Copy(sorted);
}

bool WriteLinesNarrow(const CString& path, const CStringArray& lines) {
  std::string bytes;
  for (const CString& line : lines) {
    // Written as bytes: a line may hold any byte the input held, NUL too.
    bytes += ToNarrowString(line);
    bytes += "\r\n";
  }
  const std::optional<std::string> target = dv::mapPath(path.GetString());
  dv::FileError error;
  return target && dv::replaceFile(*target, bytes, error);
}

namespace {

int Tally(int mode) {
  const CString input = InstallFilePath(L"Lintxt.txt");
  const CString output = InstallFilePath(L"Louttxt.txt");
  if (input.IsEmpty()) return 0;

  CStringArray lines;
  CNCFile reader(input, &lines);
  if (reader.ReadLines() == 0) return 0;

  // Distinct lines in first-seen order, each with its number of
  // occurrences (lines compare exactly, case included).
  CStringArray distinct;
  std::map<std::wstring, UINT> counts;
  for (const CString& line : lines) {
    auto [it, added] = counts.try_emplace(line.str(), 0u);
    if (added) distinct.Add(line);
    ++it->second;
  }

  if (mode == 1) {
    CStringArray groupA, groupB;
    for (const CString& line : distinct) (IsGroupA(GetFirstWord(line)) ? groupA : groupB).Add(line);
    SortByFirstWord(groupA);
    SortByFirstWord(groupB);
    distinct.Copy(groupA);
    distinct.Append(groupB);
  } else if (mode == 2) {
    SortByFirstWord(distinct);
  }

  for (INT_PTR i = 0; i < distinct.GetSize(); ++i) distinct[i] = WithCount(distinct[i], counts[distinct[i].str()]);

  // A file that cannot be written stays as it was; the tally still
  // answers 1.
  WriteLinesNarrow(output, distinct);
  return 1;
}

}  // namespace

int mark_list(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  if (a.atEnd()) return RTERROR;
  int count = 0;
  if (!a.is(RTSHORT) || !a.integer(count, dv::entry::IntForm::whole)) {
    ReportWrongArgument(L"Argument should be an int");
    return RTERROR;
  }
  return Tally(count);
}
