/*
 * Forwards each query of a polyline segment to its line or its arc member, as the flag selects. An
 * intersection with another segment dispatches twice: this segment hands its own geometry to the
 * other segment's overload, which then picks by the other segment's flag.
 */
#include "plsegment.h"

CPLineSegment& CPLineSegment::operator=(const CPLineSegment& s) {
  m_nIsLine = s.m_nIsLine;
  // Only the selected member is copied, so the other keeps what the target held; the copy
  // constructor reaches here with defaults.
  if (m_nIsLine) m_Line = s.m_Line;
  else m_Arc = s.m_Arc;
  return *this;
}

bool CPLineSegment::operator==(const CPLineSegment& s) const {
  // Flags are compared as booleans, so any non-zero flag counts as straight.
  if ((m_nIsLine != 0) != (s.m_nIsLine != 0)) return false;
  return m_nIsLine ? m_Line == s.m_Line : m_Arc == s.m_Arc;
}

void CPLineSegment::setStartPoint(const CGePiont& p) {
  if (m_nIsLine) m_Line.m_ptStart = p;
  m_Arc.setStartPointWithDir(p);
}

void CPLineSegment::setEndPoint(const CGePiont& p) {
  if (m_nIsLine) m_Line.m_ptEnd = p;
  m_Arc.setEndPointWithDir(p);
}

CGePiont CPLineSegment::getStartPoint() const { return m_nIsLine ? m_Line.m_ptStart : m_Arc.getStartPointWithDir(); }
CGePiont CPLineSegment::getEndPoint() const { return m_nIsLine ? m_Line.m_ptEnd : m_Arc.getEndPointWithDir(); }
double CPLineSegment::getLength() const { return m_nIsLine ? m_Line.getLenght() : m_Arc.GetArcLenght(); }
double CPLineSegment::getBulge() const { return m_nIsLine ? 0.0 : m_Arc.getBulgeWithDir(); }

int CPLineSegment::getPtCenter(CGePiont& c) const {
  if (m_nIsLine) return 0;
  c = m_Arc.m_ptCenter;
  return 1;
}

double CPLineSegment::PathArea() const { return m_nIsLine ? m_Line.PathArea() : m_Arc.PathArea(); }

int CPLineSegment::getLeftDirect(double d, int left, CPLineSegment& out) const {
  out.m_nIsLine = m_nIsLine;
  if (m_nIsLine) out.m_Line = m_Line.getLeftDirectLine(d, left);
  else out.m_Arc = m_Arc.getLeftDirectWithDirArc(d, left);
  return 1;
}

void CPLineSegment::Move(const CGePiont& v) {
  if (m_nIsLine) {
    m_Line.m_ptStart = m_Line.m_ptStart + v;
    m_Line.m_ptEnd = m_Line.m_ptEnd + v;
  } else {
    // Only the centre moves; the radius and angles stay as they are.
    m_Arc.m_ptCenter = m_Arc.m_ptCenter + v;
  }
}

int CPLineSegment::intersection(const CGeLine& l, CGePiont& p1, CGePiont& p2) const {
  if (m_nIsLine) {
    const int rc = m_Line.intersection(l, p1, 0);
    // Two lines meet at most once, so both out-points hold that point.
    p2 = p1;
    return rc;
  }
  int count = 0;
  // The arc is taken as its full circle; the point count is not passed on.
  return l.intersection(static_cast<const CGeCircle&>(m_Arc), p1, p2, count);
}

int CPLineSegment::intersection(const CGeCircle& c, CGePiont& p1, CGePiont& p2) const {
  int count = 0;
  if (m_nIsLine) return m_Line.intersection(c, p1, p2, count);
  // The qualified call uses CGeCircle's own intersection rather than any CGeArc version, so the
  // full circle is intersected.
  return m_Arc.CGeCircle::intersection(c, p1, p2, count);
}

int CPLineSegment::intersection(const CPLineSegment& s, CGePiont& p1, CGePiont& p2) const {
  // s's overload then chooses by s's own flag, which covers all four pairings of line and arc.
  if (m_nIsLine) return s.intersection(m_Line, p1, p2);
  return s.intersection(static_cast<const CGeCircle&>(m_Arc), p1, p2);
}

int CPLineSegment::intersection(const CGeLine& l, const CGePiont& ref, CGePiont& out) const {
  if (m_nIsLine) return m_Line.intersection(l, out, 0);
  return l.intersection(static_cast<const CGeCircle&>(m_Arc), ref, out);
}

int CPLineSegment::intersection(const CGeCircle& c, const CGePiont& ref, CGePiont& out) const {
  if (m_nIsLine) return m_Line.intersection(c, ref, out);
  return m_Arc.CGeCircle::intersection(c, ref, out);
}

int CPLineSegment::intersection(const CPLineSegment& s, const CGePiont& ref, CGePiont& out) const {
  if (m_nIsLine) return s.intersection(m_Line, ref, out);
  return s.intersection(static_cast<const CGeCircle&>(m_Arc), ref, out);
}
