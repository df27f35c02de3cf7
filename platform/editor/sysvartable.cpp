// The system variables the editor knows from the start, with their types,
// defaults and valid ranges.

#include <cstdlib>
#include <initializer_list>

#include "db/dbtablecatalog.h"
#include "editor/docman.h"
#include "editor/sysvars.h"

namespace dv {
namespace detail {
namespace {

SysVarDef shortVar(const wchar_t* name, int value, std::optional<double> min = std::nullopt,
                   std::optional<double> max = std::nullopt) {
  SysVarDef d;
  d.name = name;
  d.type = RTSHORT;
  d.initial = SysVarValue::shortValue(value);
  d.min = min;
  d.max = max;
  return d;
}

SysVarDef realVar(const wchar_t* name, double value, std::optional<double> min = std::nullopt) {
  SysVarDef d;
  d.name = name;
  d.type = RTREAL;
  d.initial = SysVarValue::realValue(value);
  d.min = min;
  return d;
}

SysVarDef stringVar(const wchar_t* name, const wchar_t* value) {
  SysVarDef d;
  d.name = name;
  d.type = RTSTR;
  d.initial = SysVarValue::stringValue(value);
  return d;
}

SysVarDef readOnly(SysVarDef d) {
  d.readOnly = true;
  return d;
}

bool notEmpty(const SysVarValue& v) { return !v.text.empty(); }

bool isLineweight(const SysVarValue& v) {
  for (int w : {-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158,
                200, 211})
    if (v.integer == w) return true;
  return false;
}

// The folder for temporary files, with a trailing separator.
SysVarValue tempPrefix() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return SysVarValue::stringValue(std::wstring(dir.begin(), dir.end()));
}

}  // namespace

std::vector<SysVarDef> builtinSysVars() {
  std::vector<SysVarDef> v;

  // Editor settings.
  v.push_back(shortVar(L"CMDECHO", 1, 0, 1));
  v.push_back(shortVar(L"OSMODE", 4133, 0, 32767));
  v.push_back(shortVar(L"PICKBOX", 3, 0, 50));
  v.push_back(shortVar(L"PEDITACCEPT", 0, 0, 1));
  v.push_back(shortVar(L"TRIMMODE", 1, 0, 1));
  v.push_back(readOnly(shortVar(L"OPMSTATE", 0, 0, 1)));
  {
    SysVarDef d;
    d.name = L"LASTPOINT";
    d.type = RT3DPOINT;
    d.initial = SysVarValue::pointValue(AcGePoint3d(0, 0, 0));
    v.push_back(d);
  }

  // Session and document.
  {
    SysVarDef d = readOnly(stringVar(L"TEMPPREFIX", L""));
    d.initialFn = tempPrefix;
    v.push_back(d);
  }
  v.push_back(readOnly(stringVar(L"CPROFILE", L"<<Unnamed Profile>>")));
  {
    SysVarDef d = readOnly(stringVar(L"DWGNAME", L""));
    d.read = [] { return SysVarValue::stringValue(currentDrawingName()); };
    v.push_back(d);
  }
  {
    SysVarDef d = readOnly(stringVar(L"DWGPREFIX", L""));
    d.read = [] { return SysVarValue::stringValue(currentDrawingPrefix()); };
    v.push_back(d);
  }

  // Drawing settings (held by the editor until the drawing binds them; the
  // names start as a new drawing's).
  {
    SysVarDef d = stringVar(L"CLAYER", defaultCurrentName(&HeaderVars::clayer));
    d.validate = notEmpty;
    v.push_back(d);
  }
  {
    SysVarDef d = stringVar(L"DIMSTYLE", defaultCurrentName(&HeaderVars::dimstyle));
    d.validate = notEmpty;
    v.push_back(d);
  }
  v.push_back(realVar(L"FILLETRAD", 0.0, 0.0));
  v.push_back(shortVar(L"LUNITS", 2, 1, 5));
  v.push_back(shortVar(L"LUPREC", 4, 0, 8));
  v.push_back(shortVar(L"AUNITS", 0, 0, 4));
  v.push_back(shortVar(L"AUPREC", 0, 0, 8));

  // Dimension variables.
  v.push_back(stringVar(L"DIMPOST", L""));
  v.push_back(stringVar(L"DIMAPOST", L""));
  for (auto [name, value] : std::initializer_list<std::pair<const wchar_t*, double>>{
           {L"DIMSCALE", 1.0}, {L"DIMASZ", 0.18}, {L"DIMEXO", 0.0625}, {L"DIMDLI", 0.38}, {L"DIMEXE", 0.18},
           {L"DIMRND", 0.0}, {L"DIMDLE", 0.0}, {L"DIMTXT", 0.18}, {L"DIMTSZ", 0.0}, {L"DIMALTF", 25.4},
           {L"DIMTFAC", 1.0}, {L"DIMALTRND", 0.0}})
    v.push_back(realVar(name, value, 0.0));
  for (auto [name, value] : std::initializer_list<std::pair<const wchar_t*, double>>{
           {L"DIMTP", 0.0}, {L"DIMTM", 0.0}, {L"DIMCEN", 0.09}, {L"DIMLFAC", 1.0}, {L"DIMTVP", 0.0}, {L"DIMGAP", 0.09}})
    v.push_back(realVar(name, value));
  // On/off switches.
  for (auto [name, value] : std::initializer_list<std::pair<const wchar_t*, int>>{
           {L"DIMTOL", 0}, {L"DIMLIM", 0}, {L"DIMTIH", 1}, {L"DIMTOH", 1}, {L"DIMSE1", 0}, {L"DIMSE2", 0},
           {L"DIMALT", 0}, {L"DIMTOFL", 0}, {L"DIMSAH", 0}, {L"DIMTIX", 0}, {L"DIMSOXD", 0}, {L"DIMSD1", 0},
           {L"DIMSD2", 0}, {L"DIMUPT", 0}})
    v.push_back(shortVar(name, value, 0, 1));
  struct Ranged {
    const wchar_t* name;
    int value, min, max;
  };
  for (const Ranged& r : std::initializer_list<Ranged>{
           {L"DIMTAD", 0, 0, 4},    {L"DIMZIN", 0, 0, 15},   {L"DIMAZIN", 0, 0, 3},  {L"DIMALTD", 2, 0, 8},
           {L"DIMCLRD", 0, 0, 256}, {L"DIMCLRE", 0, 0, 256}, {L"DIMCLRT", 0, 0, 256}, {L"DIMADEC", 0, -1, 8},
           {L"DIMDEC", 4, 0, 8},    {L"DIMTDEC", 4, 0, 8},   {L"DIMALTU", 2, 1, 8},  {L"DIMALTTD", 2, 0, 8},
           {L"DIMAUNIT", 0, 0, 4},  {L"DIMFRAC", 0, 0, 2},   {L"DIMLUNIT", 2, 1, 6}, {L"DIMTMOVE", 0, 0, 2},
           {L"DIMJUST", 0, 0, 4},   {L"DIMTOLJ", 1, 0, 2},   {L"DIMTZIN", 0, 0, 15}, {L"DIMALTZ", 0, 0, 15},
           {L"DIMALTTZ", 0, 0, 15}, {L"DIMATFIT", 3, 0, 3}})
    v.push_back(shortVar(r.name, r.value, r.min, r.max));
  v.push_back(shortVar(L"DIMDSEP", L'.', 0));
  for (const wchar_t* name : {L"DIMLWD", L"DIMLWE"}) {
    SysVarDef d = shortVar(name, -2);
    d.validate = isLineweight;
    v.push_back(d);
  }
  return v;
}

}  // namespace detail
}  // namespace dv
