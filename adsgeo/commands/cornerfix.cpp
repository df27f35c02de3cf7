#include "cornerfix.h"

#include <cmath>
#include <cwchar>
#include <numbers>

#include "adsentarr.h"
#include "ads/ads.h"
#include "base/strutil.h"
#include "lisptable.h"

CFixAngleParam g_fixAngleParam;

namespace {

// Two edges within this angle (15 degrees), either way, make a smooth joint:
// no corner where an arc meets a line or an arc.
constexpr double kCornerFixSmoothJointAngle = 0.2617993877991494;
// The edges at the two ends of a closed loop found inside an open polyline
// run on within this angle (1 degree): the loop's last segment is no corner.
constexpr double kCornerFixLoopJoinAngle = 0.017453292519943295;

CGePiont cornerfixUnit(const CGePiont& v) {
  CGePiont u = v;
  u.Normalize();
  return u;
}

// The polyline's flags (group 70) in its list.
resbuf* cornerfixFlagsItem(const CAdsResbufPolyline& pl) {
  for (resbuf* rb = pl.getList(); rb; rb = rb->rbnext)
    if (rb->restype == 70) return rb;
  return nullptr;
}

// The finish both functions share: copy the contour in the drawing, classify
// the copy's corners, fix them with `fixLoop`, move the copy to the layer,
// write it back and erase the source on request. A contour that cannot be
// fixed or written back is left alone: its copy goes, the source stays.
template <class FixLoop>
int cornerfixOnCopy(const CAdsResbufEntity& source, const CString& layer, int erase, FixLoop fixLoop) {
  CAdsResbufPolyline copy;
  if (!source.getCopy(copy)) return 0;
  copy.RemoveOverloapPoint();
  // An open contour whose last vertex lies on its first is worked on as the
  // closed contour it draws, so that the corner at its start is fixed too,
  // and is given back its open form afterwards.
  int openFlags = -1;
  if (!copy.isClose() && copy.CanClose(CTolerance::getTolerance())) {
    const resbuf* flags = cornerfixFlagsItem(copy);
    openFlags = flags ? flags->resval.rint : 0;
    copy.RemovePointAt(copy.getPointCount() - 1);
    copy.SetClose(1);
  }
  CFixAngleArray corners;
  if (!corners.Analyse(copy)) {
    copy.Del();
    return 0;
  }
  fixLoop(corners);
  if (openFlags != -1) {
    CGePiont start;
    copy.getPointAt(0, start);
    copy.appendPoint(start);
    if (resbuf* flags = cornerfixFlagsItem(copy)) flags->resval.rint = static_cast<short>(openFlags);
  }
  if (!layer.IsEmpty()) copy.SetLayer(layer);
  if (!copy.Modify()) {
    // Refused (a target layer the drawing lacks): no unfixed duplicate stays.
    copy.Del();
    return 0;
  }
  if (erase) {
    CAdsEntity original = source.getAdsEntity();
    original.Del();
  }
  return 1;
}

// Reads a real argument into `field`; false when the item is missing, not
// a real (an integer is refused) or not finite.
bool cornerfixReadReal(dv::entry::ArgCursor& item, double& field) { return item.is(RTREAL) && item.number(field); }

// Reads a "Y" flag argument (1 for exactly "Y", else 0).
bool cornerfixReadFlag(dv::entry::ArgCursor& item, int& field) {
  int flag = 0;
  if (!YesFlag(item, flag)) return false;
  field = flag;
  return true;
}

}  // namespace

// ---- parameters -----------------------------------------------------------------------------

int CFixAngleParam::ConcaveArcRadius(double r, double& out) const {
  const CTolDouble radius(r);
  if (radius < m_dConcaveMin) return 0;
  if (radius < m_dConcaveLimit1) {
    out = r + m_dConcaveAdd1;
    return 1;
  }
  if (radius < m_dConcaveLimit2) {
    out = r + m_dConcaveAdd2;
    return 1;
  }
  return 0;
}

int CFixAngleParam::ConvexArcRadius(double r, double& out) const {
  const CTolDouble radius(r);
  if (radius < m_dConvexLimit1) {
    out = m_dConvexRadius1;
    return 1;
  }
  if (radius < m_dConvexLimit2) {
    out = r - m_dConvexCut2;
    return 1;
  }
  if (radius < m_dConvexLimit3) {
    out = r - m_dConvexCut3;
    return 1;
  }
  return 0;
}

int CFixAngleParam::GetReliefMode(double r) const { return CTolDouble(r) <= m_dConvexLimit1 ? m_nReliefMode : 0; }

