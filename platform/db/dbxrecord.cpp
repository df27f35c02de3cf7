#include "db/dbxrecord.h"

#include "base/groupcodes.h"

DV_RX_DEFINE(AcDbXrecord, AcDbObject, L"XRECORD")

using dv::DxfItem;

namespace {

constexpr int kCloningCode = 280;
// The data a record may carry: the groups of an object's section (the
// handle codes 5 and 105, the marker 100 and the reactor brackets 102
// excepted), and 1000-1071 but the application name 1001 (extended data
// starts there).
constexpr int kLastDataCode = 1071;
constexpr int kXDataApplicationCode = 1001;

std::vector<int> dataCodes() {
  std::vector<int> codes{kCloningCode};
  for (int code = 1; code <= kLastDataCode; ++code) {
    if (code == kCloningCode || code == 5 || code == 100 || code == 102 || code == 105 ||
        code == kXDataApplicationCode)
      continue;
    const dv::DxfValueKind kind = dv::dxfValueKind(code);
    if (kind == dv::DxfValueKind::kInvalid || kind == dv::DxfValueKind::kHandle ||
        kind == dv::DxfValueKind::kPointY || kind == dv::DxfValueKind::kPointZ || kind == dv::DxfValueKind::kComment)
      continue;
    codes.push_back(code);
  }
  return codes;
}

}  // namespace

// The cloning flag and the data, as one structure led by 280.
template <>
struct dv::FieldAccess<AcDbXrecord> final : dv::FieldHook {
  std::vector<int> codes() const override {
    static const std::vector<int> all = dataCodes();
    return all;
  }
  std::vector<int> dependents() const override {
    std::vector<int> rest = codes();
    rest.erase(rest.begin());
    return rest;
  }

  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    const auto* x = static_cast<const AcDbXrecord*>(obj);
    filer->writeItem(kCloningCode, static_cast<Adesk::Int16>(x->cloning_));
    for (const DxfItem& it : x->data_) filer->writeItem(it);
  }

  // The first group is the cloning flag when it is a 280; everything else
  // is data.
  struct Reader final : dv::HookReader {
    dv::ItemUse take(const DxfItem& it, const AcDbDxfFiler*) override {
      if (!started && it.code == kCloningCode) {
        started = true;
        return dv::usedIf(it.getInt(cloning));
      }
      started = true;
      data.push_back(it);
      return dv::ItemUse::kUsed;
    }
    bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
      auto* x = static_cast<AcDbXrecord*>(obj);
      x->cloning_ = cloning;
      x->data_ = std::move(data);
      return true;
    }
    bool started = false;
    int cloning = AcDbXrecord::kDefaultCloning;
    dv::DxfItems data;
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const auto* x = static_cast<const AcDbXrecord*>(obj);
    filer->writeInt32(x->cloning_);
    dv::writeDxfItems(filer, x->data_);
  }
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    Adesk::Int32 cloning = AcDbXrecord::kDefaultCloning;
    dv::DxfItems data;
    filer->readInt32(&cloning);
    dv::readDxfItems(filer, data);
    if (filer->filerStatus() != Acad::eOk) return;
    auto* x = static_cast<AcDbXrecord*>(obj);
    x->cloning_ = cloning;
    x->data_ = std::move(data);
  }
};

DV_DEFINE_FIELDS(AcDbXrecord, AcDbObject) {
  static const dv::ClassFields table{
      {{L"AcDbXrecord", {dv::hook(std::make_shared<dv::FieldAccess<AcDbXrecord>>())}}}};
  return table;
}
