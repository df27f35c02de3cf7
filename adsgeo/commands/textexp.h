#pragma once
// qev_textexp (ss): each TEXT and MTEXT of the set becomes one closed
// LWPOLYLINE per glyph contour (holes included), on the text's layer in its
// colour, and the text is erased once all its outlines are in the drawing.
// Other entities, and texts that show no glyph (blanks only), stay as they
// are. CMDECHO and CLAYER are held for each text and put back; the view is
// zoomed to the text's window while its outlines are made, then back.

#include "ads/adscodes.h"
#include "db/dbentity.h"

int LispTextExp();

// The window the explode zooms to: a TEXT's geometric extents; an MTEXT's
// extents grown by a twelfth of 1.2 x its actual height above and below,
// then set to its actual width and that height by its attachment's column.
// False for an entity that is neither.
bool GetTextExtents(AcDbObjectId id, AcDbExtents& extents);
// Explodes one text; false when it is no text, shows no glyph or its
// outlines could not all be made (the drawing then stays as it was).
bool ExplodeTextToOutlines(AcDbObjectId id);
