// qev_cca: the picked segment of a contour changed by an amount: a straight
// edge moved (along its perpendicular walls, or with its ends sliding along
// its neighbours), a corner arc refilleted with a new radius, a small arc's
// middle moved toward its centre, or an end arc moved with its walls.

#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "ads/selset.h"
#include "commonrules.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "geomutil.h"
#include "entry/lispargs.h"
#include "mfc/afxmsgbox.h"
#include "pledit.h"
#include "plseg.h"
#include "refillet.h"
#include "tangent.h"
#include "workers.h"

namespace cutshape {
namespace {

// The arguments of one change.
struct stCornerArcParam {
  AcGePoint3d pick;
  double r1 = 0.0;  // the change amount
  double r2 = 0.0;  // the angle limit of small arcs, in degrees
  AcDbObjectId id;
};

// A wall is a line within this of square to the edge (one degree).
constexpr double kWallAngleTol = 0.017453;
// Beside an arc the wall beyond it may lean up to this far (one radian).
constexpr double kWallAngleTolBesideArc = 1.0;
// Neighbours of an edge count as parallel within this.
constexpr double kParallelTol = 0.01;
// Directions meeting within this count as one at a smooth vertex.
constexpr double kSmoothTol = 0.2;
// An arc's sweep up to this above the limit still counts as small.
constexpr double kSmallArcSlack = 0.0001;

// One segment of the polyline read while it was open.
struct Seg {
  AcDbPolyline::SegType type = AcDbPolyline::kEmpty;
  AcGeLineSeg2d line;
  AcGeCircArc2d arc;
  double bulge = 0.0;
  bool isLine() const { return type == AcDbPolyline::kLine; }
  bool isArc() const { return type == AcDbPolyline::kArc; }
  AcGeVector2d dir() const { return line.endPoint() - line.startPoint(); }
  double angle() const {
    return GetAngle2dNoSnap(line.startPoint().x, line.startPoint().y, line.endPoint().x, line.endPoint().y);
  }
};

// The polyline's vertices and segments, read once for a pass.
struct Contour {
  int n = 0;
  std::vector<Seg> segs;
  int wrap(int i) const { return ((i % n) + n) % n; }
  const Seg& seg(int i) const { return segs[static_cast<std::size_t>(wrap(i))]; }

  bool read(AcDbObjectId id) {
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
    if (!pl) return false;
    n = static_cast<int>(pl->numVerts());
    segs.assign(static_cast<std::size_t>(n), Seg());
    for (int i = 0; i < n; ++i) {
      Seg& s = segs[static_cast<std::size_t>(i)];
      s.type = pl->segType(static_cast<unsigned>(i));
      pl->getBulgeAt(static_cast<unsigned>(i), s.bulge);
      if (s.isLine()) pl->getLineSegAt(static_cast<unsigned>(i), s.line);
      else if (s.isArc()) pl->getArcSegAt(static_cast<unsigned>(i), s.arc);
    }
    pl.close();
    return n >= 2;
  }
};

// The segment under the pick: its kind (1 line, 2 arc) and index.
stPlineSeg SegmentAt(AcDbObjectId id, const AcGePoint3d& p) {
  stPlineSeg rec;
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return rec;
  GetSegAtPoint2d(pl, p.x, p.y, rec);
  pl.close();
  return rec;
}

// How far two lines are from square to each other (0 when square).
double offSquare(const AcGeVector2d& u, const AcGeVector2d& v) { return std::fabs(kHalfPi - u.angleTo(v)); }

AcGePoint2d along(const AcGePoint2d& p, double angle, double d) { return GetPolarPoint2d(p, angle, d); }

// The polyline open for write for the edits of one pass.
class Writer {
 public:
  explicit Writer(AcDbObjectId id) : m_pl(id, AcDb::kForWrite) {}
  explicit operator bool() const { return m_pl != nullptr; }
  AcDbPolyline* get() const { return m_pl; }
  int wrap(int i) const {
    const int n = static_cast<int>(m_pl->numVerts());
    return ((i % n) + n) % n;
  }
  void move(int i, const AcGePoint2d& p) { m_pl->setPointAt(static_cast<unsigned>(wrap(i)), p); }
  void bulge(int i, double b) { m_pl->setBulgeAt(static_cast<unsigned>(wrap(i)), b); }
  AcGePoint2d point(int i) const {
    AcGePoint2d p;
    m_pl->getPointAt(static_cast<unsigned>(wrap(i)), p);
    return p;
  }

