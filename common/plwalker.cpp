#include "plwalker.h"

#include "db/dbopened.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "pldir.h"

void CPlineWalker::Attach(AcDbPolyline* pl) {
  m_pPline = pl;
  m_id = pl != nullptr ? pl->objectId() : AcDbObjectId();
  m_bClosed = pl != nullptr && pl->isClosed();
}

int CPlineWalker::SetPline(AcDbPolyline* pl) {
  Attach(pl);
  return m_bClosed ? 1 : 0;
}

bool CPlineWalker::OpenById(const AcDbObjectId& id) {
  *this = CPlineWalker();
  dv::Opened<AcDbPolyline> pl;
  if (id.isNull() || pl.open(id, AcDb::kForRead) != Acad::eOk) return false;
  m_id = id;
  m_bClosed = pl->isClosed();
  pl.close();
  return m_bClosed;
}

int CPlineWalker::Count() const {
  Access a(*this);
  return a.get() != nullptr ? static_cast<int>(a.get()->numVerts()) : 0;
}

unsigned int CPlineWalker::NumVerts() const { return static_cast<unsigned int>(Count()); }

Acad::ErrorStatus CPlineWalker::GetBulgeAt(int i, double& bulge) const {
  Access a(*this);
  if (a.get() == nullptr) return IsById() ? Acad::eNotOpenForRead : Acad::eNullObjectPointer;
  if (i < 0) return Acad::eInvalidIndex;
  return a.get()->getBulgeAt(static_cast<unsigned>(i), bulge);
}

int CPlineWalker::SegKind(int i) const {
  Access a(*this);
  if (a.get() == nullptr || i < 0) return -1;
  switch (a.get()->segType(static_cast<unsigned>(i))) {
    case AcDbPolyline::kLine:
      return 1;
    case AcDbPolyline::kArc:
      return 2;
    default:
      return -1;
  }
}

AcGePoint3d CPlineWalker::GetVertex(int i) const {
  AcGePoint3d p(0, 0, 0);
  Access a(*this);
  if (a.get() != nullptr && i >= 0 && a.get()->getPointAt(static_cast<unsigned>(i), p) != Acad::eOk) {
    p.set(0, 0, 0);
  }
  return p;
}

int CPlineWalker::NextIndex(int i) const {
  const int n = Count();
  if (i < 0 || i >= n) return -1;
  return i == n - 1 ? 0 : i + 1;
}

int CPlineWalker::PrevIndex(int i) const {
  const int n = Count();
  if (i < 0 || i >= n) return -1;
  return i == 0 ? n - 1 : i - 1;
}

int CPlineWalker::GetCornerCode(int i) const {
  const int prev = PrevIndex(i);
  if (prev < 0) return 0;
  const int before = SegKind(prev);
  if (before != 1 && before != 2) return 0;
  const int at = SegKind(i);
  return 10 * before + (at == 1 || at == 2 ? at : 0);
}

double CPlineWalker::SegLength(int i) const {
  Access a(*this);
  const AcDbPolyline* pl = a.get();
  if (pl == nullptr || i < 0) return 0.0;
  const unsigned k = static_cast<unsigned>(i);
  switch (pl->segType(k)) {
    case AcDbPolyline::kLine: {
      AcGeLineSeg2d seg;
      if (pl->getLineSegAt(k, seg) != Acad::eOk) return 0.0;
      return seg.length(seg.paramOf(seg.startPoint()), seg.paramOf(seg.endPoint()));
    }
    case AcDbPolyline::kArc: {
      AcGeCircArc2d arc;
      if (pl->getArcSegAt(k, arc) != Acad::eOk) return 0.0;
      return arc.length(arc.paramOf(arc.startPoint()), arc.paramOf(arc.endPoint()));
    }
    default:
      return 0.0;
  }
}

int CPlineWalker::GetDirection(const AcDbPolyline* pl, const dv::DirectionVote& vote) {
  return dv::plineDirection(pl, vote);
}
