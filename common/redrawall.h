#pragma once
// RedrawModelSpaceAll: under the lock of the current document, every entity
// of model space (erased ones skipped) that opens for write gets its own
// layer set again and is drawn; entities that do not open are stepped over.
// Unlike RedrawModelSpace (dbservices.h) it flushes no graphics and asks
// for no redraw. Answers the unlock status.

#include "base/acdefs.h"

Acad::ErrorStatus RedrawModelSpaceAll();
