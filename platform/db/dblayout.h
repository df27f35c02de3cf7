#pragma once
// Page setups and layouts: AcDbPlotSettings and AcDbLayout (the DXF
// records PLOTSETTINGS and LAYOUT), the layout dictionary, and the plot
// settings validator with its devices and media.
//
// Plot settings file the groups of their AcDbPlotSettings section: 1 page
// setup name, 2 plot configuration (device) name, 4 canonical media name, 6
// plot view name, 40-43 margins, 44/45 paper size, 46/47 plot origin,
// 48/49 and 140/141 the plot window's corners, 142/143 the custom scale
// (paper units : drawing units), 70 the flags below, 72 paper units, 73
// rotation, 74 plot type, 7 style sheet, 75 standard scale type, 147 the
// standard scale's factor. A layout adds 1 (its name), 71 (tab order) and
// 330 (the block table record of its space) in its AcDbLayout section; every other group of a file is kept (dbobject.h).
// Lengths are in millimetres.
//
// The layout dictionary is the named-object dictionary's "ACAD_LAYOUT". A
// drawing that has none (a new one, or a file without it) gets it with a
// "Model" layout the first time it is asked for (acdbGetLayoutDictionary).
//
// The validator (acdbPlotSettingsValidator) knows the devices of
// dv::plotDevices ("Dorvane PDF" and "Dorvane PNG" unless a test sets
// others) and, for each, the canonical media of dv::plotMedia (ISO A0-A4,
// ISO B1, B2, B4, B5, Letter, Legal). It also takes any other device name
// that contains "PDF" or "PNG" (in any case: "Adobe PDF", "DWG To PDF.pc3",
// as drawings of other programs name their printers): such a device plots
// with the platform's PDF or PNG driver (dv::plotDriverOf) and has the same
// media. Setting a device it does not know, or a media its device lacks,
// answers eInvalidInput and changes nothing; setting a media also sets the
// paper size. "None" is accepted as the device of no plotting (its media
// list is empty), and so is "none_device", as drawing files name it (any
// case): a page setup keeps the name it was given, and a file's save writes
// it back, but getPlotCfgName answers "None" for either, so that a plot
// takes a device of its own as for "None" (dv::namesNoPlotDevice).

#include <string>
#include <string_view>
#include <vector>

#include "base/acarray.h"
#include "db/dbdict.h"
#include "db/dbfields.h"
#include "db/dbobject.h"

class AcDbPlotSettings : public AcDbObject {
  DV_RX_DECLARE(AcDbPlotSettings)
  DV_DECLARE_FIELDS
 public:
  enum PlotPaperUnits { kInches = 0, kMillimeters = 1, kPixels = 2 };
  enum PlotRotation { k0degrees = 0, k90degrees = 1, k180degrees = 2, k270degrees = 3 };
  enum PlotType { kDisplay = 0, kExtents = 1, kLimits = 2, kView = 3, kWindow = 4, kLayout = 5 };
  enum StdScaleType { kScaleToFit = 0, k1_1 = 16 };
  // Bits of group 70.
  enum Flags {
    kPlotViewportBorders = 1,
    kShowPlotStyles = 2,
    kPlotCentered = 4,
    kPlotHidden = 8,
    kUseStandardScale = 16,
    kPlotPlotStyles = 32,
    kScaleLineweights = 64,
    kPrintLineweights = 128,
    kDrawViewportsFirst = 512,
    kModelType = 1024,
  };

  AcDbPlotSettings() = default;
  explicit AcDbPlotSettings(bool modelType);

  Acad::ErrorStatus getPlotCfgName(const ACHAR*& name) const;
  Acad::ErrorStatus getCanonicalMediaName(const ACHAR*& name) const;
  Acad::ErrorStatus getCurrentStyleSheet(const ACHAR*& name) const;
  void getPlotPaperSize(double& width, double& height) const;
  void getPlotOrigin(double& x, double& y) const;
  void getPlotWindowArea(double& xmin, double& ymin, double& xmax, double& ymax) const;
  void getCustomPrintScale(double& numerator, double& denominator) const;
  PlotPaperUnits plotPaperUnits() const { return static_cast<PlotPaperUnits>(units_); }
  PlotRotation plotRotation() const { return static_cast<PlotRotation>(rotation_); }
  PlotType plotType() const { return static_cast<PlotType>(plotType_); }
  StdScaleType stdScaleType() const { return static_cast<StdScaleType>(stdScaleType_); }
  bool useStandardScale() const { return flag(kUseStandardScale); }
  bool plotCentered() const { return flag(kPlotCentered); }
  bool modelType() const { return flag(kModelType); }
  bool drawViewportsFirst() const { return flag(kDrawViewportsFirst); }
  bool plotPlotStyles() const { return flag(kPlotPlotStyles); }
  bool showPlotStyles() const { return flag(kShowPlotStyles); }
  bool plotViewportBorders() const { return flag(kPlotViewportBorders); }
  bool printLineweights() const { return flag(kPrintLineweights); }

  // The flags the object sets itself (write open).
  Acad::ErrorStatus setDrawViewportsFirst(bool on) { return setFlag(kDrawViewportsFirst, on); }
  Acad::ErrorStatus setPlotPlotStyles(bool on) { return setFlag(kPlotPlotStyles, on); }
  Acad::ErrorStatus setShowPlotStyles(bool on) { return setFlag(kShowPlotStyles, on); }
  Acad::ErrorStatus setPlotViewportBorders(bool on) { return setFlag(kPlotViewportBorders, on); }
  Acad::ErrorStatus setPrintLineweights(bool on) { return setFlag(kPrintLineweights, on); }

