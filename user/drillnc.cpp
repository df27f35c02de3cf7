#include "drillnc.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "ads/ads.h"
#include "base/strutil.h"
#include "db/dbblkref.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "mfc/coledatetime.h"
#include "entry/lispargs.h"
#include "textlines.h"
#include "vidageom.h"
#include "win/codepage.h"
#include "win/safefile.h"
#include "win/winpath.h"
#include "workers.h"

namespace vida {

namespace {

// ---- arguments ----

bool ReadArgs(const resbuf* args, CMyCmd_SCM99& cmd, dv::entry::WorkSet& set) {
  dv::entry::ArgCursor a(args);
  if (!a.workSet(set)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return false;
  }
  cmd.m_ssHoles[0] = set.name()[0];
  cmd.m_ssHoles[1] = set.name()[1];
  AcGePoint3d base;
  if (!a.point(base)) {
    acutPrintf(L"\nParam(point) error!");
    return false;
  }
  cmd.m_dBaseX = base.x;
  cmd.m_dBaseY = base.y;
  cmd.m_dBaseZ = base.z;
  if (!a.text(cmd.m_strOrder)) {
    acutPrintf(L"\nParam(point) error!");
    return false;
  }
  if (!a.number(cmd.m_dRowTol, dv::entry::TextNumber::real)) {
    acutPrintf(L"\nParam error!");
    return false;
  }
  if (!a.text(cmd.m_strOutPath)) {
    acutPrintf(L"\nParam(point) error!");
    return false;
  }
  a.optionalText(cmd.m_strHeaderPath);
  return true;
}

// ---- the holes ----

CHoleGroup* FindGroup(std::vector<CHoleGroup>& groups, const ACHAR* layer) {
  for (CHoleGroup& g : groups)
    if (g.layer.CompareNoCase(layer) == 0) return &g;
  return nullptr;
}

// The hole an entity makes: a block reference's insertion point (diameter
// 0) or a circle's centre and diameter; false for anything else.
bool ReadHole(AcDbObjectId id, AcGePoint3d& point, double& diameter, CString& layer) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return false;
  bool hole = true;
  if (auto* ref = AcDbBlockReference::cast(ent)) {
    point = ref->position();
    diameter = 0.0;
  } else if (auto* circle = AcDbCircle::cast(ent)) {
    point = circle->center();
    diameter = 2.0 * circle->radius();
  } else {
    hole = false;
  }
  if (hole) {
    ACHAR* name = ent->layer();
    layer = name ? name : L"";
    acutDelBuffer(name);
  }
  ent.close();
  return hole;
}

std::vector<CHoleGroup> CollectHoles(const ads_name ss, long length) {
  std::vector<CHoleGroup> groups;
  for (long i = 0; i < length; ++i) {
    ads_name ename;
    AcDbObjectId id;
    if (acedSSName(ss, i, ename) != RTNORM || acdbGetObjectId(id, ename) != Acad::eOk) continue;
    AcGePoint3d point;
    double diameter = 0.0;
    CString layer;
    if (!ReadHole(id, point, diameter, layer)) continue;
    CHoleGroup* group = FindGroup(groups, layer);
    if (group == nullptr) {
      groups.push_back(CHoleGroup{layer, {point}, {id}, {{diameter, 1}}});
      continue;
    }
    group->points.push_back(point);
    group->ids.push_back(id);
    auto same = std::find_if(group->tally.begin(), group->tally.end(), [diameter](const CHoleDiameterCount& t) {
      return std::fabs(t.diameter - diameter) <= kDiameterTol;
    });
    if (same != group->tally.end()) ++same->count;
    else group->tally.push_back({diameter, 1});
  }
  return groups;
}

// ---- the files ----

// The distinct non-empty lines of the style file, leading blanks trimmed.
bool ReadStyleLines(const CString& path, std::vector<CString>& lines) {
  std::vector<CString> read;
  if (!dv::ReadTextFileLines(path, read)) return false;
  for (CString& line : read) {
    line.TrimLeft(L' ');
    if (line.IsEmpty()) continue;
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) continue;
    lines.push_back(line);
  }
  return !lines.empty();
}

// Whether two file names name one existing file.
bool SameFile(const CString& a, const CString& b) {
  const auto pa = dv::mapPath(static_cast<const ACHAR*>(a));
  const auto pb = dv::mapPath(static_cast<const ACHAR*>(b));
  if (!pa || !pb) return false;
  std::error_code ec;
  return std::filesystem::equivalent(*pa, *pb, ec);
}

// The header file's lines; none when it does not open or holds a NUL byte.
// A header that is the output file itself adds nothing (the program
// replaces it).
void AppendHeaderFile(const CString& headerPath, const CString& outPath, std::wstring& text) {
  if (headerPath.IsEmpty() || headerPath == outPath || SameFile(headerPath, outPath)) return;
  std::vector<CString> lines;
  if (!dv::ReadTextFileLines(headerPath, lines)) return;
  for (const CString& line : lines) {
    text += line.str();
    text += L"\n";
  }
}

CString FileNamePart(const CString& path) {
  const int cut = path.FindOneOf(L"\\/:") < 0 ? -1 : std::max({path.ReverseFind(L'\\'), path.ReverseFind(L'/'),
                                                                 path.ReverseFind(L':')});
  return path.Mid(cut + 1);
}

