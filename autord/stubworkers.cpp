// Workers whose tools are not built yet. Each one says so on the command
// line under the LISP name it was called by and changes nothing.

#include "ads/ads.h"
#include "lisptable.h"
#include "workers.h"

namespace {
void NotAvailableYet() { acutPrintf(L"\n%s: not available yet", CurrentLispFuncName()); }
}  // namespace

void FixDimensionsCmd(const resbuf*) { NotAvailableYet(); }
void DetailAutoDimensionCmd(const resbuf*) { NotAvailableYet(); }
