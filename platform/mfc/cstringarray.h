#pragma once
// CStringArray: an array of CString with the CArray rules (see carray.h).

#include "mfc/carray.h"
#include "mfc/cstring.h"

class CStringArray : public CArray<CString, const CString&> {};
