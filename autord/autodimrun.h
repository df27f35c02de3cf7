#pragma once
// The automatic dimensioning run of qev_key_xyadim (AutoDimensionCmd in
// workers.h) and the polyline tidy-up it starts with.

#include "ads/adscodes.h"

// The label of the run's status-bar progress meter (0 to 100).
inline constexpr const wchar_t* kAutoDimMeterLabel = L"Waiting...";

// Merges the collinear lines and concentric arcs of every lightweight
// polyline of the set or entity name that starts args; prints
// "\nParam(ads_name) error!" for another argument. A set made from an
// entity name is freed here; a set handed in by LISP is not.
void MergeSelectedPlineSegments(const resbuf* args);
