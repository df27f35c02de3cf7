/*
 * Rebuilds each selected polyline with fewer segments: a copy is made, its arcs above the largest
 * radius are split into chords, and runs of consecutive short segments are replaced by one line or
 * arc that stays within the tolerances. RefitPolyline walks the vertices in a VertexBuffer, grows
 * a run from each segment while RefitVertexRuns still finds a fit, and keeps the longest fit found
 * before the first failure. RefitVertexRuns tries a line first and then three-point arcs,
 * measuring each member with the Get...Deviation functions. ConvertLineArc runs a pass with arcs
 * and then a lines-only pass, adds the copy to model space on the given layer and may erase the
 * source.
 */
#include "tools/linearc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "db/dbopened.h"
#include "dbxdata.h"
#include "ge/gebulge.h"
#include "geomutil.h"
#include "entry/lispargs.h"
#include "workers.h"

namespace {


bool SamePoint(const AcGePoint2d& a, const AcGePoint2d& b) { return a.isEqualTo(b); }

double Dist(const AcGePoint2d& a, const AcGePoint2d& b) { return a.distanceTo(b); }

// The polyline's vertices while a pass works on them: a gap buffer whose
// gap follows the pass, so that removing the vertex after the current one
// costs nothing (removing vertices from the middle of the polyline itself
// would move every vertex behind them).
class VertexBuffer {
 public:
  using Vertex = dv::PathVertex;
  // back_ holds the vertices reversed, so the gap starts before vertex 0 and back_.back() is
  // vertex 0.
  explicit VertexBuffer(const AcDbPolyline* pl)
      : back_(pl->path().v.rbegin(), pl->path().v.rend()), closed_(pl->isClosed()) {}
  int size() const { return static_cast<int>(front_.size() + back_.size()); }
  bool closed() const { return closed_; }
  void setClosed(bool closed) { closed_ = closed; }
  const Vertex& at(int k) const {
    const int f = static_cast<int>(front_.size());
    // Example: five vertices with the gap at 2 have front_ = v0, v1 and back_ = v4, v3, v2, so
    // at(3) reads back_[1], which is v3.
    return k < f ? front_[static_cast<std::size_t>(k)] : back_[back_.size() - 1 - static_cast<std::size_t>(k - f)];
  }
  void setBulge(int k, double bulge) {
    // After moveGap(k), vertex k is back_.back().
    moveGap(k);
    back_.back().bulge = bulge;
  }
  void remove(int k) {
    moveGap(k);
    back_.pop_back();
  }
  void writeTo(AcDbPolyline* pl) {
    // With the gap at 0, back_ read from its end is the whole polyline in order.
    moveGap(0);
    pl->reset(false, 0);
    for (std::size_t i = back_.size(); i-- > 0;) {
      const Vertex& v = back_[i];
      pl->addVertexAt(pl->numVerts(), v.pt, v.bulge, v.startWidth, v.endWidth);
    }
    pl->setClosed(closed_);
  }

 private:
  // Vertex k becomes the first behind the gap.
  void moveGap(int k) {
    while (static_cast<int>(front_.size()) > k) {
      back_.push_back(front_.back());
      front_.pop_back();
    }
    while (static_cast<int>(front_.size()) < k) {
      front_.push_back(back_.back());
      back_.pop_back();
    }
  }
  std::vector<Vertex> front_;  // vertices before the gap, in order
  std::vector<Vertex> back_;   // vertices after it, last first
  bool closed_ = false;
};

// Segment i as a run member; false for a segment that is neither a line
// nor an arc (coincident ends, or past the end of an open polyline).
bool MemberAt(const VertexBuffer& pl, int i, stFitRun& m) {
  m = stFitRun();
  const int n = pl.size();
  // On an open polyline the last vertex starts no segment; on a closed one segment n-1 runs back
  // to vertex 0.
  if (i < 0 || i >= n || (!pl.closed() && i + 1 >= n)) return false;
  const VertexBuffer::Vertex& a = pl.at(i);
  const AcGePoint2d& b = pl.at((i + 1) % n).pt;
  if (a.pt.isEqualTo(b)) return false;
  if (a.bulge == 0.0) {
    m.line.set(a.pt, b);
    m.kind = 1;
  } else {
    if (!dv::geArcFromBulge(a.pt, b, a.bulge, m.arc)) return false;
    m.kind = 2;
  }
  m.points = {a.pt, b};
  return true;
}

double ArcLength(const AcGeCircArc2d& arc) {
  double sweep = arc.endAng() - arc.startAng();
  while (sweep < -0.0001) sweep += kTwoPi;
  return arc.radius() * sweep;
}

// Whether segment i may join a run in this pass.
bool Qualifies(const VertexBuffer& pl, int i, const CMyCmd_LineArc& prm) {
  stFitRun m;
  if (!MemberAt(pl, i, m)) return false;
  // In the lines-only pass every line qualifies whatever its length, and no arc does.
  if (prm.m_bLinesOnly) return m.kind == 1;
  const double length = m.kind == 1 ? Dist(m.points[0], m.points[1]) : ArcLength(m.arc);
  return length <= prm.m_dMaxSegLen;
}

// |d(p, C) - R| for the candidate arc.
double RadialDeviation(const AcGeCircArc2d& arc, const AcGePoint2d& p) {
  return std::fabs(Dist(p, arc.center()) - arc.radius());
}

}  // namespace

