/*
 * Rounds the corner between two picked segments by first making them neighbours that meet at one
 * vertex, then handing that vertex to FilletPlineVertex. FilletAtTwoPoints resolves the picks to
 * entities and opens a CTransGuard, and any return without Commit leaves the guard's destructor to
 * abort the transaction. FilletPlineCorner does the polyline edits: it finds and orders the
 * segments, rotates the polyline when the corner lies across vertex 0, calls joinSegments to move
 * the corner vertex and drop the vertices between, and replaces that vertex with the fillet's
 * points. The polyline is opened anew, for read or write, at each step.
 */
#include "vertexfillet.h"

#include <cmath>
#include <utility>

#include "ads/ads.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "editor/docman.h"
#include "editor/editor.h"
#include "editor/ucs.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "geomutil.h"
#include "entry/lispargs.h"
#include "mfc/afxmsgbox.h"
#include "picks.h"
#include "pledit.h"
#include "plfillet.h"
#include "plseg.h"
#include "sysvarguard.h"

namespace vertexfillet_impl {
namespace {

// At most this radius a failed fillet of one polyline is no error: the
// corner itself is the result.
constexpr double kZeroRadius = 0.0001;

// Into (-0.0001, 2pi - 0.0001].
double normalised(double a) {
  while (a - kTwoPi > -0.0001) a -= kTwoPi;
  while (a <= -0.0001) a += kTwoPi;
  // A sweep of exactly 2pi comes out as 0, and -0.00005 stays as it is, so a full turn reads as no
  // turn.
  return a;
}

AcGePoint2d xy(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }

// The bulge of the part of an arc (centre c, turning clockwise or not) from
// angle `from` to angle `to` about c.
double partBulge(const AcGePoint2d& c, const AcGePoint2d& from, const AcGePoint2d& to, bool clockwise) {
  const double a = GetAngle(dv::onXY(c), dv::onXY(from));
  const double e = GetAngle(dv::onXY(c), dv::onXY(to));
  const double sweep = normalised(clockwise ? a - e : e - a);
  const double b = std::tan(sweep / 4);
  // Counter-clockwise from angle 0 to pi/2 the sweep is pi/2 and the bulge tan(pi/8), about 0.414;
  // clockwise between the same angles the sweep is 3pi/2, the long way round, and the bulge about
  // -2.414.
  return clockwise ? -b : b;
}

// The first entity of a set as an object id (null when it cannot be named).
AcDbObjectId firstOf(ads_name ss) {
  ads_name ent;
  AcDbObjectId id;
  // An empty set and a name without a database object both give the null id.
  if (acedSSName(ss, 0, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) return AcDbObjectId();
  return id;
}

bool isPolyline(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  // Only whether the object opened as an AcDbPolyline is kept; it is closed straight away.
  pl.close();
  return true;
}

bool eraseEntity(AcDbObjectId id) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return false;
  ent->erase();
  ent.close();
  return true;
}

// The drawing's last entity ("L"); null when there is none.
AcDbObjectId lastEntity() {
  ads_name ss;
  if (acedSSGet(L"L", nullptr, nullptr, nullptr, ss) != RTNORM) return AcDbObjectId();
  const AcDbObjectId id = firstOf(ss);
  acedSSFree(ss);
  return id;
}

AcGePoint3d ucsToWcs(const AcGePoint3d& p) {
  const ads_point in = {p.x, p.y, p.z};
  ads_point out = {p.x, p.y, p.z};
  // false: the input is a point, so the UCS origin is applied as well as the rotation.
  acdbUcs2Wcs(in, out, false);
  return AcGePoint3d(out[0], out[1], out[2]);
}

// The two picked segments, the lower index first.
struct PickedSegs {
  stPlineSeg s1, s2;
  // True when the first pick lay on the higher-indexed segment and the two were exchanged.
  bool swapped = false;
  // True when the lower segment ends at the point where the higher begins, so no vertex lies
  // between them.
  bool adjacent = false;
};

bool findSegs(AcDbObjectId id, const AcGePoint3d& p1, const AcGePoint3d& p2, PickedSegs& out) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  out = PickedSegs();
  GetSegAtPoint(pl, p1, out.s1);
  GetSegAtPoint(pl, p2, out.s2);
  pl.close();
  // Kind 0 counts as no segment found; one segment picked twice gives no corner.
  if (out.s1.kind == 0 || out.s2.kind == 0 || out.s1.index == out.s2.index) return false;
  if (out.s1.index > out.s2.index) {
    std::swap(out.s1, out.s2);
    out.swapped = true;
  }
  out.adjacent = out.s1.end.isEqualTo(out.s2.start);
  return true;
}

// The arc of a segment as a 2D arc (with its sense).
bool arcAt(AcDbObjectId id, int index, AcGeCircArc2d& arc) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  const bool ok = pl->getArcSegAt(static_cast<unsigned>(index), arc) == Acad::eOk;
  pl.close();
  return ok;
}

