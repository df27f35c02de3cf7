#include "nccommand.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "ads/ads.h"
#include "base/strutil.h"

namespace {

// The G word of a milling line of bare coordinates.
constexpr std::string_view kNCBareCoordinatesG = "G100";

// _wtoi of the text after the G.
int ncGNumber(std::string_view text) { return NCIntPrefix(text.empty() ? text : text.substr(1)); }


}  // namespace

std::string_view CNCCommandStore::LineText(std::size_t line) const {
  // The span of the line: the last whose first line is not after it.
  std::size_t span = 0;
  if (m_Spans.size() > 1) {
    const auto it = std::upper_bound(m_Spans.begin(), m_Spans.end(), line,
                                     [](std::size_t l, const Span& s) { return l < s.m_nFirstLine; });
    span = static_cast<std::size_t>(it - m_Spans.begin()) - 1;
  }
  const Span& s = m_Spans[span];
  const std::size_t spanEnd = span + 1 < m_Spans.size() ? m_Spans[span + 1].m_nFirstLine : m_Lines.size();
  const std::size_t begin = m_Lines[line].m_nOffset;
  const std::size_t end = line + 1 < spanEnd ? m_Lines[line + 1].m_nOffset : s.m_nLength;
  return {s.m_pText + begin, end - begin};
}

std::string_view CNCCommandWords::GetAt(INT_PTR i) const {
  if (i < 0 || i >= GetSize()) throw std::out_of_range("CNCCommandWords: index outside the words");
  if (m_bG100) {
    if (i == 0) return kNCBareCoordinatesG;
    --i;
  }
  const CNCCommandStore::Word w = m_pStore->WordAt(m_nFirst + static_cast<std::size_t>(i));
  return {m_pText + w.m_nOffset, w.m_nLength};
}

int CCNCCommand::GetGNumber() const { return m_Words.GetSize() == 0 ? 0 : ncGNumber(m_Words[0]); }

int CCNCCommand::isTaperCommand() const {
  if (m_Words.GetSize() < 2 || !isACommand()) return 0;
  std::string joined(m_Words[0]);
  joined += m_Words[1];
  return isTaperACodeText(std::string_view(joined));
}

int CCNCCommand::GetValue(char letter, double& value) const {
  for (INT_PTR i = 1; i < m_Words.GetSize(); ++i) {
    const std::string_view w = m_Words[i];
    if (!w.empty() && w[0] == letter) {
      value = NCRealPrefix(w.substr(1));
      return 1;
    }
  }
  return 0;
}

int CCNCCommand::GetXYZ(double& x, double& y, double& z) const {
  const int fx = GetValue('X', x);
  const int fy = GetValue('Y', y);
  GetValue('Z', z);
  return fx || fy;
}

int CCNCCommand::GetXY(double& x, double& y) const {
  double z = 0.0;
  return GetXYZ(x, y, z);
}

int CCNCCommand::GetIJ(double& i, double& j) const {
  const int fi = GetValue('I', i);
  const int fj = GetValue('J', j);
  return fi || fj;
}

int CCNCCommand::GetXYIJ(double& x, double& y, double& i, double& j) const {
  if (!GetXY(x, y)) return 0;
  return GetIJ(i, j);
}

int CCNCCommand::GetUV(double& u, double& v) const {
  const int fu = GetValue('U', u);
  const int fv = GetValue('V', v);
  return fu || fv;
}

int CCNCCommand::GetACode(double& a) const {
  if (m_Words.GetSize() < 2) return 0;
  a = NCRealPrefix(m_Words[1]);
  return 1;
}

int CCNCCommand::GetToolRadius(CString& letter, double& radius) const {
  if (m_Words.GetSize() != 2) return 0;
  // Read as wide text: the letter is the word's second character.
  const std::wstring word = dv::fromUtf8(m_Words[1]);
  const std::wstring_view w = word;
  letter = CString(w.data(), static_cast<int>(w.size()));
  if (w.size() < 4) return 0;
  radius = dv::parseRealPrefix(w.substr(2, w.size() - 3)) / 2.0;
  letter = CString(w[1]);
  return 1;
}

// ---- building -----------------------------------------------------------------------------

