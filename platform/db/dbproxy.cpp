#include "db/dbproxy.h"

#include <algorithm>
#include <memory>

#include "base/strutil.h"
#include "db/dbcurve.h"
#include "db/dbdatabase.h"
#include "db/dbimpl.h"
#include "db/dbproxygraphics.h"
#include "db/dbsymtb.h"
#include "db/giworlddraw.h"

DV_RX_DEFINE(AcDbProxyEntity, AcDbEntity, L"ACAD_PROXY_ENTITY")
DV_RX_DEFINE(AcDbProxyObject, AcDbObject, L"ACAD_PROXY_OBJECT")

using dv::DxfItem;

namespace {

void writeItems(AcDbDwgFiler* filer, const std::wstring& dxfName, const std::wstring& className,
                const dv::DxfItems& data) {
  filer->writeString(dxfName);
  filer->writeString(className);
  dv::writeDxfItems(filer, data);
}

Acad::ErrorStatus readItems(AcDbDwgFiler* filer, std::wstring& dxfName, std::wstring& className, dv::DxfItems& data) {
  filer->readString(dxfName);
  filer->readString(className);
  dv::DxfItems items;
  dv::readDxfItems(filer, items);
  if (filer->filerStatus() == Acad::eOk) data = std::move(items);
  return filer->filerStatus();
}

// Everything up to the extended data.
dv::DxfItems readRest(AcDbDxfFiler* filer) {
  dv::DxfItems rest;
  DxfItem it;
  while (!filer->atExtendedData() && filer->readItem(it) == Acad::eOk) rest.push_back(it);
  return rest;
}

// Turns the live objects of a class that is going away into proxies.
void replaceByProxies(const AcRxClass* cls) {
  for (AcDbDatabase* db : dv::liveDatabases()) {
    for (Adesk::UInt64 h : db->handles()) {
      AcDbObject* obj = db->objectAt(h);
      if (!obj || !obj->isKindOf(cls)) continue;
      AcDbObject* proxy = dv::makeProxyOf(obj);
      if (!proxy) continue;
      dv::ObjectAccess::swap(obj, proxy, true, true);
      proxy->close();
      delete obj;
    }
  }
}

// The record name a proxy stands for; empty for any other object.
std::wstring proxiedDxfName(const AcDbObject* obj) {
  if (const auto* p = AcDbProxyEntity::cast(obj)) return p->originalDxfName();
  if (const auto* p = AcDbProxyObject::cast(obj)) return p->originalDxfName();
  return L"";
}

// Hands the proxies of a class that has just been registered to it: a new
// object of the class reads each proxy's DXF filing (the common sections
// and the kept data, as a drawing file gives them) and takes its place under
// the same handle. A proxy the class does not read, or one that is open,
// stays a proxy.
void takeOverProxies(AcRxClass* cls) {
  if (!cls || !*cls->dxfName() || !cls->isDerivedFrom(AcDbObject::desc())) return;
  const bool entityClass = cls->isDerivedFrom(AcDbEntity::desc());
  for (AcDbDatabase* db : dv::liveDatabases()) {
    for (Adesk::UInt64 h : db->handles()) {
      AcDbObject* proxy = db->objectAt(h);
      if (!proxy || !dv::equalsNoCase(proxiedDxfName(proxy), cls->dxfName())) continue;
      if ((AcDbProxyEntity::cast(proxy) != nullptr) != entityClass || proxy->isReadEnabled()) continue;
      AcDbDxfFiler out(AcDb::kFileFiler, db);
      if (dv::writeObjectFields(proxy, &out) != Acad::eOk) continue;
      std::unique_ptr<AcDbObject> obj(AcDbObject::cast(cls->create()));
      if (!obj) continue;
      AcDbDxfFiler in(out.takeItems(), AcDb::kFileFiler, db);
      dv::ObjectAccess::beginFiling(obj.get());
      const Acad::ErrorStatus es = obj->dxfIn(&in);
      dv::ObjectAccess::endFiling(obj.get());
      if (es != Acad::eOk || in.filerStatus() != Acad::eOk) continue;
      AcDbObject* taken = obj.release();
      dv::ObjectAccess::swap(proxy, taken, true, true);
      taken->close();
      delete proxy;
    }
  }
}

const bool kHookInstalled = (dv::setClassRemovalHook(&replaceByProxies), true);
const bool kRegistrationHookInstalled = (dv::setClassRegistrationHook(&takeOverProxies), true);

}  // namespace

void AcDbProxyEntity::setOriginalNames(const std::wstring& dxfName, const std::wstring& className) {
  dxfName_ = dxfName;
  className_ = className;
}

Acad::ErrorStatus AcDbProxyEntity::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbEntity::dwgOutFields(filer);
  writeItems(filer, dxfName_, className_, data_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbProxyEntity::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk) return es;
  return readItems(filer, dxfName_, className_, data_);
}

Acad::ErrorStatus AcDbProxyEntity::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  for (const DxfItem& it : data_) filer->writeItem(it);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbProxyEntity::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  data_ = readRest(filer);
  return filer->filerStatus();
}

