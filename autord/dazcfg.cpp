/*
 * Maps each upper-cased daz.cfg key to a setter that converts the value and writes one field of
 * CAutoDimConfig. ApplyDazCfgLine splits a line into key and value and runs the matching setter.
 * ReadDazCfg reads every line first, then applies them in file order, so a key given twice keeps
 * its last valid value. DazCfgPath builds the file's path from the DORVANE environment variable.
 */
#include "dazcfg.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "mfc/afxmsgbox.h"
#include "textlines.h"
#include "win/safefile.h"
#include "win/winenv.h"

namespace {

// What one key fills; false, the setting unchanged, for a value that is
// not a finite number where a real is read. A flag is on only for a value
// that reads as the integer 1.
using Setter = std::function<bool(CAutoDimConfig&, const CString&)>;

bool Real(const CString& v, double& out) { return dv::parseFiniteRealPrefix(v.str(), out); }
// _wtoi reads text that is no number as 0, so an integer key is never refused.
bool Integer(const CString& v, int& out) {
  out = _wtoi(v);
  return true;
}
// Values are clamped, for example "12" to 8 and "-1" to 0.
bool Decimals(const CString& v, int& out) {
  out = std::clamp(_wtoi(v), 0, kMaxDecimals);
  return true;
}

// x before the first blank, y after it; a value without a blank is y alone.
bool Point(const CString& v, AcGePoint3d& out) {
  // The point is built in a local and copied out only on success, so a half-bad value leaves the
  // setting whole. z is always 0. "10 20" gives (10,20,0); "20" gives (0,20,0).
  AcGePoint3d p(0.0, 0.0, 0.0);
  const int blank = v.Find(L' ');
  if (blank < 0) {
    if (!Real(v, p.y)) return false;
  } else {
    CString y = v.Mid(blank + 1);
    // Extra blanks between x and y are skipped.
    y.TrimLeft(L' ');
    if (!Real(v.Left(blank), p.x) || !Real(y, p.y)) return false;
  }
  out = p;
  return true;
}

// Only a value reading as 1 turns the flag on; "2" or "YES" turn it off.
#define DV_FLAG(member)                               \
  [](CAutoDimConfig& c, const CString& v) {           \
    c.member = _wtoi(v) == 1;                         \
    return true;                                      \
  }
#define DV_SET(member, conv) [](CAutoDimConfig& c, const CString& v) { return conv(v, c.member); }
#define DV_TEXT(member)                     \
  [](CAutoDimConfig& c, const CString& v) { \
    c.member = v;                           \
    return true;                            \
  }

const std::map<std::wstring, Setter>& Keys() {
  // Built once, on the first call. Lookups are exact, which works because lines are upper-cased
  // before the key is taken.
  static const std::map<std::wstring, Setter> keys{
      {L"LINE_AUTODIM", DV_FLAG(m_bLineAutoDim)},
      {L"BLOCK_AUTODIM", DV_FLAG(m_bBlockAutoDim)},
      {L"POINT_AUTODIM", DV_FLAG(m_bPointAutoDim)},
      {L"CIRCLE_AUTODIM", DV_FLAG(m_bCircleAutoDim)},
      {L"PLINE_AUTODIM", DV_FLAG(m_bPlineAutoDim)},
      {L"OPLINE_AUTODIM", DV_FLAG(m_bOplineAutoDim)},
      {L"ARCCENTER", DV_FLAG(m_bArcCenter)},
      {L"ARC_AUTODIM", DV_FLAG(m_bArcAutoDim)},
      {L"BPLINE_AUTODIM", DV_FLAG(m_bBplineAutoDim)},
      {L"HOLEPLINE_BSIDE", DV_FLAG(m_bHolePlineBSide)},
      {L"OUTCHAMFER_DIM", DV_FLAG(m_bOutChamferDim)},
      {L"OUTPLINE_BSIDE", DV_FLAG(m_bOutPlineBSide)},
      {L"TEXTHEIGHT", DV_SET(m_text.m_dTextHeight, Real)},
      {L"DIMPREC", DV_SET(m_text.m_nDimPrec, Decimals)},
      {L"BLOCK_DEC", DV_SET(m_text.m_nBlockDec, Decimals)},
      {L"DRAWSCALE", DV_SET(m_text.m_dDrawScale, Real)},
      {L"DIMEXO1", DV_SET(m_text.m_dDimExo1, Real)},
      {L"DIMEXO2", DV_SET(m_text.m_dDimExo2, Real)},
      {L"DIMSTYLE", DV_TEXT(m_text.m_strDimStyle)},
      {L"DIM_TEXTCOLOR", DV_SET(m_text.m_nDimTextColor, Integer)},
      {L"DIM0_ERASE", DV_SET(m_text.m_nDim0Erase, Integer)},
      {L"TEXTGAP", DV_SET(m_text.m_dTextGap, Real)},
      {L"DIMLAYER", DV_TEXT(m_layout.m_strDimLayer)},
      {L"DIMEXL", DV_SET(m_layout.m_dDimExl, Real)},
      {L"DIM_LINECOLOR",
       [](CAutoDimConfig& c, const CString& v) {
         const int color = _wtoi(v);
         // Colour 0 (ByBlock) is stored as 256 (ByLayer).
         c.m_layout.m_nDimLineColor = color == 0 ? 256 : color;
         return true;
       }},
      {L"DIMTYPE", DV_TEXT(m_layout.m_strDimType)},
      {L"VDIMLEVEL", DV_SET(m_layout.m_dVDimLevel, Real)},
      {L"HDIMLEVEL", DV_SET(m_layout.m_dHDimLevel, Real)},
      {L"OABS177", DV_SET(m_layout.m_nOabs177, Integer)},
      {L"OABS177_IO", DV_SET(m_layout.m_nOabs177IO, Integer)},
      {L"OABS177MIDX", DV_SET(m_layout.m_dOabs177MidX, Real)},
      {L"OABS177MIDY", DV_SET(m_layout.m_dOabs177MidY, Real)},
      {L"OABS177_L", DV_SET(m_layout.m_dOabs177L, Real)},
      {L"TOWP", DV_SET(m_layout.m_dTowp, Real)},
      {L"ADIM_PLUS", DV_SET(m_layout.m_nAdimPlus, Integer)},
      {L"ADIM_STYLE", DV_SET(m_layout.m_nAdimStyle, Integer)},
      {L"CHAMFER_DIST", DV_SET(m_layout.m_dChamferDist, Real)},
      {L"ORI_PT", DV_SET(m_layout.m_ptOri, Point)},
      {L"DATUM_PT", DV_SET(m_layout.m_ptDatum, Point)},
      {L"EN_PT", DV_SET(m_layout.m_ptEn, Point)},
      {L"EN_SCALE", DV_SET(m_layout.m_dEnScale, Real)},
  };
  return keys;
}

#undef DV_FLAG
#undef DV_SET
#undef DV_TEXT

}  // namespace

