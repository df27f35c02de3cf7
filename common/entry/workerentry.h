#pragma once
// The entry forms of the modules' LISP functions, one per kind of result:
// each takes the call's arguments (acedGetArgs), hands them to the worker,
// returns what the worker made to LISP and releases the arguments. A
// module's table entry is then one line, e.g.
//   int qev_scm99() { return dv::entry::ListEntry(WriteDrillProgram); }

#include "ads/ads.h"
#include "mfc/cstring.h"

namespace dv::entry {

using VoidWorker = void (*)(const resbuf*);
using ListWorker = void (*)(const resbuf*, resbuf**);
using StringWorker = void (*)(const resbuf*, CString&);
using SetWorker = void (*)(const resbuf*, ads_name);
using YesNoWorker = bool (*)(const resbuf*);

inline void ReleaseArgs(resbuf* args) {
  if (args) acutRelRb(args);
}

// Nothing returned (acedRetVoid); `after`, when given, runs once the worker
// is done (Wirekit's layer tools redraw model space so).
template <typename After = Acad::ErrorStatus (*)()>
int VoidEntry(VoidWorker worker, After after = nullptr) {
  resbuf* args = acedGetArgs();
  worker(args);
  if (after) after();
  acedRetVoid();
  ReleaseArgs(args);
  return RSRSLT;
}

// The worker's list; nil when it made none.
inline int ListEntry(ListWorker worker) {
  resbuf* args = acedGetArgs();
  resbuf* result = nullptr;
  worker(args, &result);
  if (result) acedRetList(result);
  else acedRetNil();
  if (result) acutRelRb(result);
  ReleaseArgs(args);
  return RSRSLT;
}

// The worker's string.
inline int StringEntry(StringWorker worker) {
  resbuf* args = acedGetArgs();
  CString result;
  worker(args, result);
  acedRetStr(result);
  ReleaseArgs(args);
  return RSRSLT;
}

// The worker's selection set, handed to LISP (never freed here).
inline int SetEntry(SetWorker worker) {
  resbuf* args = acedGetArgs();
  ads_name result = {0, 0};
  worker(args, result);
  acedRetName(result, RTPICKS);
  ReleaseArgs(args);
  return RSRSLT;
}

// "Y" when the worker reports success, "N" otherwise.
inline int YesNoEntry(YesNoWorker worker) {
  resbuf* args = acedGetArgs();
  const bool done = worker(args);
  acedRetStr(done ? L"Y" : L"N");
  ReleaseArgs(args);
  return RSRSLT;
}

}  // namespace dv::entry