CString HeaderLine(const CString& outPath) {
  const COleDateTime now = COleDateTime::GetCurrentTime();
  const int year = _wtoi(now.Format(L"%Y"));
  CString line;
  line.Format(L"(%s %-d%s)", static_cast<const ACHAR*>(FileNamePart(outPath)), year - kHeaderYearBase,
              static_cast<const ACHAR*>(now.Format(L".%m.%d %H:%M")));
  return line;
}

// Replaces the output file with the text (CR LF line ends, the ANSI code
// page); false when it cannot be written.
bool WriteProgramFile(const CString& path, const std::wstring& text) {
  const auto target = dv::mapPath(static_cast<const ACHAR*>(path));
  if (!target) return false;
  std::wstring crlf;
  crlf.reserve(text.size() + text.size() / 8);
  for (wchar_t c : text) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  dv::FileError error;
  return dv::replaceFile(*target, dv::toNarrow(crlf), error);
}

// ---- the result ----

void AddTriple(dv::RbChain& list, const CString& layer, const CString& diameter, int count) {
  CString countText;
  countText.Format(L"%d", count);
  list.add(acutBuildList(RTLB, RTSTR, static_cast<const ACHAR*>(layer), RTSTR, static_cast<const ACHAR*>(diameter),
                         RTSTR, static_cast<const ACHAR*>(countText), RTLE, 0));
}

}  // namespace

CString FormatCoord(double value) {
  CString text;
  text.Format(L"%-.3f", value);
  text.TrimRight(L' ');
  text.TrimRight(L'0');
  return text;
}

CString FormatDiameter(double value) {
  CString text;
  text.Format(L"%.4f", value);
  text.TrimRight(L'0');
  return text;
}

std::vector<AcGePoint3d> SerpentineOrder(std::vector<AcGePoint3d> points, bool byColumns, double tol) {
  // Rows run along x and are opened from the top down; columns run along y
  // and are opened from the left.
  const auto key = [byColumns](const AcGePoint3d& p) { return byColumns ? p.x : -p.y; };
  const auto along = [byColumns](const AcGePoint3d& p) { return byColumns ? -p.y : p.x; };
  std::stable_sort(points.begin(), points.end(),
                   [&key](const AcGePoint3d& a, const AcGePoint3d& b) { return key(a) < key(b); });
  std::vector<std::vector<AcGePoint3d>> lines;
  double reference = 0.0;
  for (const AcGePoint3d& p : points) {
    if (lines.empty() || !(key(p) - reference - tol < kRowJoinTol)) {
      lines.emplace_back();
      reference = key(p);
    }
    lines.back().push_back(p);
  }
  std::vector<AcGePoint3d> out;
  out.reserve(points.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<AcGePoint3d>& line = lines[i];
    // Even rows left to right (even columns top down), odd ones back.
    const bool forward = i % 2 == 0;
    std::stable_sort(line.begin(), line.end(), [&along, forward](const AcGePoint3d& a, const AcGePoint3d& b) {
      return forward ? along(a) < along(b) : along(a) > along(b);
    });
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

}  // namespace vida

void WriteDrillProgram(const resbuf* args, resbuf** result) {
  using namespace vida;
  CMyCmd_SCM99 cmd;
  dv::entry::WorkSet set;
  if (!ReadArgs(args, cmd, set)) return;
  const long length = set.length();
  if (length <= 0) return;

  std::vector<CHoleGroup> groups = CollectHoles(set.name(), length);

  std::vector<CString> styles;
  if (!ReadStyleLines(GetInstallDir() + L"\\output.sty", styles)) return;

  std::wstring text = static_cast<const ACHAR*>(HeaderLine(cmd.m_strOutPath));
  text += L"\n";
  AppendHeaderFile(cmd.m_strHeaderPath, cmd.m_strOutPath, text);

  dv::RbChain list;
  std::vector<CString> leftovers;
  const bool byColumns = cmd.m_strOrder == L"UD";
  for (const CString& style : styles) {
    CHoleGroup* group = FindGroup(groups, style.Left(kStyleKeyChars));
    if (group == nullptr || group->points.empty()) {
      leftovers.push_back(style);
      continue;
    }
    std::stable_sort(group->tally.begin(), group->tally.end(),
                     [](const CHoleDiameterCount& a, const CHoleDiameterCount& b) { return a.diameter < b.diameter; });
    CString diameters;
    for (const CHoleDiameterCount& t : group->tally) {
      const bool real = std::fabs(t.diameter) > kDiameterTol;
      const CString diameter = real ? FormatDiameter(t.diameter) : CString();
      if (real) diameters += (diameters.IsEmpty() ? L"" : L",") + diameter;
      AddTriple(list, group->layer, diameter, t.count);
    }
    text += static_cast<const ACHAR*>(style);
    if (!diameters.IsEmpty()) text += L"(" + std::wstring(static_cast<const ACHAR*>(diameters)) + L")";
    text += L"\n";
    for (const AcGePoint3d& p : SerpentineOrder(group->points, byColumns, cmd.m_dRowTol)) {
      text += L"X" + std::wstring(static_cast<const ACHAR*>(FormatCoord(p.x - cmd.m_dBaseX))) + L"Y" +
              static_cast<const ACHAR*>(FormatCoord(p.y - cmd.m_dBaseY)) + L"\n";
    }
    text += L"M99\n";
  }
  for (const CString& style : leftovers) {
    CString upper = style;
    upper.MakeUpper();
    if (upper.Compare(kLeftoverLimit) >= 0) continue;
    text += static_cast<const ACHAR*>(style);
    text += L"\nM99\n";
  }

  if (!WriteProgramFile(cmd.m_strOutPath, text)) return;
  *result = list.release();
}
