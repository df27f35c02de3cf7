#pragma once
// The editor's whole API for module code, and the reset that gives a test a
// fresh editor.

#include "editor/application.h"
#include "editor/command.h"
#include "editor/display.h"
#include "editor/docdb.h"
#include "editor/docman.h"
#include "editor/edwindow.h"
#include "editor/sysvars.h"
#include "editor/ucs.h"
#include "editor/userinput.h"
#include "editor/view.h"

namespace dv {

// System variables to their defaults, no pending command or input settings,
// empty command, redraw, progress, lock and linker logs, the identity UCS and
// the default pixel size. The open documents stay (see resetDocuments).
void resetEditor();

}  // namespace dv
