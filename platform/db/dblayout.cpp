#include "db/dblayout.h"

#include <cmath>
#include <cwctype>
#include <mutex>

#include "base/strutil.h"
#include "db/dbdatabase.h"
#include "db/dbimpl.h"
#include "db/dbsymtb.h"

DV_RX_DEFINE(AcDbPlotSettings, AcDbObject, L"PLOTSETTINGS")
DV_RX_DEFINE(AcDbLayout, AcDbPlotSettings, L"LAYOUT")

namespace {

using K = dv::FieldKind;

constexpr const wchar_t* kLayoutDictionary = L"ACAD_LAYOUT";
constexpr const wchar_t* kModelLayout = L"Model";
constexpr const wchar_t* kNoDevice = L"None";
// "None" as drawing files name it (the name of the no-plotting device's
// configuration).
constexpr const wchar_t* kNoDeviceFileName = L"none_device";

const std::vector<std::wstring> kDefaultDevices = {L"Dorvane PDF", L"Dorvane PNG"};

struct DeviceState {
  std::mutex mutex;
  std::vector<std::wstring> devices = kDefaultDevices;
};
DeviceState& deviceState() {
  static DeviceState s;
  return s;
}

bool knownDevice(const std::wstring& name) {
  if (dv::plotDriverOf(name) != dv::PlotDriver::kNone) return true;
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const std::wstring& d : s.devices)
    if (d == name) return true;
  return false;
}

bool writable(AcDbPlotSettings* ps) { return ps != nullptr; }

}  // namespace