 protected:
  friend class AcDbPlotSettingsValidator;
  bool flag(int bit) const { return (flags_ & bit) != 0; }
  Acad::ErrorStatus setFlag(int bit, bool on);

  std::wstring pageSetupName_;
  std::wstring configName_ = L"None";
  std::wstring mediaName_;
  std::wstring viewName_;
  double marginLeft_ = 0.0, marginBottom_ = 0.0, marginRight_ = 0.0, marginTop_ = 0.0;
  double paperWidth_ = 0.0, paperHeight_ = 0.0;
  double originX_ = 0.0, originY_ = 0.0;
  double windowMinX_ = 0.0, windowMinY_ = 0.0, windowMaxX_ = 0.0, windowMaxY_ = 0.0;
  double scaleNumerator_ = 1.0, scaleDenominator_ = 1.0;
  int flags_ = kUseStandardScale | kPlotPlotStyles | kPrintLineweights;
  int units_ = kMillimeters;
  int rotation_ = k0degrees;
  int plotType_ = kDisplay;
  std::wstring styleSheet_;
  int stdScaleType_ = kScaleToFit;
  double stdScaleFactor_ = 1.0;
};

class AcDbLayout : public AcDbPlotSettings {
  DV_RX_DECLARE(AcDbLayout)
  DV_DECLARE_FIELDS
 public:
  AcDbLayout() = default;
  Acad::ErrorStatus getLayoutName(const ACHAR*& name) const;
  // The name whole: getLayoutName's C string ends at a NUL, which a name
  // read from a drawing file may hold.
  const std::wstring& layoutName() const { return name_; }
  Acad::ErrorStatus setLayoutName(const ACHAR* name);
  int getTabOrder() const { return tabOrder_; }
  // The block table record of the layout's space (*Model_Space for Model).
  AcDbObjectId getBlockTableRecordId() const { return blockId_; }
  Acad::ErrorStatus setBlockTableRecordId(AcDbObjectId id);

 private:
  friend Acad::ErrorStatus acdbGetLayoutDictionary(AcDbDatabase*, AcDbDictionary*&, AcDb::OpenMode);
  std::wstring name_;
  int tabOrder_ = 0;
  AcDbObjectId blockId_;
};

// The drawing's layout dictionary, opened; made with a "Model" layout when
// the drawing has none.
Acad::ErrorStatus acdbGetLayoutDictionary(AcDbDatabase* db, AcDbDictionary*& dict, AcDb::OpenMode mode);

class AcDbPlotSettingsValidator {
 public:
  Acad::ErrorStatus setPlotCfgName(AcDbPlotSettings* ps, const ACHAR* device, const ACHAR* media = nullptr);
  Acad::ErrorStatus setCanonicalMediaName(AcDbPlotSettings* ps, const ACHAR* media);
  Acad::ErrorStatus setPlotPaperUnits(AcDbPlotSettings* ps, AcDbPlotSettings::PlotPaperUnits units);
  Acad::ErrorStatus setPlotRotation(AcDbPlotSettings* ps, AcDbPlotSettings::PlotRotation rotation);
  Acad::ErrorStatus setPlotCentered(AcDbPlotSettings* ps, bool centered);
  Acad::ErrorStatus setPlotOrigin(AcDbPlotSettings* ps, double x, double y);
  Acad::ErrorStatus setPlotWindowArea(AcDbPlotSettings* ps, double xmin, double ymin, double xmax, double ymax);
  Acad::ErrorStatus setPlotType(AcDbPlotSettings* ps, AcDbPlotSettings::PlotType type);
  Acad::ErrorStatus setStdScaleType(AcDbPlotSettings* ps, AcDbPlotSettings::StdScaleType type);
  Acad::ErrorStatus setUseStandardScale(AcDbPlotSettings* ps, bool use);
  // The custom scale numerator (paper units) : denominator (drawing units);
  // both above 0.
  Acad::ErrorStatus setCustomPrintScale(AcDbPlotSettings* ps, double numerator, double denominator);
  Acad::ErrorStatus setCurrentStyleSheet(AcDbPlotSettings* ps, const ACHAR* name);
  Acad::ErrorStatus refreshLists(AcDbPlotSettings* ps);
  Acad::ErrorStatus plotDeviceList(AcArray<const ACHAR*>& devices);
  Acad::ErrorStatus canonicalMediaNameList(AcDbPlotSettings* ps, AcArray<const ACHAR*>& media);
};
AcDbPlotSettingsValidator* acdbPlotSettingsValidator();

namespace dv {

struct PlotMedia {
  std::wstring name;
  double width = 0.0, height = 0.0;  // millimetres
};
// The devices the validator lists, in order.
const std::vector<std::wstring>& plotDevices();
void setPlotDevices(std::vector<std::wstring> devices);
void resetPlotDevices();
// The driver a device plots with: kPdf for a name containing "PDF", kPng
// for one containing "PNG" (any case; "PDF" first), kNone for any other.
enum class PlotDriver { kNone, kPdf, kPng };
PlotDriver plotDriverOf(std::wstring_view device);
// Whether a device name names no device: "None" or "none_device", in any
// case.
bool namesNoPlotDevice(std::wstring_view device);
const std::vector<PlotMedia>& plotMedia();
// The media of that canonical name, or null.
const PlotMedia* findPlotMedia(std::wstring_view name);

}  // namespace dv
