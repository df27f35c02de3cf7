/*
 * Plots a window of the drawing for a LISP call. PlotWindow reads the paper name, two corners, a
 * scale, a flag and, for flag N, two offsets through PlotArgs, then opens the active layout for
 * write inside a document lock and prepares its page setup through the plot settings validator:
 * device by ChooseDevice, the media nearest the paper by ChooseMedia, then rotation, window and
 * scale. The layout is closed before the PLOT command runs, with answers that keep that setup plus
 * the offset and the style table from GetDefaultPlotStyleSheet. Each return after LockCurDocument
 * unlocks the document first.
 */
#include "plotwindow.h"

#include <cmath>

#include "ads/ads.h"
#include "db/dblayout.h"
#include "db/dbopened.h"
#include "dbservices.h"
#include "editor/application.h"
#include "editor/command.h"
#include "editor/plot.h"
#include "editor/sysvars.h"
#include "mfc/afxmsgbox.h"
#include "entry/lispargs.h"
#include "sysvarguard.h"
#include "win/registry.h"
#include "workers.h"

namespace {

struct PaperSize {
  const wchar_t* name;
  double width, height;  // millimetres
};
// Searched in this order; a name not here means A4. B5 and B4 are the
// suite's own sizes.
constexpr PaperSize kPapers[] = {
    {L"A4", 210, 297}, {L"A3", 297, 420}, {L"A2", 420, 594}, {L"A1", 594, 841},   {L"A0", 841, 1189},
    {L"B5", 182, 237}, {L"B4", 250, 354}, {L"B2", 500, 707}, {L"B1", 707, 1000},
};
// A media within this of the paper's width and height (mm) ends the search.
constexpr double kMediaMatchMm = 1.0;
// NewStyleSheet is read into at most this many bytes.
constexpr DWORD kStyleSheetBytes = 5120;
constexpr const wchar_t* kNoDevice = L"None";

// The name is compared exactly, but PlotArgs upper-cases it, so "a3" finds A3; any other name
// gives A4's 210 x 297.
const PaperSize& PaperNamed(const CString& name) {
  for (const PaperSize& p : kPapers)
    if (name == p.name) return p;
  return kPapers[0];
}

// The items are read in a fixed order, and the two offsets are read only for flag N. On false the
// outputs read so far are already written, and the printed message names the first item that
// failed.
bool PlotArgs(const resbuf* args, CString& paper, AcGePoint3d& a, AcGePoint3d& b, double& scale, CString& flag,
              double& offX, double& offY) {
  dv::entry::ArgCursor arg(args);
  if (!arg.upperText(paper)) {
    acutPrintf(L"\nParam[Paper size]  error!");
    return false;
  }
  if (!arg.point(a)) {
    acutPrintf(L"\nParam[start point]  error!");
    return false;
  }
  if (!arg.point(b)) {
    acutPrintf(L"\nParam[end point]   error!");
    return false;
  }
  if (!arg.number(scale) || !arg.upperText(flag)) {
    acutPrintf(L"\nParam  error!");
    return false;
  }
  if (flag == L"N") {
    if (!arg.number(offX) || !arg.number(offY)) {
      acutPrintf(L"\nParam  error!");
      return false;
    }
  }
  return true;
}

// The device of the page setup: the one it names, else the first the
// validator accepts (each shown first). False when none is usable.
bool ChooseDevice(AcDbLayout* layout, AcDbPlotSettingsValidator* validator) {
  const ACHAR* current = nullptr;
  layout->getPlotCfgName(current);
  CString name(current ? current : L"");
  // A device already named, other than "None", is kept as it is and the list is not read.
  if (!name.IsEmpty() && name.CompareNoCase(kNoDevice) != 0) return true;
  AcArray<const ACHAR*> devices;
  validator->plotDeviceList(devices);
  for (int i = 0; i < devices.length(); ++i) {
    AfxMessageBox(devices[i], MB_OK);
    if (CString(devices[i]).CompareNoCase(kNoDevice) == 0) continue;
    if (validator->setPlotCfgName(layout, devices[i]) == Acad::eOk) return true;
  }
  return false;
}

void ChooseMedia(AcDbLayout* layout, AcDbPlotSettingsValidator* validator, const PaperSize& paper) {
  AcArray<const ACHAR*> media;
  validator->canonicalMediaNameList(layout, media);
  if (media.length() == 0) return;
  // The start value is the paper's width plus height, so the first media whose summed difference
  // is smaller becomes the best; with no media at all the function returned above.
  int best = 0;
  double bestDiff = paper.width + paper.height;
  for (int i = 0; i < media.length(); ++i) {
    // Each media is set on the layout only so that its size can be read back, which leaves the
    // last one tried set when the loop ends.
    validator->setCanonicalMediaName(layout, media[i]);
    double w = 0, h = 0;
    layout->getPlotPaperSize(w, h);
    const double dw = std::fabs(w - paper.width), dh = std::fabs(h - paper.height);
    if (dw + dh < bestDiff) {
      best = i;
      bestDiff = dw + dh;
    }
    // A4 against a 210.2 x 297.4 media gives dw 0.2 and dh 0.4, both under 1 mm, so the search
    // stops with that media as the best.
    if (dw < kMediaMatchMm && dh < kMediaMatchMm) break;
  }
  // This sets the best media again, replacing whichever one the loop tried last.
  validator->setCanonicalMediaName(layout, media[best]);
}

}  // namespace

