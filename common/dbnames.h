#pragma once
// Name look-ups in the symbol tables of the working database. Each answers
// false, 0 or a null id when a database call fails, and prints nothing.

#include <vector>

#include "db/dbid.h"
#include "mfc/cstring.h"

// The id of a text style, null when the working database has none of that
// name.
AcDbObjectId GetTextStyleId(const ACHAR* name);
// The name of the block a block reference inserts.
bool GetBlockName(AcDbObjectId refId, CString& name);
// The registered application names in table order (the vector is cleared
// first); answers their number.
int GetRegAppNames(std::vector<CString>& names);
