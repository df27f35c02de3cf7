#pragma once
// Autord's LISP functions: the table of seven entries (the function code is
// the position in the table) and the entry functions behind them.
//
// Every entry reads its arguments (acedGetArgs), hands the whole list to
// its worker (workers.h), which checks them and prints its own messages,
// returns a void result (qev_test its own answer) and releases the
// arguments.

#include "entry/lispentry.h"

LispFuncTable AutordLispFuncs();
// The LISP name of the function being called ("qev_nndim"); "" outside a
// call.
const ACHAR* CurrentLispFuncName();
