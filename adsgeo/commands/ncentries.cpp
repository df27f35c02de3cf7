#include "ncentries.h"

#include <utility>

#include "ads/ads.h"
#include "editor/command.h"
#include "base/strutil.h"
#include "getolerance.h"
#include "lisptable.h"
#include "ncsim/ncmill.h"
#include "ncsim/ncwire.h"

namespace {

// The name of the linetype of rapid and approach moves, and the file it is
// loaded from.
constexpr const wchar_t* kRapidLineType = L"DASHED";
constexpr const wchar_t* kLineTypeFile = L"acadiso.lin";
// The text of argument 3 that asks for surfaces.
constexpr const wchar_t* kSolidMode = L"3";

// Reads the arguments in order with CheckArgType; the first bad one ends
// the reading.
class ArgReader {
 public:
  ArgReader() : head_(acedGetArgs()), at_(head_) {}
  ~ArgReader() { acutRelRb(head_); }
  ArgReader(const ArgReader&) = delete;
  ArgReader& operator=(const ArgReader&) = delete;

  bool text(CString& out) {
    if (!take(RTSTR)) return false;
    out = last_->resval.rstring ? last_->resval.rstring : L"";
    return true;
  }
  bool integer(int& out) {
    CString t;
    if (!text(t)) return false;
    out = _wtoi(t);
    return true;
  }
  bool real(double& out) {
    if (!take(RTREAL)) return false;
    out = last_->resval.rreal;
    return true;
  }
  bool point(CGePiont& out) {
    if (!take(RT3DPOINT)) return false;
    out = CGePiont(last_->resval.rpoint[0], last_->resval.rpoint[1], last_->resval.rpoint[2]);
    return true;
  }
  bool more() const { return at_ != nullptr; }

 private:
  bool take(int type) {
    if (!CheckArgType(&argNo_, at_, type)) return false;
    last_ = at_;
    at_ = at_->rbnext;
    ++argNo_;
    return true;
  }
  resbuf* head_;
  const resbuf* at_;
  const resbuf* last_ = nullptr;
  int argNo_ = 1;
};

// Reads and splits the program; false when the file cannot be read.
template <typename Split>
bool readProgram(const CString& file, CCNCCommands& program, Split split) {
  CCNCProgram text;
  if (!ReadTextFile(text.m_strText, file)) return false;
  split(std::move(text), program);  // the program keeps the text its words view
  return true;
}

}  // namespace

int QevWcnc() {
  ArgReader args;
  CString file, mode, layer;
  CGePiont origin;
  double height = 0.0, width = kNCDefaultWidth;
  int runMode = 0, uvMode = 0, upperColour = 0, rapidColour = 0;
  int passColours[kNCPassColours] = {};
  if (!args.text(file) || !args.point(origin) || !args.text(mode) || !args.real(height) || !args.integer(runMode) ||
      !args.text(layer) || !args.integer(uvMode) || !args.integer(upperColour) || !args.integer(rapidColour))
    return RTERROR;
  for (int& c : passColours) {
    if (!args.integer(c)) return RTERROR;
  }
  if (args.more() && !args.real(width)) return RTERROR;

  CCNCCommands program;
  if (!readProgram(file, program, [](CCNCProgram&& p, CCNCCommands& c) { return SplitWireProgram(std::move(p), c); })) return RTNORM;

  CCNCVirtualMachine machine;
  machine.m_nRunMode = runMode;
  machine.m_dWidth = width;
  machine.m_strLayer = layer;
  machine.m_nUpperColor = upperColour;
  machine.m_nRapidColor = rapidColour;
  machine.m_nSolid = mode == kSolidMode ? 1 : 0;
  machine.SetHeight(height);
  machine.m_nUVAbsolute = uvMode == 0 ? 1 : 0;
  machine.SetStartPoint(origin);
  machine.SetColorTable(passColours);
  // Every run starts leaning right: the side of one run must not depend on
  // what ran before it.
  g_nTaperSide = 0;

  CPushVar echo(L"CMDECHO", 0);
  acedCommand(RTSTR, L"-linetype", RTSTR, L"L", RTSTR, kRapidLineType, RTSTR, kLineTypeFile, RTSTR, L"", RTSTR, L"",
              RTNONE);
  machine.Run(program);
  return RTNORM;
}

int QevMcnc() {
  ArgReader args;
  CString file, mode, layer;
  CGePiont origin;
  double height = 0.0;
  int runMode = 0;
  int colours[kNCToolLetters] = {};
  if (!args.text(file) || !args.point(origin) || !args.text(mode) || !args.real(height) || !args.integer(runMode) ||
      !args.text(layer))
    return RTERROR;
  for (int& c : colours) {
    if (!args.integer(c)) return RTERROR;
  }

  CCNCCommands program;
  if (!readProgram(file, program, [](CCNCProgram&& p, CCNCCommands& c) { return SplitMillProgram(std::move(p), c); })) return RTNORM;

  CCNCMVirtualMachine machine;
  machine.m_nRunMode = runMode;
  machine.m_strLayer = layer;
  machine.m_nSolid = mode == kSolidMode ? 1 : 0;
  machine.SetHeight(height);
  machine.SetStartPoint(origin);
  for (int i = 0; i < kNCToolLetters; ++i) machine.m_nColors[i] = colours[i];
  machine.RunCommands(program);
  return RTNORM;
}
