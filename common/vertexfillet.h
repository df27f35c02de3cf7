#pragma once
// The vertex fillet of qev_2pr: round the corner between two picked
// segments with a radius.
//
// FilletTwoPoints reads the LISP arguments (point, point, radius: a real,
// an integer, or a text read as a base-10 integer, so "3.7" is 3) and runs
// FilletAtTwoPoints, which picks with SelectAtPoint at both points (the
// second must find exactly one entity) and works inside one transaction of
// the current document, committed on success and aborted otherwise:
// - both points on one lightweight polyline: FilletPlineCorner edits it in
//   place. A failure with |radius| > 0.0001 shows "Too Short !!!  Don't
//   FILLET"; with a smaller radius the work is kept only when the two
//   segments were made to meet at their corner, else aborted silently;
// - two entities, neither a polyline: the FILLET command with FILLETRAD set
//   to the radius (and put back);
// - one of them not a polyline: PEDIT "Y" turns it into one, which must
//   then be the drawing's last entity and a new lightweight polyline
//   (otherwise abort, silently); then, as for two polylines, the two are
//   joined and filleted in each of the four combinations of directions
//   ("can't handle by two selected points" when none works).
//
// FilletPlineCorner makes the two picked segments of one polyline
// neighbours (closing and rotating the polyline when the corner meant is
// the one across vertex 0, never for two joined polylines, whose
// directions are tried instead; removing the segments between them, extending
// or trimming them to their meeting point) and applies FilletPlineVertex
// at the corner. Pick points are in the UCS.

#include "ads/adscodes.h"
#include "db/dbid.h"
#include "ge/gevec.h"

struct stFilletArgs {
  AcGePoint3d pt1;
  AcGePoint3d pt2;
  double radius = 0.0;
};

// What FilletPlineCorner got to: the corner made (the segments meet at
// their corner) and, beyond that, filleted.
struct stFilletCornerResult {
  bool cornerMade = false;
  bool filleted = false;
};

class CTransGuard {
 public:
  CTransGuard();
  ~CTransGuard();
  CTransGuard(const CTransGuard&) = delete;
  CTransGuard& operator=(const CTransGuard&) = delete;
  void Commit();

 private:
  bool m_bDone = false;
  bool m_bStarted = false;
};

void FilletTwoPoints(const resbuf* args);
void FilletAtTwoPoints(const stFilletArgs& args);
stFilletCornerResult FilletPlineCorner(AcDbObjectId id, const stFilletArgs& args, bool samePolyline);