double GetCurveLineDeviation(const AcGeLineSeg2d& chord, const AcGeLineSeg2d& line) {
  const AcGePoint2d s = line.startPoint(), e = line.endPoint();
  return std::max(Dist(s, chord.closestPointTo(s)), Dist(e, chord.closestPointTo(e)));
}

double GetCurveArcDeviation(const AcGeLineSeg2d& chord, const AcGeCircArc2d& arc) {
  double worst = 0.0;
  // Each of the arc's ends and its centre is projected onto the chord and that foot's radial gap
  // to the arc's circle taken; the centre's foot is where the chord comes nearest the centre.
  for (const AcGePoint2d& p : {arc.startPoint(), arc.endPoint(), arc.center()})
    worst = std::max(worst, RadialDeviation(arc, chord.closestPointTo(p)));
  return worst;
}

double GetArcLineDeviation(const AcGeCircArc2d& arc, const AcGeLineSeg2d& line) {
  double worst = 0.0;
  // The line's point nearest the candidate's centre is where it dips farthest inside the circle
  // between its ends.
  for (const AcGePoint2d& p : {line.startPoint(), line.endPoint(), line.closestPointTo(arc.center())})
    worst = std::max(worst, RadialDeviation(arc, p));
  return worst;
}

double GetArcArcDeviation(const AcGeCircArc2d& candidate, const AcGeCircArc2d& member) {
  double worst = std::max(RadialDeviation(candidate, member.startPoint()), RadialDeviation(candidate, member.endPoint()));
  // With one shared centre every point of the member lies at one distance from it, so the ends
  // suffice.
  if (!SamePoint(candidate.center(), member.center())) {
    // Where the member turns farthest from or nearest to the candidate's
    // centre: on the line through both centres.
    const AcGeLine2d axis(candidate.center(), member.center());
    int count = 0;
    AcGePoint2d p1, p2;
    // Only points on the member arc itself are found; an arc that stops short of the axis has its
    // extremes at its ends.
    if (member.intersectWith(axis, count, p1, p2)) {
      if (count > 0) worst = std::max(worst, RadialDeviation(candidate, p1));
      if (count > 1) worst = std::max(worst, RadialDeviation(candidate, p2));
    }
  }
  return worst;
}

bool DivideArcByChord(const AcGeCircArc2d& arc, std::vector<AcGePoint2d>& points, double t) {
  const AcGePoint2d start = arc.startPoint(), end = arc.endPoint(), c = arc.center();
  // points is appended to, not cleared.
  points.push_back(start);
  const double r = arc.radius();
  const double sweep = 4.0 * std::atan(std::fabs(GetArc2dBulge(arc)));
  // t is the largest gap allowed between arc and chord: a chord whose middle lies t inside the
  // circle is 2h long and spans phi. Example: r = 10, t = 0.1 give h ≈ 1.41 and phi ≈ 0.283; a
  // quarter arc gives 1.571 / 0.283 + 0.5 ≈ 6.05, so six chords.
  const double h = std::sqrt(r * r - (r - t) * (r - t));
  const double phi = 2.0 * std::asin(h / r);
  const double count = sweep / phi + 0.5;
  // t not above 0 or at least 2r gives no finite count: the arc is one chord.
  if (t > 0.0 && t < 2.0 * r && std::isfinite(count) && count < INT_MAX) {
    const int n = static_cast<int>(count);
    // count rounds to the nearest whole; below 2 the arc stays one chord.
    if (n >= 2) {
      const double step = sweep / n;
      double a = GetAngle(c.x, c.y, 0.0, start.x, start.y, 0.0);
      for (int k = 1; k < n; ++k) {
        // Points are stepped from the start angle in the arc's direction; the end is appended as
        // it is, not computed.
        a += arc.isClockWise() ? -step : step;
        points.push_back(GetPolarPoint2d(c, a, r));
      }
    }
  }
  points.push_back(end);
  return true;
}

