// qev_woffset: a lightweight polyline offset by the module's own engine
// (offsetengine.h) onto a layer, optionally erasing the source.

#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "entry/lispargs.h"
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
  dv::Opened<AcDbEntity> ent;
  const Acad::ErrorStatus es = ent.open(sourceId, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  if (ent->isA() != AcDbPolyline::desc()) {
    ent.close();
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
  ent.close();
  // The source goes only when something took its place.
  if (erase && appended > 0 && ent.open(sourceId, AcDb::kForWrite) == Acad::eOk) {
    ent->erase();
    ent.close();
  }
  return 0;
}

}  // namespace cutshape

// The arguments are checked in order; the first bad or missing one is
// named and nothing changes. LISP receives nil in every case.
void OffsetPolylineCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  ads_name source = {0, 0};
  if (!a.entity(source)) {
    acedPrompt(L"the first argument error!\n");
    return;
  }
  // The distance is a real; one that is not finite would offset nowhere,
  // and one beyond the engine's reach cannot be worked: a bad argument.
  double d = 0.0;
  if (!a.is(RTREAL) || !a.number(d) || std::fabs(d) >= cutshape::OffsetReach()) {
    acedPrompt(L"the Second parameter error!\n");
    return;
  }
  CString layer;
  if (!a.text(layer)) {
    acedPrompt(L"the Third parameter error!\n");
    return;
  }
  int flag = 0;
  if (!a.option(flag, {L"Y", L"N"})) {
    acedPrompt(L"the fourth parameter error!\n");
    return;
  }
  const bool erase = flag == 0;
  // A mode text other than "1" makes the corners sharp.
  CString modeText = L"1";
  a.optionalText(modeText);
  const cutshape::CornerMode mode = modeText == L"1" ? cutshape::CornerMode::kRound : cutshape::CornerMode::kSharp;
  cutshape::OffsetPolylineToLayer(source, d, layer, erase, mode);
}