bool AcDbProxyEntity::subWorldDraw(AcGiWorldDraw* wd) {
  // A record of a file without subclass markers leaves its groups with the
  // common section's kept groups rather than in the proxy's data.
  const auto find = [this](int code) -> const DxfItem* {
    for (const DxfItem& it : data_)
      if (it.code == code) return &it;
    for (const dv::KeptGroups& kept : keptGroups())
      for (const DxfItem& it : kept.items)
        if (it.code == code) return &it;
    return nullptr;
  };
  if (dxfName_ == L"SOLID" || dxfName_ == L"TRACE") {
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    if (const DxfItem* n = find(210); n && n->getVector(normal) && !normal.isZeroLength()) normal = normal.normal();
    const dv::Ocs ocs(normal);
    AcGePoint3d corner[4];
    for (int k = 0; k < 4; ++k) {
      const DxfItem* it = find(10 + k);
      if (it == nullptr && k == 3) {
        corner[3] = corner[2];
        continue;
      }
      AcGePoint3d p;
      if (it == nullptr || !it->getPoint(p)) return true;
      corner[k] = ocs.toWorld(p);
    }
    // The third and fourth corners are filed crosswise.
    const AcGePoint3d outline[4] = {corner[0], corner[1], corner[3], corner[2]};
    wd->subEntityTraits().setFillType(kAcGiFillAlways);
    wd->geometry().polygon(4, outline);
    return true;
  }
  const bool dimension = dxfName_ == L"DIMENSION" || std::any_of(data_.begin(), data_.end(), [](const DxfItem& it) {
                          return it.code == 100 && it.text == L"AcDbDimension";
                        });
  const DxfItem* block = find(2);
  if (!dimension || block == nullptr || database() == nullptr) return true;
  const auto* btr = AcDbBlockTableRecord::cast(dv::peekObject(dv::findSymbol(database(), AcDb::kBlockTable, block->text)));
  if (btr == nullptr) return true;
  for (const AcDbObjectId& id : btr->entityIds()) {
    AcDbEntity* ent = AcDbEntity::cast(dv::peekObject(id));
    if (ent && !ent->isErased()) wd->geometry().draw(ent);
  }
  return true;
}

void AcDbProxyObject::setOriginalNames(const std::wstring& dxfName, const std::wstring& className) {
  dxfName_ = dxfName;
  className_ = className;
}

Acad::ErrorStatus AcDbProxyObject::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbObject::dwgOutFields(filer);
  writeItems(filer, dxfName_, className_, data_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbProxyObject::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbObject::dwgInFields(filer); es != Acad::eOk) return es;
  return readItems(filer, dxfName_, className_, data_);
}

Acad::ErrorStatus AcDbProxyObject::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbObject::dxfOutFields(filer);
  for (const DxfItem& it : data_) filer->writeItem(it);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbProxyObject::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbObject::dxfInFields(filer); es != Acad::eOk) return es;
  data_ = readRest(filer);
  return filer->filerStatus();
}

namespace dv {

bool setKeptDimensionBlock(AcDbProxyEntity* proxy, const std::wstring& name) {
  dv::DxfItems& data = proxy->data_;
  const auto marker = std::find_if(data.begin(), data.end(), [](const DxfItem& it) {
    return it.code == 100 && it.kind == RbKind::kString && it.text == L"AcDbDimension";
  });
  if (marker == data.end() || !proxy->beginWrite()) return false;
  const auto end = std::find_if(marker + 1, data.end(), [](const DxfItem& it) { return it.code == 100; });
  const auto group = std::find_if(marker + 1, end, [](const DxfItem& it) { return it.code == 2; });
  if (group != end) *group = DxfItem::ofString(2, name);
  else data.insert(marker + 1, DxfItem::ofString(2, name));
  return true;
}

AcDbObject* makeProxyOf(const AcDbObject* obj) {
  AcDbDxfFiler out(AcDb::kFileFiler, obj->database());
  if (writeObjectFields(obj, &out) != Acad::eOk) return nullptr;
  DxfItems items = out.takeItems();
  // An entity's proxy keeps the graphics it drew last, as a file's proxy does.
  if (const auto* ent = AcDbEntity::cast(obj); drawsProxyGraphics(ent))
    placeProxyGraphics(const_cast<AcDbEntity*>(ent), items, true);
  AcDbDxfFiler in(std::move(items), AcDb::kFileFiler, obj->database());
  const std::wstring dxfName = dxfNameOf(obj);
  const std::wstring className = obj->isA()->name();
  // Read as a file's record is: the groups of the common sections that no
  // class takes (reactors, a true colour) stay kept groups of the proxy,
  // everything after those sections is its data.
  AcDbObject* proxy = nullptr;
  if (AcDbEntity::cast(obj)) {
    auto* p = new AcDbProxyEntity();
    p->setOriginalNames(dxfName, className);
    proxy = p;
  } else {
    auto* p = new AcDbProxyObject();
    p->setOriginalNames(dxfName, className);
    proxy = p;
  }
  if (proxy->dxfIn(&in) != Acad::eOk) {
    delete proxy;
    return nullptr;
  }
  return proxy;
}

}  // namespace dv
