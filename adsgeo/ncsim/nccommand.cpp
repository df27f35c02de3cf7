#include "nccommand.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "ads/ads.h"
#include "base/strutil.h"

namespace {

// _wtoi of the text after the G: a G word as the tokeniser makes it (G and
// a few digits) is read here, anything else by the runtime's rule.
int ncGNumber(std::wstring_view text) {
  const std::wstring_view digits = text.empty() ? text : text.substr(1);
  if (digits.size() > 9) return dv::parseIntPrefix(digits);
  int n = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return dv::parseIntPrefix(digits);
    n = n * 10 + static_cast<int>(c - L'0');
  }
  return n;
}

}  // namespace

std::wstring_view CNCCommandWords::GetAt(INT_PTR i) const {
  if (i < 0 || i >= m_nCount) throw std::out_of_range("CNCCommandWords: index outside the words");
  return i < kInPlace ? m_InPlace[static_cast<std::size_t>(i)] : m_More[static_cast<std::size_t>(i - kInPlace)];
}

void CNCCommandWords::Add(std::wstring_view word) {
  if (m_nCount < kInPlace) m_InPlace[static_cast<std::size_t>(m_nCount)] = word;
  else m_More.push_back(word);
  ++m_nCount;
}

void CNCCommandWords::RemoveAll() {
  m_More.clear();
  m_nCount = 0;
}

int CCNCCommand::GetGNumber() const { return m_Words.GetSize() == 0 ? 0 : ncGNumber(m_Words[0]); }

int CCNCCommand::isTaperCommand() const {
  if (m_Words.GetSize() < 2 || !isACommand()) return 0;
  std::wstring joined(m_Words[0]);
  joined += m_Words[1];
  return isTaperACodeText(joined);
}