namespace {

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

// The place of a text inside a line's text, or false when it lies outside.
bool placeIn(std::string_view line, std::string_view text, CNCCommandStore::Word& out) {
  const auto begin = reinterpret_cast<std::uintptr_t>(line.data());
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  if (!line.data() || at < begin) return false;
  const std::uintptr_t offset = at - begin;
  if (offset > line.size() || text.size() > line.size() - offset) return false;
  out.m_nOffset = static_cast<std::uint32_t>(offset);
  out.m_nLength = static_cast<std::uint32_t>(text.size());
  return true;
}

// Builds the commands of the store's last line from the words of that line
// (views of its text, `line`): each command is appended with its words
// before the next begins, so that the arrays stay in line order.
class NCLineBuilder {
 public:
  NCLineBuilder(CNCCommandStore& store, const CNCWordA* words, INT_PTR count, std::string_view line)
      : m_Store(store), m_Words(words), m_nWords(count), m_Line(line), m_Flags(count), m_pTaken(m_Flags.get()) {}

  void BuildWire();
  void BuildMill();
  // The taper command of a word: the letter and the rest.
  bool AddACodeCommand(std::string_view text);

 private:
  void BeginCommand(int type, bool g100 = false) {
    m_Store.AddCommand({static_cast<std::uint32_t>(m_Store.WordCount()), static_cast<std::uint8_t>(type), g100});
  }
  void AddWord(std::string_view text) {
    CNCCommandStore::Word w;
    placeIn(m_Line, text, w);  // a word of the line: always inside it
    m_Store.AddWord(w);
  }
  void AddCarried(std::string_view text) {
    BeginCommand(kNCCarried);
    AddWord(text);
  }
  // Step 2 of both rule sets: one command per G word, a motion G word taking
  // every coordinate word still on the line, last first.
  void BuildGCommands();
  void TakeCoordinates();

  CNCCommandStore& m_Store;
  const CNCWordA* m_Words;
  INT_PTR m_nWords;
  std::string_view m_Line;
  NCTakenFlags m_Flags;
  char* m_pTaken;
};

bool NCLineBuilder::AddACodeCommand(std::string_view text) {
  if (text.size() < 2) return false;
  const char c = text[0];
  const char next = text[1];
  const bool letter = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z');
  if ((c != 'A' && c != 'T') || letter) return false;
  CNCCommandStore::Word w;
  if (!placeIn(m_Line, text, w)) return false;
  BeginCommand(kNCExecutable);
  m_Store.AddWord({w.m_nOffset, 1});
  m_Store.AddWord({w.m_nOffset + 1, w.m_nLength - 1});
  return true;
}

void NCLineBuilder::TakeCoordinates() {
  for (INT_PTR k = m_nWords - 1; k >= 0; --k) {
    if (m_pTaken[k] || !IsNCCoordinateWord(m_Words[k].m_Text)) continue;
    AddWord(m_Words[k].m_Text);
    m_pTaken[k] = 1;
  }
}

void NCLineBuilder::BuildGCommands() {
  for (INT_PTR g = 0; g < m_nWords; ++g) {
    if (m_pTaken[g] || !m_Words[g].isGCode()) continue;
    const std::string_view word = m_Words[g].m_Text;
    BeginCommand(kNCExecutable);
    AddWord(word);
    m_pTaken[g] = 1;
    if (CCNCCommandOneLine::IsMotionGCode(word)) TakeCoordinates();
  }
}

void NCLineBuilder::BuildWire() {
  if (FindGCodeWord(m_Words, m_nWords, std::string_view("G40")) >= 0) {
    const INT_PTR a = FirstTaperACodeIndex(m_Words, m_nWords);
    if (a >= 0) {
      AddACodeCommand(m_Words[a].m_Text);
      m_pTaken[a] = 1;
    }
  }
  BuildGCommands();
  for (INT_PTR i = 0; i < m_nWords; ++i) {
    if (m_pTaken[i]) continue;
    if (m_Words[i].isTaperACode()) AddACodeCommand(m_Words[i].m_Text);
    else AddCarried(m_Words[i].m_Text);
  }
}

void NCLineBuilder::BuildMill() {
  if (AllGCodeParam(m_Words, m_nWords)) {
    BeginCommand(kNCExecutable, true);
    TakeCoordinates();
  } else {
    BuildGCommands();
  }
  // What is left, in line order: an ACode word with a word after it makes
  // one command of the two.
  auto nextLeft = [&](INT_PTR from) {
    while (from < m_nWords && m_pTaken[from]) ++from;
    return from;
  };
  for (INT_PTR k = nextLeft(0); k < m_nWords;) {
    const CNCWordA& w = m_Words[k];
    const INT_PTR next = nextLeft(k + 1);
    if (w.isACode() && next < m_nWords) {
      BeginCommand(kNCToolWord);
      AddWord(w.m_Text);
      AddWord(m_Words[next].m_Text);
      k = nextLeft(next + 1);
    } else {
      AddCarried(w.m_Text);
      k = next;
    }
  }
}

}  // namespace

