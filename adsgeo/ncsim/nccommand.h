#pragma once
// The NC command model: each NC line becomes an ordered list of commands
// (a G code with its coordinate words, a taper or tool word, or one word
// carried but not executed), and the program is the list of its lines.
// BuildWire holds the wire-cut rules, BuildMill the milling rules.
//
// The model is flat: lines, commands and words are kept in flat arrays
// (CNCCommandStore), a command being a run of words and a line a run of
// commands, and a word is a place in its line's text. A program of a
// million lines is so a few arrays beside its text, with nothing allocated
// a line. The text is held as UTF-8, a byte a character in any usual
// program; the words are read as the wide text would be (nctext.h), and a
// line or word is made wide only where it is shown. A line or a command handed out is a view of those arrays
// (CCNCCommandOneLine, CCNCCommand), made on the spot; a line built on its
// own holds arrays of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mfc/cstring.h"
#include "nctext.h"

// Command types.
inline constexpr int kNCCarried = 1;     // one word, not executed
inline constexpr int kNCExecutable = 2;  // a G command or a taper A/T command
inline constexpr int kNCToolWord = 4;    // milling: an A/T word and the word after it

// The arrays of built lines. Each line's commands follow the previous
// line's, and each command's words the previous command's: where a line or
// a command ends is where the next begins. The lines lie in texts one after
// the other (a program may be split from more than one text): a span names
// a text and its first line, and a line ends where the next line of its
// text begins.
class CNCCommandStore {
 public:
  struct Span {
    std::uint32_t m_nFirstLine = 0;
    const char* m_pText = nullptr;  // the program's (or the line's own) UTF-8 text
    std::uint32_t m_nLength = 0;
  };
  struct Line {
    std::uint32_t m_nOffset = 0;  // in its span's text
    std::uint32_t m_nFirstCommand = 0;
  };
  struct Command {
    std::uint32_t m_nFirstWord = 0;
    std::uint8_t m_nType = kNCExecutable;
    bool m_bG100 = false;  // word 0 is the G100 of a milling line of bare coordinates, no word of the text
  };
  // A word: its place in its line's text. Words are kept in two bytes each
  // for offset and length while every word of the store fits (any line of
  // a usual program), else in four (m_LongWords, from the first word that
  // does not fit on).
  struct Word {
    std::uint32_t m_nOffset = 0;
    std::uint32_t m_nLength = 0;
  };
  struct ShortWord {
    std::uint16_t m_nOffset = 0;
    std::uint16_t m_nLength = 0;
  };

  std::size_t CommandEnd(std::size_t line) const {
    return line + 1 < m_Lines.size() ? m_Lines[line + 1].m_nFirstCommand : CommandCount();
  }
  std::size_t CommandCount() const { return m_CommandFirstWords.size(); }
  Command CommandAt(std::size_t i) const {
    const std::uint8_t kind = m_CommandKinds[i];
    return {m_CommandFirstWords[i], static_cast<std::uint8_t>(kind & ~kG100), (kind & kG100) != 0};
  }
  void AddCommand(const Command& c) {
    m_CommandFirstWords.push_back(c.m_nFirstWord);
    m_CommandKinds.push_back(static_cast<std::uint8_t>(c.m_nType | (c.m_bG100 ? kG100 : 0)));
  }
  void ReserveCommands(std::size_t n) {
    m_CommandFirstWords.reserve(n);
    m_CommandKinds.reserve(n);
  }
  std::size_t WordCount() const { return m_bLongWords ? m_LongWords.size() : m_Words.size(); }
  std::size_t WordEnd(std::size_t command) const {
    return command + 1 < CommandCount() ? m_CommandFirstWords[command + 1] : WordCount();
  }
  Word WordAt(std::size_t i) const {
    if (m_bLongWords) return m_LongWords[i];
    return {m_Words[i].m_nOffset, m_Words[i].m_nLength};
  }
  void AddWord(Word w) {
    constexpr std::uint32_t kShort = 0xFFFF;
    if (!m_bLongWords && (w.m_nOffset > kShort || w.m_nLength > kShort)) UseLongWords();
    if (m_bLongWords) m_LongWords.push_back(w);
    else m_Words.push_back({static_cast<std::uint16_t>(w.m_nOffset), static_cast<std::uint16_t>(w.m_nLength)});
  }
  void ReserveWords(std::size_t n) {
    if (m_bLongWords) m_LongWords.reserve(n);
    else m_Words.reserve(n);
  }
  // The text of a line.
  std::string_view LineText(std::size_t line) const;
  // Appends command `command` of `from` with its words (as places in the
  // text both stores share) to the last line of this store.
  void AppendCommand(const CNCCommandStore& from, std::size_t command) {
    Command rec = from.CommandAt(command);
    const std::size_t w0 = rec.m_nFirstWord, w1 = from.WordEnd(command);
    rec.m_nFirstWord = static_cast<std::uint32_t>(WordCount());
    AddCommand(rec);
    for (std::size_t w = w0; w < w1; ++w) AddWord(from.WordAt(w));
  }
  void Clear() {
    m_Spans.clear();
    m_Lines.clear();
    m_CommandFirstWords.clear();
    m_CommandKinds.clear();
    m_Words.clear();
    m_LongWords.clear();
    m_bLongWords = false;
  }

