#pragma once
// Marked die parts sorted by part type and number (qev_splite_partno).
//
// A part carries its number under BUSH_MNO (the first 1000 item) and its
// type as xdata of one of 20 part-type applications; the first of
// kPartTypeApps (in order) that the entity carries gives the type. The
// order: smaller type first, then the number compared as text (ordinal, so
// "10" comes before "9").

#include <vector>

#include "db/dbid.h"
#include "mfc/cstring.h"

namespace cutshape {

inline constexpr const ACHAR* kPartNumberApp = L"BUSH_MNO";
inline constexpr const ACHAR* kPartTypeApps[20] = {
    L"DORVANE_PUNCH",  L"DORVANE_PPBUSH", L"DORVANE_SPBUSH", L"DORVANE_UDBUSH", L"DORVANE_OPBUSH",
    L"DORVANE_DBUSH",  L"DORVANE_DBUSHC", L"DORVANE_LP",     L"DORVANE_1",      L"DORVANE_2",
    L"DORVANE_3",      L"DORVANE_4",      L"DORVANE_5",      L"DORVANE_6",      L"DORVANE_7",
    L"DORVANE_8",      L"DORVANE_9",      L"DORVANE_10",     L"DORVANE_11",     L"DORVANE_12"};

struct stPartRecord {
  AcDbObjectId id;
  int type = -1;
  CString number;
};

// The entity's part record; false when it is no part.
bool ReadPartNo(AcDbObjectId id, stPartRecord& part);

// The ordering of part records.
struct Csplite_partno {
  bool operator()(const stPartRecord& a, const stPartRecord& b) const {
    if (a.type != b.type) return a.type < b.type;
    return a.number.Compare(b.number) < 0;
  }
};

}  // namespace cutshape
