/*
 * Builds an offset copy of a picked lightweight polyline and adds it to model space.
 * OffsetCopyPolyline reads the arguments and tries BuildOffsetCopy first, which handles closed
 * contours and wire paths through OffsetClosedOutward. When that leaves its result null, it falls
 * back to BuildOffsetCopyAlt for other open polylines. The source is open for read only while the
 * copy is built. Copying xdata, erasing the source and writing the link xdata all happen after the
 * copy is in the drawing.
 */
#include "tools/offsetcopy.h"

#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "db/dbopened.h"
#include "dbnames.h"
#include "dbxdata.h"
#include "ge/gelinear2d.h"
#include "entry/lispargs.h"
#include "tools/contourargs.h"
#include "workers.h"

namespace {

using wirekit::contour::Vertex;

std::unique_ptr<AcDbPolyline> Clone(const AcDbPolyline* pl) {
  return std::unique_ptr<AcDbPolyline>(AcDbPolyline::cast(pl->clone()));
}

// The curves of one offset, owned; the single polyline among them when
// there is exactly one curve.
struct OffsetCurves {
  // Entities handed back by getOffsetCurves; the destructor deletes whatever is still here,
  // including the curves of a Make that failed.
  AcDbVoidPtrArray curves;
  ~OffsetCurves() {
    for (int i = 0; i < curves.length(); ++i) delete static_cast<AcDbEntity*>(curves[i]);
  }
  // Fails both when the offset errors and when it yields zero or several curves, so callers never
  // pick one piece of a split offset.
  bool Make(const AcDbPolyline* pl, double d) { return pl->getOffsetCurves(d, curves) == Acad::eOk && curves.length() == 1; }
  std::unique_ptr<AcDbPolyline> TakeSingle() {
    if (curves.length() != 1) return nullptr;
    AcDbPolyline* pl = AcDbPolyline::cast(static_cast<AcDbEntity*>(curves[0]));
    if (!pl) return nullptr;
    // Dropping the pointer from the array hands ownership to the caller, so the destructor no
    // longer deletes it.
    curves.setLogicalLength(0);
    return std::unique_ptr<AcDbPolyline>(pl);
  }
};

// An open polyline of at least 3 vertices whose vertex 1 is its last.
bool IsWirePath(const AcDbPolyline* pl) {
  const unsigned int n = pl->numVerts();
  // For example, S, A, B, C, A is a wire path: S is the start point, and A, B, C, A is the contour
  // once S is removed.
  return !pl->isClosed() && n >= 3 && Vertex(pl, 1).isEqualTo(Vertex(pl, n - 1));
}

}  // namespace

std::unique_ptr<AcDbPolyline> OffsetClosedOutward(const AcDbPolyline* contour, double d) {
  if (!contour->isClosed()) return nullptr;
  double a0 = 0.0;
  contour->getArea(a0);
  {
    OffsetCurves trial;
    // Offsetting once by |d| and comparing areas shows whether a positive distance grows this
    // contour: with d = 2 and a trial area below a0, growing needs -2; with d = -2 the same trial
    // makes it 2, which shrinks.
    if (!trial.Make(contour, std::fabs(d))) return nullptr;
    const AcDbCurve* curve = AcDbCurve::cast(static_cast<AcDbEntity*>(trial.curves[0]));
    double area = 0.0;
    if (!curve || curve->getArea(area) != Acad::eOk) return nullptr;
    // The sign of d says grow or shrink; the trial says which way grows.
    d = area < a0 ? -d : d;
  }
  OffsetCurves offset;
  if (!offset.Make(contour, d)) return nullptr;
  return offset.TakeSingle();
}

void BuildOffsetCopy(const AcDbPolyline* source, std::unique_ptr<AcDbPolyline>& result, const stOffsetCopyParam& prm) {
  result.reset();
  std::unique_ptr<AcDbPolyline> contour = Clone(source);
  if (!contour) return;
  const bool path = IsWirePath(contour.get());
  if (!contour->isClosed()) {
    if (!path) return;
    // Removing the start point leaves the contour with its first vertex repeated at the end;
    // closing it makes the loop.
    contour->removeVertexAt(0);
    contour->setClosed(true);
  }
  result = OffsetClosedOutward(contour.get(), prm.m_dDist);
  contour.reset();
  if (!result) return;

  if (path) {
    // The copy starts at the source's own start point and comes back to its
    // first contour vertex.
    const AcGePoint2d q0 = Vertex(result.get(), 0);
    result->setClosed(false);
    result->addVertexAt(result->numVerts(), q0);
    result->addVertexAt(0, Vertex(source, 0));
  }
  // Vertex i of the copy takes the widths of source vertex i only when the counts match; otherwise
  // the copy keeps the widths the offset gave it.
  if (result->numVerts() == source->numVerts()) {
    for (unsigned int i = 0; i < source->numVerts(); ++i) {
      double s = 0.0, e = 0.0;
      source->getWidthsAt(i, s, e);
      result->setWidthsAt(i, s, e);
    }
  }
  if (path && prm.m_strKeepStart == L"N") {
    // The closed contour alone: the start point goes, and so does the
    // repeated first vertex that closing makes redundant.
    result->removeVertexAt(0);
    result->removeVertexAt(result->numVerts() - 1);
    result->setClosed(true);
  }
}