  std::vector<Span> m_Spans;
  std::vector<Line> m_Lines;

 private:
  void UseLongWords() {
    m_LongWords.reserve(m_Words.capacity());
    for (const ShortWord& w : m_Words) m_LongWords.push_back({w.m_nOffset, w.m_nLength});
    m_Words = std::vector<ShortWord>();
    m_bLongWords = true;
  }

  // The commands, a field an array: the first word, and the type with the
  // G100 flag in its top bit (kG100).
  static constexpr std::uint8_t kG100 = 0x80;
  std::vector<std::uint32_t> m_CommandFirstWords;
  std::vector<std::uint8_t> m_CommandKinds;
  std::vector<ShortWord> m_Words;
  std::vector<Word> m_LongWords;
  bool m_bLongWords = false;
};

// The words of one command: word 0 the command word, words 1 on its
// parameters; each a view of the program's UTF-8 text (or of the constant
// G100).
class CNCCommandWords {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_nCount) + (m_bG100 ? 1 : 0); }
  std::string_view GetAt(INT_PTR i) const;
  std::string_view operator[](INT_PTR i) const { return GetAt(i); }

 private:
  friend class CCNCCommandOneLine;
  const char* m_pText = nullptr;
  const CNCCommandStore* m_pStore = nullptr;
  std::size_t m_nFirst = 0;    // the store's index of word 0 of the text
  std::uint32_t m_nCount = 0;  // the words of the text
  bool m_bG100 = false;
};

// One command: a view of its line's arrays, valid while the line's store
// (the program, or the line built on its own) is.
class CCNCCommand {
 public:
  int isExecutable() const { return m_nType == kNCExecutable || m_nType == kNCToolWord; }
  int isGCommand() const { return startsWith('G'); }
  int GetGNumber() const;
  int isG40() const { return isGCommand() && GetGNumber() == 40; }
  int isACommand() const { return startsWith('A') || startsWith('T'); }
  int isTaperCommand() const;
  int isToolCommand() const { return m_Words.GetSize() == 2 && startsWith('T'); }
  // The first parameter word (word 1 on) beginning with the letter: its
  // number into value, 1; 0 and value untouched when there is none.
  int GetValue(char letter, double& value) const;
  int GetXYZ(double& x, double& y, double& z) const;  // 1 when X or Y was found
  int GetXY(double& x, double& y) const;
  int GetIJ(double& i, double& j) const;
  int GetXYIJ(double& x, double& y, double& i, double& j) const;
  int GetUV(double& u, double& v) const;
  int GetR(double& r) const { return GetValue('R', r); }
  int GetACode(double& a) const;
  // A tool word T1 with (D10): letter "D", radius 5.
  int GetToolRadius(CString& letter, double& radius) const;

  int m_nType = kNCExecutable;
  CNCCommandWords m_Words;

