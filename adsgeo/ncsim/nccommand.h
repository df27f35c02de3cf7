#pragma once
// The NC command model: each NC line becomes an ordered list of commands
// (a G code with its coordinate words, a taper or tool word, or one word
// carried but not executed), and the program is the list of its lines.
// BuildWire holds the wire-cut rules, BuildMill the milling rules.

#include <utility>
#include <vector>

#include "mfc/carray.h"
#include "mfc/cobject.h"
#include "mfc/cstring.h"
#include "mfc/cstringarray.h"
#include "nctext.h"

// Command types.
inline constexpr int kNCCarried = 1;     // one word, not executed
inline constexpr int kNCExecutable = 2;  // a G command or a taper A/T command
inline constexpr int kNCToolWord = 4;    // milling: an A/T word and the word after it

class CCNCCommand : public CObject {
 public:
  CCNCCommand() = default;
  CCNCCommand(const CCNCCommand& c) : CObject(), m_nType(c.m_nType) { m_Words.Copy(c.m_Words); }
  CCNCCommand& operator=(const CCNCCommand& c) {
    m_nType = c.m_nType;
    m_Words.Copy(c.m_Words);
    return *this;
  }
  // Moves keep the building of a million-line program from copying every
  // command's words once more.
  CCNCCommand(CCNCCommand&& c) noexcept : CObject(), m_nType(c.m_nType), m_Words(std::move(c.m_Words)) {}
  CCNCCommand& operator=(CCNCCommand&& c) noexcept {
    m_nType = c.m_nType;
    m_Words = std::move(c.m_Words);
    return *this;
  }
  ~CCNCCommand() override = default;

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
  CStringArray m_Words;

 private:
  int startsWith(wchar_t c) const { return m_Words.GetSize() > 0 && m_Words[0].GetAt(0) == c; }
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

  int BuildWire(const CCNCParamList& words);
  int BuildMill(const CCNCParamList& words);
  int AddACodeCommand(const CString& text);
  static int IsMotionGCode(const CString& text);
  int MoveTaperAfterG40();
  // The words joined, every "%" doubled (the text is a printf format).
  CString GetText() const;
  void PrintTrace() const;

  CCNCParamList m_Words;  // as the tokeniser gave them, for the echo

 private:
  // Appends the command, moved in.
  void AddCommand(CCNCCommand&& command);
  // The rules work on the kept word list with a flag per word taken, which
  // is the working copy the rules describe without copying it.
  // Step 2 of both rule sets: one command per G word, a motion G word taking
  // every coordinate word still on the line, last first.
  void BuildGCommands(std::vector<char>& taken);
  void TakeCoordinates(std::vector<char>& taken, CCNCCommand& command);
};

class CCNCCommands : public CArray<CCNCCommandOneLine, CCNCCommandOneLine&> {
 public:
  double m_dScale = 1.0;
};

class CCNCProgram {
 public:
  CString m_strText;
  double m_dScale = 0.0;
};

int SplitWireProgram(const CCNCProgram& program, CCNCCommands& out);
int SplitMillProgram(const CCNCProgram& program, CCNCCommands& out);
