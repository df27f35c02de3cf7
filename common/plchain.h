#pragma once
// Building a polyline by chaining lines, arcs and polylines of model space
// that meet end to end. The polyline being built is outside any database
// and belongs to the caller; the pieces are found with PickEntityAtPoint at
// the chain's ends. Which pieces a chain takes in is a rule
// (dv::ChainPieces); each module names its forms (ChainCurvesToPline,
// ChainPickedCurves) in <module>/commonrules.h.

#include <vector>

#include "db/dbpl.h"

namespace dv {

enum class ChainPieces {
  kCurvesAndPolylines,  // lines and arcs first, else a polyline
  kCurvesOnly,          // lines and arcs alone
};

// Adds to pl the one piece of drawing that continues the chain at its end p
// (its last vertex, or its vertex 0 when p equals that): a line or arc that
// starts or ends at p, else (when the rule takes them) a polyline that
// starts or ends at p. Pieces in used, and pieces that already lie on pl,
// are passed over. On success the piece's id goes into used and newEnd is
// the chain's new end there.
bool chainCurves(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd, std::vector<AcDbObjectId>& used,
                 ChainPieces pieces);
// A new polyline (out) from a line or arc and everything that chains to it
// at both ends by the rule. True when it has at least 3 vertices (the
// pieces are then added to used); otherwise no polyline is left (out null)
// and used is unchanged. The polyline is neither closed nor in a database.
bool chainPickedCurves(AcDbObjectId id, AcDbPolyline*& out, std::vector<AcDbObjectId>& used, ChainPieces pieces);

}  // namespace dv