 private:
  int startsWith(char c) const {
    if (m_Words.GetSize() == 0) return 0;
    const std::string_view w = m_Words[0];
    return !w.empty() && w[0] == c;
  }
};

// One NC line: its commands in execution order. A line of a program is a
// view of the program's arrays (the program must outlive it); a line made
// on its own, or changed, holds arrays of its own. A line built from wide
// words holds their text too, as UTF-8; a program's line changed here goes
// on viewing the program's text.
class CCNCCommandOneLine {
 public:
  CCNCCommandOneLine() = default;
  CCNCCommandOneLine(const CCNCCommandOneLine& l) { *this = l; }
  CCNCCommandOneLine& operator=(const CCNCCommandOneLine& l);

  INT_PTR GetSize() const;
  // A view of command i (std::out_of_range outside the commands).
  CCNCCommand GetAt(INT_PTR i) const;
  CCNCCommand operator[](INT_PTR i) const { return GetAt(i); }

  // Both build from the words of one line as ParseNCLine gave them (views
  // of one text, in order), replacing what the line held.
  int BuildWire(const CCNCParamList& words);
  int BuildMill(const CCNCParamList& words);
  // Appends the taper command of a word of this line's text (A1.5 gives A
  // and 1.5); 0, nothing appended, for a text that is no such word or lies
  // outside the line.
  int AddACodeCommand(std::string_view text);
  static int IsMotionGCode(std::string_view text);
  int MoveTaperAfterG40();
  // The words joined, every "%" doubled (the text is a printf format). The
  // words are the tokeniser's of the line's text, read again here.
  CString GetText() const;
  void PrintTrace() const;

 private:
  friend class CCNCCommands;
  CCNCCommandOneLine(const CNCCommandStore* store, std::size_t line) : m_pStore(store), m_nLine(line) {}
  const CNCCommandStore& Store() const { return m_pStore ? *m_pStore : m_Own; }
  // Makes the line its own (a copy of the line it views), ready to change.
  void MakeOwn();
  // Builds from wide words: their text as UTF-8 into the line's own text,
  // then the commands by the rules of `mill`.
  void BuildFromWide(const CCNCParamList& words, bool mill);

  const CNCCommandStore* m_pStore = nullptr;  // the program's arrays, or null for the line's own
  std::size_t m_nLine = 0;
  CNCCommandStore m_Own;
  // The text of a line built from wide words (its span views it), or empty.
  std::string m_OwnText;
};

// The whole program: its lines, and the texts their words view.
class CCNCCommands {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_Store.m_Lines.size()); }
  // A view of line i (std::out_of_range outside the lines).
  CCNCCommandOneLine GetAt(INT_PTR i) const;
  CCNCCommandOneLine operator[](INT_PTR i) const { return GetAt(i); }
  void RemoveAll() {
    m_Store.Clear();
    m_Texts.clear();
  }

  double m_dScale = 1.0;
  // The program texts (UTF-8) the lines' words view: kept as long as the
  // lines, and shared, not copied, by a copy of the program.
  std::vector<std::shared_ptr<const std::string>> m_Texts;

 private:
  friend class CNCProgramSplitter;
  CNCCommandStore m_Store;
};

// The program record handed to the splitter: its text and scale. The text
// is given wide (m_strText) or, as qev_wcnc and qev_mcnc read it, as UTF-8
// (m_strUtf8, ReadTextFileUtf8), which the splitter takes when m_strText is
// empty.
class CCNCProgram {
 public:
  CString m_strText;
  std::string m_strUtf8;
  double m_dScale = 0.0;
};

// Each appends the program's lines to `out`, which keeps the text: as UTF-8,
// and the record's own UTF-8 text when the program is handed over.
int SplitWireProgram(const CCNCProgram& program, CCNCCommands& out);
int SplitWireProgram(CCNCProgram&& program, CCNCCommands& out);
int SplitMillProgram(const CCNCProgram& program, CCNCCommands& out);
int SplitMillProgram(CCNCProgram&& program, CCNCCommands& out);
