#pragma once
// The whole ADS/LISP interface in one include: result buffers and their
// codes, list building and the value helpers, the LISP function table, the
// entity and table functions, selection sets with their filters and
// wildcard patterns.

#include "ads/adscodes.h"
#include "ads/entfuncs.h"
#include "ads/lispfuncs.h"
#include "ads/rbutil.h"
#include "ads/selset.h"
#include "ads/ssfilter.h"
#include "ads/tblfuncs.h"
#include "ads/wcmatch.h"
