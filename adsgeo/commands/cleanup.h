#pragma once
// The clean-up commands run before wire paths are made: duplicate and
// overlap removal kind by kind (qev_iddup), joining loose lines and arcs
// into polylines (qev_ijoin) and erasing lines and polylines whose ends lie
// close together (qev_linepline_del).

#include "ads/adscodes.h"
#include "adsentarr.h"

// Explodes every polyline into new LINE and ARC entities that carry its
// layer, colour and linetype, and appends them to the collections.
void ExplodeKeepingProperties(const CAdsResbufPolylines& polylines, CAdsResbufLines& lines, CAdsResbufArcs& arcs);
// Removes duplicates and overlaps among the set's members of the kinds whose
// flags are set (LWPOLYLINE, CIRCLE, INSERT, POINT, TEXT, LINE and ARC);
// LWPOLYLINEs are first exploded into LINE and ARC entities on the
// polyline's layer, colour and linetype. `out` names a new set of the
// survivors, which the caller frees; it is left as it was when the set
// cannot be taken over.
void RemoveDuplicateEntities(const ads_name set, int polylines, int circles, int inserts, int points, int texts,
                             int linesAndArcs, ads_name out, int report);
// Explodes the set's LWPOLYLINEs, removes duplicate lines and arcs and joins
// them into new LWPOLYLINEs within `tolerance`; `out` names a new set of the
// new polylines (the caller frees it). 0 when a set cannot be taken over.
int JoinLinesAndArcs(const ads_name set, double tolerance, ads_name out);
// Erases the set's LINEs, LWPOLYLINEs and POLYLINE curves whose start and
// end points lie no farther apart than `distance`.
int DeleteShortCurves(const ads_name set, double distance);

// The LISP entry functions.
int QevIddup();
int QevIjoin();
int QevLineplineDel();
