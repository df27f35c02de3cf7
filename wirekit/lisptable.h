#pragma once
// Wirekit's LISP functions: the table of 46 entries (the function code is
// the position in the table) and the entry functions behind them.
//
// Every entry function moves data across the LISP boundary only:
// 1. args = acedGetArgs();
// 2. the worker runs with args and, where the function has a result, a
//    holder of the entry's own (a null list pointer, a null object id, an
//    empty CString, a selection-set name);
// 3. exactly one acedRet call hands the result to LISP: nothing
//    (acedRetVoid), nil, a string, a list, an entity name or a set;
// 4. the result list, if any, and then args are released;
// 5. the entry answers RSRSLT.
// Argument checks and messages are the workers' (workers.h).

#include "entry/lispentry.h"

LispFuncTable WirekitLispFuncs();
// The LISP name of the function being called ("qev_redraw"); "" outside a
// call.
const ACHAR* CurrentLispFuncName();
