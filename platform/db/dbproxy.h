#pragma once
// Proxies: objects and entities of a class the database does not know (a
// record type a drawing file brings, or the objects of a module's class after
// the module removed it). A proxy keeps the original record name and class
// name and every DXF item after the common sections (the AcDbObject part,
// and for entities the AcDbEntity part) exactly as it came, subclass markers
// included, and writes them back unchanged. The common parts (handle, owner,
// layer, colour, ..., xdata) are live as for any object.

#include <string>

#include "db/dbentity.h"

class AcDbProxyEntity;
namespace dv {
// Names the block (group 2) of a dimension kept as a proxy: the group of
// its AcDbDimension section takes the name, or is added right after the
// marker. False (nothing changes) when the proxy has no such section (a
// record without markers, which gets no block).
bool setKeptDimensionBlock(AcDbProxyEntity* proxy, const std::wstring& name);
}  // namespace dv

class AcDbProxyEntity : public AcDbEntity {
  DV_RX_DECLARE(AcDbProxyEntity)
 public:
  AcDbProxyEntity() = default;
  // The record name ("DASHDIROBJECT") and, when known, the class name.
  const std::wstring& originalDxfName() const { return dxfName_; }
  const std::wstring& originalClassName() const { return className_; }
  void setOriginalNames(const std::wstring& dxfName, const std::wstring& className);
  // The kept items (everything after the AcDbEntity section).
  const dv::DxfItems& data() const { return data_; }
  int proxyFlags() const { return AcRx::kEraseAllowed; }

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  // What the kept groups show of the records the platform has no class
  // for: a SOLID or TRACE its filled four corners (10, 11, 13, 12 in that
  // order, in the object coordinate system of 210), a dimension (DIMENSION, or
  // a record with an AcDbDimension section) the entities of its block (2). Other
  // proxies draw nothing.
  bool subWorldDraw(AcGiWorldDraw* wd) override;

 private:
  friend bool dv::setKeptDimensionBlock(AcDbProxyEntity* proxy, const std::wstring& name);
  std::wstring dxfName_, className_;
  dv::DxfItems data_;
};

class AcDbProxyObject : public AcDbObject {
  DV_RX_DECLARE(AcDbProxyObject)
 public:
  AcDbProxyObject() = default;
  const std::wstring& originalDxfName() const { return dxfName_; }
  const std::wstring& originalClassName() const { return className_; }
  void setOriginalNames(const std::wstring& dxfName, const std::wstring& className);
  const dv::DxfItems& data() const { return data_; }
  int proxyFlags() const { return AcRx::kEraseAllowed; }

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 private:
  std::wstring dxfName_, className_;
  dv::DxfItems data_;
};

namespace dv {
// A proxy that stands for obj: same data as obj's DXF filing, outside any
// database. Null for objects that cannot be filed.
AcDbObject* makeProxyOf(const AcDbObject* obj);
}  // namespace dv