// Of the intersections with a circle, the one nearer to `to` (the second
// when both are as near).
AcGePoint2d nearerOf(int n, const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& to) {
  // With one crossing or none there is no choice, and a is returned.
  if (n < 2) return a;
  return a.distanceTo(to) < b.distanceTo(to) ? a : b;
}

// Moves vertex x to the meeting point P of the two segments and removes the
// vertices from x + 1 up to S2's start, setting the bulges the kinds need.
bool joinSegments(AcDbObjectId id, const PickedSegs& segs, bool samePolyline, int x) {
  const stPlineSeg& s1 = segs.s1;
  const stPlineSeg& s2 = segs.s2;
  AcGePoint2d P;
  double bulgeAtX = 0.0;
  bool setS1Bulge = false;
  double s1Bulge = 0.0;

  // Kind 1 is handled as a line and kind 2 as an arc, read through getArcSegAt.
  if (s1.kind == 1 && s2.kind == 1) {
    // Two lines already neighbouring at vertex x need no change.
    if (x == s2.index) return true;
    bool met = false;
    // On one polyline the infinite lines may meet anywhere; for two joined polylines each segment
    // may only grow ahead, along rays from s1's start through its end and from s2's end back
    // through its start, so a crossing behind either gives no corner and another direction is
    // tried by the caller.
    if (samePolyline) {
      met = AcGeLine2d(xy(s1.start), xy(s1.end)).intersectWith(AcGeLine2d(xy(s2.start), xy(s2.end)), P);
    } else {
      met = AcGeRay2d(xy(s1.start), xy(s1.end)).intersectWith(AcGeRay2d(xy(s2.end), xy(s2.start)), P);
    }
    if (!met) return false;
  } else if (s1.kind == 1 && s2.kind == 2) {
    AcGeCircArc2d arc;
    if (!arcAt(id, s2.index, arc)) return false;
    const AcGeCircArc2d circle(arc.center(), arc.radius());
    int n = 0;
    AcGePoint2d a, b;
    if (!circle.intersectWith(AcGeRay2d(xy(s1.start), xy(s1.end)), n, a, b) || n == 0) return false;
    // Segments that already touch keep their shared point; otherwise the crossing nearer s1's end
    // is taken, so the line changes length the least.
    P = segs.adjacent ? xy(s1.end) : nearerOf(n, a, b, xy(s1.end));
    // Vertex x will start s2, so its bulge is the part of s2's arc from P to s2's end.
    bulgeAtX = partBulge(arc.center(), P, xy(s2.end), arc.isClockWise());
  } else if (s1.kind == 2 && s2.kind == 1) {
    AcGeCircArc2d arc;
    if (!arcAt(id, s1.index, arc)) return false;
    const AcGeCircArc2d circle(arc.center(), arc.radius());
    int n = 0;
    AcGePoint2d a, b;
    if (!circle.intersectWith(AcGeRay2d(xy(s2.end), xy(s2.start)), n, a, b) || n == 0) return false;
    P = segs.adjacent ? xy(s1.end) : nearerOf(n, a, b, xy(s1.end));
    // s1 keeps its start and now ends at P, so its bulge is worked out again for the new arc
    // length.
    s1Bulge = partBulge(arc.center(), xy(s1.start), P, arc.isClockWise());
    setS1Bulge = true;
  } else if (s1.kind == 2 && s2.kind == 2) {
    AcGeCircArc2d arc1, arc2;
    if (!arcAt(id, s1.index, arc1) || !arcAt(id, s2.index, arc2)) return false;
    int n = 0;
    AcGePoint2d R, Q;
    if (!AcGeCircArc2d(arc1.center(), arc1.radius())
             .intersectWith(AcGeCircArc2d(arc2.center(), arc2.radius()), n, R, Q) ||
        n == 0)
      return false;
    const bool cw = arc1.isClockWise();
    const double s = GetAngle(dv::onXY(arc1.center()), s1.start);
    auto sweepTo = [&](const AcGePoint2d& pt) {
      const double a = GetAngle(dv::onXY(arc1.center()), dv::onXY(pt));
      return cw ? s - a : a - s;
    };
    double sweep = 0.0;
    // A single crossing means the circles touch, and that point is the corner.
    if (n == 1) {
      P = R;
      sweep = normalised(sweepTo(R));
    } else {
      // A crossing lying at s1's start measures 0 and is lifted to a full turn rather than counted
      // as none.
      double c = sweepTo(R), g = sweepTo(Q);
      while (c - kTwoPi > -0.0001) c -= kTwoPi;
      while (c <= 1e-10) c += kTwoPi;
      while (g - kTwoPi > -0.0001) g -= kTwoPi;
      while (g <= 0.00001) g += kTwoPi;
      bool takeQ = false;
      // Adjacent arcs keep their shared point: Q when it equals s1's end, otherwise R; apart, the
      // crossing nearer s1's end wins, R on a tie.
      if (segs.adjacent) takeQ = Q.isEqualTo(xy(s1.end));
      else takeQ = Q.distanceTo(xy(s1.end)) < R.distanceTo(xy(s1.end));
      P = takeQ ? Q : R;
      sweep = takeQ ? g : c;
    }
    // Same sign rule as partBulge: a sweep of pi gives tan(pi/4) = 1, a half circle, negated when
    // arc1 turns clockwise.
    s1Bulge = std::tan(sweep / 4) * (cw ? -1.0 : 1.0);
    setS1Bulge = true;
    bulgeAtX = partBulge(arc2.center(), P, xy(s2.end), arc2.isClockWise());
  } else {
    // Any other pairing of kinds leaves the polyline as it is and counts as success.
    return true;
  }

  dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
  if (!pl) return false;
  // Checked before any write, so a failure here leaves the polyline unchanged.
  if (!std::isfinite(P.x) || !std::isfinite(P.y)) return false;
  pl->setPointAt(static_cast<unsigned>(x), P);
  // Line to line leaves bulgeAtX at 0, so the segment from P to s2's end is straight.
  pl->setBulgeAt(static_cast<unsigned>(x), bulgeAtX);
  if (setS1Bulge) pl->setBulgeAt(static_cast<unsigned>(s1.index), s1Bulge);
  // Each pass removes the vertex after x, so s2.index - x passes drop the vertices from x + 1 to
  // s2's start; with x = 3 and s2.index = 5, old vertices 4 and 5 go and old vertex 6, s2's end,
  // becomes vertex 4.
  for (int k = 0; k < s2.index - x; ++k) {
    const unsigned n = pl->numVerts();
    unsigned next = static_cast<unsigned>(x) + 1;
    if (next >= n) next = 0;
    pl->removeVertexAt(next);
  }
  return true;
}

}  // namespace
}  // namespace vertexfillet_impl