// ---- one line ------------------------------------------------------------------------------

CCNCCommandOneLine& CCNCCommandOneLine::operator=(const CCNCCommandOneLine& l) {
  if (this == &l) return *this;
  m_pStore = l.m_pStore;
  m_nLine = l.m_nLine;
  if (m_pStore) {
    m_Own.Clear();
    m_OwnText.clear();
    return *this;
  }
  m_Own = l.m_Own;
  m_OwnText = l.m_OwnText;
  // A line built from wide words views its own text: the copy views its copy.
  if (!m_Own.m_Spans.empty() && !l.m_OwnText.empty() && m_Own.m_Spans[0].m_pText == l.m_OwnText.data())
    m_Own.m_Spans[0].m_pText = m_OwnText.data();
  return *this;
}

INT_PTR CCNCCommandOneLine::GetSize() const {
  const CNCCommandStore& s = Store();
  if (m_nLine >= s.m_Lines.size()) return 0;
  return static_cast<INT_PTR>(s.CommandEnd(m_nLine) - s.m_Lines[m_nLine].m_nFirstCommand);
}

CCNCCommand CCNCCommandOneLine::GetAt(INT_PTR i) const {
  if (i < 0 || i >= GetSize()) throw std::out_of_range("CCNCCommandOneLine: index outside the commands");
  const CNCCommandStore& s = Store();
  const std::size_t c = s.m_Lines[m_nLine].m_nFirstCommand + static_cast<std::size_t>(i);
  const CNCCommandStore::Command rec = s.CommandAt(c);
  CCNCCommand command;
  command.m_nType = rec.m_nType;
  command.m_Words.m_pText = s.LineText(m_nLine).data();
  command.m_Words.m_pStore = &s;
  command.m_Words.m_nFirst = rec.m_nFirstWord;
  command.m_Words.m_nCount = static_cast<std::uint32_t>(s.WordEnd(c) - rec.m_nFirstWord);
  command.m_Words.m_bG100 = rec.m_bG100;
  return command;
}

void CCNCCommandOneLine::MakeOwn() {
  if (!m_pStore) {
    if (m_Own.m_Lines.empty()) {
      m_Own.m_Spans.emplace_back();
      m_Own.m_Lines.emplace_back();
    }
    return;
  }
  const CNCCommandStore& from = *m_pStore;
  const std::string_view text = from.LineText(m_nLine);
  CNCCommandStore own;
  own.m_Spans.push_back({0, text.data(), static_cast<std::uint32_t>(text.size())});
  own.m_Lines.emplace_back();
  const std::size_t first = from.m_Lines[m_nLine].m_nFirstCommand, end = from.CommandEnd(m_nLine);
  for (std::size_t c = first; c < end; ++c) own.AppendCommand(from, c);
  m_Own = std::move(own);
  m_OwnText.clear();
  m_pStore = nullptr;
  m_nLine = 0;
}

