#pragma once
// Dimension variables: the settings a dimension style carries (and the
// drawing's current ones in its header), each under its DXF group code and
// system-variable name, with the kind of value and its default (an
// imperial drawing's; a metric drawing's where they differ, see
// DimVars::defaults).
//
// The table holds the 59 variables that dimension style records carry by
// group code (3, 4 strings; 40-48 and 140-148 reals; 71-79, 170-179,
// 271-289 but 287, 371, 372 shorts) plus DIMTXSTY (340, the text style id).
// It is the one description of them: the header variables, the drawing's
// system variables and the dimension style record's fields all follow it.
// The range is what the drawing's variable takes (setvar and the
// database); a file's header, and a dimension style filling the header's
// variables it leaves out, give it their values settled by the range (an
// on/off setting's 3 is 1), while a dimension style record keeps whatever a
// file gives it.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "db/dbfiler.h"

namespace dv {

// The numbers a drawing variable takes: finite ones from low to high (both
// included; low excluded for a positive value), the lineweights (0 to 211
// in the standard steps, -1 ByLayer, -2 ByBlock, -3 the default), or an
// on/off setting's 0 and 1.
struct VarRange {
  enum Form { kInterval, kPositive, kLineweight, kOnOff };
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  Form form = kInterval;
  bool holds(double v) const;
  // A value a file gives (in its header or a dimension style) as the
  // drawing's variable holds it: for an on/off setting, any whole number of
  // 16 bits but 0 is on, 1, as the file format reads it; any other value as
  // it is (one out of the range stays so, for the caller to refuse).
  DxfItem settled(const DxfItem& given) const;
};
constexpr VarRange anyNumber() { return {}; }
constexpr VarRange between(double low, double high) { return {low, high, VarRange::kInterval}; }
constexpr VarRange atLeast(double low) { return {low, std::numeric_limits<double>::infinity(), VarRange::kInterval}; }
constexpr VarRange positive() { return {0.0, std::numeric_limits<double>::infinity(), VarRange::kPositive}; }
constexpr VarRange lineweights() { return {-3.0, 211.0, VarRange::kLineweight}; }
// An on/off setting: the drawing holds 0 (off) or 1 (on), which setvar
// takes; a file's other values are settled (VarRange::settled).
constexpr VarRange onOffSetting() { return {0.0, 1.0, VarRange::kOnOff}; }
// The whole numbers a 16-bit group holds.
inline constexpr VarRange kShortRange = between(-32768, 32767);
inline bool isShortWhole(double v) { return v == std::trunc(v) && kShortRange.holds(v); }

struct DimVarDef {
  const wchar_t* name;
  int code;
  RbKind kind;  // kString, kReal or kShort
  double defaultReal;
  int defaultInt;
  // Of a number. The on/off settings the file format reads as on for any
  // value but 0 (DIMTOH, DIMTIH, DIMTIX, DIMTOFL, DIMSOXD, DIMSE1, DIMSE2,
  // DIMSAH, DIMALT, DIMLIM, DIMTOL) have onOffSetting().
  VarRange range;
};
// How many variables the table holds.
inline constexpr std::size_t kDimVarCount = 59;
// The code of DIMTXSTY, the text style (an object id, kept apart).
inline constexpr int kDimTextStyleCode = 340;
// The variables in ascending group-code order (DIMTXSTY not included).
const std::vector<DimVarDef>& dimVarDefs();
const DimVarDef* findDimVar(std::wstring_view name);  // case-insensitive
const DimVarDef* findDimVarByCode(int code);

// A drawing's measurement systems ($MEASUREMENT).
inline constexpr int kMeasurementImperial = 0;
inline constexpr int kMeasurementMetric = 1;

class DimVars {
 public:
  // The file format's defaults of an imperial drawing (MEASUREMENT 0),
  // those of DimVarDef.
  DimVars();
  // The file format's defaults for a drawing's measurement system: the
  // imperial ones, or for a metric drawing (MEASUREMENT 1) those its metric
  // dimension style has (DIMTXT and DIMASZ 2.5, DIMDEC 2, DIMTAD 1, DIMTIH
  // and DIMTOH 0, a decimal comma, ...). A drawing file's dimension style
  // and header variables that it leaves out take these.
  static DimVars defaults(int measurement);
  double real(std::wstring_view name) const;
  int integer(std::wstring_view name) const;
  std::wstring text(std::wstring_view name) const;
  // False (nothing changes) for an unknown name; numbers convert to the
  // variable's kind; a string variable takes only text.
  bool setItem(std::wstring_view name, const DxfItem& value);
  // The same for the variable at index i of dimVarDefs().
  bool setItemAt(std::size_t i, const DxfItem& value);
  bool setReal(std::wstring_view name, double v);
  bool setInt(std::wstring_view name, int v);
  bool setText(std::wstring_view name, const std::wstring& v);
  bool get(std::wstring_view name, DxfItem& out) const;
  // The values as items in table order (code and value).
  const DxfItems& items() const { return values_; }
  AcDbObjectId textStyle;  // DIMTXSTY

  bool operator==(const DimVars& o) const { return values_ == o.values_ && textStyle == o.textStyle; }

 private:
  int indexOf(std::wstring_view name) const;
  DxfItems values_;
};

}  // namespace dv
