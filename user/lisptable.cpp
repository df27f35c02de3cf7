/*
 * Binds the four qev_ LISP names to their workers, the list-returning ones through ListEntry and
 * the others through VoidEntry, in one constant table that VidaLispFuncs hands out.
 */
#include "lisptable.h"

#include <iterator>

#include "ads/ads.h"
#include "entry/workerentry.h"
#include "workers.h"

namespace {

using dv::entry::ListEntry;
using dv::entry::VoidEntry;

int qev_scm99() { return ListEntry(WriteDrillProgram); }
int qev_autolay() { return ListEntry(StripLayout); }
int qev_movesp() { return VoidEntry(MoveStartPoint); }
int qev_wbreak() { return VoidEntry(BreakWirePolyline); }

constexpr stLispFunc kEntries[] = {
    {L"qev_scm99", qev_scm99},
    {L"qev_autolay", qev_autolay},
    {L"qev_movesp", qev_movesp},
    {L"qev_wbreak", qev_wbreak},
};
// Adding or dropping an entry must change this count too.
static_assert(std::size(kEntries) == 4);

constexpr auto kTable = LispFuncPointers(kEntries);

}  // namespace

LispFuncTable VidaLispFuncs() { return kTable; }
