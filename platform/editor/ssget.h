#pragma once
// Interactive selection: acedSSGet and the entity pick behind acedEntSel.
// They belong to the editor because they read the view (pick box, pixel
// size), the UCS and the answer script.
//
// acedSSGet (declared in ads/selset.h, where modules find it) selects from
// the working database's model space. When nothing is selected it answers
// RTERROR, makes no set and clears the name. Modes (case ignored, a
// leading "_" allowed):
//   ":E"      every entity within the pick distance of pt1 (an ads_point):
//             PICKBOX times the view's pixel size (dv::pixelSize), 1e-6 at
//             PICKBOX 0, so entities through the point are found, each one.
//   "X"       every entity of model space that passes the filter, on off
//             and frozen layers too.
//   "W", "C"  window (wholly inside) and crossing (inside or crossing) of the
//             rectangle with corners pt1, pt2; a crossing window of zero size
//             is a hit test at the point.
//   "WP","CP" the same for the polygon of the points of the list pt1 (a
//             resbuf chain of RTPOINT/RT3DPOINT items, at least three).
//   "B"       a box pt1 to pt2: drawn left to right it is a window, right to
//             left a crossing window.
//   "L"       the last entity of model space that the graphical modes see.
//   ":S"      one scripted pick: the next answer word is a point, and the
//             first entity at that point (as ":E" finds them) is selected;
//             "" or no point selects nothing; "*cancel*" answers RTCAN.
//   NULL, ""  with pt1: the first entity at pt1 (as ":E" finds them).
//             Without: scripted picks until "": a point word picks the
//             first entity there, or, when nothing is there, takes the next
//             point word as the other corner of a box ("B").
// The graphical modes (all but "X") leave out invisible entities and
// entities on layers that are off or frozen. Geometry is tested in the XY
// plane (db/dbhittest.h); points are given in the UCS. Every mode applies
// the filter (ads/ssfilter.h); a malformed filter answers RTERROR.
//
// acedEntSel (editor/userinput.h) picks as ":E" does at the answered point
// and takes the first entity found (dv::pickEntityAt).

#include "base/resbuf.h"
#include "ge/geboxindex.h"
#include "ge/gevec.h"

class AcDbEntity;

namespace dv {

// Whether the graphical modes see the entity: visible, on a layer that is
// on and thawed.
bool isShownToSelections(const AcDbEntity* ent);

// The pick distance at PICKBOX 0: entities through the point are found
// although the point is not exactly on them.
inline constexpr double kZeroPickDistance = 1e-6;
// The hit test of a pick at pt (WCS, XY) with the given reach: whether it
// finds the entity (shown or not: the caller asks that), and the box about
// pt that the model-space index is asked about (db/dbspatial.h grows it by
// its slack). Engines that keep their own index of model space for a run
// answer a pick's question with these.
bool pickReaches(const AcDbEntity* ent, const AcGePoint2d& pt, double reach);
Box2d pickArea(const AcGePoint2d& pt, double reach);

// The first entity, in database order, that a pick at the point (WCS) finds
// in the working database's model space; false when there is none.
bool pickEntityAt(const AcGePoint3d& wcsPoint, ads_name picked);

}  // namespace dv
