/*
 * Looks up predefined hatch patterns by a case-insensitive name in a table built once, and
 * completes an entity-made HATCH list with its pattern. completeEntMadeHatch finds the pattern
 * from the first group 2, clears every solid-fill flag, and then, only when the list has no group
 * 78, builds the definition groups from the pattern's families and splices them in at a place
 * chosen by groups 76 and 98.
 */
#include "db/dbhatchpat.h"

#include <cmath>
#include <cwctype>
#include <map>
#include <string>

namespace dv {
namespace {

// Spacing of the ANSI31 lines at scale 1.
constexpr double kAnsi31Spacing = 3.175;
constexpr double kAnsi31Angle = 45.0;
// Degrees-to-radians factor: family() uses it for sin and cos, and completeEntMadeHatch uses it
// when writing each family's group 53.
constexpr double kDegree = M_PI / 180.0;

// Groups of a hatch list: name, solid-fill flag, pattern type, seed count,
// and the definition's line count.
constexpr int kPatternName = 2;
constexpr int kSolidFill = 70;
constexpr int kPatternType = 76;
constexpr int kSeedCount = 98;
constexpr int kLineCount = 78;

std::wstring upper(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
  return out;
}

// A family whose lines lie `spacing` apart across their direction.
HatchPatternLine family(double angle, double spacing) {
  // The offset is the unit normal to the line direction (cos a, sin a), scaled by spacing. For
  // ANSI31 (45 degrees, 3.175) that gives about (-2.245, 2.245).
  HatchPatternLine l;
  l.angle = angle;
  l.offsetX = -spacing * std::sin(angle * kDegree);
  l.offsetY = spacing * std::cos(angle * kDegree);
  return l;
}

// A function-local static, built on first use, so the pointers that predefinedHatchPattern hands
// out stay valid for the rest of the program.
const std::map<std::wstring, std::vector<HatchPatternLine>>& patterns() {
  static const std::map<std::wstring, std::vector<HatchPatternLine>> table{
      {L"ANSI31", {family(kAnsi31Angle, kAnsi31Spacing)}},
  };
  return table;
}

}  // namespace

const std::vector<HatchPatternLine>* predefinedHatchPattern(std::wstring_view name) {
  const auto it = patterns().find(upper(name));
  // The name is upper-cased first, so "ansi31" finds ANSI31; any name not in the table, SOLID
  // among them, gives null.
  return it == patterns().end() ? nullptr : &it->second;
}

void completeEntMadeHatch(DxfItems& fields) {
  const std::vector<HatchPatternLine>* lines = nullptr;
  // Only the first group 2 in the list decides the pattern.
  for (const DxfItem& it : fields)
    if (it.code == kPatternName) {
      lines = predefinedHatchPattern(it.text);
      break;
    }
  // A list that names no predefined pattern is left untouched, 70 included.
  if (!lines) return;
  bool hasDefinition = false;
  for (DxfItem& it : fields) {
    // Every 70 is rewritten before the definition check, so a list that already carries its own
    // definition still loses its solid-fill flag.
    if (it.code == kSolidFill) it = DxfItem::ofInt(kSolidFill, 0);
    // Any group 78 at all counts as an existing definition.
    hasDefinition = hasDefinition || it.code == kLineCount;
  }
  if (hasDefinition) return;

  // For ANSI31 the definition comes to 10 items: these 4 header groups, then 53, 43, 44, 45, 46
  // and 79 (value 0), with no 49s.
  DxfItems def{DxfItem::ofReal(52, 0.0), DxfItem::ofReal(41, 1.0), DxfItem::ofInt(77, 0),
               DxfItem::ofInt(kLineCount, static_cast<std::int64_t>(lines->size()))};
  for (const HatchPatternLine& l : *lines) {
    // For example, ANSI31's 45 degrees is written as about 0.7854.
    def.push_back(DxfItem::ofReal(53, l.angle * kDegree));  // a list's angle: radians
    def.push_back(DxfItem::ofReal(43, l.baseX));
    def.push_back(DxfItem::ofReal(44, l.baseY));
    def.push_back(DxfItem::ofReal(45, l.offsetX));
    def.push_back(DxfItem::ofReal(46, l.offsetY));
    def.push_back(DxfItem::ofInt(79, static_cast<std::int64_t>(l.dashes.size())));
    for (double d : l.dashes) def.push_back(DxfItem::ofReal(49, d));
  }
  std::size_t at = fields.size();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A 76 anywhere wins, even when it comes after a 98: the loop stops at the first 76. For the
    // codes [2, 70, 98, 76], at is 2 when the 98 is seen and becomes 4 at the 76.
    if (fields[i].code == kPatternType) {
      at = i + 1;
      break;
    }
    // Only the first 98 is recorded, because at must still equal the list size.
    if (fields[i].code == kSeedCount && at == fields.size()) at = i;
  }
  fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(at), def.begin(), def.end());
}

}  // namespace dv
