#include "nccommand.h"

#include "ads/ads.h"
#include "base/strutil.h"

int CCNCCommand::GetGNumber() const {
  if (m_Words.GetSize() == 0) return 0;
  return _wtoi(m_Words[0].GetString() + (m_Words[0].IsEmpty() ? 0 : 1));
}

int CCNCCommand::isTaperCommand() const {
  if (m_Words.GetSize() < 2 || !isACommand()) return 0;
  return isTaperACodeText(m_Words[0] + m_Words[1]);
}

int CCNCCommand::GetValue(wchar_t letter, double& value) const {
  for (INT_PTR i = 1; i < m_Words.GetSize(); ++i) {
    if (m_Words[i].GetAt(0) == letter) {
      value = _wtof(m_Words[i].GetString() + 1);
      return 1;
    }
  }
  return 0;
}

int CCNCCommand::GetXYZ(double& x, double& y, double& z) const {
  const int fx = GetValue(L'X', x);
  const int fy = GetValue(L'Y', y);
  GetValue(L'Z', z);
  return fx || fy;
}

int CCNCCommand::GetXY(double& x, double& y) const {
  double z = 0.0;
  return GetXYZ(x, y, z);
}

int CCNCCommand::GetIJ(double& i, double& j) const {
  const int fi = GetValue(L'I', i);
  const int fj = GetValue(L'J', j);
  return fi || fj;
}

int CCNCCommand::GetXYIJ(double& x, double& y, double& i, double& j) const {
  if (!GetXY(x, y)) return 0;
  return GetIJ(i, j);
}

int CCNCCommand::GetUV(double& u, double& v) const {
  const int fu = GetValue(L'U', u);
  const int fv = GetValue(L'V', v);
  return fu || fv;
}

int CCNCCommand::GetACode(double& a) const {
  if (m_Words.GetSize() < 2) return 0;
  a = _wtof(m_Words[1]);
  return 1;
}

int CCNCCommand::GetToolRadius(CString& letter, double& radius) const {
  if (m_Words.GetSize() != 2) return 0;
  letter = m_Words[1];
  const CString& w = m_Words[1];
  if (w.GetLength() < 4) return 0;
  radius = _wtof(w.Mid(2, w.GetLength() - 3)) / 2.0;
  letter = CString(w.GetAt(1));
  return 1;
}

void CCNCCommandOneLine::AddCommand(CCNCCommand&& command) {
  SetSize(GetSize() + 1);
  ElementAt(GetSize() - 1) = std::move(command);
}

int CCNCCommandOneLine::AddACodeCommand(const CString& text) {
  if (text.GetLength() < 2) return 0;
  const wchar_t c = text.GetAt(0);
  const wchar_t next = text.GetAt(1);
  const bool letter = (next >= L'A' && next <= L'Z') || (next >= L'a' && next <= L'z');
  if ((c != L'A' && c != L'T') || letter) return 0;
  CCNCCommand command;
  command.m_nType = kNCExecutable;
  command.m_Words.Add(CString(c));
  command.m_Words.Add(text.Mid(1));
  AddCommand(std::move(command));
  return 1;
}

int CCNCCommandOneLine::IsMotionGCode(const CString& text) {
  switch (_wtoi(text.GetString() + (text.IsEmpty() ? 0 : 1))) {
    case 0: case 1: case 2: case 3: case 92: case 100:
      return 1;
    default:
      return 0;
  }
}

void CCNCCommandOneLine::TakeCoordinates(std::vector<char>& taken, CCNCCommand& command) {
  for (INT_PTR k = m_Words.GetSize() - 1; k >= 0; --k) {
    if (taken[static_cast<std::size_t>(k)]) continue;
    const CString& t = m_Words[k].m_strText;
    if (t.IsEmpty()) continue;
    switch (t[0]) {
      case L'X': case L'Y': case L'Z': case L'U': case L'V': case L'I': case L'J': case L'R':
        command.m_Words.Add(t);
        taken[static_cast<std::size_t>(k)] = 1;
        break;
      default:
        break;
    }
  }
}

void CCNCCommandOneLine::BuildGCommands(std::vector<char>& taken) {
  for (INT_PTR g = 0; g < m_Words.GetSize(); ++g) {
    if (taken[static_cast<std::size_t>(g)] || !m_Words[g].isGCode()) continue;
    CCNCCommand command;
    const CString& word = m_Words[g].m_strText;
    command.m_Words.SetSize(0, m_Words.GetSize());
    command.m_Words.Add(word);
    taken[static_cast<std::size_t>(g)] = 1;
    if (IsMotionGCode(word)) TakeCoordinates(taken, command);
    command.m_nType = kNCExecutable;
    AddCommand(std::move(command));
  }
}

