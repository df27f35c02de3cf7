#include "tools/linearc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "tools/contourargs.h"
#include "workers.h"

namespace {

using wirekit::contour::ArgSelection;
using wirekit::contour::ReadNumber;
using wirekit::contour::Vertex;
using wirekit::contour::ReadString;

bool SamePoint(const AcGePoint2d& a, const AcGePoint2d& b) { return a.isEqualTo(b); }

double Dist(const AcGePoint2d& a, const AcGePoint2d& b) { return a.distanceTo(b); }

// Segment i as a run member; false for a segment that is neither a line
// nor an arc.
bool MemberAt(const AcDbPolyline* pl, unsigned int i, stFitRun& m) {
  const AcDbPolyline::SegType type = pl->segType(i);
  m = stFitRun();
  if (type == AcDbPolyline::kLine) {
    pl->getLineSegAt(i, m.line);
    m.kind = 1;
    m.points = {m.line.startPoint(), m.line.endPoint()};
    return true;
  }
  if (type == AcDbPolyline::kArc) {
    pl->getArcSegAt(i, m.arc);
    m.kind = 2;
    m.points = {m.arc.startPoint(), m.arc.endPoint()};
    return true;
  }
  return false;
}

double ArcLength(const AcGeCircArc2d& arc) {
  double sweep = arc.endAng() - arc.startAng();
  while (sweep < -0.0001) sweep += kTwoPi;
  return arc.radius() * sweep;
}

// Whether segment i may join a run in this pass.
bool Qualifies(const AcDbPolyline* pl, unsigned int i, const CMyCmd_LineArc& prm) {
  stFitRun m;
  if (!MemberAt(pl, i, m)) return false;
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
  for (const AcGePoint2d& p : {arc.startPoint(), arc.endPoint(), arc.center()})
    worst = std::max(worst, RadialDeviation(arc, chord.closestPointTo(p)));
  return worst;
}

double GetArcLineDeviation(const AcGeCircArc2d& arc, const AcGeLineSeg2d& line) {
  double worst = 0.0;
  for (const AcGePoint2d& p : {line.startPoint(), line.endPoint(), line.closestPointTo(arc.center())})
    worst = std::max(worst, RadialDeviation(arc, p));
  return worst;
}

double GetArcArcDeviation(const AcGeCircArc2d& candidate, const AcGeCircArc2d& member) {
  double worst = std::max(RadialDeviation(candidate, member.startPoint()), RadialDeviation(candidate, member.endPoint()));
  if (!SamePoint(candidate.center(), member.center())) {
    // Where the member turns farthest from or nearest to the candidate's
    // centre: on the line through both centres.
    const AcGeLine2d axis(candidate.center(), member.center());
    int count = 0;
    AcGePoint2d p1, p2;
    if (member.intersectWith(axis, count, p1, p2)) {
      if (count > 0) worst = std::max(worst, RadialDeviation(candidate, p1));
      if (count > 1) worst = std::max(worst, RadialDeviation(candidate, p2));
    }
  }
  return worst;
}

bool DivideArcByChord(const AcGeCircArc2d& arc, std::vector<AcGePoint2d>& points, double t) {
  const AcGePoint2d start = arc.startPoint(), end = arc.endPoint(), c = arc.center();
  points.push_back(start);
  const double r = arc.radius();
  const double sweep = 4.0 * std::atan(std::fabs(GetArc2dBulge(arc)));
  const double h = std::sqrt(r * r - (r - t) * (r - t));
  const double phi = 2.0 * std::asin(h / r);
  const double count = sweep / phi + 0.5;
  // t not above 0 or at least 2r gives no finite count: the arc is one chord.
  if (t > 0.0 && t < 2.0 * r && std::isfinite(count) && count < INT_MAX) {
    const int n = static_cast<int>(count);
    if (n >= 2) {
      const double step = sweep / n;
      double a = GetAngle(c.x, c.y, 0.0, start.x, start.y, 0.0);
      for (int k = 1; k < n; ++k) {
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
  if (prm.m_bLinesOnly) return false;

  // An arc only when the interior vertices lie on one side of the chord.
  auto sideAngle = [&](const stFitRun& member) {
    const AcGePoint2d p = member.points.back(), q = chord.closestPointTo(p);
    return GetAngle(q.x, q.y, 0.0, p.x, p.y, 0.0);
  };
  if (m >= 2) {
    const double first = sideAngle(run[0]);
    for (std::size_t k = 1; k + 1 < m; ++k)
      if (std::fabs(sideAngle(run[k]) - first) > kHalfPi) return false;
  }
  if (m < 2) return false;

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
  auto count = [pl] { return static_cast<int>(pl->numVerts()); };
  if (!pl->isClosed() && count() > 1 && SamePoint(Vertex(pl, 0), Vertex(pl, count() - 1))) {
    pl->removeVertexAt(count() - 1);
    pl->setClosed(true);
  }
  const bool closed = pl->isClosed();
  int i = 0;
  while (count() > 1 && i < count()) {
    const int n = count();
    stFitRun first;
    const bool member = MemberAt(pl, i, first) && (!prm.m_bLinesOnly || first.kind == 1);
    if (member && SamePoint(first.points[0], first.points[1])) {
      pl->removeVertexAt(i);
      continue;
    }
    if (member && !Qualifies(pl, i, prm)) {
      ++i;
      continue;
    }
    if (!member) {
      if (SamePoint(Vertex(pl, i), Vertex(pl, (i + 1) % n))) pl->removeVertexAt(i);
      else ++i;
      continue;
    }

    int j = (i + 1) % n;
    if ((!closed && j == 0) || !Qualifies(pl, j, prm)) {
      ++i;
      continue;
    }
    std::vector<stFitRun> run{first};
    stFitRun next;
    MemberAt(pl, j, next);
    run.push_back(next);
    stFitRun best, fit;
    std::size_t bestSize = 0;
    for (;;) {
      if (!RefitVertexRuns(pl, prm, run, fit)) break;
      best = fit;
      bestSize = run.size();
      j = (j + 1) % n;
      if (j == i || (!closed && j == 0) || !Qualifies(pl, j, prm)) break;
      MemberAt(pl, j, next);
      run.push_back(next);
    }
    if (bestSize > 0) {
      for (std::size_t k = 1; k < bestSize; ++k) {
        if (i + 1 < count()) {
          pl->removeVertexAt(i + 1);
        } else {
          pl->removeVertexAt(0);
          --i;
        }
      }
      pl->setBulgeAt(i, best.kind == 2 ? GetArc2dBulge(best.arc) : 0.0);
    }
    ++i;
  }
}

namespace {

// Arcs above the largest radius become chords before the passes.
void DivideLargeArcs(AcDbPolyline* pl, const CMyCmd_LineArc& prm) {
  auto divide = [&](unsigned int seg, std::vector<AcGePoint2d>& chords) {
    if (pl->segType(seg) != AcDbPolyline::kArc) return false;
    AcGeCircArc2d arc;
    pl->getArcSegAt(seg, arc);
    if (arc.radius() <= prm.m_dMaxRadius) return false;
    DivideArcByChord(arc, chords, prm.m_dArcTol);
    pl->setBulgeAt(seg, 0.0);
    return true;
  };
  for (unsigned int i = 0; i + 1 < pl->numVerts(); ++i) {
    std::vector<AcGePoint2d> chords;
    if (!divide(i, chords)) continue;
    for (std::size_t k = 1; k + 1 < chords.size(); ++k) pl->addVertexAt(i + static_cast<unsigned int>(k), chords[k]);
    i += static_cast<unsigned int>(chords.size() - 2);
  }
  std::vector<AcGePoint2d> chords;
  if (pl->isClosed() && pl->numVerts() > 1 && divide(pl->numVerts() - 1, chords))
    for (std::size_t k = 1; k + 1 < chords.size(); ++k) pl->addVertexAt(pl->numVerts(), chords[k]);
}

}  // namespace

void ConvertLineArc(const resbuf* args) {
  ArgSelection ss;
  if (!ss.Read(args, true)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  CMyCmd_LineArc prm;
  const resbuf* rb = args->rbnext;
  double* numbers[] = {&prm.m_dLineTol, &prm.m_dArcTol, &prm.m_dMaxSegLen, &prm.m_dMaxRadius};
  for (double* number : numbers) {
    if (!ReadNumber(rb, *number)) {
      acutPrintf(L"\nParam error!");
      return;
    }
    rb = rb->rbnext;
  }
  if (!ReadString(rb, prm.m_strLayer) || !ReadString(rb->rbnext, prm.m_strErase)) {
    acutPrintf(L"\nParam error!");
    return;
  }
  prm.m_strErase.MakeUpper();

  const long members = ss.Length();
  for (long k = 0; k < members; ++k) {
    AcDbObjectId id;
    if (!ss.Member(k, id)) continue;
    AcDbPolyline* source = nullptr;
    if (acdbOpenObject(source, id, AcDb::kForRead) != Acad::eOk) continue;
    std::unique_ptr<AcDbPolyline> copy(AcDbPolyline::cast(source->clone()));
    source->close();
    if (!copy) continue;

    DivideLargeArcs(copy.get(), prm);
    prm.m_bLinesOnly = false;
    RefitPolyline(copy.get(), prm);
    prm.m_bLinesOnly = true;
    RefitPolyline(copy.get(), prm);
    prm.m_bLinesOnly = false;

    int lines = 0, arcs = 0;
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

    if (prm.m_strErase == L"Y") {
      AcDbEntity* ent = nullptr;
      if (acdbOpenObject(ent, id, AcDb::kForWrite) == Acad::eOk) {
        ent->erase();
        ent->close();
      }
    }
  }
}