 private:
  dv::Opened<AcDbPolyline> m_pl;
};

// The offset rule: vertex g slides back along P by r1 / Y, and the edge's
// other end follows along N, keeping the edge's direction; the edge's line
// thus moves by r1.
bool OffsetEdge(const Contour& c, int g, double r1, AcDbObjectId id) {
  const Seg& P = c.seg(g - 1);
  const Seg& N = c.seg(g + 1);
  const Seg& E = c.seg(g);
  const double a = P.angle();
  const AcGePoint2d T = along(P.line.endPoint(), a, 1.0);
  // How far the edge's line moves per unit slid along P: measured to the
  // whole line, as T may lie beyond the edge's ends.
  const double Y = AcGeLine2d(E.line.startPoint(), E.dir()).distanceTo(T);
  if (!(Y > 0.0)) return false;
  const AcGePoint2d V = along(P.line.endPoint(), a, -r1 / Y);
  AcGePoint2d W;
  const AcGeLine2d edge(V, E.dir()), next(N.line.startPoint(), N.dir());
  if (edge.isParallelTo(next) || !edge.intersectWith(next, W)) return false;
  Writer w(id);
  if (!w) return false;
  w.move(g, V);
  w.move(g + 1, W);
  return true;
}

// A wall beside edge g: the neighbour itself when it is a line square to
// the edge, else the line beyond it. 1 found (index in wall), 0 the rule
// does not apply, -1 stop without a change.
int FindWall(const Contour& c, int g, int side, int& wall) {
  const Seg& E = c.seg(g);
  const int beside = g + side, beyond = g + 2 * side;
  const Seg& S = c.seg(beside);
  if (S.isLine() && offSquare(S.dir(), E.dir()) < kWallAngleTol) {
    wall = beside;
    return 1;
  }
  if (!S.isLine() && !S.isArc()) return 0;
  const Seg& F = c.seg(beyond);
  if (!F.isLine()) return S.isArc() ? -1 : 0;
  const double limit = (S.isArc() && side < 0) ? kWallAngleTolBesideArc : kWallAngleTol;
  if (offSquare(F.dir(), E.dir()) >= limit) return 0;
  wall = beyond;
  return 1;
}

bool MovePickedEdge(const stCornerArcParam& prm) {
  const stPlineSeg at = SegmentAt(prm.id, prm.pick);
  if (at.kind != 1) return false;
  Contour c;
  if (!c.read(prm.id)) return false;
  const int g = at.index;
  const Seg& P = c.seg(g - 1);
  const Seg& N = c.seg(g + 1);
  const Seg& E = c.seg(g);
  const bool bothLines = P.isLine() && N.isLine();
  const AcGeTol parallel(kParallelTol, kParallelTol);
  if (bothLines && !P.line.isParallelTo(N.line, parallel) && P.line.length() + N.line.length() >= E.line.length())
    return OffsetEdge(c, g, prm.r1, prm.id);

  int prevWall = -1, nextWall = -1;
  const int rp = FindWall(c, g, -1, prevWall);
  if (rp < 0) return false;
  const int rn = rp == 1 ? FindWall(c, g, +1, nextWall) : 0;
  if (rn < 0) return false;
  if (rp == 1 && rn == 1) {
    const Seg& Wp = c.seg(prevWall);
    const Seg& Wn = c.seg(nextWall);
    double mp = prm.r1, mn = -prm.r1;
    if (Wp.dir().angleTo(Wn.dir()) < kWallAngleTol) {
      if (Wn.line.length() < Wp.line.length()) mn = prm.r1;
      else mp = -prm.r1;
    }
    Writer w(prm.id);
    if (!w) return false;
    w.move(prevWall + 1, along(Wp.line.endPoint(), Wp.angle(), mp));
    w.move(nextWall, along(Wn.line.startPoint(), Wn.angle(), mn));
    const AcGePoint2d gs = w.point(g), ge = w.point(g + 1);
    if (c.wrap(prevWall) != c.wrap(g - 1)) w.move(g, along(gs, Wp.angle(), mp));
    if (c.wrap(nextWall) != c.wrap(g + 1)) w.move(g + 1, along(ge, Wn.angle(), mn));
    return true;
  }
  if (bothLines) return OffsetEdge(c, g, prm.r1, prm.id);
  return false;
}

// The directions of travel into and out of vertex a differ by less than x
// (or by less than x from a whole turn); false at a corner of two lines.
bool IsSmoothAtVertex(const Contour& c, int a, double x) {
  const Seg& in = c.seg(a - 1);
  const Seg& out = c.seg(a);
  if (in.isLine() && out.isLine()) return false;
  if ((!in.isLine() && !in.isArc()) || (!out.isLine() && !out.isArc())) return false;
  const auto dirAt = [](const Seg& s, bool atEnd) {
    if (s.isLine()) return s.angle();
    const AcGePoint2d p = atEnd ? s.arc.endPoint() : s.arc.startPoint();
    return GetArcTangentAt(s.arc.center().x, s.arc.center().y, s.arc.isClockWise(), p);
  };
  const double d = std::fabs(dirAt(in, true) - dirAt(out, false));
  return d < x || std::fabs(d - kTwoPi) < x;
}

bool ChangePickedArc(const stCornerArcParam& prm) {
  const stPlineSeg at = SegmentAt(prm.id, prm.pick);
  if (at.kind != 2) return false;
  Contour c;
  if (!c.read(prm.id)) return false;
  const int o = at.index;
  const Seg& A = c.seg(o);
  if (!A.isArc()) return false;
  const double sweep = 4 * std::atan(std::fabs(A.bulge));
  if (sweep - prm.r2 * kPi / 180 < kSmallArcSlack) {
    if (IsSmoothAtVertex(c, o, kSmoothTol) && IsSmoothAtVertex(c, o + 1, kSmoothTol)) {
      stFilletVertex rec[3];
      int mode = kRefilletReplace;
      {
        dv::Opened<AcDbPolyline> pl(prm.id, AcDb::kForRead);
        if (!pl) return false;
        const bool ok = FilletPlineVertexEx(pl, o, A.arc.radius() + prm.r1, rec, mode);
        pl.close();
        if (!ok) return false;
      }
      if (mode < 0) {
        AfxMessageBox(L"The Point  Can't Change ARC Rad", MB_OK);
        return false;
      }
      Writer w(prm.id);
      if (!w) return false;
      w.bulge(o - 1, rec[0].bulge);
      if (mode == kRefilletRemove) {
        w.move(o + 1, rec[2].pt.convert2d());
        w.bulge(o + 1, rec[2].bulge);
        w.get()->removeVertexAt(static_cast<unsigned>(w.wrap(o)));
      } else {
        w.move(o, rec[1].pt.convert2d());
        w.bulge(o, rec[1].bulge);
        w.move(o + 1, rec[2].pt.convert2d());
        w.bulge(o + 1, rec[2].bulge);
      }
      return true;
    }
    // A small arc at a corner: its middle moves toward its centre by r1.
    const AcGePoint3d M = GetArcSideTestPoint(A.arc, A.arc.isClockWise() ? prm.r1 : -prm.r1);
    const AcGeCircArc2d bent(A.arc.startPoint(), M.convert2d(), A.arc.endPoint());
    if (bent.radius() == 0.0) return false;  // the middle moved onto the chord
    Writer w(prm.id);
    if (!w) return false;
    w.bulge(o, GetArc2dBulge(bent));
    return true;
  }
  // An end arc moves with its walls, the lines before and after it (or
  // beyond a corner arc on either side).
  const Seg& P = c.seg(o - 1);
  const Seg& N = c.seg(o + 1);
  int prevWall = o - 1, nextWall = o + 1;
  if (!P.isLine()) {
    if (!P.isArc() || !c.seg(o - 2).isLine()) return false;
    prevWall = o - 2;
  }
  if (!N.isLine()) {
    if (!N.isArc() || !c.seg(o + 2).isLine()) return false;
    nextWall = o + 2;
  }
  const Seg& Wp = c.seg(prevWall);
  const Seg& Wn = c.seg(nextWall);
  Writer w(prm.id);
  if (!w) return false;
  w.move(prevWall + 1, along(Wp.line.endPoint(), Wp.angle(), prm.r1));
  w.move(nextWall, along(Wn.line.startPoint(), Wn.angle(), -prm.r1));
  if (prevWall != o - 1) w.move(o, along(A.arc.startPoint(), Wp.angle(), prm.r1));
  if (nextWall != o + 1) w.move(o + 1, along(A.arc.endPoint(), Wn.angle(), -prm.r1));
  return true;
}

}  // namespace
}  // namespace cutshape

// Arguments: pick point, change amount, angle limit in degrees (numbers, or
// texts read as integers).
void ChangeSegmentCmd(const resbuf* args) {
  cutshape::stCornerArcParam prm;
  dv::entry::ArgCursor a(args);
  if (!a.point(prm.pick) || !a.number(prm.r1, dv::entry::TextNumber::integer) ||
      !a.number(prm.r2, dv::entry::TextNumber::integer)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  ads_name ss;
  if (cutshape::Forms::SelectAtPointGrowPickbox(prm.pick, ss) < 1) return;
  ads_name first;
  const bool named = acedSSName(ss, 0, first) == RTNORM && acdbGetObjectId(prm.id, first) == Acad::eOk;
  acedSSFree(ss);
  if (!named) return;
  MergePlineSegments(prm.id);
  cutshape::MovePickedEdge(prm);
  cutshape::ChangePickedArc(prm);
}