bool RefitVertexRuns(const AcDbPolyline*, const CMyCmd_LineArc& prm, const std::vector<stFitRun>& run,
                     stFitRun& result) {
  result.kind = 0;
  const std::size_t m = run.size();
  if (m == 0) return false;
  const AcGePoint2d start = run.front().points.front(), end = run.back().points.back();
  const AcGeLineSeg2d chord(start, end);

  // A straight segment first.
  bool straight = true;
  // A line member is measured by its ends' distance from the chord, an arc member by the radial
  // gaps at the feet of its ends and centre.
  for (const stFitRun& member : run) {
    const double dev =
        member.kind == 1 ? GetCurveLineDeviation(chord, member.line) : GetCurveArcDeviation(chord, member.arc);
    if (dev > prm.m_dLineTol) {
      straight = false;
      break;
    }
  }
  if (straight) {
    result.kind = 1;
    result.line = chord;
    return true;
  }
  // In the lines-only pass a run that is not straight fails.
  if (prm.m_bLinesOnly) return false;

  // An arc only when the interior vertices lie on one side of the chord.
  auto sideAngle = [&](const stFitRun& member) {
    const AcGePoint2d p = member.points.back(), q = chord.closestPointTo(p);
    return GetAngle(q.x, q.y, 0.0, p.x, p.y, 0.0);
  };
  // Each interior vertex's side is the angle from its foot on the chord to the vertex; a
  // difference of more than a quarter turn from the first puts it on the other side. A single
  // member that is not straight makes no arc either.
  if (m >= 2) {
    const double first = sideAngle(run[0]);
    for (std::size_t k = 1; k + 1 < m; ++k)
      if (std::fabs(sideAngle(run[k]) - first) > kHalfPi) return false;
  }
  if (m < 2) return false;

  // Each interior vertex in turn gives a three-point arc through start and end; the first that
  // keeps every member within the arc tolerance wins. A radius above the maximum ends the search
  // at once, without trying the remaining vertices.
  for (std::size_t k = 1; k < m; ++k) {
    const AcGeCircArc2d arc(start, run[k].points.front(), end);
    if (arc.radius() > prm.m_dMaxRadius) return false;
    if (arc.radius() == 0.0) continue;  // collinear points make no arc
    bool fits = true;
    for (const stFitRun& member : run) {
      const double dev =
          member.kind == 1 ? GetArcLineDeviation(arc, member.line) : GetArcArcDeviation(arc, member.arc);
      if (dev > prm.m_dArcTol) {
        fits = false;
        break;
      }
    }
    if (fits) {
      result.kind = 2;
      result.arc = arc;
      return true;
    }
  }
  return false;
}

void RefitPolyline(AcDbPolyline* pl, const CMyCmd_LineArc& prm) {
  VertexBuffer buf(pl);
  auto count = [&buf] { return buf.size(); };
  // An open polyline whose last vertex repeats the first becomes closed without the repeat.
  if (!buf.closed() && count() > 1 && SamePoint(buf.at(0).pt, buf.at(count() - 1).pt)) {
    buf.remove(count() - 1);
    buf.setClosed(true);
  }
  const bool closed = buf.closed();
  int i = 0;
  while (count() > 1 && i < count()) {
    const int n = count();
    stFitRun first;
    // In the lines-only pass an arc counts as no member, so it is neither merged nor removed.
    const bool member = MemberAt(buf, i, first) && (!prm.m_bLinesOnly || first.kind == 1);
    // A member too long to qualify stays as it is.
    if (member && !Qualifies(buf, i, prm)) {
      ++i;
      continue;
    }
    if (!member) {
      // Coincident ends (a line or arc of no length among them) go.
      if (SamePoint(buf.at(i).pt, buf.at((i + 1) % n).pt)) buf.remove(i);
      else ++i;
      continue;
    }

    int j = (i + 1) % n;
    // A run needs two segments: the next one must exist and qualify.
    if ((!closed && j == 0) || !Qualifies(buf, j, prm)) {
      ++i;
      continue;
    }
    std::vector<stFitRun> run{first};
    stFitRun next;
    MemberAt(buf, j, next);
    run.push_back(next);
    stFitRun best, fit;
    std::size_t bestSize = 0;
    // The run grows one segment at a time and keeps the last fit; it stops at the first failure,
    // so a longer run that would fit again is never tried.
    for (;;) {
      if (!RefitVertexRuns(pl, prm, run, fit)) break;
      best = fit;
      bestSize = run.size();
      j = (j + 1) % n;
      // j back at i means the whole loop of a closed polyline is already in the run.
      if (j == i || (!closed && j == 0) || !Qualifies(buf, j, prm)) break;
      MemberAt(buf, j, next);
      run.push_back(next);
    }
    if (bestSize > 0) {
      // The bestSize - 1 vertices inside the run go. Once the run wraps past the last vertex the
      // rest come off the front, shifting vertex i down one. Example: closed, five vertices, i =
      // 3, bestSize 3: v4 goes at index 4, then v0 at index 0 and i becomes 2, still v3.
      for (std::size_t k = 1; k < bestSize; ++k) {
        if (i + 1 < count()) {
          buf.remove(i + 1);
        } else {
          buf.remove(0);
          --i;
        }
      }
      // Vertex i now starts the merged segment; a line gets bulge 0.
      buf.setBulge(i, best.kind == 2 ? GetArc2dBulge(best.arc) : 0.0);
    }
    // Steps past the merged segment, so this pass does not merge it again.
    ++i;
  }
  buf.writeTo(pl);
}

