#pragma once
// The predefined hatch patterns the platform knows, and the completion of a
// HATCH list made through acdbEntMake with the definition of its pattern.
//
// A pattern is a set of line families: each an angle, a base point, the
// offset from one line to the next (in world terms, at scale 1), and the
// dash lengths along the lines (none: continuous). Angles are degrees, as
// the hatch's own groups keep them. ANSI31 is one family of continuous
// lines at 45 degrees, 3.175 apart.
//
// completeEntMadeHatch: a list that names a predefined pattern other than
// SOLID (group 2, any case) makes a pattern hatch: its 70 becomes 0 (the
// pattern wins over a solid-fill flag the list gives, so that readers draw
// the pattern), and when the list carries no definition (no 78), the
// definition at scale 1 and angle 0 (52, 41, 77, 78, and per line 53, 43,
// 44, 45, 46, 79 and its 49 dashes) is put after the pattern type 76, or
// before the seed count 98 when there is no 76, or at the end; its line
// angles are radians, as every angle of a list. Hatches read from files are
// never changed this way.

#include <string_view>
#include <vector>

#include "db/dbfiler.h"

namespace dv {

struct HatchPatternLine {
  double angle = 0.0;  // degrees
  double baseX = 0.0, baseY = 0.0;
  double offsetX = 0.0, offsetY = 0.0;
  std::vector<double> dashes;
};

// The line families of a predefined pattern; null for a name the platform
// does not define (SOLID included).
const std::vector<HatchPatternLine>* predefinedHatchPattern(std::wstring_view name);

void completeEntMadeHatch(DxfItems& fields);

}  // namespace dv