int CCNCCommand::GetValue(wchar_t letter, double& value) const {
  for (INT_PTR i = 1; i < m_Words.GetSize(); ++i) {
    const std::wstring_view w = m_Words[i];
    if (!w.empty() && w[0] == letter) {
      value = dv::parseRealPrefix(w.substr(1));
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
  a = dv::parseRealPrefix(m_Words[1]);
  return 1;
}

int CCNCCommand::GetToolRadius(CString& letter, double& radius) const {
  if (m_Words.GetSize() != 2) return 0;
  const std::wstring_view w = m_Words[1];
  letter = CString(w.data(), static_cast<int>(w.size()));
  if (w.size() < 4) return 0;
  radius = dv::parseRealPrefix(w.substr(2, w.size() - 3)) / 2.0;
  letter = CString(w[1]);
  return 1;
}

void CCNCCommandOneLine::AddCommand(CCNCCommand&& command) { Add(command); }

int CCNCCommandOneLine::AddACodeCommand(std::wstring_view text) {
  if (text.size() < 2) return 0;
  const wchar_t c = text[0];
  const wchar_t next = text[1];
  const bool letter = (next >= L'A' && next <= L'Z') || (next >= L'a' && next <= L'z');
  if ((c != L'A' && c != L'T') || letter) return 0;
  CCNCCommand command;
  command.m_nType = kNCExecutable;
  command.m_Words.Add(text.substr(0, 1));
  command.m_Words.Add(text.substr(1));
  AddCommand(std::move(command));
  return 1;
}

int CCNCCommandOneLine::IsMotionGCode(std::wstring_view text) {
  switch (ncGNumber(text)) {
    case 0: case 1: case 2: case 3: case 92: case 100:
      return 1;
    default:
      return 0;
  }
}

void CCNCCommandOneLine::TakeCoordinates(char* taken, CCNCCommand& command) {
  for (INT_PTR k = m_Words.GetSize() - 1; k >= 0; --k) {
    if (taken[k] || !IsNCCoordinateWord(m_Words[k].m_Text)) continue;
    command.m_Words.Add(m_Words[k].m_Text);
    taken[k] = 1;
  }
}

void CCNCCommandOneLine::BuildGCommands(char* taken) {
  for (INT_PTR g = 0; g < m_Words.GetSize(); ++g) {
    if (taken[g] || !m_Words[g].isGCode()) continue;
    CCNCCommand command;
    const std::wstring_view word = m_Words[g].m_Text;
    command.m_Words.Add(word);
    taken[g] = 1;
    if (IsMotionGCode(word)) TakeCoordinates(taken, command);
    command.m_nType = kNCExecutable;
    AddCommand(std::move(command));
  }
}

namespace {

// The G word of a milling line of bare coordinates.
constexpr std::wstring_view kNCBareCoordinatesG = L"G100";

CCNCCommand ncCarriedCommand(std::wstring_view word) {
  CCNCCommand command;
  command.m_nType = kNCCarried;
  command.m_Words.Add(word);
  return command;
}

// One flag per word of a line, on the stack for any usual line.
class NCTakenFlags {
 public:
  explicit NCTakenFlags(INT_PTR n) {
    if (n > static_cast<INT_PTR>(sizeof m_Small)) m_Big.assign(static_cast<std::size_t>(n), 0);
  }
  char* get() { return m_Big.empty() ? m_Small : m_Big.data(); }

 private:
  char m_Small[64] = {};
  std::vector<char> m_Big;
};

// The number of commands a line's words make, or at most make (a milling
// tool word takes the word after it): every word is a command of its own,
// but the coordinate words go into the first motion G command, and a
// milling line of bare coordinates adds its G100.
INT_PTR commandCountBound(const CCNCParamList& words, bool bareCoordinatesG100) {
  INT_PTR coordinates = 0;
  bool motion = bareCoordinatesG100;
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    const CCNCParam& w = words[i];
    if (IsNCCoordinateWord(w.m_Text)) ++coordinates;
    else if (!motion && w.isGCode() && CCNCCommandOneLine::IsMotionGCode(w.m_Text)) motion = true;
  }
  return words.GetSize() - (motion ? coordinates : 0) + (bareCoordinatesG100 ? 1 : 0);
}

}  // namespace

int CCNCCommandOneLine::BuildWire(const CCNCParamList& words) {
  if (&words != &m_Words) m_Words.Copy(words);
  SetSize(GetSize(), commandCountBound(m_Words, false));
  NCTakenFlags flags(m_Words.GetSize());
  char* taken = flags.get();
  if (FindG40(m_Words) >= 0) {
    const INT_PTR a = FirstTaperACodeIndex(m_Words);
    if (a >= 0) {
      AddACodeCommand(m_Words[a].m_Text);
      taken[a] = 1;
    }
  }
  BuildGCommands(taken);
  for (INT_PTR i = 0; i < m_Words.GetSize(); ++i) {
    if (taken[i]) continue;
    if (m_Words[i].isTaperACode()) {
      AddACodeCommand(m_Words[i].m_Text);
    } else {
      AddCommand(ncCarriedCommand(m_Words[i].m_Text));
    }
  }
  return 1;
}

int CCNCCommandOneLine::BuildMill(const CCNCParamList& words) {
  if (&words != &m_Words) m_Words.Copy(words);
  const bool bare = AllGCodeParam(m_Words) != 0;
  SetSize(GetSize(), commandCountBound(m_Words, bare));
  NCTakenFlags flags(m_Words.GetSize());
  char* taken = flags.get();
  if (bare) {
    CCNCCommand command;
    command.m_Words.Add(kNCBareCoordinatesG);
    TakeCoordinates(taken, command);
    command.m_nType = kNCExecutable;
    AddCommand(std::move(command));
  } else {
    BuildGCommands(taken);
  }
  // What is left, in line order: an ACode word with a word after it makes
  // one command of the two.
  auto nextLeft = [&](INT_PTR from) {
    while (from < m_Words.GetSize() && taken[from]) ++from;
    return from;
  };
  for (INT_PTR k = nextLeft(0); k < m_Words.GetSize();) {
    const CCNCParam& w = m_Words[k];
    const INT_PTR next = nextLeft(k + 1);
    if (w.isACode() && next < m_Words.GetSize()) {
      CCNCCommand command;
      command.m_nType = kNCToolWord;
      command.m_Words.Add(w.m_Text);
      command.m_Words.Add(m_Words[next].m_Text);
      AddCommand(std::move(command));
      k = nextLeft(next + 1);
    } else {
      AddCommand(ncCarriedCommand(w.m_Text));
      k = next;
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
    for (wchar_t c : m_Words[i].m_Text) {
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
int ncSplitProgram(std::shared_ptr<const CString> program, double scale, CCNCCommands& out, Build build) {
  // The lines' words view the text: the program keeps it.
  out.m_Texts.push_back(program);
  const wchar_t* text = program->GetString();
  const wchar_t* end = text + program->GetLength();
  // The lines are built in place, the array sized once: a program of a
  // million lines is never copied line by line.
  const INT_PTR first = out.GetSize();
  out.SetSize(first + CountLines(*program));
  INT_PTR at = first;
  // Each line is tokenised into one reused list, then kept at its size.
  CCNCParamList words;
  const wchar_t* lineStart = text;
  // A text after the last line feed is a last line too: files are often
  // saved without a final line feed, and that line can be a move.
  while (lineStart < end) {
    const wchar_t* lf = lineStart;
    while (lf < end && *lf != L'\n') ++lf;
    const wchar_t* lineEnd = lf < end ? lf + 1 : end;
    words.RemoveAll();
    ParseNCLine(words, lineStart, lineEnd);
    build(out[at++], words);
    lineStart = lineEnd;
  }
  out.m_dScale = scale;
  return 1;
}

void buildWireLine(CCNCCommandOneLine& line, const CCNCParamList& words) { line.BuildWire(words); }
void buildMillLine(CCNCCommandOneLine& line, const CCNCParamList& words) { line.BuildMill(words); }

}  // namespace

int SplitWireProgram(const CCNCProgram& program, CCNCCommands& out) {
  return ncSplitProgram(std::make_shared<const CString>(program.m_strText), program.m_dScale, out, buildWireLine);
}

int SplitWireProgram(CCNCProgram&& program, CCNCCommands& out) {
  return ncSplitProgram(std::make_shared<const CString>(std::move(program.m_strText)), program.m_dScale, out,
                      buildWireLine);
}

int SplitMillProgram(const CCNCProgram& program, CCNCCommands& out) {
  return ncSplitProgram(std::make_shared<const CString>(program.m_strText), program.m_dScale, out, buildMillLine);
}

int SplitMillProgram(CCNCProgram&& program, CCNCCommands& out) {
  return ncSplitProgram(std::make_shared<const CString>(std::move(program.m_strText)), program.m_dScale, out,
                      buildMillLine);
}