int CFixAngleParam::GetRelief(double r, double& width, double& depth) const {
  if (!(CTolDouble(r) <= m_dConvexLimit1)) return 0;
  width = m_dReliefWidth;
  depth = m_dReliefDepth;
  return 1;
}

void CFixAngleParam::SetConvexLimits(double a, double b, double c) {
  m_dConvexLimit1 = a;
  m_dConvexLimit2 = b;
  m_dConvexLimit3 = c;
}

void CFixAngleParam::SetConvexValues(double a, double b, double c) {
  m_dConvexRadius1 = a;
  m_dConvexCut2 = b;
  m_dConvexCut3 = c;
}

// ---- one corner -----------------------------------------------------------------------------

int CFixAngle::Fix() {
  if (!m_pPolyline) return 0;
  return m_bConvex ? FixConvex() : FixConcave();
}

int CFixAngle::Fillet(double radius, double maxRadius) {
  if (!m_pPolyline) return 0;
  return m_bConvex ? FilletConvex(radius, maxRadius) : FilletConcave(radius, maxRadius);
}

int CFixAngle::filletCorner(double radius, double maxRadius, int outer) {
  if (!m_bArc) return m_pPolyline->fillet0(m_nVertex, radius, outer, 0);
  CGeArc arc;
  if (!arcAt(arc)) return 0;
  if (!(CTolDouble(arc.m_dRadius) <= maxRadius)) return 0;  // larger arcs stay
  return m_pPolyline->fillet0(m_nSegment, radius, outer, 1);
}

int CFixAngle::arcAt(CGeArc& arc) const {
  CPLineSegment seg;
  if (!m_pPolyline->getSegmentAt(m_nSegment, seg) || seg.IsLine()) return 0;
  arc = seg.m_Arc;
  return 1;
}

bool CFixAngle::isSlotEnd(const CGeArc& arc) {
  return arc.GetAngle() >= CGeAngle(g_fixAngleParam.m_dObAng * std::numbers::pi / 180.0);
}

int CFixAngle::FixConcave() {
  const CFixAngleParam& param = g_fixAngleParam;
  if (!m_bArc) return m_pPolyline->fillet0(m_nVertex, param.GetConcaveFillet(), 1, 0);
  CGeArc arc;
  if (!arcAt(arc)) return 0;
  double radius = 0.0;
  if (!param.ConcaveArcRadius(arc.m_dRadius, radius)) return 0;
  if (isSlotEnd(arc)) {
    ShiftSlotEnd(arc);
    return 1;
  }
  return m_pPolyline->fillet0(m_nSegment, radius, 1, 1);
}

int CFixAngle::FixConvex() {
  const CFixAngleParam& param = g_fixAngleParam;
  CAdsResbufPolyline& pl = *m_pPolyline;
  if (m_bArc) {
    CGeArc arc;
    if (!arcAt(arc)) return 0;
    if (isSlotEnd(arc)) {
      ShiftSlotEnd(arc);
    } else {
      ApplyRelief(arc);
    }
    return 1;
  }
  const int mode = param.GetReliefMode(0.0);
  // A zero radius inserts no arc: the corner stays sharp.
  if (mode == 0) return pl.fillet0(m_nVertex, 0.0, 0, 0);
  if (mode == 1) {
    double width = 0.0, depth = 0.0;
    if (!param.GetRelief(0.0, width, depth)) return 0;
    return pl.fillet1(m_nVertex, width / 2.0, depth, 0);
  }
  // The other modes first round the corner with a fillet of half of convex
  // limit 1, then give that arc the relief of the mode.
  CPLineSegment before, after;
  if (!pl.getSegmentAt(m_nSegment, before) || !before.IsLine()) return 0;
  if (!pl.getSegmentAt(m_nVertex, after) || !after.IsLine()) return 0;
  double unused = 0.0;
  if (!param.ConvexArcRadius(0.0, unused)) return 0;
  const double r0 = param.GetConvexLimit1() / 2.0;
  if (CTolDouble(r0) > 0.0) {
    CGeArc fillet;
    if (!fillet.init(r0, before.m_Line, after.m_Line, 0, 0)) return 0;
    CGePiont corner;
    pl.getPointAt(m_nVertex, corner);
    // The copy makes a zero-length segment after the incoming line (at the
    // end for the corner at vertex 0) that becomes the fillet.
    pl.insertPointAt(m_nVertex == 0 ? m_nSegment + 1 : m_nVertex, corner, 0.0);
    pl.SetArcAt(fillet, m_nSegment + 1, 1, 1);
    m_nSegment = m_nSegment + 1;
    ApplyRelief(fillet);
  }
  return 1;
}