void CAutoDimConfig::SetMissingFileFlags() {
  m_bLineAutoDim = m_bBlockAutoDim = m_bPointAutoDim = true;
  m_bCircleAutoDim = m_bPlineAutoDim = m_bArcCenter = true;
  m_bOplineAutoDim = m_bOutPlineBSide = false;
}

void CAutoDimConfig::SetCommonDefaults() {
  m_layout.m_nOabs177 = 1;
  m_layout.m_nOabs177IO = 0;
  m_layout.m_nDimLineColor = 256;
  m_layout.m_dChamferDist = 0.0;
}

bool ApplyDazCfgLine(const CString& raw, CAutoDimConfig& cfg) {
  CString line(raw);
  line.Trim(L' ');
  line.MakeUpper();
  const int blank = line.Find(L' ');
  // A line with no blank has no value and is skipped. After trimming, a line cannot start with a
  // blank, so blank is 0 only in theory. "  dimprec   3 " becomes key DIMPREC with value "3".
  if (blank <= 0) return false;
  CString value = line.Mid(blank + 1);
  value.TrimLeft(L' ');
  const auto it = Keys().find(std::wstring(line.Left(blank).GetString()));
  if (it == Keys().end()) return false;  // ZERO_L, ZERO_T and unknown keys
  return it->second(cfg, value);
}

bool ReadDazCfg(const CString& path, CAutoDimConfig& cfg) {
  // These are set before the read so they hold even when the file cannot be read.
  cfg.m_text.m_dDrawScale = 1.0;
  // With no current drawing, the DIMSCALE field keeps whatever value it held.
  if (AcDbDatabase* db = acdbCurDwg()) cfg.m_text.m_dDbDimScale = db->dimscale();
  // Read whole before any line is applied: a file with a NUL byte (damage:
  // a key would lose the rest of its line at it) changes nothing.
  std::vector<CString> lines;
  if (!dv::ReadTextFileLines(path, lines)) return false;
  // Skipped lines are not reported; later lines override earlier ones.
  for (const CString& line : lines) ApplyDazCfgLine(line, cfg);
  return true;
}

CString DazCfgPath() {
  // The zero-filled buffer makes an unset variable read as empty.
  wchar_t value[256] = {0};
  GetEnvironmentVariableW(L"DORVANE", value, 255);
  CString folder(value);
  folder.TrimRight(L' ');
  // Trailing separators go first, so "C:\dv\" yields "C:\dv\daz.cfg" and not a doubled backslash.
  folder.TrimRight(L'\\');
  folder.TrimRight(L'/');
  if (folder.IsEmpty()) {
    AfxMessageBox(L"The DORVANE environment variable does not name the install folder.");
    return CString();
  }
  return folder + L"\\daz.cfg";
}
