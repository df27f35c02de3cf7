#pragma once
// qev_qcircle (ename): the entities of the drawing that match the picked
// one. For a block reference: every reference of the same block on the same
// layer. For a circle or arc: the picked one with its concentric companions,
// and every other circle or arc of its radius, colour and layer whose
// companions match those of the picked one in number, radius, colour and
// layer, with those companions. The centres of a circle or arc result are
// left in the LISP symbol circle#cen. The set handed back stays valid until
// the next call, which frees it.

#include "adsbase.h"

int LispQCircle();
// Frees the set the last call returned and builds the new one in
// g_qcircleSet (empty for another kind of pick); 0, with g_qcircleSet null,
// when the drawing set cannot be taken over.
int SelectLikeEntities(const CAdsName& picked, const CAdsName& drawing);