int CFixAngle::ApplyRelief(const CGeArc& arc) {
  switch (g_fixAngleParam.GetReliefMode(arc.m_dRadius)) {
    case 0:
      return ResizeConvexArc(arc);
    case 1:
      return ReliefCircle(arc);
    case 2:
      return ReliefVNotch(arc);
    case 3:
      return ReliefSquareNotch(arc);
    case 4:
      return RestoreSharpCorner(arc);
    case 5:
      return ReliefOvercut(arc);
    default:
      return 0;
  }
}

int CFixAngle::ResizeConvexArc(const CGeArc& arc) {
  double radius = 0.0;
  if (!g_fixAngleParam.ConvexArcRadius(arc.m_dRadius, radius)) return 0;
  return m_pPolyline->fillet0(m_nSegment, radius, 0, 1);
}

int CFixAngle::GetNeighbourLines(CGeLine& before, CGeLine& after) const {
  CPLineSegment in, out;
  const CAdsResbufPolyline& pl = *m_pPolyline;
  if (!pl.getSegmentAt(pl.getPrePos(m_nSegment), in) || !in.IsLine()) return 0;
  if (!pl.getSegmentAt(pl.getNextPos(m_nSegment), out) || !out.IsLine()) return 0;
  before = in.m_Line;
  after = out.m_Line;
  return 1;
}

int CFixAngle::GetReliefCorner(CGePiont& c, double& theta, CGePiont& u1, CGePiont& u2) const {
  CGeLine before, after;
  if (!GetNeighbourLines(before, after)) return 0;
  if (!before.intersection(after, c, 0)) return 0;
  theta = before.getAngleWithLine(after);
  u1 = cornerfixUnit(before.getCloseEndPoint(c, 0) - c);
  u2 = cornerfixUnit(after.getCloseEndPoint(c, 0) - c);
  return 1;
}

int CFixAngle::ReliefCircle(const CGeArc& arc) {
  double width = 0.0, depth = 0.0;
  if (!g_fixAngleParam.GetRelief(arc.m_dRadius, width, depth)) return 0;
  CGeLine before, after;
  if (!GetNeighbourLines(before, after)) return 0;
  CGePiont c;
  if (!before.intersection(after, c, 0)) return 0;
  CGeArc circle;
  if (!circle.init(width / 2.0, before, after, 1, depth)) return 0;
  return m_pPolyline->SetArcAt(circle, m_nSegment, 0, 0);
}

int CFixAngle::GetReliefFrame(const CGeArc& arc, ReliefFrame& f) const {
  if (!g_fixAngleParam.GetRelief(arc.m_dRadius, f.width, f.depth)) return 0;
  if (!GetReliefCorner(f.c, f.theta, f.u1, f.u2) || CTolDouble(f.theta) <= 0.0) return 0;
  f.i = m_nSegment;
  f.j = m_pPolyline->getNextPos(f.i);
  return 1;
}

int CFixAngle::ReliefVNotch(const CGeArc& arc) {
  ReliefFrame f;
  if (!GetReliefFrame(arc, f)) return 0;
  const auto& [width, depth, theta, c, u1, u2, i, j] = f;
  CAdsResbufPolyline& pl = *m_pPolyline;
  const CGePiont p1 = c + u1 * width;
  const CGePiont p2 = c + u2 * width;
  const CGePiont tip = c - cornerfixUnit(p1.MidPoint(p2) - c) * depth;
  pl.setPointAt(i, p1, 0, 0);
  pl.setBulgeAt(i, 0.0);
  pl.setPointAt(j, p2, 0, 0);
  pl.insertPointAt(i + 1, tip, 0.0);
  return 1;
}

int CFixAngle::ReliefSquareNotch(const CGeArc& arc) {
  ReliefFrame f;
  if (!GetReliefFrame(arc, f)) return 0;
  const auto& [width, depth, theta, c, u1, u2, i, j] = f;
  CAdsResbufPolyline& pl = *m_pPolyline;
  // P1P2 is W long; the notch's sides run parallel to the bisector and its
  // bottom lies D beyond the corner point.
  const double reach = (width / 2.0) / std::sin(theta / 2.0);
  const CGePiont p1 = c + u1 * reach;
  const CGePiont p2 = c + u2 * reach;
  const CGePiont h = p1.MidPoint(p2) - c;
  const CGePiont down = cornerfixUnit(h) * -(depth + h.Lenght());
  pl.setPointAt(i, p1, 0, 0);
  pl.setBulgeAt(i, 0.0);
  pl.setPointAt(j, p2, 0, 0);
  pl.insertPointAt(i + 1, p2 + down, 0.0);
  pl.insertPointAt(i + 1, p1 + down, 0.0);
  return 1;
}

