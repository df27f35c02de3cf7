/*
 * Builds the space a tool sweeps along a straight or arc move: 3D faces and polyface meshes when
 * m_nSolid is set, otherwise flat lines and arcs, all on m_strLayer in m_nColor. A straight move
 * gives two half-round end caps and four faces between its offset lines. An arc move gives end
 * caps, rings at the bottom and top and, in solid mode, outer and inner walls.
 */
#include "solid.h"

#include "adsentities.h"
#include "adsface.h"
#include "adsoldpline.h"

#include <numbers>

namespace {

CGeArc raised(CGeArc a, double h) {
  a.m_ptCenter.z += h;
  return a;
}

CGeLine raised(CGeLine l, double h) {
  l.m_ptStart.z += h;
  l.m_ptEnd.z += h;
  return l;
}

CGeArc withRadius(CGeArc a, double r) {
  a.m_dRadius = r;
  return a;
}

bool isZero(double v) { return CTolDouble(v) == CTolDouble(0.0); }

}  // namespace

int CSolid::Create(const CPLineSegment& move, double rTop, double rBottom, double h) {
  // A straight move uses rTop for both radii; rBottom is not passed on.
  if (move.IsLine()) return CreateLine(move.m_Line, rTop, h);
  return CreateArc(move.m_Arc, rTop, rBottom, h);
}

int CSolid::CreateLine(const CGeLine& line, double r, double h) {
  // Vector x Z points to the right of travel, the reverse of getLeftDirect, so the two caps get
  // opposite directions.
  const CGePiont n = line.Vector().crossProduct(CGePiont::kZAxis);
  CreateArcSolid(line.m_ptStart, n, r, h);
  CreateArcSolid(line.m_ptEnd, -n, r, h);
  const CGeLine l1 = line.getLeftDirectLine(r, 1);
  const CGeLine l2 = line.getLeftDirectLine(r, 0);
  const CGeLine u1 = raised(l1, h);
  const CGeLine u2 = raised(l2, h);
  // Without m_nSolid each call draws only its first line, so the flat outline comes from l1, u1,
  // l2 and u1.
  CreateLine(l1, l2);
  CreateLine(u1, u2);
  CreateLine(l2, u2);
  CreateLine(u1, l1);
  return 1;
}

int CSolid::CreateArc(const CGeArc& arc, double rTop, double rBottom, double h) {
  const CGePiont s = arc.getStartPoint();
  const CGePiont e = arc.getEndPoint();
  CreateArcSolid(s, -arc.getLeftDirect(s), rTop, rBottom, h);
  CreateArcSolid(e, arc.getLeftDirect(e), rTop, rBottom, h);
  const double R = arc.m_dRadius;
  // A ring is drawn only for a non-zero radius; R - rBottom is zero or negative when the tool is
  // wider than the arc, and in flat mode Create2dArc then skips it.
  if (!isZero(rBottom)) CreateArc(withRadius(arc, R + rBottom), withRadius(arc, R - rBottom), 1, 1);
  if (!isZero(rTop)) CreateArc(withRadius(raised(arc, h), R + rTop), withRadius(raised(arc, h), R - rTop), 1, 1);
  if (m_nSolid) {
    CreateArc(withRadius(arc, R + rBottom), withRadius(raised(arc, h), R + rTop), 1, 1);
    CreateArc(withRadius(arc, R - rBottom), withRadius(raised(arc, h), R - rTop), 1, 1);
  }
  return 1;
}

int CSolid::CreateArcSolid(const CGePiont& point, const CGePiont& dir, double rTop, double rBottom, double h) {
  CGePiont u = dir;
  u.Normalize();
  // The cap's ends lie rTop to either side of point along dir, which is normalised first so its
  // length does not matter.
  const CGePiont s = point - u * rTop;
  const CGePiont e = point + u * rTop;
  CGeArc bottom;
  bottom.m_ptCenter = point;
  bottom.m_dRadius = rBottom;
  bottom.setStartPoint(s);
  bottom.setEndPoint(e);
  const CGeArc top = withRadius(raised(bottom, h), rTop);
  return CreateArcSolid(top, bottom, 1, 1);
}

int CSolid::CreateArcSolid(const CGePiont& point, const CGePiont& dir, double r, double h) {
  return CreateArcSolid(point, dir, r, r, h);
}

int CSolid::CreateArcSolid(const CGeArc& top, const CGeArc& bottom, int first, int last) {
  CreateArc(top, bottom, first, last);
  if (m_nSolid) {
    // Solid lids are fans from each arc to a zero-radius copy at its centre; a lid is left out
    // when that radius is zero.
    if (!isZero(top.m_dRadius)) CreateArc(top, withRadius(top, 0.0), first, last);
    if (!isZero(bottom.m_dRadius)) CreateArc(bottom, withRadius(bottom, 0.0), first, last);
  }
  return 1;
}

