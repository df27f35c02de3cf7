/*
 * Interprets milling commands and draws what the tool occupies below the stock top. ExecuteLine
 * dispatches G words and tool words to the On handlers, which turn program coordinates into
 * drawing points and record each move through the base machine's RecordMove. The drawing machine
 * then calls DrawToolPath with the program Z negated as the depth. DrawToolPath takes the tool's
 * colour and point angle from its letter and hands a CCNCTool either the swept move or the end
 * point. CCNCTool splits the depth into a cone tip and a cylinder body above it and builds each as
 * a solid, or as a flat circle when solids are off.
 */
#include "ncmill.h"

#include <cmath>
#include <numbers>

#include "adsentities.h"
#include "gecircle.h"
#include "getolerance.h"
#include "solid.h"

double DegToRad(double degrees) { return degrees * std::numbers::pi / 180.0; }

// ---- milling interpreter -------------------------------------------------------------------

int CCNCMBaseVirtualMachine::ExecuteLine(const CCNCCommand& command) {
  // A command that does not run is skipped with success, so the line goes on.
  if (!command.isExecutable()) return 1;
  int result = 1;
  if (command.isGCommand()) {
    // The G number is kept even for codes the switch does not handle, which make no move.
    m_nLastGNumber = command.GetGNumber();
    switch (m_nLastGNumber) {
      // The coordinates are read into the members m_dX, m_dY, m_dZ, which outlast the command.
      case 0: command.GetXYZ(m_dX, m_dY, m_dZ); result = OnG00(m_dX, m_dY, m_dZ); break;
      case 1: command.GetXYZ(m_dX, m_dY, m_dZ); result = OnG01(m_dX, m_dY, m_dZ); break;
      case 100: command.GetXYZ(m_dX, m_dY, m_dZ); result = OnG100(m_dX, m_dY, m_dZ); break;
      case 2:
      case 3: {
        double r = 0.0;
        command.GetXYZ(m_dX, m_dY, m_dZ);
        command.GetR(r);
        result = m_nLastGNumber == 2 ? OnG02(m_dX, m_dY, m_dZ, r) : OnG03(m_dX, m_dY, m_dZ, r);
        break;
      }
      case 80: result = OnG80(); break;
      case 81: result = OnG81(); break;
      default: break;
    }
  } else if (command.isToolCommand()) {
    CString letter;
    double r = 0.0;
    // A tool word that yields no letter and radius leaves the tool as it was and still succeeds.
    if (command.GetToolRadius(letter, r)) result = OnACode(letter, r);
  }
  return result;
}

int CCNCMBaseVirtualMachine::LineTo3D(double x, double y, double z) {
  RecordMove(1, ToDrawingPoint(x, y, z), CGePiont(), 0);
  return 1;
}

int CCNCMBaseVirtualMachine::OnACode(const CString& letter, double radius) {
  m_strToolLetter = letter;
  m_dToolRadius = radius;
  return 1;
}

int CCNCMBaseVirtualMachine::ArcTo(double x, double y, double z, double r, int clockwise) {
  const CGePiont start = GetCurrentPoint();
  const CGePiont end = ToDrawingPoint(x, y, z);
  if (r < 0.0) return 0;  // a negative radius names no arc
  CGePiont p1, p2;
  int n = 0;
  // The centres are the points at distance r from both ends, and n counts them; with start (0,0)
  // and end (10,0), r 5 gives one centre at (5,0) and r 4 gives none.
  CGeCircle(start, r).intersection(CGeCircle(end, r), p1, p2, n);
  if (n == 0) return 0;
  CGePiont centre = p1;
  if (n == 2) {
    // G3 runs counter-clockwise along the minor arc, so its centre lies left
    // of the chord; G2 runs clockwise, its centre right of the chord.
    const CGeLine chord(start, end);
    CGePiont left = chord.getLeftDirect();
    left.Normalize();
    // Measured from the chord's midpoint and flattened to XY, so the sign of the dot product tells
    // which side p1 lies on.
    CGePiont toP1 = p1 - start.MidPoint(end);
    toP1.z = 0.0;
    const bool p1Left = toP1.dotProduct(left) > 0.0;
    // For start (0,0), end (10,0) and r 10, the centres are (5,±8.66) and left is +Y, so G3 takes
    // (5,8.66) and G2 takes (5,-8.66).
    centre = (p1Left != (clockwise != 0)) ? p1 : p2;
  }
  centre.z = end.z;
  RecordMove(0, end, centre, clockwise ? 1 : 0);
  return 1;
}

