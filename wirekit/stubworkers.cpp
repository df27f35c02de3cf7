// Workers whose tools are not built yet. Each one says so on the command
// line under the LISP name it was called by and leaves its result holder as
// a failure leaves it; a worker that returns a selection set creates it
// empty first, as the real worker does. Each later tool replaces its stub.

#include "ads/ads.h"
#include "lisptable.h"
#include "workers.h"

namespace {

void NotAvailableYet() { acutPrintf(L"\n%s: not available yet", CurrentLispFuncName()); }

void NewEmptySet(ads_name ss) { acedSSAdd(nullptr, nullptr, ss); }

}  // namespace

// ---- drawing, layer and sheet tools ----
void ConvertSplines(const resbuf*) { NotAvailableYet(); }
void BuildStepPolyline(const resbuf*) { NotAvailableYet(); }
void LinkPolylinesCmd(const resbuf*) { NotAvailableYet(); }


// ---- wire paths ----
void FourLinePathCmd(const resbuf*) { NotAvailableYet(); }
void StartPathCmd(const resbuf*, ads_name result) {
  NewEmptySet(result);
  NotAvailableYet();
}
