// qev_woffset: a lightweight polyline offset by the module's own engine
// (offsetengine.h) onto a layer, optionally erasing the source.

#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "db/dbpl.h"
#include "offsetengine.h"
#include "woffset.h"
#include "workers.h"

namespace cutshape {
namespace {

AcDbPolyline* NewPolyline(const dv::GePolyline2d& path) {
  auto* pl = new AcDbPolyline(static_cast<unsigned>(path.numVerts()));
  for (int i = 0; i < path.numVerts(); ++i) {
    const dv::GeBulgeVertex& v = path.v[static_cast<std::size_t>(i)];
    pl->addVertexAt(static_cast<unsigned>(i), v.pt, v.bulge, -1, -1);
  }
  pl->setClosed(path.closed);
  return pl;
}

}  // namespace

Acad::ErrorStatus AppendToModelSpaceClose(AcDbEntity* ent, AcDbObjectId& id) {
  id = AcDbObjectId();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTable* table = nullptr;
  Acad::ErrorStatus es = db ? db->getBlockTable(table, AcDb::kForRead) : Acad::eNoDatabase;
  if (es != Acad::eOk) {
    delete ent;
    return es;
  }
  AcDbBlockTableRecord* space = nullptr;
  es = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
  table->close();
  if (es != Acad::eOk) {
    delete ent;  // never added: nobody else would free it
    return es;
  }
  es = space->appendAcDbEntity(id, ent);
  space->close();
  if (es != Acad::eOk) {
    delete ent;
    return es;
  }
  ent->close();
  return Acad::eOk;
}

int OffsetPolylineToLayer(const ads_name source, double d, const ACHAR* layer, bool erase, CornerMode mode) {
  OffsetEngineTol() = AcGeTol(kOffsetTol, kOffsetTol);
  AcDbObjectId sourceId;
  if (acdbGetObjectId(sourceId, source) != Acad::eOk) return Acad::eInvalidInput;
  AcDbEntity* ent = nullptr;
  const Acad::ErrorStatus es = acdbOpenObject(ent, sourceId, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  if (ent->isA() != AcDbPolyline::desc()) {
    ent->close();
    return 3;
  }
  const AcDbPolyline* pl = AcDbPolyline::cast(ent);
  std::vector<dv::GePolyline2d> results;
  if (d == 0.0) {
    results.push_back(pl->path().shape());
  } else if (OffsetPolyline(pl, d, mode, results) == dv::GeOffsetStatus::kTooFar) {
    // Coordinates the engine cannot hold: the source is a bad argument.
    ent->close();
    acedPrompt(L"the first argument error!\n");
    return Acad::eInvalidInput;
  }
  int appended = 0;
  for (const dv::GePolyline2d& path : results) {
    AcDbPolyline* out = NewPolyline(path);
    out->setLayer(layer, true, false);
    AcDbObjectId id;
    if (AppendToModelSpaceClose(out, id) != Acad::eOk) continue;
    ++appended;
  }
  ent->close();
  // The source goes only when something took its place.
  if (erase && appended > 0 && acdbOpenObject(ent, sourceId, AcDb::kForWrite) == Acad::eOk) {
    ent->erase();
    ent->close();
  }
  return 0;
}

}  // namespace cutshape

// The arguments are checked in order; the first bad or missing one is
// named and nothing changes. LISP receives nil in every case.
void OffsetPolylineCmd(const resbuf* args) {
  const resbuf* rb = args;
  if (rb == nullptr || rb->restype != RTENAME) {
    acedPrompt(L"the first argument error!\n");
    return;
  }
  const ads_name source = {rb->resval.rlname[0], rb->resval.rlname[1]};
  rb = rb->rbnext;
  // A distance that is not finite would offset nowhere, and one beyond the
  // engine's reach cannot be worked: a bad argument.
  if (rb == nullptr || rb->restype != RTREAL || !std::isfinite(rb->resval.rreal) ||
      std::fabs(rb->resval.rreal) >= cutshape::OffsetReach()) {
    acedPrompt(L"the Second parameter error!\n");
    return;
  }
  const double d = rb->resval.rreal;
  rb = rb->rbnext;
  if (rb == nullptr || rb->restype != RTSTR || rb->resval.rstring == nullptr) {
    acedPrompt(L"the Third parameter error!\n");
    return;
  }
  const ACHAR* layer = rb->resval.rstring;
  rb = rb->rbnext;
  const auto isFlag = [](const ACHAR* s) {
    return s && (wcscmp(s, L"Y") == 0 || wcscmp(s, L"y") == 0 || wcscmp(s, L"N") == 0 || wcscmp(s, L"n") == 0);
  };
  if (rb == nullptr || rb->restype != RTSTR || !isFlag(rb->resval.rstring)) {
    acedPrompt(L"the fourth parameter error!\n");
    return;
  }
  const bool erase = rb->resval.rstring[0] == L'Y' || rb->resval.rstring[0] == L'y';
  rb = rb->rbnext;
  cutshape::CornerMode mode = cutshape::CornerMode::kRound;
  if (rb != nullptr && rb->restype == RTSTR && (rb->resval.rstring == nullptr || wcscmp(rb->resval.rstring, L"1") != 0))
    mode = cutshape::CornerMode::kSharp;
  cutshape::OffsetPolylineToLayer(source, d, layer, erase, mode);
}