// ---- drawing -------------------------------------------------------------------------------

int CCNCMVirtualMachine::OnG00(double x, double y, double z) {
  LineTo3D(x, y, z);  // rapids never cut
  return 1;
}

int CCNCMVirtualMachine::OnG01(double x, double y, double z) {
  LineTo3D(x, y, z);
  // Program Z is negated: a move at Z -3 cuts to depth 3.
  DrawToolPath(-z);
  return 1;
}

int CCNCMVirtualMachine::OnG100(double x, double y, double z) {
  LineTo3D(x, y, z);
  DrawToolPath(-z);
  return 1;
}

int CCNCMVirtualMachine::ArcTo(double x, double y, double z, double r, int clockwise) {
  // An arc that finds no centre makes no move and draws nothing; the run
  // goes on.
  if (!CCNCMBaseVirtualMachine::ArcTo(x, y, z, r, clockwise)) return 1;
  DrawToolPath(-z);
  return 1;
}

int CCNCMVirtualMachine::DrawToolPath(double depth) {
  // A depth at or above the stock top, within tolerance, draws nothing.
  if (!(CTolDouble(depth) > CTolDouble(0.0))) return 1;
  double angle = kNCDefaultPointAngle;
  int colour = 1;
  // A letter that is not found leaves the defaults: a 90° point and colour 1.
  GetToolShape(angle, colour);
  CCNCTool tool;
  tool.m_dRadius = m_dToolRadius;
  tool.m_nColor = colour;
  tool.m_dPointAngle = angle;
  tool.m_strLayer = m_strLayer;
  tool.m_nSolid = m_nSolid;
  if (IsSweptMove()) tool.DrawSweptMove(m_CurrentMove.m_Segment, depth);
  else tool.DrawPlunge(GetCurrentPoint(), depth);
  return 1;
}

int CCNCMVirtualMachine::GetToolShape(double& angle, int& colour) const {
  const wchar_t letter = m_strToolLetter.IsEmpty() ? L'\0' : m_strToolLetter.GetAt(0);
  if (letter == L'\0') return 0;
  for (int i = 0; i < kNCToolLetters; ++i) {
    if (kNCToolLetterOrder[i] != letter) continue;
    // The colour is chosen by the letter's position in kNCToolLetterOrder: R takes m_nColors[0]
    // and C takes m_nColors[9].
    colour = m_nColors[i];
    switch (letter) {
      case L'C': case L'P': angle = kNCDefaultPointAngle; break;
      case L'E': case L'M': angle = kNCFlatPointAngle; break;
      // R, D, Q, S, T and B all get the drill angle of 118°.
      default: angle = kNCDrillPointAngle; break;
    }
    return 1;
  }
  return 0;
}

int CCNCMVirtualMachine::IsSweptMove() const {
  const wchar_t letter = m_strToolLetter.IsEmpty() ? L'\0' : m_strToolLetter.GetAt(0);
  // Only E, M and C sweep; any other letter plunges at the end point.
  if (letter != L'E' && letter != L'M' && letter != L'C') return 0;
  const CPLineSegment& move = m_CurrentMove.m_Segment;
  // A straight move inside a drill cycle is a plunge, even with an end mill.
  if (move.IsLine() && m_nDrillCycle) return 0;
  CGePiont start = move.getStartPoint();
  const CGePiont end = move.getEndPoint();
  // The start is flattened to the end's Z, so a purely vertical move is a plunge, not a sweep.
  start.z = end.z;
  return start == end ? 0 : 1;
}

// ---- tool drawer ---------------------------------------------------------------------------

double CCNCTool::GetTipLength() const { return m_dRadius / std::tan(DegToRad(m_dPointAngle) / 2.0); }

