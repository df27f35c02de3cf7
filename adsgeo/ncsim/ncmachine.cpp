/*
 * Runs an NC program line by line and command by command, handing each command to the derived
 * machine's ExecuteLine and pacing the run by mode after each line. The line and command indices
 * are saved after each step, so a run that returned 0 resumes at that point on the next call.
 * Moves go through RecordMove into m_CurrentMove, whose segment end is the current point. DrawLine
 * makes the LINE entities on the machine's layer.
 */
#include "ncmachine.h"

#include "ads/ads.h"
#include "adsentities.h"
#include "adspline.h"
#include "editor/command.h"
#include "editor/userinput.h"
#include "getolerance.h"
#include "win/winsys.h"

// Changing the height also restarts the current move at the origin.
void CCNCAllBaseVirtualMachine::SetHeight(double h) {
  m_dHeight = h;
  SetStartPoint(m_ptOrigin);
}

void CCNCAllBaseVirtualMachine::SetStartPoint(const CGePiont& p) {
  m_ptOrigin = p;
  // A zero-length line at p: GetCurrentPoint reads the segment's end, so it gives p until the
  // first move.
  m_CurrentMove.m_Segment.m_nIsLine = 1;
  m_CurrentMove.m_Segment.m_Line = CGeLine(p, p);
}

int NCMakeInOneStep(const CAdsResbufEntity& ent) { return acdbEntMake(ent.getList()) == RTNORM ? 1 : 0; }

int CCNCAllBaseVirtualMachine::DrawLine(const CGeLine& line, int colour, const CString& linetype) {
  // The line with its properties in one step, its list set by the same
  // setters the steps below use.
  CAdsResbufLine whole;
  // The list starts with the entity type and the layer; the setters below add the geometry,
  // colour, linetype and scale to it.
  whole.Attach(acutBuildList(RTDXF0, L"LINE", 8, m_strLayer.GetString(), 0), 1);
  whole.SetGeData(line);
  whole.SetColorIndex(colour);
  whole.SetLineType(linetype);
  whole.SetLineTypeScale(kNCLineTypeScale);
  if (NCMakeInOneStep(whole)) return 1;
  // Refused: made as a line first and given its properties after, so that
  // a property the drawing does not take leaves the bare line; a line the
  // drawing refuses leaves nothing. The run goes on either way.
  CAdsResbufLine ent;
  if (!line.addToModelspace(ent)) return 1;
  ent.SetColorIndex(colour);
  ent.SetLayer(m_strLayer);
  ent.SetLineType(linetype);
  ent.SetLineTypeScale(kNCLineTypeScale);
  ent.Modify();
  return 1;
}

int CCNCAllBaseVirtualMachine::RunCommands(const CCNCCommands& program) {
  m_pProgram = &program;
  // Starts at m_nLineIndex, not 0, so a call after a stop resumes at the line where the last run
  // stopped.
  for (INT_PTR i = m_nLineIndex; i < program.GetSize(); ++i) {
    if (!RunLine(program[i])) return 0;
    // Advanced before the trace and AfterLine, so a break during the pause still leaves the
    // finished line counted.
    m_nLineIndex = static_cast<int>(i + 1);
    if (m_nTrace) {
      acutPrintf(L"\n");
      program[i].PrintTrace();
    }
    if (!AfterLine()) return 0;
  }
  return 1;
}

int CCNCAllBaseVirtualMachine::RunLine(const CCNCCommandOneLine& line) {
  // Only a line that starts with G40 is reordered; the others run as they
  // are, without a copy.
  const CCNCCommandOneLine* run = &line;
  CCNCCommandOneLine reordered;
  // The copy is reordered, so the program's own line is never changed.
  if (line.GetSize() >= 2 && line[0].isG40()) {
    reordered = line;
    reordered.MoveTaperAfterG40();
    run = &reordered;
  }
  // Begins at m_nCommandIndex so a resumed line skips the commands already run; it goes back to 0
  // only once the whole line has run.
  for (INT_PTR j = m_nCommandIndex; j < run->GetSize(); ++j) {
    if (!ExecuteLine((*run)[j])) return 0;
    m_nCommandIndex = static_cast<int>(j + 1);
    // The index is already advanced, so a resume after a stop starts at the next command.
    if (m_nStop) return 0;
  }
  m_nCommandIndex = 0;
  return 1;
}

int CCNCAllBaseVirtualMachine::AfterLine() {
  if (m_nRunMode == kNCRunSingleStep) return WaitStep();
  if (m_nRunMode == kNCRunSlow) Sleep(kNCSlowPauseMs);
  {
    CPushVar echo(L"CMDECHO", 0);
    acedCommand(RTSTR, L"redraw", RTNONE);
  }
  // A user break stops the run with 0.
  return acedUsrBrk() ? 0 : 1;
}

int CCNCAllBaseVirtualMachine::WaitStep() {
  // Keyword Q leaves single step: answering it switches the run to continuous.
  acedInitGet(0, L"Q");
  const CGePiont base = GetCurrentPoint();
  CAdsResbufPolyline highlight;
  const bool shown = IsHighlightable() != 0 && m_CurrentMove.m_Segment.addToPolyline(highlight) != 0;
  if (shown) {
    highlight.setSegmentWidthAt(0, m_dWidth);
    highlight.Modify();
  }
  ads_point from = {base.x, base.y, base.z};
  ads_point result = {0, 0, 0};
  // The point picked is not used: any pick steps one line, and a cancel stops the run.
  const int rc = acedGetPoint(from, L"\n", result);
  if (shown) highlight.Del();
  if (rc == RTCAN) return 0;
  if (rc == RTKWORD) m_nRunMode = kNCRunContinuous;
  return 1;
}

int CCNCAllBaseVirtualMachine::IsHighlightable() const {
  // Moves shorter than the width, rapids and a zero width get no highlight; with the default 0.2,
  // a move of 0.15 is not shown.
  if (m_CurrentMove.m_Segment.getLength() < m_dWidth) return 0;
  if (m_CurrentMove.m_nPassCount == kNCRapidPass) return 0;
  return CTolDouble(m_dWidth) > CTolDouble(0.0) ? 1 : 0;
}

CGePiont CCNCAllBaseVirtualMachine::ToDrawingPoint(double x, double y, double z) const {
  // Scaled first, then added to the origin when absolute or to the current point when incremental;
  // scale 2, origin (10,0,0), X5 absolute gives (20,0,0).
  const CGePiont p = CGePiont(x, y, z) * m_dProgramScale;
  return m_nAbsolute ? m_ptOrigin + p : GetCurrentPoint() + p;
}

void CCNCAllBaseVirtualMachine::RecordMove(int isLine, const CGePiont& end, const CGePiont& centre, int clockwise) {
  BeginSegment();
  // Read before the segment changes: the new move starts where the last one ended.
  const CGePiont start = GetCurrentPoint();
  CPLineSegment& s = m_CurrentMove.m_Segment;
  s.m_nIsLine = isLine;
  m_CurrentMove.m_nLineIndex = m_nLineIndex;
  m_CurrentMove.m_nPassCount = GetPointCount();
  if (!isLine) {
    s.m_Arc.m_ptCenter = centre;
    // The radius is taken from the centre to the start.
    s.m_Arc.m_dRadius = centre.DistanceTo(start);
    s.m_Arc.m_nClockWise = clockwise;
  }
  s.setStartPoint(start);
  s.setEndPoint(end);
  EndSegment();
}