void BuildOffsetCopyAlt(const AcDbPolyline* source, std::unique_ptr<AcDbPolyline>& result,
                        const stOffsetCopyParam& prm) {
  result.reset();
  const double d = prm.m_dDist;
  const unsigned int n = source->numVerts();
  // Only open polylines of 3 or more vertices that are not wire paths apply, and a zero distance
  // gives nothing.
  if (d == 0.0 || source->isClosed() || n < 3 || Vertex(source, 1).isEqualTo(Vertex(source, n - 1))) return;
  const AcGePoint2d p0 = Vertex(source, 0), pN = Vertex(source, n - 1);
  double b0 = 0.0, bN = 0.0;
  source->getBulgeAt(0, b0);
  source->getBulgeAt(n - 2, bN);

  // The end points stay out of the offset: only vertices 1 to n-2 move, and p0 and pN are added
  // back afterwards.
  std::unique_ptr<AcDbPolyline> middle = Clone(source);
  if (!middle) return;
  middle->removeVertexAt(n - 1);
  middle->removeVertexAt(0);

  OffsetCurves offset;
  if (!offset.Make(middle.get(), d)) return;
  std::unique_ptr<AcDbPolyline> curve = offset.TakeSingle();
  if (!curve) return;
  // A positive distance moves the middle toward the start point, along the
  // first segment.
  const AcGePoint2d q0 = Vertex(curve.get(), 0);
  // The tolerance scales with the distance: d = 4 accepts q0 within 1 of the first segment.
  const AcGeTol tol(std::fabs(d) * 0.25, std::fabs(d) * 0.25);
  const bool onFirst = AcGeLineSeg2d(p0, Vertex(source, 1)).isOn(q0, tol);
  // A result on the wrong side for the sign of d is dropped and the middle is offset by -d
  // instead; distances within 1e-6 of zero pass either test.
  if (!((onFirst && d >= -1e-6) || (!onFirst && d <= 1e-6))) {
    OffsetCurves other;
    if (!other.Make(middle.get(), -d)) return;
    curve = other.TakeSingle();
    if (!curve) return;
  }
  // The source's last bulge goes on the new segment to pN, and b0 on the segment from p0, so the
  // end segments keep their bulges.
  curve->setBulgeAt(curve->numVerts() - 1, bN);
  curve->addVertexAt(curve->numVerts(), pN);
  curve->addVertexAt(0, p0, b0);
  result = std::move(curve);
}

void OffsetCopyPolyline(const resbuf* args, AcDbObjectId* copyId) {
  *copyId = AcDbObjectId();
  stOffsetCopyParam prm;
  dv::entry::ArgCursor a(args);
  ads_name name = {0, 0};
  if (!a.entity(name)) {
    acutPrintf(L"\n Parameters1 error!");
    return;
  }
  if (!a.number(prm.m_dDist)) {
    acutPrintf(L"\n Parameters2 error!");
    return;
  }
  if (a.atEnd()) {  // present, never read
    acutPrintf(L"\n Parameters3 error!");
    return;
  }
  a.skip();
  if (!a.text(prm.m_strLayer)) {
    acutPrintf(L"\n Parameters4 error!");
    return;
  }
  if (!a.text(prm.m_strErase)) {
    acutPrintf(L"\n Parameters5 error!");
    return;
  }
  a.optionalText(prm.m_strCopyXData);
  a.optionalText(prm.m_strKeepStart);
  prm.m_strLayer.MakeUpper();
  prm.m_strErase.MakeUpper();
  prm.m_strCopyXData.MakeUpper();
  prm.m_strKeepStart.MakeUpper();

  AcDbObjectId sourceId;
  if (acdbGetObjectId(sourceId, name) != Acad::eOk) return;
  dv::Opened<AcDbPolyline> source(sourceId, AcDb::kForRead);
  if (!source) return;
  std::unique_ptr<AcDbPolyline> copy;
  BuildOffsetCopy(source, copy, prm);
  // The alternative runs only when the first strategy gave nothing; for a closed source it gives
  // nothing too.
  if (!copy) BuildOffsetCopyAlt(source, copy, prm);
  source.close();
  if (!copy) return;

  copy->setLayer(prm.m_strLayer, true);
  // Colour index 256 is ByLayer.
  copy->setColorIndex(256);
  const AcDbObjectId id = AppendToModelSpace(copy.get());
  if (id.isNull()) return;
  // Ownership is released only after a non-null id, so a failed append still frees the copy here.
  copy.release();  // the drawing's now
  *copyId = id;

  if (prm.m_strCopyXData == L"Y") {
    std::vector<CString> apps;
    GetRegAppNames(apps);
    for (const CString& app : apps) {
      resbuf* xdata = nullptr;
      // Apps with no xdata on the source are skipped; each list that is read is freed after it is
      // written to the copy.
      if (!ReadEntXData(sourceId, app, &xdata) || !xdata) continue;
      WriteEntXData(id, app, xdata, false);
      acutRelRb(xdata);
    }
  }
  if (prm.m_strErase == L"Y") {
    dv::Opened<AcDbEntity> ent;
    if (ent.open(sourceId, AcDb::kForWrite) == Acad::eOk) {
      ent->erase();
      ent.close();
    }
  } else if (prm.m_strKeepStart == L"N") {
    // The link holds the source's handle as text between braces. It is written whenever the source
    // stays and keep-start is N, whichever strategy built the copy.
    resbuf* link = acutBuildList(1002, L"{", 1000, sourceId.handle().text().c_str(), 1002, L"}", 0);
    WriteEntXData(id, kOffsetLinkApp, link, true);
    acutRelRb(link);
  }
}
