#include "nctools.h"

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "mfc/afxmsgbox.h"
#include "win/codepage.h"
#include "win/safefile.h"
#include "win/winpath.h"
#include "textlines.h"
#include "workers.h"

namespace cutshape {

bool ReplaceTextFile(const CString& path, const std::vector<CString>& lines, bool lineEndAfterLast, std::string& why) {
  const std::optional<std::string> target = dv::mapPath(static_cast<const wchar_t*>(path));
  if (!target) {
    why = "no such folder";
    return false;
  }
  std::wstring text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += static_cast<const wchar_t*>(lines[i]);
    if (lineEndAfterLast || i + 1 < lines.size()) text += L"\r\n";
  }
  dv::FileError error;
  if (dv::replaceFile(*target, dv::toNarrow(text), error)) return true;
  why = error.text;
  return false;
}

bool ChangeToolLines(std::vector<CString>& lines, const CString& oldText, const CString& newText) {
  bool changed = false;
  for (CString& line : lines) {
    // A program that already holds the new text is left alone.
    if (line.Find(newText) >= 0) return false;
    if (line.Replace(oldText, newText) > 0) changed = true;
  }
  return changed;
}

namespace {

// A tool section starts at a line such as "T02 (DRILL 8.5)": the tag, not
// at the line's end, a "(" after it and the first ")" after the tag ending
// the line.
bool IsSectionHead(const CString& line, int tagAt, int tagLength) {
  if (tagAt + tagLength >= line.GetLength()) return false;
  const int open = line.Find(L'(', tagAt);
  if (open <= 0) return false;
  return line.Find(L')', tagAt) == line.GetLength() - 1;
}

bool EndsSection(const CString& line) {
  return line.Find(L"G80") >= 0 || line.Find(L"M05") >= 0 || line.Find(L"M09") >= 0;
}

}  // namespace

bool ChangeToolSectionLines(std::vector<CString>& lines, const CString& tag, const CString& oldText,
                            const CString& newText) {
  enum class State { kSearching, kInSection, kEnded } state = State::kSearching;
  bool changed = false;
  for (CString& line : lines) {
    if (state == State::kSearching) {
      const int at = line.Find(tag);
      if (at < 0) continue;
      line.TrimRight(L" \t");
      if (!IsSectionHead(line, at, tag.GetLength())) continue;
      state = State::kInSection;
      if (line.Replace(oldText, newText) > 0) changed = true;
    } else if (state == State::kInSection) {
      if (EndsSection(line)) state = State::kEnded;
      else if (line.Replace(oldText, newText) > 0) changed = true;
    }
  }
  return changed;
}

}  // namespace cutshape

using namespace cutshape;

namespace {

// The string arguments, in order; false when there are fewer than `count`
// or one of the first `count` is no string (count 0: all, at least two).
bool StringArgs(const resbuf* args, std::vector<CString>& out, std::size_t count) {
  dv::entry::ArgCursor a(args);
  for (CString text; !a.atEnd() && (count == 0 || out.size() < count); out.push_back(text))
    if (!a.text(text)) return false;
  return count == 0 ? out.size() >= 2 : out.size() == count;
}

// The rewrite of a replace tool; on failure a line naming the file, and the
// tool answers "N".
bool Rewrite(const CString& path, const std::vector<CString>& lines) {
  std::string why;
  if (ReplaceTextFile(path, lines, false, why)) return true;
  acutPrintf(L"\nCan't rewrite file: %s (%s)", static_cast<const wchar_t*>(path),
             dv::toWide(why, CP_UTF8).c_str());
  return false;
}

}  // namespace

bool ChangeToolCmd(const resbuf* args) {
  std::vector<CString> a;
  if (!StringArgs(args, a, 3)) {
    acutPrintf(L"\n Parameters error!");
    return false;
  }
  std::vector<CString> lines;
  if (!dv::ReadTextFileLines(a[2], lines)) return false;
  return ChangeToolLines(lines, a[0], a[1]) && Rewrite(a[2], lines);
}

bool ChangeToolSectionCmd(const resbuf* args) {
  std::vector<CString> a;
  if (!StringArgs(args, a, 4)) {
    acutPrintf(L"\n Parameters error!");
    return false;
  }
  std::vector<CString> lines;
  if (!dv::ReadTextFileLines(a[3], lines)) return false;
  return ChangeToolSectionLines(lines, a[0], a[1], a[2]) && Rewrite(a[3], lines);
}

void AddFilesCmd(const resbuf* args) {
  std::vector<CString> paths;
  if (!StringArgs(args, paths, 0) || paths.back().IsEmpty()) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  // Every input is read before the output is written, so an output that is
  // also an input gets that input's lines as they were.
  std::vector<CString> lines;
  for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
    if (!dv::ReadTextFileLines(paths[i], lines)) {
      CString message = L"Can't find  file: ";
      message += paths[i];
      AfxMessageBox(message);
    }
  }
  std::string why;
  if (!ReplaceTextFile(paths.back(), lines, true, why)) AfxMessageBox(L"Can't find unfold output file");
}
