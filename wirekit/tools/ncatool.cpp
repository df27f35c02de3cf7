#include "ncatool.h"

#include <cmath>
#include <cwctype>
#include <optional>
#include <utility>

#include "ads/ads.h"
#include "base/userbreak.h"
#include "entry/lispargs.h"
#include "mfc/afxmsgbox.h"
#include "toolfiles.h"
#include "workers.h"

namespace dv::wktools {

namespace {

bool beginsWithN(const std::wstring& line) { return !line.empty() && line[0] == L'N'; }

std::wstring trimBlanks(const std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  const std::size_t last = text.find_last_not_of(L" \t");
  return text.substr(first, last - first + 1);
}

// The tool of a call line: the word and the digits right after the word's
// first character.
std::wstring toolAt(const std::wstring& line, std::size_t at, const std::wstring& word) {
  std::size_t end = at + 1;
  while (end < line.size() && std::iswdigit(line[end])) ++end;
  return word + line.substr(at + 1, end - at - 1);
}

}  // namespace

std::optional<std::vector<std::wstring>> InsertNextToolCalls(const std::vector<std::wstring>& program, int mode,
                                                             const std::wstring& toolWord,
                                                             const std::wstring& closing) {
  std::vector<std::wstring> lines;
  std::vector<std::wstring> tools;
  std::vector<std::size_t> toolLines;  // 1-based, in the file
  bool numbering = false;
  std::size_t firstNumbered = 0, lastNumbered = 0;  // 1-based, 0 for none
  std::size_t width = 0;

  lines.reserve(program.size());
  for (std::size_t i = 0; i < program.size(); ++i) {
    if (dv::pollBreak()) return std::nullopt;
    std::wstring line = program[i];
    const std::size_t number = i + 1;
    if (beginsWithN(line) && !numbering && firstNumbered == 0 && i + 1 < program.size() &&
        beginsWithN(program[i + 1])) {
      numbering = true;
    }
    if (numbering && beginsWithN(line)) {
      const std::size_t blank = line.find(L' ');
      if (firstNumbered == 0) {
        firstNumbered = number;
        width = blank == std::wstring::npos ? line.size() : blank;
      }
      lastNumbered = number;
      if (blank != std::wstring::npos) line.erase(0, blank + 1);
    }
    line = trimBlanks(line);
    if (!line.empty() && line[0] != L'(') {
      const std::size_t at = toolWord.empty() ? std::wstring::npos : line.find(toolWord);
      if (at != std::wstring::npos) {
        tools.push_back(toolAt(line, at, toolWord));
        toolLines.push_back(number);
      }
    }
    lines.push_back(std::move(line));
  }
  const std::size_t trailing = numbering ? program.size() - lastNumbered : 0;

  if (!closing.empty()) {
    tools.push_back(closing == L"FIRST" && !tools.empty() ? tools.front() : closing);
    toolLines.push_back(program.size());
  }

  // Modes 2, 3 and 5 insert the next tool as a line of its own, always
  // before the next entry's line: the lines from a call up to the next
  // entry are then still the file's own, so the distances the modes compare
  // are those of the file, and each insertion lies after the one before.
  // They are listed here (the file's line each goes before, the tool) and
  // merged into the lines in one pass at the end.
  std::vector<std::pair<std::size_t, std::size_t>> inserts;
  auto insertLine = [&](std::size_t before, std::size_t entry) { inserts.emplace_back(before, entry); };
  auto appendTo = [&](std::size_t index, const std::wstring& text) {
    if (index < lines.size()) lines[index] += text;
  };

  for (std::size_t k = 0; k + 1 < tools.size(); ++k) {
    if (dv::pollBreak()) return std::nullopt;
    const std::size_t p = toolLines[k];
    const std::size_t q = toolLines[k + 1];
    const std::wstring& next = tools[k + 1];
    switch (mode) {
      case 0: appendTo(p, next); break;
      case 1: {
        std::wstring& call = lines[p - 1];
        const std::wstring& own = tools[k];
        for (std::size_t at = call.find(own); at != std::wstring::npos;
             at = call.find(own, at + own.size() + next.size())) {
          call.insert(at + own.size(), next);
        }
        break;
      }
      case 2: if (q >= p + 2) insertLine(p + 1, k + 1); break;
      case 3: if (q >= p + 1) insertLine(p, k + 1); break;
      case 4: if (q >= p + 3) appendTo(p + 1, next); break;
      case 5: if (q >= p + 4) insertLine(p + 3, k + 1); break;
      case 6: if (q >= p + 5) appendTo(p + 3, next); break;
      default: break;
    }
  }

  // The first numbered line's place once the lines are in.
  std::size_t firstIndex = firstNumbered == 0 ? 0 : firstNumbered - 1;
  std::vector<std::wstring> out;
  out.reserve(lines.size() + inserts.size());
  std::size_t nextInsert = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (dv::pollBreak()) return std::nullopt;
    for (; nextInsert < inserts.size() && inserts[nextInsert].first == i; ++nextInsert)
      out.push_back(tools[inserts[nextInsert].second]);
    if (numbering && i + 1 == firstNumbered) firstIndex = out.size();
    out.push_back(std::move(lines[i]));
  }

  if (numbering) {
    const std::size_t end = out.size() >= trailing ? out.size() - trailing : 0;
    const int digits = width > 1 ? static_cast<int>(width - 1) : 0;
    int n = 1;
    for (std::size_t i = firstIndex; i < end; ++i, ++n) {
      if (dv::pollBreak()) return std::nullopt;
      std::wstring number = std::to_wstring(n);
      if (static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), L'0');
      out[i] = L"N" + number + L" " + out[i];
    }
  }
  return out;
}

}  // namespace dv::wktools

void ParseAToolArgs(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  int mode = 0;
  if (!a.integer(mode, dv::entry::IntForm::reals)) {
    acutPrintf(L"\nParam error! ");
    return;
  }
  CString path, word, closing;
  if (!a.text(path) || !a.text(word) || !a.upperText(closing)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }

  std::vector<std::wstring> program;
  if (!dv::wktools::ReadTextLines(path, program, true)) {
    AfxMessageBox(L"File could not be opened", MB_OK);
    return;
  }
  const std::optional<std::vector<std::wstring>> changed =
      dv::wktools::InsertNextToolCalls(program, mode, static_cast<const wchar_t*>(word),
                                       static_cast<const wchar_t*>(closing));
  // The user's break leaves the program as it was (the write below would
  // abandon the replacement too).
  if (!changed || dv::breakRequested()) return;
  // The old program stays whole when the new one cannot be written.
  if (!dv::wktools::WriteTextLines(path, *changed)) AfxMessageBox(L"File could not be opened", MB_OK);
}