namespace dv {

const std::vector<std::wstring>& plotDevices() {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.devices;
}

void setPlotDevices(std::vector<std::wstring> devices) {
  DeviceState& s = deviceState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.devices = std::move(devices);
}

void resetPlotDevices() { setPlotDevices(kDefaultDevices); }

bool namesNoPlotDevice(std::wstring_view device) {
  return equalsNoCase(device, kNoDevice) || equalsNoCase(device, kNoDeviceFileName);
}

PlotDriver plotDriverOf(std::wstring_view device) {
  const auto contains = [device](std::wstring_view word) {
    if (device.size() < word.size()) return false;
    for (std::size_t at = 0; at + word.size() <= device.size(); ++at) {
      std::size_t k = 0;
      while (k < word.size() && std::towupper(device[at + k]) == static_cast<std::wint_t>(word[k])) ++k;
      if (k == word.size()) return true;
    }
    return false;
  };
  if (contains(L"PDF")) return PlotDriver::kPdf;
  if (contains(L"PNG")) return PlotDriver::kPng;
  return PlotDriver::kNone;
}

const std::vector<PlotMedia>& plotMedia() {
  static const std::vector<PlotMedia> media = {
      {L"Letter_(8.50_x_11.00_Inches)", 215.9, 279.4},
      {L"Legal_(8.50_x_14.00_Inches)", 215.9, 355.6},
      {L"ISO_A4_(210.00_x_297.00_MM)", 210, 297},
      {L"ISO_A3_(297.00_x_420.00_MM)", 297, 420},
      {L"ISO_A2_(420.00_x_594.00_MM)", 420, 594},
      {L"ISO_A1_(594.00_x_841.00_MM)", 594, 841},
      {L"ISO_A0_(841.00_x_1189.00_MM)", 841, 1189},
      {L"ISO_B5_(176.00_x_250.00_MM)", 176, 250},
      {L"ISO_B4_(250.00_x_353.00_MM)", 250, 353},
      {L"ISO_B2_(500.00_x_707.00_MM)", 500, 707},
      {L"ISO_B1_(707.00_x_1000.00_MM)", 707, 1000},
  };
  return media;
}

const PlotMedia* findPlotMedia(std::wstring_view name) {
  for (const PlotMedia& m : plotMedia())
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace dv

// ---- AcDbPlotSettings ----

AcDbPlotSettings::AcDbPlotSettings(bool modelType) {
  if (modelType) flags_ |= kModelType;
}

Acad::ErrorStatus AcDbPlotSettings::getPlotCfgName(const ACHAR*& name) const {
  // Every spelling of no device reads as "None"; the object keeps the one
  // it was given, which a save writes back.
  name = dv::namesNoPlotDevice(configName_) ? kNoDevice : configName_.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCanonicalMediaName(const ACHAR*& name) const {
  name = mediaName_.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCurrentStyleSheet(const ACHAR*& name) const {
  name = styleSheet_.c_str();
  return Acad::eOk;
}
void AcDbPlotSettings::getPlotPaperSize(double& width, double& height) const {
  width = paperWidth_;
  height = paperHeight_;
}
void AcDbPlotSettings::getPlotOrigin(double& x, double& y) const {
  x = originX_;
  y = originY_;
}
void AcDbPlotSettings::getPlotWindowArea(double& xmin, double& ymin, double& xmax, double& ymax) const {
  xmin = windowMinX_;
  ymin = windowMinY_;
  xmax = windowMaxX_;
  ymax = windowMaxY_;
}
void AcDbPlotSettings::getCustomPrintScale(double& numerator, double& denominator) const {
  numerator = scaleNumerator_;
  denominator = scaleDenominator_;
}

Acad::ErrorStatus AcDbPlotSettings::setFlag(int bit, bool on) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
  return Acad::eOk;
}

DV_DEFINE_FIELDS(AcDbPlotSettings, AcDbObject) {
  using C = AcDbPlotSettings;
  static const dv::ClassFields table{{{
      L"AcDbPlotSettings",
      {
          dv::field<&C::pageSetupName_>(1, K::kString),
          dv::field<&C::configName_>(2, K::kString),
          dv::field<&C::mediaName_>(4, K::kString),
          dv::field<&C::viewName_>(6, K::kString),
          dv::field<&C::marginLeft_>(40, K::kReal),
          dv::field<&C::marginBottom_>(41, K::kReal),
          dv::field<&C::marginRight_>(42, K::kReal),
          dv::field<&C::marginTop_>(43, K::kReal),
          dv::field<&C::paperWidth_>(44, K::kReal),
          dv::field<&C::paperHeight_>(45, K::kReal),
          dv::field<&C::originX_>(46, K::kReal),
          dv::field<&C::originY_>(47, K::kReal),
          dv::field<&C::windowMinX_>(48, K::kReal),
          dv::field<&C::windowMinY_>(49, K::kReal),
          dv::field<&C::windowMaxX_>(140, K::kReal),
          dv::field<&C::windowMaxY_>(141, K::kReal),
          dv::field<&C::scaleNumerator_>(142, K::kReal),
          dv::field<&C::scaleDenominator_>(143, K::kReal),
          dv::field<&C::flags_>(70, K::kInt),
          dv::field<&C::units_>(72, K::kInt),
          dv::field<&C::rotation_>(73, K::kInt),
          dv::field<&C::plotType_>(74, K::kInt),
          dv::field<&C::styleSheet_>(7, K::kString),
          dv::field<&C::stdScaleType_>(75, K::kInt),
          dv::field<&C::stdScaleFactor_>(147, K::kReal),
      },
  }}};
  return table;
}

// ---- AcDbLayout ----

Acad::ErrorStatus AcDbLayout::getLayoutName(const ACHAR*& name) const {
  name = name_.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::setLayoutName(const ACHAR* name) {
  if (name == nullptr || *name == 0) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  name_ = name;
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbLayout, setBlockTableRecordId, blockId_, AcDbObjectId)

DV_DEFINE_FIELDS(AcDbLayout, AcDbPlotSettings) {
  static const dv::ClassFields table{{{
      L"AcDbLayout",
      {
          dv::field<&AcDbLayout::name_>(1, K::kString),
          dv::field<&AcDbLayout::tabOrder_>(71, K::kInt),
          dv::field<&AcDbLayout::blockId_>(330, K::kId).optional(),  // left out when it names no block
      },
  }}};
  return table;
}

Acad::ErrorStatus acdbGetLayoutDictionary(AcDbDatabase* db, AcDbDictionary*& dict, AcDb::OpenMode mode) {
  dict = nullptr;
  if (db == nullptr) return Acad::eNoDatabase;
  AcDbDictionary* nod = nullptr;
  Acad::ErrorStatus es = db->getNamedObjectsDictionary(nod, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  AcDbObjectId id;
  const bool has = nod->getAt(kLayoutDictionary, id) == Acad::eOk;
  nod->close();
  if (!has) {
    if ((es = db->getNamedObjectsDictionary(nod, AcDb::kForWrite)) != Acad::eOk) return es;
    auto* layouts = new AcDbDictionary();
    if ((es = nod->setAt(kLayoutDictionary, layouts, id)) != Acad::eOk) {
      delete layouts;
      nod->close();
      return es;
    }
    nod->close();
    auto* model = new AcDbLayout();
    model->name_ = kModelLayout;
    model->flags_ |= AcDbPlotSettings::kModelType;
    model->blockId_ = db->modelSpaceId();
    AcDbObjectId modelId;
    if (layouts->setAt(kModelLayout, model, modelId) == Acad::eOk) model->close();
    else delete model;
    layouts->close();
    // The link back: model space's block record names its layout (340), as
    // a file's readers expect of every layout and its space.
    AcDbBlockTableRecord* space = nullptr;
    if (!modelId.isNull() && acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) == Acad::eOk) {
      if (!AcDbLayout::cast(dv::peekObject(space->getLayoutId()))) space->setLayoutId(modelId);
      space->close();
    }
  }
  return acdbOpenObject(dict, id, mode);
}

// ---- the validator ----

AcDbPlotSettingsValidator* acdbPlotSettingsValidator() {
  static AcDbPlotSettingsValidator validator;
  return &validator;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotCfgName(AcDbPlotSettings* ps, const ACHAR* device,
                                                            const ACHAR* media) {
  if (!writable(ps) || device == nullptr) return Acad::eInvalidInput;
  const std::wstring name = device;
  const bool none = dv::namesNoPlotDevice(name);
  if (!none && !knownDevice(name)) return Acad::eInvalidInput;
  if (media != nullptr && !none && !dv::findPlotMedia(media)) return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->configName_ = name;
  if (media != nullptr) return setCanonicalMediaName(ps, media);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setCanonicalMediaName(AcDbPlotSettings* ps, const ACHAR* media) {
  if (!writable(ps) || media == nullptr || dv::namesNoPlotDevice(ps->configName_)) return Acad::eInvalidInput;
  const dv::PlotMedia* m = dv::findPlotMedia(media);
  if (m == nullptr) return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->mediaName_ = m->name;
  ps->paperWidth_ = m->width;
  ps->paperHeight_ = m->height;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotPaperUnits(AcDbPlotSettings* ps,
                                                               AcDbPlotSettings::PlotPaperUnits units) {
  if (!writable(ps) || units < AcDbPlotSettings::kInches || units > AcDbPlotSettings::kPixels) return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->units_ = units;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotRotation(AcDbPlotSettings* ps,
                                                             AcDbPlotSettings::PlotRotation rotation) {
  if (!writable(ps) || rotation < AcDbPlotSettings::k0degrees || rotation > AcDbPlotSettings::k270degrees)
    return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->rotation_ = rotation;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotCentered(AcDbPlotSettings* ps, bool centered) {
  if (!writable(ps)) return Acad::eInvalidInput;
  return ps->setFlag(AcDbPlotSettings::kPlotCentered, centered);
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotOrigin(AcDbPlotSettings* ps, double x, double y) {
  if (!writable(ps) || !std::isfinite(x) || !std::isfinite(y)) return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->originX_ = x;
  ps->originY_ = y;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotWindowArea(AcDbPlotSettings* ps, double xmin, double ymin,
                                                               double xmax, double ymax) {
  if (!writable(ps)) return Acad::eInvalidInput;
  for (double v : {xmin, ymin, xmax, ymax})
    if (!std::isfinite(v)) return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->windowMinX_ = xmin;
  ps->windowMinY_ = ymin;
  ps->windowMaxX_ = xmax;
  ps->windowMaxY_ = ymax;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setPlotType(AcDbPlotSettings* ps, AcDbPlotSettings::PlotType type) {
  if (!writable(ps) || type < AcDbPlotSettings::kDisplay || type > AcDbPlotSettings::kLayout) return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->plotType_ = type;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setStdScaleType(AcDbPlotSettings* ps,
                                                             AcDbPlotSettings::StdScaleType type) {
  if (!writable(ps)) return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->stdScaleType_ = type;
  ps->stdScaleFactor_ = 1.0;
  ps->flags_ |= AcDbPlotSettings::kUseStandardScale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setUseStandardScale(AcDbPlotSettings* ps, bool use) {
  if (!writable(ps)) return Acad::eInvalidInput;
  return ps->setFlag(AcDbPlotSettings::kUseStandardScale, use);
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setCustomPrintScale(AcDbPlotSettings* ps, double numerator,
                                                                 double denominator) {
  if (!writable(ps) || !(numerator > 0.0) || !(denominator > 0.0) || !std::isfinite(numerator) ||
      !std::isfinite(denominator))
    return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->scaleNumerator_ = numerator;
  ps->scaleDenominator_ = denominator;
  ps->flags_ &= ~AcDbPlotSettings::kUseStandardScale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::setCurrentStyleSheet(AcDbPlotSettings* ps, const ACHAR* name) {
  if (!writable(ps) || name == nullptr) return Acad::eInvalidInput;
  if (!ps->beginWrite()) return Acad::eNotOpenForWrite;
  ps->styleSheet_ = name;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::refreshLists(AcDbPlotSettings* ps) {
  return writable(ps) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::plotDeviceList(AcArray<const ACHAR*>& devices) {
  devices.removeAll();
  for (const std::wstring& d : dv::plotDevices()) devices.append(d.c_str());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettingsValidator::canonicalMediaNameList(AcDbPlotSettings* ps,
                                                                   AcArray<const ACHAR*>& media) {
  media.removeAll();
  if (!writable(ps)) return Acad::eInvalidInput;
  if (dv::namesNoPlotDevice(ps->configName_) || !knownDevice(ps->configName_)) return Acad::eOk;
  for (const dv::PlotMedia& m : dv::plotMedia()) media.append(m.name.c_str());
  return Acad::eOk;
}
