#pragma once
// Bounding boxes of entities and groups, a point-in-box test, the entities
// that touch the outline of a set, and a direction test of closed polylines
// by their hull.

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "db/dbentity.h"
#include "db/dbgeomregion.h"
#include "db/dbpl.h"

// The extents of an entity (a block reference by its best-fit extents), or
// of a group (its members' extents added to ext, which is not reset).
// False for an object that does not open, is neither an entity nor a group,
// or has no extents.
bool GetEntityExtents(AcDbObjectId id, AcDbExtents& ext);
// True when p lies in the box box[0] (minimum) .. box[1] (maximum), 0.001 to
// spare on every side (z ignored); a box not of exactly two points holds
// every point.
bool IsPointInBox(const AcGePoint3d& p, const std::vector<AcGePoint3d>& box);
// Appends to out the entities of ids whose extents reach the overall
// extents of the set (accumulated into ext); answers out's size.
int FilterIdsByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext);
// The entities a crossing polygon over the box p1-p2 selects (model space,
// graphical rules), appended to out unless their id is null; answers out's
// size, or 0 with out unchanged when nothing is selected.
int SelectCrossingBox(const AcGePoint3d& p1, const AcGePoint3d& p2, std::vector<AcDbObjectId>& out);
// How two regions overlap, by the area they share, on copies (the regions
// are left as they are): 0 disjoint, 1 overlapping, 2 the first lies in the
// second, 3 the second lies in the first (also for equal regions); areas
// compared to tol. Answers 0.
int ClassifyRegionOverlap(const AcDbRegion* first, const AcDbRegion* second, int& cls, double tol);
// A new polyline (not in a database) with the vertices of pl and, after the
// start of each arc segment, the arc's midpoint, all with bulge 0; closed
// when pl is. Null for no polyline or fewer than 2 vertices. Vertices that
// start a zero-length segment are left out.
AcDbPolyline* LinearizePlineArcs(const AcDbPolyline* pl);
// 1 counter-clockwise, 0 clockwise, by the order of the leftmost-lowest
// vertex and its two hull neighbours; -1 no polyline, -2 not closed or too
// few vertices.
int GetPlineDirectionByHull(const AcDbPolyline* pl);

// 1 counter-clockwise, 0 clockwise, by an offset of 0.0001 (a larger area
// means counter-clockwise), or when that gives no single curve, by whether a
// point just right of the first line (or near the first arc's centre) lies
// inside. -1 no polyline, -2 not closed, -3 no line or arc segment or no
// region, -4 undecided.
int GetPlineDirectionByOffset(const AcDbPolyline* pl);

namespace dv {
// Areas that differ by less than this are equal when regions are compared.
inline constexpr double kRegionAreaTol = 1e-9;

// How block references are measured: by their best-fit extents, by their
// geometric extents, or left out (no extents).
enum class BlockExtents { kBestFit, kGeometric, kLeaveOut };
// GetEntityExtents measuring block references by the rule (groups pass it
// on to their members).
bool entityExtents(AcDbObjectId id, AcDbExtents& ext, BlockExtents blocks);
// FilterIdsByExtents measuring each entity, and each group, by
// entityExtents with the rule. With each, it also hands back every id's
// measure (each[i] for ids[i]; first false where it has none), for a caller
// that needs the entities' extents again. With visit, each id that opens as
// an entity is also shown to it (its index in ids and the entity, open for
// read), so that a caller reads what it needs of every entity in the same
// pass.
int filterIdsByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext,
                       BlockExtents blocks, std::vector<std::pair<bool, AcDbExtents>>* each = nullptr,
                       const std::function<void(std::size_t, const AcDbEntity*)>& visit = {});
// filterIdsByExtents for ids that lie in the working database's model space
// in its order (each once), in one walk over model space: besides what
// filterIdsByExtents does, every entity of model space of one of the
// classes that picks can find (dv::isPickableOfClasses), selected or not, is
// shown to pickable in database order while it is open, so that a caller
// that needs both reads model space once. False, with nothing done, when
// ids are not so, or are fewer than half of model space's entities (the
// walk would then read much more than the selection).
bool filterModelSpaceIdsByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out,
                                  AcDbExtents& ext, BlockExtents blocks,
                                  std::vector<std::pair<bool, AcDbExtents>>* each,
                                  const std::function<void(std::size_t, const AcDbEntity*)>& visit,
                                  std::initializer_list<const AcRxClass*> classes,
                                  const std::function<void(AcDbObjectId, const AcDbEntity*)>& pickable);
// The overlap class of two regions intersected in place: first becomes the
// common part, second is emptied.
int regionOverlapClass(AcDbRegion* first, AcDbRegion* second, double tol);
}  // namespace dv
