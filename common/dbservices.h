#pragma once
// Drawing database services of the CAD utility library: the lock of the
// current document and the redraw that the layer tools and qev_redraw run.
//
// LockCurDocument locks whatever document is current (for write, with a
// prompt) and ignores the status; UnlockCurDocument unlocks whatever document
// is current then and answers the status. Callers pair them like a scope
// guard, an unlock on every path out.
//
// RedrawModelSpace makes the display follow layer changes: under the lock,
// the first entity of model space (erased ones skipped) that opens for write
// gets its own layer set again and is drawn; then the current document's
// queued graphics are flushed and the whole view redrawn (acedRedraw mode
// 1). The flush and redraw happen also when model space is empty; they do
// not happen when the block table or model space cannot be opened. Answers
// the unlock status.

#include "base/acdefs.h"

void LockCurDocument();
Acad::ErrorStatus UnlockCurDocument();
Acad::ErrorStatus RedrawModelSpace();

namespace dv {
// The walk behind RedrawModelSpace and RedrawModelSpaceAll (redrawall.h):
// under the lock, the entities of model space (erased ones skipped) that
// open for write get their own layer set again and are drawn, only the
// first of them with firstOnly; with redraw the flush and redraw above
// follow. Answers the unlock status.
Acad::ErrorStatus RelayerModelSpace(bool firstOnly, bool redraw);
}  // namespace dv