int CFixAngle::RestoreSharpCorner(const CGeArc& arc) {
  return m_pPolyline->SetArcAt(arc.getArc(0.0), m_nSegment, 1, 1);
}

int CFixAngle::ReliefOvercut(const CGeArc& arc) {
  ReliefFrame f;
  if (!GetReliefFrame(arc, f)) return 0;
  const auto& [width, depth, theta, c, u1, u2, i, j] = f;
  CAdsResbufPolyline& pl = *m_pPolyline;
  pl.setPointAt(i, c - u1 * width, 0, 0);
  pl.setBulgeAt(i, 0.0);
  pl.setPointAt(j, c - u2 * width, 0, 0);
  return 1;
}

int CFixAngle::ShiftSlotEnd(const CGeArc& arc) {
  if (arc.GetAngle() > CGeAngle(std::numbers::pi)) return 0;
  CGeLine before, after;
  if (!GetNeighbourLines(before, after)) return 0;
  // Only between parallel lines, which never meet.
  if (CTolDouble(before.getAngleWithLine(after)) != 0.0) return 0;
  const double shift = m_bConvex ? g_fixAngleParam.m_dSlotShift : -g_fixAngleParam.m_dSlotShift;
  const CGePiont move = cornerfixUnit(before.Vector()) * shift;
  CAdsResbufPolyline& pl = *m_pPolyline;
  const int i = m_nSegment;
  const int j = pl.getNextPos(i);
  CGePiont start, end;
  pl.getPointAt(i, start);
  pl.getPointAt(j, end);
  pl.setPointAt(i, start + move, 0, 0);
  pl.setPointAt(j, end + move, 0, 0);
  return 1;
}

// ---- the analysis ---------------------------------------------------------------------------

int CFixAngleArray::GetClosedRange(CAdsResbufPolyline& pl, int& first, int& last) {
  if (!pl.getClosePoint(first, last)) {
    // An open contour without a closed loop has no corners to fix.
    acutPrintf(L"\nPLINE不闭合,不能处理!");
    return 0;
  }
  pl.m_nLoopFirst = first;
  pl.m_nLoopLast = last;
  if (first == 0 && pl.getPointCount() == last + 1) {
    pl.m_nLoopLast = last + 1;
    return 1;
  }
  // A loop inside an open polyline: when its first edge runs straight on
  // from its last, the last segment makes no corner.
  CGePiont backAtFirst, ahead, back, aheadAtLast;
  if (pl.getVectorAt(first, backAtFirst, ahead) && pl.getVectorAt(pl.getNextPos(last), back, aheadAtLast) &&
      ahead.isParallel(back, kCornerFixLoopJoinAngle))
    last = pl.getPrePos(last);
  return 1;
}

int CFixAngleArray::IsSmoothJoint(const CAdsResbufPolyline& pl, int vertex) {
  return pl.isTangentPointAt(vertex, kCornerFixSmoothJointAngle);
}

void CFixAngleArray::addVertexRecord(CAdsResbufPolyline& pl, int segment, int vertex, int turn,
                                     bool clockwiseContour) {
  if (turn == 0) return;  // straight on
  CFixAngle corner;
  corner.m_pPolyline = &pl;
  corner.m_nSegment = segment;
  corner.m_nVertex = vertex;
  // turn is +1 for a clockwise turn: convex when it turns with the contour.
  corner.m_bConvex = (turn == 1) == clockwiseContour ? 1 : 0;
  m_arr.Add(corner);
}

int CFixAngleArray::Analyse(CAdsResbufPolyline& pl) {
  int first = -1, last = -1;
  if (!GetClosedRange(pl, first, last)) return 0;
  const bool clockwise = pl.PathArea() > 0.0;  // plain sign, no tolerance
  CPLineSegment next;
  pl.getSegmentAt(pl.getNextPos(last), next);
  for (int i = last; i >= first; --i) {
    CPLineSegment seg;
    if (!pl.getSegmentAt(i, seg)) break;
    const int v = pl.getNextPos(i);
    if (!seg.IsLine()) {
      CGePiont back, ahead;
      if (!IsSmoothJoint(pl, v) && pl.getVectorAt(v, back, ahead))
        addVertexRecord(pl, i, v, back.AtLeft(ahead), clockwise);
      CFixAngle arc;
      arc.m_pPolyline = &pl;
      arc.m_bArc = 1;
      arc.m_nSegment = i;
      arc.m_bConvex = (seg.m_Arc.isClockWise() != 0) == clockwise ? 1 : 0;
      m_arr.Add(arc);
    } else if (next.IsLine()) {
      // Every joint of two lines that is not straight is a corner.
      addVertexRecord(pl, i, v, next.m_Line.Vector().AtLeft(seg.m_Line.Vector()), clockwise);
    } else {
      CGePiont back, ahead;
      if (!IsSmoothJoint(pl, v) && pl.getVectorAt(v, back, ahead))
        addVertexRecord(pl, i, v, back.AtLeft(ahead), clockwise);
    }
    next = seg;
  }
  return 1;
}