void CCNCTool::TipFor(double depth, double& height, double& topRadius) const {
  const double tip = GetTipLength();
  height = tip;
  topRadius = m_dRadius;
  // A cut shallower than the tip shows only the lower part of the cone: with radius 5 and 90°, the
  // tip is 5, and depth 2 gives height 2 and top radius 2.
  if (depth < tip) {
    height = depth;
    topRadius = std::tan(DegToRad(m_dPointAngle) / 2.0) * depth;
  }
}

int CCNCTool::DrawSweptMove(const CPLineSegment& move, double depth) const {
  const double tip = GetTipLength();
  // The cylinder sits above the tip only when the cut is deeper than the tip: radius 5, 90° and
  // depth 8 give a tip of 5 and a body of 3, raised by 5.
  if (CTolDouble(tip) < CTolDouble(depth)) {
    CPLineSegment body = move;
    body.Move(CGePiont(0.0, 0.0, tip));
    DrawBodySwept(body, depth - tip);
  }
  DrawTipSwept(move, depth);
  return 1;
}

int CCNCTool::DrawPlunge(const CGePiont& point, double depth) const {
  const double tip = GetTipLength();
  if (CTolDouble(tip) < CTolDouble(depth)) DrawBodyColumn(point + CGePiont(0.0, 0.0, tip), depth - tip);
  DrawTipAtPoint(point, depth);
  return 1;
}

int CCNCTool::DrawBodySwept(const CPLineSegment& move, double height) const {
  CSolid solid;
  solid.m_nColor = m_nColor;
  solid.m_strLayer = m_strLayer;
  solid.m_nSolid = m_nSolid;
  return solid.Create(move, m_dRadius, m_dRadius, height);
}

int CCNCTool::DrawBodyColumn(const CGePiont& point, double height) const {
  if (!m_nSolid) return 1;
  CSolid solid;
  solid.m_nColor = m_nColor;
  solid.m_strLayer = m_strLayer;
  solid.m_nSolid = 1;
  return solid.CreateColumn(CGeCircle(point, m_dRadius), CGeCircle(point + CGePiont(0.0, 0.0, height), m_dRadius));
}

int CCNCTool::DrawTipSwept(const CPLineSegment& move, double depth) const {
  // A flat end (180°) gives a tip of about zero, which is skipped here, so the body covers the
  // whole depth.
  if (!(CTolDouble(GetTipLength()) > CTolDouble(0.0))) return 1;
  double height = 0.0, topRadius = 0.0;
  TipFor(depth, height, topRadius);
  CSolid solid;
  solid.m_nColor = m_nColor;
  solid.m_strLayer = m_strLayer;
  solid.m_nSolid = m_nSolid;
  return solid.Create(move, topRadius, 0.0, height);
}

int CCNCTool::DrawTipAtPoint(const CGePiont& point, double depth) const {
  if (!(CTolDouble(GetTipLength()) > CTolDouble(0.0))) return 1;
  double height = 0.0, topRadius = 0.0;
  TipFor(depth, height, topRadius);
  const CGeCircle top(point + CGePiont(0.0, 0.0, height), topRadius);
  if (m_nSolid) {
    CSolid solid;
    solid.m_nColor = m_nColor;
    solid.m_strLayer = m_strLayer;
    solid.m_nSolid = 1;
    // A cone from a zero-radius circle at the tip up to the top circle.
    return solid.CreateColumn(CGeCircle(point, 0.0), top);
  }
  CGeCircle flat = top;
  // Without solids, the tip is shown as its top circle laid flat at Z 0.
  flat.m_ptCenter.z = 0.0;
  CAdsResbufCircle whole;
  whole.Attach(acutBuildList(RTDXF0, L"CIRCLE", 8, m_strLayer.GetString(), 0), 1);
  whole.SetGeData(flat);
  whole.SetColorIndex(m_nColor);
  if (NCMakeInOneStep(whole)) return 1;
  // Refused: made, placed (a circle the drawing refuses leaves nothing),
  // then given its properties.
  CAdsResbufCircle circle;
  CAdsEntity made;
  if (circle.Create(made) != RTNORM) return 1;
  circle.SetGeData(flat);
  if (!circle.ModifyMade()) return 1;
  circle.SetLayer(m_strLayer);
  circle.SetColorIndex(m_nColor);
  circle.Modify();
  return 1;
}
