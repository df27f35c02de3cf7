#pragma once
// Cutshape's LISP functions: the table of 19 entries (the function code is
// the position in the table) and the entry functions behind them.
//
// Every entry reads its arguments (acedGetArgs), hands the whole list to its
// worker (workers.h), which checks them and prints its own messages, hands
// the result to LISP with one acedRet call (none for qev_woffset, which
// sets no result) and releases the arguments.

#include "entry/lispentry.h"

LispFuncTable CutshapeLispFuncs();
// The LISP name of the function being called ("qev_cdir"); "" outside a
// call.
const ACHAR* CurrentLispFuncName();
