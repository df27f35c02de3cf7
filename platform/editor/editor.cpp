#include "editor/editor.h"

namespace dv {

void resetEditor() {
  resetSysVars();
  resetCommandState();
  resetUserInput();
  resetDisplayRecords();
  clearLockLog();
  clearLinkerLog();
  resetUcs();
  resetView();
}

}  // namespace dv