CTransGuard::CTransGuard() {
  AcApDocument* doc = acDocManager ? acDocManager->curDocument() : nullptr;
  AcTransactionManager* tm = doc ? doc->transactionManager() : nullptr;
  // A transaction is started only when there is a current document with a transaction manager;
  // otherwise the guard does nothing.
  m_bStarted = tm != nullptr && tm->startTransaction() != nullptr;
}

CTransGuard::~CTransGuard() {
  // Aborts the transaction unless Commit ran first.
  if (m_bStarted && !m_bDone) acDocManager->curDocument()->transactionManager()->abortTransaction();
}

void CTransGuard::Commit() {
  // On a guard that never started this only marks it done, and a second call does nothing.
  if (m_bStarted && !m_bDone) acDocManager->curDocument()->transactionManager()->endTransaction();
  m_bDone = true;
}

stFilletCornerResult FilletPlineCorner(AcDbObjectId id, const stFilletArgs& args, bool samePolyline) {
  using namespace vertexfillet_impl;
  stFilletCornerResult result;
  // Anything that does not open as an AcDbPolyline gives a result with both flags false.
  if (!isPolyline(id)) return result;
  const AcGePoint3d p1 = ucsToWcs(args.pt1);
  const AcGePoint3d p2 = ucsToWcs(args.pt2);

  PickedSegs segs;
  {
    dv::Opened<AcDbPolyline> rd(id, AcDb::kForRead);
    if (!rd) return result;
    stPlineSeg first;
    // The first pick's segment is read before findSegs may swap the pair, so nearStart always
    // refers to the first pick.
    GetSegAtPoint(rd, p1, first);
    rd.close();
    if (!findSegs(id, p1, p2, segs)) return result;
    // The first pick lies nearer the end of its segment that looks away from
    // the other segment: the corner meant is the one across vertex 0. Only
    // one polyline has such a corner: closing two joined polylines would
    // draw a side that neither had; their directions are tried instead.
    const bool nearStart = GetDist3d(p1, first.start) <= GetDist3d(p1, first.end);
    // Picks on segments 1 then 4, the first near segment 1's start: swapped false, nearStart true,
    // so wrap; picked the other way round, with the first pick near segment 4's end: swapped true,
    // nearStart false, wrap again.
    const bool wrap = samePolyline && segs.swapped != nearStart;
    if (wrap) {
      {
        dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
        if (!pl) return result;
        // An open polyline is closed so that a segment back to vertex 0 exists; the rotation below
        // runs with it open and closes it again.
        if (!pl->isClosed()) pl->setClosed(true);
      }
      {
        dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
        if (!pl) return result;
        pl->setClosed(false);
        // Moves vertex 0 to the end s1.index + 1 times, with its bulge and widths, so old vertex
        // s1.index + 1 becomes vertex 0; with 6 vertices and segments 1 and 4, segment 4 becomes 2
        // and segment 1 becomes 5, the closing one.
        for (int k = 0; k <= segs.s1.index; ++k) {
          AcGePoint2d pt;
          double bulge = 0.0, sw = 0.0, ew = 0.0;
          pl->getPointAt(0, pt);
          pl->getBulgeAt(0, bulge);
          pl->getWidthsAt(0, sw, ew);
          pl->addVertexAt(pl->numVerts(), pt, bulge, sw, ew);
          pl->removeVertexAt(0);
        }
        pl->setClosed(true);
      }
      // The same picks now find the segments in the rotated order, with the corner between them
      // away from vertex 0.
      if (!findSegs(id, p1, p2, segs)) return result;
    }
  }

  unsigned n = 0;
  {
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
    if (!pl) return result;
    n = pl->numVerts();
    pl.close();
  }
  // x is the vertex where s1 ends, the corner; it is 0 when s1 is the closing segment.
  int x = segs.s1.index + 1;
  if (x >= static_cast<int>(n)) x = 0;
  if (!joinSegments(id, segs, samePolyline, x)) return result;
  // The segments now meet at x even if the fillet below fails, which FilletAtTwoPoints may keep.
  result.cornerMade = true;

  stBulgePoint fillet[3];
  {
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
    if (!pl) return result;
    const bool ok = FilletPlineVertex(pl, x, args.radius, fillet, false);
    pl.close();
    if (!ok) return result;
  }
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
  if (!pl) return result;
  // Order matters: x takes the fillet's end point before the start point is inserted at x, pushing
  // it to x + 1; s1 takes fillet[0]'s bulge, the segment from the inserted point fillet[1]'s and
  // the one from the moved point fillet[2]'s.
  pl->setBulgeAt(static_cast<unsigned>(segs.s1.index), fillet[0].bulge);
  pl->setPointAt(static_cast<unsigned>(x), xy(fillet[2].pt));
  pl->setBulgeAt(static_cast<unsigned>(x), fillet[2].bulge);
  pl->addVertexAt(static_cast<unsigned>(x), xy(fillet[1].pt), fillet[1].bulge, -1, -1);
  result.filleted = true;
  return result;
}