int CFixAngleArray::FixAll() {
  for (INT_PTR k = 0; k < m_arr.GetSize(); ++k) m_arr[k].Fix();
  return 1;
}

int CFixAngleArray::FilletAll(double radius, double maxRadius) {
  for (INT_PTR k = 0; k < m_arr.GetSize(); ++k) m_arr[k].Fillet(radius, maxRadius);
  return 1;
}

// ---- contours and sets ----------------------------------------------------------------------

int FixPolylineCorners(const CAdsResbufEntity& source) {
  const CFixAngleParam& param = g_fixAngleParam;
  return cornerfixOnCopy(source, param.m_strLayer, param.m_bDeleteOld,
                         [](CFixAngleArray& corners) { corners.FixAll(); });
}

int FilletPolylineCorners(const ads_name name, double radius, double maxRadius, const CString& layer, int erase) {
  CAdsResbufEntity source;
  if (!source.init(CAdsName(name), 0) || !source.isLWPolyline()) return 0;
  return cornerfixOnCopy(source, layer, erase,
                         [&](CFixAngleArray& corners) { corners.FilletAll(radius, maxRadius); });
}

int FixCornersInSet() {
  CAdsSelectionSets members;
  if (members.AddSS(CAdsName(g_fixAngleParam.m_ssName)) != RTNORM) return 0;
  CAdsResbufPolylines contours;
  const long count = members.Length();
  for (long i = 0; i < count; ++i) {
    CAdsResbufEntity member;
    member.init(members[i], 0);
    if (member.isLWPolyline()) contours.Add(member);
  }
  for (INT_PTR k = 0; k < contours.m_arr.GetSize(); ++k) FixPolylineCorners(contours.m_arr[k]);
  return 1;
}

// ---- LISP entries ---------------------------------------------------------------------------

int QevIfixp() {
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  dv::entry::ArgCursor item(args.getList());
  CFixAngleParam& param = g_fixAngleParam;
  if (!item.selectionSet(param.m_ssName)) return RTERROR;
  // Arguments 2 to 13: the convex table, then the concave fillet and table.
  double* const tables[] = {&param.m_dConvexLimit1,  &param.m_dConvexRadius1, &param.m_dConvexLimit2,
                            &param.m_dConvexCut2,    &param.m_dConvexLimit3,  &param.m_dConvexCut3,
                            &param.m_dConcaveFillet, &param.m_dConcaveMin,    &param.m_dConcaveLimit1,
                            &param.m_dConcaveAdd1,   &param.m_dConcaveLimit2, &param.m_dConcaveAdd2};
  for (double* field : tables)
    if (!cornerfixReadReal(item, *field)) return RTERROR;
  if (!cornerfixReadFlag(item, param.m_bDeleteOld)) return RTERROR;
  if (!item.text(param.m_strLayer)) return RTERROR;
  if (!cornerfixReadReal(item, param.m_dSlotShift)) return RTERROR;
  if (!cornerfixReadReal(item, param.m_dObAng)) {
    acutPrintf(L"\n参数长半圆角度ob_ang要用实数(float).\n");
    return RTERROR;
  }
  if (!cornerfixReadFlag(item, param.m_bFlag)) return RTERROR;
  CString mode;
  if (!item.text(mode)) return RTERROR;
  param.m_nReliefMode = _wtoi(mode);
  if (!cornerfixReadReal(item, param.m_dReliefWidth)) return RTERROR;
  if (!cornerfixReadReal(item, param.m_dReliefDepth)) return RTERROR;
  FixCornersInSet();
  return RTNORM;
}

int QevWcfillet() {
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  dv::entry::ArgCursor item(args.getList());
  ads_name name;
  double maxRadius = 0.0, radius = 0.0;
  CString layer, flag;
  if (!CheckedEntity(item, name) || !CheckedReal(item, maxRadius) || !CheckedReal(item, radius) ||
      !CheckedText(item, layer) || !CheckedText(item, flag))
    return RTERROR;
  const int erase = flag == L"Y" ? 1 : 0;
  FilletPolylineCorners(name, radius, maxRadius, layer, erase);
  return RTNORM;
}