void CCNCCommandOneLine::BuildFromWide(const CCNCParamList& words, bool mill) {
  m_pStore = nullptr;
  m_nLine = 0;
  m_Own.Clear();
  m_OwnText.clear();
  // The text from the first word to the end of the last (the words are in
  // order in one text), as UTF-8, and each word's place in it.
  std::vector<std::pair<std::size_t, std::size_t>> places;
  places.reserve(static_cast<std::size_t>(words.GetSize()));
  const wchar_t* at = words.GetSize() > 0 ? words[0].m_Text.data() : nullptr;
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    const std::wstring_view w = words[i].m_Text;
    m_OwnText += dv::toUtf8(std::wstring_view(at, static_cast<std::size_t>(w.data() - at)));
    const std::size_t offset = m_OwnText.size();
    m_OwnText += dv::toUtf8(w);
    places.emplace_back(offset, m_OwnText.size() - offset);
    at = w.data() + w.size();
  }
  std::vector<CNCWordA> narrow;
  narrow.reserve(places.size());
  for (std::size_t i = 0; i < places.size(); ++i)
    narrow.emplace_back(std::string_view(m_OwnText).substr(places[i].first, places[i].second),
                        words[static_cast<INT_PTR>(i)].m_nKind);
  CNCCommandStore::Span span;
  if (!m_OwnText.empty()) {
    span.m_pText = m_OwnText.data();
    span.m_nLength = static_cast<std::uint32_t>(m_OwnText.size());
  }
  m_Own.m_Spans.push_back(span);
  m_Own.m_Lines.emplace_back();
  NCLineBuilder builder(m_Own, narrow.data(), static_cast<INT_PTR>(narrow.size()), m_OwnText);
  if (mill) builder.BuildMill();
  else builder.BuildWire();
}

int CCNCCommandOneLine::BuildWire(const CCNCParamList& words) {
  BuildFromWide(words, false);
  return 1;
}

int CCNCCommandOneLine::BuildMill(const CCNCParamList& words) {
  BuildFromWide(words, true);
  return 1;
}

int CCNCCommandOneLine::AddACodeCommand(std::string_view text) {
  MakeOwn();
  CNCCommandStore::Span& span = m_Own.m_Spans.back();
  if (!span.m_pText) {  // a line without words yet takes the word's text
    span.m_pText = text.data();
    span.m_nLength = static_cast<std::uint32_t>(text.size());
  }
  return NCLineBuilder(m_Own, nullptr, 0, m_Own.LineText(0)).AddACodeCommand(text) ? 1 : 0;
}

int CCNCCommandOneLine::IsMotionGCode(std::string_view text) {
  switch (ncGNumber(text)) {
    case 0: case 1: case 2: case 3: case 92: case 100:
      return 1;
    default:
      return 0;
  }
}

int CCNCCommandOneLine::MoveTaperAfterG40() {
  const INT_PTR n = GetSize();
  if (n < 2 || !GetAt(0).isG40()) return 1;
  INT_PTR moved = -1;
  for (INT_PTR i = 2; i < n && moved < 0; ++i) {
    if (GetAt(i).isACommand()) moved = i;
  }
  if (moved < 0) return 1;
  MakeOwn();
  // The commands again in their new order, each with its words.
  std::vector<std::size_t> order;
  order.push_back(0);
  order.push_back(static_cast<std::size_t>(moved));
  for (INT_PTR i = 1; i < n; ++i) {
    if (i != moved) order.push_back(static_cast<std::size_t>(i));
  }
  CNCCommandStore re;
  re.m_Spans = m_Own.m_Spans;
  re.m_Lines.push_back(m_Own.m_Lines[0]);
  for (const std::size_t c : order) re.AppendCommand(m_Own, c);
  m_Own = std::move(re);
  return 1;
}

