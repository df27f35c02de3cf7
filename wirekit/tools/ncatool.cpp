#include "ncatool.h"

#include <cmath>
#include <cwctype>

#include "ads/ads.h"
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

std::vector<std::wstring> InsertNextToolCalls(const std::vector<std::wstring>& program, int mode,
                                              const std::wstring& toolWord, const std::wstring& closing) {
  std::vector<std::wstring> lines;
  std::vector<std::wstring> tools;
  std::vector<std::size_t> toolLines;  // 1-based
  bool numbering = false;
  std::size_t firstNumbered = 0, lastNumbered = 0;  // 1-based, 0 for none
  std::size_t width = 0;

  for (std::size_t i = 0; i < program.size(); ++i) {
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

  std::size_t firstIndex = firstNumbered == 0 ? 0 : firstNumbered - 1;  // its current position
  auto insertLine = [&](std::size_t index, std::size_t k, const std::wstring& text) {
    if (index > lines.size()) return;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), text);
    if (numbering && index <= firstIndex) ++firstIndex;
    for (std::size_t later = k + 1; later < toolLines.size(); ++later) ++toolLines[later];
  };
  auto appendTo = [&](std::size_t index, const std::wstring& text) {
    if (index < lines.size()) lines[index] += text;
  };

  for (std::size_t k = 0; k + 1 < tools.size(); ++k) {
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
      case 2: if (q >= p + 2) insertLine(p + 1, k, next); break;
      case 3: if (q >= p + 1) insertLine(p, k, next); break;
      case 4: if (q >= p + 3) appendTo(p + 1, next); break;
      case 5: if (q >= p + 4) insertLine(p + 3, k, next); break;
      case 6: if (q >= p + 5) appendTo(p + 3, next); break;
      default: break;
    }
  }

  if (numbering) {
    const std::size_t end = lines.size() >= trailing ? lines.size() - trailing : 0;
    const int digits = width > 1 ? static_cast<int>(width - 1) : 0;
    int n = 1;
    for (std::size_t i = firstIndex; i < end; ++i, ++n) {
      std::wstring number = std::to_wstring(n);
      if (static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), L'0');
      lines[i] = L"N" + number + L" " + lines[i];
    }
  }
  return lines;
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
  const std::vector<std::wstring> changed =
      dv::wktools::InsertNextToolCalls(program, mode, static_cast<const wchar_t*>(word),
                                       static_cast<const wchar_t*>(closing));
  // The old program stays whole when the new one cannot be written.
  if (!dv::wktools::WriteTextLines(path, changed)) AfxMessageBox(L"File could not be opened", MB_OK);
}
