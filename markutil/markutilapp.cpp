// Markutil's application object: its nine LISP functions are defined in
// every drawing (kLoadDwgMsg), undefined when a drawing closes
// (kUnloadDwgMsg) and dispatched on each call (kInvkSubrMsg). Markutil adds
// no command, class, thread or state of its own.

#include "entry/lispentry.h"
#include "lisptable.h"

class CMarkutilApp : public CLispTableApp {
 public:
  CMarkutilApp() : CLispTableApp(MarkutilLispFuncs()) {}
};

IMPLEMENT_ARX_ENTRYPOINT(CMarkutilApp)
