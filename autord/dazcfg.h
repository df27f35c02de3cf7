#pragma once
// Autord's settings: the record every dimensioning call builds afresh and
// fills from daz.cfg in the install folder, and the reader of that file.
//
// daz.cfg is plain 8-bit text read line by line. A useful line holds a key,
// one or more blanks and a value; lines are trimmed of blanks and upper-cased
// before the key is split off, so string values (layer and style names)
// arrive upper-cased. Numbers follow the C library's leading-number reading
// (text that is no number reads as 0).

#include "db/acdb.h"
#include "mfc/cstring.h"

// The part of the settings that the ordinate dimension factory takes.
class CDimTextConfig {
 public:
  double m_dTextHeight = 2.5;  // TEXTHEIGHT
  int m_nDimPrec = 2;          // DIMPREC (0..8)
  double m_dDrawScale = 1.0;   // DRAWSCALE
  double m_dDimExo1 = 1.0;     // DIMEXO1: extension-line offset
  double m_dDimExo2 = 1.0;     // DIMEXO2: text gap
  CString m_strDimStyle;       // DIMSTYLE: name of the text style
  int m_nDimTextColor = 256;   // DIM_TEXTCOLOR
  int m_nDim0Erase = 0;        // DIM0_ERASE: trailing zeros dropped when 1
  int m_nBlockDec = 2;         // BLOCK_DEC (0..8)
  double m_dTextGap = 1.0;     // TEXTGAP
  double m_dDbDimScale = 1.0;  // the working drawing's DIMSCALE (no key)
};

class CDimLayoutConfig {
 public:
  CString m_strDimLayer;          // DIMLAYER
  double m_dDimExl = 10.0;        // DIMEXL
  int m_nOabs177 = 1;             // OABS177
  int m_nOabs177IO = 0;           // OABS177_IO
  double m_dOabs177MidX = 0.0;    // OABS177MIDX
  double m_dOabs177MidY = 0.0;    // OABS177MIDY
  double m_dOabs177L = 0.0;       // OABS177_L
  int m_nAdimPlus = 0;            // ADIM_PLUS
  double m_dTowp = 0.0;           // TOWP
  CString m_strDimType;           // DIMTYPE
  double m_dVDimLevel = 0.0;      // VDIMLEVEL
  double m_dHDimLevel = 0.0;      // HDIMLEVEL
  AcGePoint3d m_ptDatum;          // DATUM_PT
  double m_dChamferDist = 0.0;    // CHAMFER_DIST
  int m_nDimLineColor = 256;      // DIM_LINECOLOR (0 stored as 256)
  AcGePoint3d m_ptOri;            // ORI_PT
  AcGePoint3d m_ptEn;             // EN_PT
  double m_dEnScale = 1.0;        // EN_SCALE
  int m_nAdimStyle = 0;           // ADIM_STYLE
};

class CAutoDimConfig {
 public:
  bool m_bLineAutoDim = false;     // LINE_AUTODIM
  bool m_bBlockAutoDim = false;    // BLOCK_AUTODIM
  bool m_bPointAutoDim = false;    // POINT_AUTODIM
  bool m_bCircleAutoDim = false;   // CIRCLE_AUTODIM
  bool m_bPlineAutoDim = false;    // PLINE_AUTODIM
  bool m_bOplineAutoDim = false;   // OPLINE_AUTODIM
  bool m_bArcCenter = false;       // ARCCENTER
  bool m_bArcAutoDim = false;      // ARC_AUTODIM
  bool m_bBplineAutoDim = false;   // BPLINE_AUTODIM
  bool m_bHolePlineBSide = false;  // HOLEPLINE_BSIDE
  bool m_bOutChamferDim = false;   // OUTCHAMFER_DIM
  bool m_bOutPlineBSide = false;   // OUTPLINE_BSIDE
  CDimTextConfig m_text;
  CDimLayoutConfig m_layout;

  // The flags a caller sets when the file could not be opened: lines,
  // blocks, points, circles, closed polylines and arc centres on, open wire
  // paths and outline extremes off.
  void SetMissingFileFlags();
  // OABS177 1, OABS177_IO 0, DIM_LINECOLOR 256, CHAMFER_DIST 0: what the
  // single-dimension calls set before reading.
  void SetCommonDefaults();
};

// Decimals read from the file (DIMPREC, BLOCK_DEC) are kept to this range:
// they become DIMDEC and a printf precision.
inline constexpr int kMaxDecimals = 8;

// Fills cfg from the file at path (a Windows path). DRAWSCALE becomes 1 and
// the drawing's DIMSCALE is taken first, also when the file cannot be
// opened; false (nothing more changed) when it cannot be opened, is not a
// regular file, holds more than dv::kMaxTextFileBytes or holds a NUL byte
// (the command line then names the file and the line,
// dv::nulByteMessage).
bool ReadDazCfg(const CString& path, CAutoDimConfig& cfg);
// One line of the file applied to cfg (false when it is skipped). A real
// or a point whose number is not finite ("nan", "inf", "1e999") is refused:
// the line is skipped and the setting keeps its value.
bool ApplyDazCfgLine(const CString& line, CAutoDimConfig& cfg);

// The install folder (DORVANE, trimmed of trailing blanks and slashes)
// followed by "\daz.cfg"; empty when DORVANE is empty or unset, after a
// message box saying so.
CString DazCfgPath();