CString CCNCCommandOneLine::GetText() const {
  const CNCCommandStore& s = Store();
  if (m_nLine >= s.m_Lines.size()) return CString();
  const std::string_view line = s.LineText(m_nLine);
  if (line.empty()) return CString();
  // The words of the wide line, as the line API cuts it.
  const std::wstring wide = dv::fromUtf8(line);
  CCNCParamList words;
  ParseNCLine(words, wide.data(), wide.data() + wide.size());
  std::wstring text;
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    for (wchar_t c : words[i].m_Text) {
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

// ---- the program ---------------------------------------------------------------------------

CCNCCommandOneLine CCNCCommands::GetAt(INT_PTR i) const {
  if (i < 0 || i >= GetSize()) throw std::out_of_range("CCNCCommands: index outside the lines");
  return CCNCCommandOneLine(&m_Store, static_cast<std::size_t>(i));
}

// Splits program texts into the flat arrays of a program.
class CNCProgramSplitter {
 public:
  template <typename Build>
  static int Split(std::shared_ptr<const std::string> program, double scale, CCNCCommands& out, Build build) {
    // The lines' words view the text: the program keeps it.
    out.m_Texts.push_back(program);
    CNCCommandStore& store = out.m_Store;
    const char* text = program->data();
    const char* end = text + program->size();
    // The arrays are sized once: a word begins at a letter or a "(", but
    // for at most one word of no kind a line, and every command but the
    // G100 of a bare milling line holds a word. Growing them as they fill
    // would copy and touch twice the memory; what is reserved and never
    // used is never touched.
    // The lines (as CountLines counts them) and that bound, in one pass.
    std::size_t lines = text < end && end[-1] != '\n' ? 1 : 0;
    std::size_t starts = 0;
    for (const char* p = text; p < end; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p | 0x20);  // lower case for letters
      starts += (c >= 'a' && c <= 'z') || *p == '(' ? 1 : 0;
      lines += *p == '\n' ? 1 : 0;
    }
    const std::size_t wordBound = starts + lines;
    store.m_Lines.reserve(store.m_Lines.size() + lines);
    store.ReserveWords(store.WordCount() + wordBound);
    store.ReserveCommands(store.CommandCount() + wordBound + lines);
    store.m_Spans.push_back({static_cast<std::uint32_t>(store.m_Lines.size()), text,
                             static_cast<std::uint32_t>(end - text)});
    // Each line is tokenised into one reused list.
    std::vector<CNCWordA> words;
    const char* lineStart = text;
    // A text after the last line feed is a last line too: files are often
    // saved without a final line feed, and that line can be a move.
    while (lineStart < end) {
      const auto* lf = static_cast<const char*>(std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart)));
      const char* lineEnd = lf ? lf + 1 : end;
      words.clear();
      TokenizeNCLine(lineStart, lineEnd, [&](const char* p, const char* q, NCWordKind kind) {
        words.emplace_back(std::string_view(p, static_cast<std::size_t>(q - p)), kind);
      });
      store.m_Lines.push_back({static_cast<std::uint32_t>(lineStart - text),
                               static_cast<std::uint32_t>(store.CommandCount())});
      NCLineBuilder builder(store, words.data(), static_cast<INT_PTR>(words.size()),
                            std::string_view(lineStart, static_cast<std::size_t>(lineEnd - lineStart)));
      build(builder);
      lineStart = lineEnd;
    }
    out.m_dScale = scale;
    return 1;
  }
};

namespace {

void buildWireLine(NCLineBuilder& line) { line.BuildWire(); }
void buildMillLine(NCLineBuilder& line) { line.BuildMill(); }

// The program's text as UTF-8: the wide text encoded, or the UTF-8 text the
// record holds (moved out of it when it is handed over).
std::shared_ptr<const std::string> programText(const CCNCProgram& program) {
  if (!program.m_strText.IsEmpty()) return std::make_shared<const std::string>(dv::toUtf8(program.m_strText.str()));
  return std::make_shared<const std::string>(program.m_strUtf8);
}
std::shared_ptr<const std::string> programText(CCNCProgram&& program) {
  if (!program.m_strText.IsEmpty()) return programText(static_cast<const CCNCProgram&>(program));
  return std::make_shared<const std::string>(std::move(program.m_strUtf8));
}

}  // namespace

int SplitWireProgram(const CCNCProgram& program, CCNCCommands& out) {
  return CNCProgramSplitter::Split(programText(program), program.m_dScale, out, buildWireLine);
}

int SplitWireProgram(CCNCProgram&& program, CCNCCommands& out) {
  const double scale = program.m_dScale;
  return CNCProgramSplitter::Split(programText(std::move(program)), scale, out, buildWireLine);
}

int SplitMillProgram(const CCNCProgram& program, CCNCCommands& out) {
  return CNCProgramSplitter::Split(programText(program), program.m_dScale, out, buildMillLine);
}

int SplitMillProgram(CCNCProgram&& program, CCNCCommands& out) {
  const double scale = program.m_dScale;
  return CNCProgramSplitter::Split(programText(std::move(program)), scale, out, buildMillLine);
}