CString GetDefaultPlotStyleSheet() {
  resbuf rb;
  CString profile;
  if (acedGetVar(L"CPROFILE", &rb) == RTNORM && rb.restype == RTSTR) {
    profile = rb.resval.rstring ? rb.resval.rstring : L"";
    free(rb.resval.rstring);
  }
  CString key;
  acProfileManager->ProfileRegistryKey(key, profile);
  acutPrintf(L"\nThe profiles registry key is: %s", static_cast<const wchar_t*>(key));
  // The part before the first backslash names the hive and the rest is opened under
  // HKEY_CURRENT_USER; a key with no backslash gives "".
  const int hive = key.Find(L'\\');
  if (hive < 0) return CString();
  HKEY profileKey = nullptr, general = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.Mid(hive + 1), 0, KEY_READ, &profileKey) != ERROR_SUCCESS) return CString();
  CString sheet;
  if (RegOpenKeyExW(profileKey, L"General", 0, KEY_READ, &general) == ERROR_SUCCESS) {
    // The buffer is one wchar_t longer than the byte count passed, so even a value that fills all
    // 5120 bytes stays zero-terminated; a longer value fails the query and gives "".
    wchar_t value[kStyleSheetBytes / sizeof(wchar_t) + 1] = {0};
    DWORD size = kStyleSheetBytes, type = 0;
    if (RegQueryValueExW(general, L"NewStyleSheet", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
      sheet = value;
    RegCloseKey(general);
  }
  RegCloseKey(profileKey);
  return sheet;
}

void PlotWindow(const resbuf* args) {
  CString paperName, flag;
  AcGePoint3d a, b;
  double scale = 0.0, offX = 0.0, offY = 0.0;
  if (!PlotArgs(args, paperName, a, b, scale, flag, offX, offY)) return;
  // The corners are sorted, so either pick order gives the same window.
  const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y), x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  const PaperSize& paper = PaperNamed(paperName);
  const CString styleSheet = GetDefaultPlotStyleSheet();

  AcApLayoutManager* layouts = acapLayoutManager();
  AcDbPlotSettingsValidator* validator = acdbPlotSettingsValidator();
  if (layouts == nullptr || validator == nullptr) return;
  LockCurDocument();
  AcDbDictionary* dict = nullptr;
  AcDbObjectId layoutId;
  if (acdbGetLayoutDictionary(acdbCurDwg(), dict, AcDb::kForRead) == Acad::eOk) {
    // The active layout's name is looked up in the layout dictionary. If the dictionary cannot be
    // read, layoutId stays null and the open below fails.
    dict->getAt(layouts->findActiveLayout(true), layoutId);
    dict->close();
  }
  dv::Opened<AcDbLayout> layout(layoutId, AcDb::kForWrite);
  if (!layout) {
    UnlockCurDocument();
    return;
  }
  layout->setDrawViewportsFirst(false);
  layout->setPlotPlotStyles(true);
  layout->setShowPlotStyles(false);
  layout->setPlotViewportBorders(false);
  layout->setPrintLineweights(true);
  if (!ChooseDevice(layout, validator)) {
    AfxMessageBox(L"Your PC haven't any plot devices, so the command is cancel!", MB_OK);
    layout.close();
    UnlockCurDocument();
    return;
  }
  // Rotation 0 and millimetre paper units are set, and the lists refreshed, before the media
  // search, so that the sizes ChooseMedia reads back are in the table's unit.
  validator->setPlotRotation(layout, AcDbPlotSettings::k0degrees);
  validator->setPlotPaperUnits(layout, AcDbPlotSettings::kMillimeters);
  validator->refreshLists(layout);
  ChooseMedia(layout, validator, paper);
  // A window wider than tall turns the plot 90 degrees; for example, 400 x 200 turns and 200 x 400
  // does not.
  validator->setPlotRotation(layout, x1 - x0 > y1 - y0 ? AcDbPlotSettings::k90degrees : AcDbPlotSettings::k0degrees);
  validator->setPlotCentered(layout, flag == L"N");
  validator->setPlotWindowArea(layout, x0, y0, x1, y1);
  validator->setPlotType(layout, AcDbPlotSettings::kWindow);
  // A scale of 0 fits the window to the paper. Otherwise 1 mm of paper shows scale drawing units,
  // so 50 plots at 1:50.
  if (scale == 0.0) validator->setStdScaleType(layout, AcDbPlotSettings::kScaleToFit);
  else validator->setCustomPrintScale(layout, 1.0, scale);
  // The layout is closed here so that the PLOT command reads the settings written above.
  layout.close();

  {
    CSysVarGuard echo;
    echo.SaveAndSetShort(L"CMDECHO", 0);
    CString offset;
    // The offset answer stays empty unless the flag is N; for example, 10 and 5 give
    // "10.000000,5.000000".
    if (flag == L"N") offset.Format(L"%f,%f", offX, offY);
    // The answers are passed in fixed positions: empty strings take each prompt's default, and the
    // offset and style table strings fill their own places. A status other than RTNORM is only
    // reported.
    const int status = acedCommand(RTSTR, L"plot", RTSTR, L"Y", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"",
                                   RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR,
                                   static_cast<const wchar_t*>(offset), RTSTR, L"Y", RTSTR,
                                   static_cast<const wchar_t*>(styleSheet), RTSTR, L"Y", RTSTR, L"N", RTSTR, L"N",
                                   RTSTR, L"Y", RTSTR, L"Y", RTNONE);
    if (status != RTNORM) acutPrintf(L"\nThe device or the driver is not correct!!");
    // CMDECHO is put back before the document is unlocked.
    echo.Restore();
  }
  UnlockCurDocument();
}