void FilletAtTwoPoints(const stFilletArgs& args) {
  using namespace vertexfillet_impl;
  AcDbObjectId ids[2];
  {
    ads_name ss1, ss2;
    const long n1 = SelectAtPoint(args.pt1, ss1);
    if (n1 < 1) return;
    const long n2 = SelectAtPoint(args.pt2, ss2);
    // The second pick must name exactly one entity; the first may find several, and only its first
    // is used.
    if (n2 != 1) {
      acedSSFree(ss1);
      if (n2 > 0) acedSSFree(ss2);
      return;
    }
    ids[0] = firstOf(ss1);
    ids[1] = firstOf(ss2);
    acedSSFree(ss1);
    acedSSFree(ss2);
    if (ids[0].isNull() || ids[1].isNull()) return;
  }

  // From here any return without Commit aborts the transaction in trans's destructor.
  CTransGuard trans;
  if (ids[0] == ids[1]) {
    const stFilletCornerResult done = FilletPlineCorner(ids[0], args, true);
    if (done.filleted) {
      trans.Commit();
    } else if (std::fabs(args.radius) > kZeroRadius) {
      AfxMessageBox(L"Too Short !!!  Don't  FILLET", MB_OK);
    } else if (done.cornerMade) {
      trans.Commit();
    }
    return;
  }

  const bool pline[2] = {isPolyline(ids[0]), isPolyline(ids[1])};
  if (!pline[0] && !pline[1]) {
    // Each guard puts back its variable; OSMODE 0 keeps object snaps from moving the pick points.
    CSysVarGuard radius, echo, snap;
    radius.SaveAndSetReal(L"FILLETRAD", args.radius);
    echo.SaveAndSetShort(L"CMDECHO", 0);
    snap.SaveAndSetShort(L"OSMODE", 0);
    ads_name n1, n2;
    acdbGetAdsName(n1, ids[0]);
    acdbGetAdsName(n2, ids[1]);
    // Pick points go to the command unconverted, in the UCS that command input uses.
    const ads_point q1 = {args.pt1.x, args.pt1.y, args.pt1.z};
    const ads_point q2 = {args.pt2.x, args.pt2.y, args.pt2.z};
    acedCommand(RTSTR, L"FILLET", RTSTR, L"T", RTSTR, L"T", RTLB, RTENAME, n1, RTPOINT, q1, RTLE, RTLB, RTENAME, n2,
                RTPOINT, q2, RTLE, RTNONE);
    trans.Commit();
    return;
  }

  if (!pline[0] || !pline[1]) {
    // k is the entity that is not a polyline.
    const int k = pline[0] ? 1 : 0;
    // Comparing the last entity before and after PEDIT shows whether the conversion made a new
    // one.
    const AcDbObjectId before = lastEntity();
    {
      CSysVarGuard echo;
      echo.SaveAndSetShort(L"CMDECHO", 0);
      ads_name name;
      acdbGetAdsName(name, ids[k]);
      acedCommand(RTSTR, L"PEDIT", RTENAME, name, RTSTR, L"Y", RTSTR, L"", RTNONE);
    }
    // Only a new polyline made by the conversion goes on.
    const AcDbObjectId after = lastEntity();
    if (after.isNull() || after == before || !isPolyline(after)) return;
    ids[k] = after;
  }

  // The attempts run with directions unchanged, the first reversed, both reversed, then only the
  // second reversed.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const AcDbObjectId joined = JoinTwoPlines(ids[0], ids[1]);
    if (joined.isNull()) return;
    // With samePolyline false there is no wrap, and lines meet only ahead along rays.
    if (FilletPlineCorner(joined, args, false).filleted) {
      // On success only the joined polyline remains.
      eraseEntity(ids[0]);
      eraseEntity(ids[1]);
      trans.Commit();
      return;
    }
    // The failed joined copy is erased before the next direction is tried.
    eraseEntity(joined);
    // first, second, first: the four combinations of directions.
    if (attempt < 3 && !ReversePline(ids[attempt == 1 ? 1 : 0])) return;
  }
  // Reached only after all four attempts failed; the transaction is then aborted.
  AfxMessageBox(L"can't handle by two selected points", MB_OK);
}

void FilletTwoPoints(const resbuf* args) {
  stFilletArgs request;
  dv::entry::ArgCursor a(args);
  const bool ok = a.point(request.pt1) && a.point(request.pt2) &&
                  a.number(request.radius, dv::entry::TextNumber::integer);
  // Any missing or ill-typed argument stops here, before any selection.
  if (!ok) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  FilletAtTwoPoints(request);
}