namespace {

CCNCCommand carried(const CString& word) {
  CCNCCommand command;
  command.m_nType = kNCCarried;
  command.m_Words.Add(word);
  return command;
}

}  // namespace

int CCNCCommandOneLine::BuildWire(const CCNCParamList& words) {
  if (&words != &m_Words) m_Words.Copy(words);
  std::vector<char> taken(static_cast<std::size_t>(m_Words.GetSize()), 0);
  if (FindG40(m_Words) >= 0) {
    const INT_PTR a = FirstTaperACodeIndex(m_Words);
    if (a >= 0) {
      AddACodeCommand(m_Words[a].m_strText);
      taken[static_cast<std::size_t>(a)] = 1;
    }
  }
  BuildGCommands(taken);
  for (INT_PTR i = 0; i < m_Words.GetSize(); ++i) {
    if (taken[static_cast<std::size_t>(i)]) continue;
    if (m_Words[i].isTaperACode()) {
      AddACodeCommand(m_Words[i].m_strText);
    } else {
      AddCommand(carried(m_Words[i].m_strText));
    }
  }
  return 1;
}

int CCNCCommandOneLine::BuildMill(const CCNCParamList& words) {
  if (&words != &m_Words) m_Words.Copy(words);
  std::vector<char> taken(static_cast<std::size_t>(m_Words.GetSize()), 0);
  if (AllGCodeParam(m_Words)) {
    CCNCCommand command;
    command.m_Words.Add(CString(L"G100"));
    TakeCoordinates(taken, command);
    command.m_nType = kNCExecutable;
    AddCommand(std::move(command));
  } else {
    BuildGCommands(taken);
  }
  // What is left, in line order: an ACode word with a word after it makes
  // one command of the two.
  std::vector<INT_PTR> left;
  for (INT_PTR i = 0; i < m_Words.GetSize(); ++i) {
    if (!taken[static_cast<std::size_t>(i)]) left.push_back(i);
  }
  for (std::size_t k = 0; k < left.size(); ++k) {
    const CCNCParam& w = m_Words[left[k]];
    if (w.isACode() && k + 1 < left.size()) {
      CCNCCommand command;
      command.m_nType = kNCToolWord;
      command.m_Words.Add(w.m_strText);
      command.m_Words.Add(m_Words[left[k + 1]].m_strText);
      AddCommand(std::move(command));
      ++k;
    } else {
      AddCommand(carried(w.m_strText));
    }
  }
  return 1;
}

int CCNCCommandOneLine::MoveTaperAfterG40() {
  if (GetSize() < 2 || !GetAt(0).isG40()) return 1;
  for (INT_PTR i = 2; i < GetSize(); ++i) {
    if (GetAt(i).isACommand()) {
      CCNCCommand moved = GetAt(i);
      RemoveAt(i);
      InsertAt(1, moved);
      break;
    }
  }
  return 1;
}

CString CCNCCommandOneLine::GetText() const {
  std::wstring text;
  for (INT_PTR i = 0; i < m_Words.GetSize(); ++i) {
    for (wchar_t c : m_Words[i].m_strText.str()) {
      text.push_back(c);
      if (c == L'%') text.push_back(L'%');
    }
  }
  return CString(text);
}

void CCNCCommandOneLine::PrintTrace() const {
  const CString text = L"\t" + GetText();
  acutPrintf(text);
}

namespace {

template <typename Build>
int splitProgram(const CCNCProgram& program, CCNCCommands& out, Build build) {
  const wchar_t* text = program.m_strText.GetString();
  const wchar_t* end = text + program.m_strText.GetLength();
  // The lines are built in place, the array sized once: a program of a
  // million lines is never copied line by line.
  const INT_PTR first = out.GetSize();
  out.SetSize(first + CountLines(program.m_strText));
  INT_PTR at = first;
  const wchar_t* lineStart = text;
  // A text after the last line feed is a last line too: files are often
  // saved without a final line feed, and that line can be a move.
  while (lineStart < end) {
    const wchar_t* lf = lineStart;
    while (lf < end && *lf != L'\n') ++lf;
    const wchar_t* lineEnd = lf < end ? lf + 1 : end;
    CCNCCommandOneLine& line = out[at++];
    ParseNCLine(line.m_Words, lineStart, lineEnd);
    build(line, line.m_Words);
    lineStart = lineEnd;
  }
  out.m_dScale = program.m_dScale;
  return 1;
}

}  // namespace

int SplitWireProgram(const CCNCProgram& program, CCNCCommands& out) {
  return splitProgram(program, out, [](CCNCCommandOneLine& l, const CCNCParamList& w) { l.BuildWire(w); });
}

int SplitMillProgram(const CCNCProgram& program, CCNCCommands& out) {
  return splitProgram(program, out, [](CCNCCommandOneLine& l, const CCNCParamList& w) { l.BuildMill(w); });
}
