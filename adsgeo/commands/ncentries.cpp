#include "ncentries.h"

#include <utility>

#include "ads/ads.h"
#include "ads/rbutil.h"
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

// The arguments, read in order with the checked readers (lisptable.h);
// the first bad one ends the reading. Integers come as strings.
class ArgReader {
 public:
  ArgReader() : list_(acedGetArgs()), args_(list_.get()) {}

  bool text(CString& out) { return CheckedText(args_, out); }
  bool integer(int& out) {
    CString t;
    if (!text(t)) return false;
    out = _wtoi(t);
    return true;
  }
  bool real(double& out) { return CheckedReal(args_, out); }
  bool point(CGePiont& out) {
    AcGePoint3d p;
    if (!CheckedPoint(args_, p)) return false;
    out = CGePiont(p.x, p.y, p.z);
    return true;
  }
  bool more() const { return !args_.atEnd(); }

 private:
  dv::RbPtr list_;
  dv::entry::ArgCursor args_;
};

// Reads and splits the program; false when the file cannot be read.
template <typename Split>
bool readProgram(const CString& file, CCNCCommands& program, Split split) {
  CCNCProgram text;
  if (!ReadTextFileUtf8(text.m_strUtf8, file)) return false;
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
