#pragma once
// The NC command model: each NC line becomes an ordered list of commands
// (a G code with its coordinate words, a taper or tool word, or one word
// carried but not executed), and the program is the list of its lines.
// BuildWire holds the wire-cut rules, BuildMill the milling rules.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "mfc/carray.h"
#include "mfc/cobject.h"
#include "mfc/cstring.h"
#include "nctext.h"

// Command types.
inline constexpr int kNCCarried = 1;     // one word, not executed
inline constexpr int kNCExecutable = 2;  // a G command or a taper A/T command
inline constexpr int kNCToolWord = 4;    // milling: an A/T word and the word after it

// The words of one command: views of the program text (or of a constant
// such as G100), never copies. The first few are held in place, so that the
// usual command (a G word and up to four coordinates) needs no allocation.
class CNCCommandWords {
 public:
  INT_PTR GetSize() const { return m_nCount; }
  std::wstring_view GetAt(INT_PTR i) const;
  std::wstring_view operator[](INT_PTR i) const { return GetAt(i); }
  void Add(std::wstring_view word);
  void RemoveAll();

 private:
  static constexpr INT_PTR kInPlace = 5;
  std::array<std::wstring_view, kInPlace> m_InPlace{};
  std::vector<std::wstring_view> m_More;  // the words after the first five
  INT_PTR m_nCount = 0;
};

class CCNCCommand : public CObject {
 public:
  int isExecutable() const { return m_nType == kNCExecutable || m_nType == kNCToolWord; }
  int isGCommand() const { return startsWith(L'G'); }
  int GetGNumber() const;
  int isG40() const { return isGCommand() && GetGNumber() == 40; }
  int isACommand() const { return startsWith(L'A') || startsWith(L'T'); }
  int isTaperCommand() const;
  int isToolCommand() const { return m_Words.GetSize() == 2 && startsWith(L'T'); }
  // The first parameter word (word 1 on) beginning with the letter: its
  // number into value, 1; 0 and value untouched when there is none.
  int GetValue(wchar_t letter, double& value) const;
  int GetXYZ(double& x, double& y, double& z) const;  // 1 when X or Y was found
  int GetXY(double& x, double& y) const;
  int GetIJ(double& i, double& j) const;
  int GetXYIJ(double& x, double& y, double& i, double& j) const;
  int GetUV(double& u, double& v) const;
  int GetR(double& r) const { return GetValue(L'R', r); }
  int GetACode(double& a) const;
  // A tool word T1 with (D10): letter "D", radius 5.
  int GetToolRadius(CString& letter, double& radius) const;

  int m_nType = kNCExecutable;
  CNCCommandWords m_Words;

 private:
  int startsWith(wchar_t c) const {
    if (m_Words.GetSize() == 0) return 0;
    const std::wstring_view w = m_Words[0];
    return !w.empty() && w[0] == c;
  }
};

class CCNCCommandOneLine : public CArray<CCNCCommand, CCNCCommand&> {
 public:
  CCNCCommandOneLine() = default;
  CCNCCommandOneLine(const CCNCCommandOneLine& l) : CArray<CCNCCommand, CCNCCommand&>() { *this = l; }
  CCNCCommandOneLine& operator=(const CCNCCommandOneLine& l) {
    Copy(l);
    m_Words.Copy(l.m_Words);
    return *this;
  }

  // Both build from the words of one line, which view a text the caller
  // keeps for as long as the line.
  int BuildWire(const CCNCParamList& words);
  int BuildMill(const CCNCParamList& words);
  int AddACodeCommand(std::wstring_view text);
  static int IsMotionGCode(std::wstring_view text);
  int MoveTaperAfterG40();
  // The words joined, every "%" doubled (the text is a printf format).
  CString GetText() const;
  void PrintTrace() const;

  CCNCParamList m_Words;  // as the tokeniser gave them, for the echo

 private:
  // Appends the command: a flat copy, since its words are views (a usual
  // command holds them in place).
  void AddCommand(CCNCCommand&& command);
  // The rules work on the kept word list with a flag per word taken, which
  // is the working copy the rules describe without copying it.
  // Step 2 of both rule sets: one command per G word, a motion G word taking
  // every coordinate word still on the line, last first.
  void BuildGCommands(char* taken);
  void TakeCoordinates(char* taken, CCNCCommand& command);
};

class CCNCCommands : public CArray<CCNCCommandOneLine, CCNCCommandOneLine&> {
 public:
  double m_dScale = 1.0;
  // The program texts the lines' words view: kept as long as the lines, and
  // shared, not copied, by a copy of the program.
  std::vector<std::shared_ptr<const CString>> m_Texts;
};

class CCNCProgram {
 public:
  CString m_strText;
  double m_dScale = 0.0;
};

// Each appends the program's lines to `out`, which keeps the text: a copy
// of it, or the text itself when the program is handed over.
int SplitWireProgram(const CCNCProgram& program, CCNCCommands& out);
int SplitWireProgram(CCNCProgram&& program, CCNCCommands& out);
int SplitMillProgram(const CCNCProgram& program, CCNCCommands& out);
int SplitMillProgram(CCNCProgram&& program, CCNCCommands& out);