int CSolid::CreateArc(const CGeArc& a1, const CGeArc& a2, int first, int last) {
  if (m_nSolid) {
    CAdsResbuf3DFace faces;
    faces.CreateArc(a1, a2, m_nDivisions, m_strLayer, m_nColor, first, last);
  } else {
    Create2dArc(a1);
    Create2dArc(a2);
  }
  return 1;
}

int CSolid::CreateArc(const CGeArc& a1, const CGeArc& a2) {
  CArray<CGePiont, const CGePiont&> points;
  int rows = 0;
  getArcPts(a1, a2, points, rows);
  Create(points, rows);
  return 1;
}

int CSolid::Create2dArc(const CGeArc& arc) {
  // A radius at or below the tolerance draws nothing, yet 1 is answered, as for every drawing step
  // here.
  if (!(CTolDouble(arc.m_dRadius) > CTolDouble(0.0))) return 1;
  CGeArc flat = arc;
  flat.m_ptCenter.z = 0.0;
  CAdsResbufArc ent;
  if (!flat.addToModelspace(ent)) return 1;
  ent.SetLayer(m_strLayer);
  ent.SetColorIndex(m_nColor);
  ent.Modify();
  return 1;
}

int CSolid::CreateLine(const CGeLine& l1, const CGeLine& l2) {
  if (m_nSolid) {
    CAdsResbuf3DFace face;
    if (!face.CreateLine(l1, l2)) return 1;
    face.SetLayer(m_strLayer);
    face.SetColorIndex(m_nColor);
    face.Modify();
  } else {
    CAdsResbufLine ent;
    if (!l1.addToModelspace(ent)) return 1;
    ent.SetLayer(m_strLayer);
    ent.SetColorIndex(m_nColor);
    ent.To2D();
  }
  return 1;
}

int CSolid::getArcPts(const CGeArc& a1, const CGeArc& a2, CArray<CGePiont, const CGePiont&>& points, int& rows) {
  CArray<CGePiont> p1, p2;
  a1.GetDividePoint(p1, m_nDivisions, 1);
  // p2 gets as many points as p1 did, so the two rows match point for point.
  a2.GetDividePoint(p2, static_cast<int>(p1.GetSize()), 2);
  const int n = static_cast<int>(p1.GetSize());
  const bool fan1 = CTolDouble(a1.m_dRadius) > CTolDouble(0.0);
  const bool fan2 = CTolDouble(a2.m_dRadius) > CTolDouble(0.0);
  // Example: with both radii positive, rows = 4 and there are 4n points: n copies of a1's centre,
  // a1's points, a2's points, then n copies of a2's centre.
  rows = 2 + (fan1 ? 1 : 0) + (fan2 ? 1 : 0);
  for (int i = 0; i < n; ++i) {
    if (fan1) p1.InsertAt(0, a1.m_ptCenter);
    if (fan2) p2.Add(a2.m_ptCenter);
  }
  for (int i = 0; i < p1.GetSize(); ++i) points.Add(p1[i]);
  for (int i = 0; i < p2.GetSize(); ++i) points.Add(p2[i]);
  return 1;
}

int CSolid::Create(CArray<CGePiont, const CGePiont&>& points, int rows) {
  CAdsResbufPolyFaceMesh mesh;
  CAdsEntity entity;
  const int status = mesh.Create(points, rows, entity);
  // Colour and layer are set only for a mesh that was made; here, unlike the other steps, the
  // status is answered.
  if (status == RTNORM) {
    mesh.SetColorIndex(m_nColor);
    mesh.SetLayer(m_strLayer);
    mesh.Modify();
  }
  return status;
}

int CSolid::CreateColumn(const CGeCircle& bottom, const CGeCircle& top) {
  auto arc = [](const CGeCircle& c, double from, double to) {
    CGeArc a;
    a.m_ptCenter = c.m_ptCenter;
    a.m_dRadius = c.m_dRadius;
    a.SetStartAngle(from);
    a.m_dEndAngle = to;
    return a;
  };
  const double pi = std::numbers::pi;
  CArray<CGePiont, const CGePiont&> points, points2;
  int rows = 0;
  // Two half-turns, the second from pi round to 0; both calls set the same rows, since that
  // depends only on the radii, and the joined halves make 2 * rows rows.
  getArcPts(arc(bottom, 0.0, pi), arc(top, 0.0, pi), points, rows);
  getArcPts(arc(bottom, pi, 0.0), arc(top, pi, 0.0), points2, rows);
  for (int i = 0; i < points2.GetSize(); ++i) points.Add(points2[i]);
  Create(points, 2 * rows);
  return 1;
}
