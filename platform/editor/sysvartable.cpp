// The system variables the editor knows from the start, with their types,
// defaults and valid ranges.

#include <cstdlib>

#include "base/pathtext.h"
#include "editor/docdb.h"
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

// The folder for temporary files, with a trailing separator: TMPDIR as
// text (base/pathtext.h), or /tmp when it is not set or not UTF-8.
SysVarValue tempPrefix() {
  const char* env = std::getenv("TMPDIR");
  std::wstring dir = env && *env ? dv::pathText(env).value_or(L"/tmp") : L"/tmp";
  if (dir.back() != L'/') dir += L'/';
  return SysVarValue::stringValue(dir);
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

  // Editor settings a drawing file also carries (held by the editor: the
  // drawing does not keep them).
  v.push_back(realVar(L"FILLETRAD", 0.0, 0.0));
  v.push_back(shortVar(L"AUNITS", 0, 0, 4));
  v.push_back(shortVar(L"AUPREC", 0, 0, 8));

  // The drawing's variables (held by the editor until the drawing binds
  // them; the defaults are a new drawing's): CLAYER, DIMSTYLE, the DIM
  // variables, LUNITS, LUPREC.
  for (SysVarDef& d : drawingSysVarDefs()) v.push_back(std::move(d));
  return v;
}

}  // namespace detail
}  // namespace dv
