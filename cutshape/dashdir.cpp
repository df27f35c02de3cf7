#include "dashdir.h"

#include "ads/ads.h"
#include "db/dbopened.h"
#include "entry/lispargs.h"
#include "commonrules.h"
#include "dbhandles.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "resbufchain.h"
#include "workers.h"

namespace cutshape {
namespace {

// Appends the marker to model space and lists its handle; a marker that
// cannot be appended is deleted.
bool AppendMarker(CDashDirObject* marker, CResbufChain& list) {
  const AcDbObjectId id = AppendToModelSpace(marker);
  if (id.isNull()) {
    delete marker;
    return false;
  }
  list.Append(acutBuildList(1000, id.handle().text().c_str(), 0));
  return true;
}

// Erases the markers the list names (1000 items after the head); answers
// how many went.
int EraseListedMarkers(const resbuf* list) {
  int erased = 0;
  for (const resbuf* rb = list ? list->rbnext : nullptr; rb != nullptr; rb = rb->rbnext) {
    if (rb->restype != 1000 || rb->resval.rstring == nullptr) continue;
    const AcDbObjectId markerId = GetIdFromHandle(AcDbHandle(rb->resval.rstring));
    if (markerId.isNull()) continue;
    dv::Opened<CDashDirObject> marker(markerId, AcDb::kForWrite);
    if (!marker) continue;
    if (marker->forceErase() == Acad::eOk) ++erased;
    marker.close();
  }
  return erased;
}

struct MarkerVertex {
  AcGePoint3d pt;
  double bulge = 0.0;
};

}  // namespace

void ToggleDashDir(AcDbObjectId id, const stDashDirTemplate& tmpl) {
  {
    resbuf* read = nullptr;
    ReadEntXData(id, kDashDirApp, &read);
    CResbufChain old(read);
    if (old.Get() != nullptr) {
      const int erased = EraseListedMarkers(old.Get());
      SetAppXData(id, kDashDirApp, nullptr);
      if (erased > 0) return;
    }
  }

  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  std::vector<MarkerVertex> verts(pl->numVerts());
  std::vector<AcDbPolyline::SegType> types(verts.size());
  for (unsigned i = 0; i < verts.size(); ++i) {
    pl->getPointAt(i, verts[i].pt);
    pl->getBulgeAt(i, verts[i].bulge);
    types[i] = pl->segType(i);
  }
  const bool closed = pl->isClosed();
  std::vector<AcGeCircArc2d> arcs(verts.size());
  for (unsigned i = 0; i < verts.size(); ++i)
    if (types[i] == AcDbPolyline::kArc) pl->getArcSegAt(i, arcs[i]);
  pl.close();
  if (verts.empty()) return;

  CResbufChain list;
  auto* start = new CDashDirObject();
  start->m_ptPosition = verts[0].pt;
  start->m_dOpenAngle = tmpl.openAngle;
  start->m_dSize = tmpl.size;
  start->m_nColor = tmpl.startColor;
  start->m_nType = CDashDirObject::kStartMarker;
  int appended = AppendMarker(start, list) ? 1 : 0;

  const std::size_t n = verts.size();
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t u = 0; u < segments; ++u) {
    const AcGePoint3d& a = verts[u].pt;
    const AcGePoint3d& b = verts[(u + 1) % n].pt;
    if (a.isEqualTo(b)) continue;
    double direction = 0.0;
    if (types[u] == AcDbPolyline::kLine) {
      direction = Forms::GetSegAngle(a.x, a.y, a.z, b.x, b.y, b.z);
    } else if (types[u] == AcDbPolyline::kArc) {
      direction = GetArcEndTangent(arcs[u], false);
    } else {
      continue;
    }
    auto* arrow = new CDashDirObject();
    arrow->m_ptPosition = b;
    arrow->m_dAngle = direction;
    arrow->m_dOpenAngle = tmpl.openAngle;
    arrow->m_dSize = tmpl.size;
    arrow->m_nColor = tmpl.arrowColor;
    arrow->m_nType = CDashDirObject::kArrowhead;
    if (AppendMarker(arrow, list)) ++appended;
  }
  // Markers the polyline cannot list (its layer is locked, say) could
  // never be taken off again: they go.
  if (appended > 0 && !SetAppXData(id, kDashDirApp, list.Get())) {
    resbuf head{};
    head.rbnext = list.Get();
    EraseListedMarkers(&head);
  }
}

}  // namespace cutshape

using namespace cutshape;

namespace {

// Erases every marker on layer "0".
void EraseMarkersOnLayerZero() {
  ads_name all = {0, 0};
  resbuf* filter = acutBuildList(8, L"0", 0);
  const int rc = acedSSGet(L"X", nullptr, nullptr, filter, all);
  acutRelRb(filter);
  if (rc != RTNORM) return;
  Adesk::Int32 n = 0;
  acedSSLength(all, &n);
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(all, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    dv::Opened<CDashDirObject> marker(id, AcDb::kForWrite);
    if (!marker) continue;
    marker->forceErase();
    marker.close();
  }
  acedSSFree(all);
}

// The colour of an integer argument: its low 16 bits.
Adesk::UInt16 ColorOf(int value) { return static_cast<Adesk::UInt16>(value & 0xFFFF); }

}  // namespace

void DashDirCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet set(dv::entry::WorkSet::Gone::empty);
  if (!a.workSet(set)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  stDashDirTemplate tmpl;
  int arrowColor = 0;
  if (!a.number(tmpl.size) || !a.integer(arrowColor)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  // The start marker's colour: the arrowhead's when missing or of another
  // type.
  int startColor = arrowColor;
  if (!a.optionalInteger(startColor)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  tmpl.arrowColor = ColorOf(arrowColor);
  tmpl.startColor = ColorOf(startColor);

  const long n = set.length();
  if (n == 0) {
    // An empty set clears the markers of layer "0"; an entity name that
    // names no live entity is no such request.
    if (!set.fromEntity()) EraseMarkersOnLayerZero();
    return;
  }
  for (long i = 0; i < n; ++i) {
    AcDbObjectId id;
    if (set.idAt(i, id) && !id.isNull()) ToggleDashDir(id, tmpl);
  }
}
