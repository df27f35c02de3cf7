#pragma once
// The workers behind Cutshape's LISP functions. Each takes the whole
// argument list, checks it in order and prints its own messages; results go
// into the holder the entry gives (a list pointer left null for none, a
// selection-set name).

#include "ads/ads.h"

// ---- contours, offsets and milling ----
void DrawStartShapeCmd(const resbuf* args);                  // qev_drc (contourstart.cpp)
void InsideStartOutsidePointsCmd(const resbuf* args, resbuf** result);  // qev_pio
void RoundSegmentCmd(const resbuf* args);                    // qev_wnr
void OffsetPolylineCmd(const resbuf* args);                  // qev_woffset (woffset.cpp)
bool PartSectionCmd(const resbuf* args);                     // qev_partang
void CutterPathBandCmd(const resbuf* args);                  // qev_mcpline
void MillReliefCmd(const resbuf* args);                      // qev_draw_mill
void BossNotchCmd(const resbuf* args);                       // qev_udboss
void ChangeSegmentCmd(const resbuf* args);                   // qev_cca (segchange.cpp)

// ---- wire paths and wire texts (wiretools.cpp) ----
void ReverseWirePathCmd(const resbuf* args);  // qev_cdir
void AddWireTextCmd(const resbuf* args);      // qev_addwiretext

// ---- NC text files (nctools.cpp) ----
bool ChangeToolCmd(const resbuf* args);         // qev_chtool
bool ChangeToolSectionCmd(const resbuf* args);  // qev_chtoolsfq
void AddFilesCmd(const resbuf* args);           // qev_caddfile

// ---- machining point order (pointsort.cpp) ----
void SortMillPointsCmd(const resbuf* args, resbuf** result);  // qev_sortmcpoint
void SortWirePointsCmd(const resbuf* args, resbuf** result);  // qev_sortwcpoint

// ---- parts and draw order (partsort.cpp, drawordercmd.cpp) ----
// True with a new set of the parts in *result; false (no set) otherwise.
bool SplitPartNoCmd(const resbuf* args, ads_name result);  // qev_splite_partno
void OneLayerToFrontCmd(const resbuf* args);                // qev_onelay

// ---- cutting-direction markers (dashdir.cpp) ----
void DashDirCmd(const resbuf* args);  // qev_dashdir