namespace {

// Arcs above the largest radius become chords before the passes.
void DivideLargeArcs(AcDbPolyline* pl, const CMyCmd_LineArc& prm) {
  auto divide = [&](unsigned int seg, std::vector<AcGePoint2d>& chords) {
    if (pl->segType(seg) != AcDbPolyline::kArc) return false;
    AcGeCircArc2d arc;
    pl->getArcSegAt(seg, arc);
    if (arc.radius() <= prm.m_dMaxRadius) return false;
    // The arc tolerance serves as the largest gap between arc and chord.
    DivideArcByChord(arc, chords, prm.m_dArcTol);
    // The segment becomes the first chord; the points between its ends are inserted after vertex
    // i.
    pl->setBulgeAt(seg, 0.0);
    return true;
  };
  for (unsigned int i = 0; i + 1 < pl->numVerts(); ++i) {
    std::vector<AcGePoint2d> chords;
    if (!divide(i, chords)) continue;
    for (std::size_t k = 1; k + 1 < chords.size(); ++k) pl->addVertexAt(i + static_cast<unsigned int>(k), chords[k]);
    // Skips the inserted vertices, so the new chords are not divided again.
    i += static_cast<unsigned int>(chords.size() - 2);
  }
  std::vector<AcGePoint2d> chords;
  // The closing segment is divided on its own: its points are appended after the last vertex,
  // between it and vertex 0.
  if (pl->isClosed() && pl->numVerts() > 1 && divide(pl->numVerts() - 1, chords))
    for (std::size_t k = 1; k + 1 < chords.size(); ++k) pl->addVertexAt(pl->numVerts(), chords[k]);
}

}  // namespace

void ConvertLineArc(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet ss;
  if (!a.workSet(ss)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  CMyCmd_LineArc prm;
  if (!a.number(prm.m_dLineTol) || !a.number(prm.m_dArcTol) || !a.number(prm.m_dMaxSegLen) ||
      !a.number(prm.m_dMaxRadius) || !a.text(prm.m_strLayer) || !a.upperText(prm.m_strErase)) {
    acutPrintf(L"\nParam error!");
    return;
  }

  const long members = ss.length();
  for (long k = 0; k < members; ++k) {
    AcDbObjectId id;
    if (!ss.idAt(k, id)) continue;
    dv::Opened<AcDbPolyline> source(id, AcDb::kForRead);
    if (!source) continue;
    std::unique_ptr<AcDbPolyline> copy(AcDbPolyline::cast(source->clone()));
    // The source is closed before the copy is changed; until the copy is in the drawing, the
    // unique_ptr deletes it on any continue.
    source.close();
    if (!copy) continue;

    DivideLargeArcs(copy.get(), prm);
    // The first pass merges short segments into lines or arcs, the lines-only pass then joins
    // straight runs of any length; the flag is reset because prm serves the next entity.
    prm.m_bLinesOnly = false;
    RefitPolyline(copy.get(), prm);
    prm.m_bLinesOnly = true;
    RefitPolyline(copy.get(), prm);
    prm.m_bLinesOnly = false;

    int lines = 0, arcs = 0;
    // A closed polyline has as many segments as vertices, an open one one fewer.
    const unsigned int segs = copy->isClosed() ? copy->numVerts() : (copy->numVerts() > 0 ? copy->numVerts() - 1 : 0);
    for (unsigned int s = 0; s < segs; ++s) {
      const AcDbPolyline::SegType type = copy->segType(s);
      lines += type == AcDbPolyline::kLine ? 1 : 0;
      arcs += type == AcDbPolyline::kArc ? 1 : 0;
    }
    acutPrintf(L"\n%d LINE + %d ARC = %d \n", lines, arcs, lines + arcs);

    copy->setLayer(prm.m_strLayer);
    if (AppendToModelSpace(copy.get()).isNull()) continue;
    copy.release();  // the drawing's now

    // The source is erased only after its copy was added.
    if (prm.m_strErase == L"Y") {
      dv::Opened<AcDbEntity> ent;
      if (ent.open(id, AcDb::kForWrite) == Acad::eOk) {
        ent->erase();
        ent.close();
      }
    }
  }
}
