// Workers whose tools are not built yet. Each one says so on the command
// line under the LISP name it was called by and leaves its result as a
// failure leaves it. Each later tool replaces its stub.

#include "ads/ads.h"
#include "lisptable.h"
#include "workers.h"

namespace {
void NotAvailableYet() { acutPrintf(L"\n%s: not available yet", CurrentLispFuncName()); }
}  // namespace

void DrawStartShapeCmd(const resbuf*) { NotAvailableYet(); }
void OffsetPolylineCmd(const resbuf*) { NotAvailableYet(); }
void ChangeSegmentCmd(const resbuf*) { NotAvailableYet(); }
