// Wire paths and wire texts: reversing a path with its WIRDIR direction
// (qev_cdir), and the cutting order kept in the texts' WIRTEXT xdata
// (qev_addwiretext).

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "ads/ads.h"
#include "db/dbopened.h"
#include "entry/lispargs.h"
#include "dbxdata.h"
#include "resbufchain.h"
#include "wiretools.h"
#include "workers.h"

namespace cutshape {
namespace {

struct PathVertex {
  AcGePoint2d pt;
  double bulge = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
};

// The items of an xdata list after its (1001 . app) head.
std::vector<resbuf*> DataItems(const CResbufChain& list) {
  std::vector<resbuf*> items;
  for (resbuf* rb = list.Get() ? list.Get()->rbnext : nullptr; rb != nullptr; rb = rb->rbnext) items.push_back(rb);
  return items;
}

// WIRDIR with its direction code flipped, in the short form (no open-cut
// item); left as it is when it lacks the items it needs.
void FlipWireDir(AcDbObjectId id) {
  resbuf* read = nullptr;
  if (!ReadEntXData(id, kWirDirApp, &read)) return;
  CResbufChain old(read);
  const std::vector<resbuf*> d = DataItems(old);
  if (d.size() < 5 || d[1]->restype != 1000 || d[2]->restype != 1042 || d[3]->restype != 1000) return;
  const int code = static_cast<int>(std::wcstol(d[1]->resval.rstring, nullptr, 10));
  wchar_t flipped[16];
  std::swprintf(flipped, 16, L"%d", code == 0 ? 1 : 0);
  const ads_real diameter = d[2]->resval.rreal;
  CResbufChain list(acutBuildList(1002, L"{", 1000, flipped, 1042, diameter, 1000, d[3]->resval.rstring, 1002,
                                  L"}", 0));
  SetAppXData(id, kWirDirApp, list.Get());
}

// The first 1070 item of a WIRTEXT list, or null.
resbuf* PositionItem(const CResbufChain& list) {
  for (resbuf* rb : DataItems(list))
    if (rb->restype == 1070) return rb;
  return nullptr;
}

struct OrderRecord {
  int position = 0;
  AcDbObjectId id;
};

}  // namespace

void ReverseWirePath(AcDbObjectId id) {
  if (id.isNull()) return;
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  const unsigned n = pl->numVerts();
  std::vector<PathVertex> v(n);
  for (unsigned i = 0; i < n; ++i) {
    pl->getPointAt(i, v[i].pt);
    pl->getBulgeAt(i, v[i].bulge);
    pl->getWidthsAt(i, v[i].startWidth, v[i].endWidth);
  }
  const bool wirePath = !pl->isClosed() && n > 2 && v[1].pt.isEqualTo(v[n - 1].pt);
  pl.close();
  if (n == 0 || pl.open(id, AcDb::kForWrite) != Acad::eOk) return;

  auto put = [&](unsigned k, const PathVertex& at, const PathVertex& seg) {
    pl->setPointAt(k, at.pt);
    pl->setBulgeAt(k, -seg.bulge);
    pl->setWidthsAt(k, seg.endWidth, seg.startWidth);
  };
  if (wirePath) {
    // PathVertex 0 (the start point) and the lead-in stay; the loop turns round.
    for (unsigned k = 1; k < n; ++k) put(k, v[n - k], v[n - 1 - k]);
  } else {
    for (unsigned k = 0; k + 1 < n; ++k) put(k, v[n - 1 - k], v[n - 2 - k]);
    put(n - 1, v[0], v[n - 1]);
  }
  pl.close();
  FlipWireDir(id);
}

void AddWireText(const dv::entry::WorkSet& texts, AcDbObjectId inserted, std::uint32_t place) {
  std::vector<OrderRecord> order;
  for (long i = 0, n = texts.length(); i < n; ++i) {
    AcDbObjectId id;
    if (!texts.idAt(i, id) || id.isNull()) continue;
    resbuf* read = nullptr;
    ReadEntXData(id, kWirTextApp, &read);
    CResbufChain list(read);
    if (const resbuf* pos = PositionItem(list)) order.push_back({pos->resval.rint, id});
  }

  if (inserted.isNull()) return;
  OrderRecord added{0, inserted};
  {
    resbuf* read = nullptr;
    if (!ReadEntXData(inserted, kWirTextApp, &read)) return;
    CResbufChain list(read);
    if (const resbuf* pos = PositionItem(list)) added.position = pos->resval.rint;
  }

  std::erase_if(order, [&](const OrderRecord& r) { return r.id == inserted; });
  std::stable_sort(order.begin(), order.end(),
                   [](const OrderRecord& a, const OrderRecord& b) { return a.position < b.position; });
  if (place < order.size()) order.insert(order.begin() + place, added);
  else order.push_back(added);
  // The positions go into the 16-bit item: a set whose numbering would not
  // fit is refused before any text is renumbered.
  if (order.size() > static_cast<std::size_t>(dv::entry::kMaxInt16)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }

  for (std::size_t i = 0; i < order.size(); ++i) {
    resbuf* read = nullptr;
    ReadEntXData(order[i].id, kWirTextApp, &read);
    CResbufChain list(read);
    resbuf* pos = PositionItem(list);
    if (pos == nullptr) continue;
    pos->resval.rint = static_cast<short>(i + 1);
    SetAppXData(order[i].id, kWirTextApp, list.Get() ? list.Get()->rbnext : nullptr);
  }
}

}  // namespace cutshape

using namespace cutshape;

void ReverseWirePathCmd(const resbuf* args) {
  AcDbObjectId id;
  ads_name ent = {0, 0};
  if (!dv::entry::ArgCursor(args).entity(ent)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  if (acdbGetObjectId(id, ent) != Acad::eOk) return;
  ReverseWirePath(id);
}

void AddWireTextCmd(const resbuf* args) {
  using dv::entry::WorkSet;
  dv::entry::ArgCursor a(args);
  WorkSet texts(WorkSet::Gone::empty), insert(WorkSet::Gone::empty);
  if (!a.workSet(texts) || !a.workSet(insert)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  int place = 0;
  if (!a.integer(place)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  AcDbObjectId inserted;
  if (insert.length() > 0) insert.idAt(0, inserted);
  // A negative place, taken as unsigned, lies past every list: last.
  AddWireText(texts, inserted, static_cast<std::uint32_t>(place));
}
