#pragma once
// VIDA's LISP functions: the table of four entries (the function code is the
// position in the table) and the entry functions behind them.
//
// Each entry reads the argument list (acedGetArgs), runs its worker, hands
// the result to LISP with one acedRet call (qev_scm99 and qev_autolay the
// worker's list, nil when it made none; qev_movesp and qev_wbreak nothing),
// releases the result list and the arguments, and answers RSRSLT. Argument
// checks and messages are the workers' (workers.h).

#include "entry/lispentry.h"

LispFuncTable VidaLispFuncs();
