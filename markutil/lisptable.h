#pragma once
// Markutil's LISP functions: the table of nine entries (the function code is
// the position in the table) and the entry routines behind them.
//
// | code | name          | LISP result                          |
// |------|---------------|--------------------------------------|
// | 0    | mark_list     | nil                                  |
// | 1    | dorvanetype   | nil                                  |
// | 2    | dorvanetype2  | nil                                  |
// | 3    | remove_zero   | the trimmed string ("" on an error)  |
// | 4    | sorting_word  | the trimmed string ("" on an error)  |
// | 5    | find_layer    | nil                                  |
// | 6    | sort_markdim  | the path of in.txt, or ""            |
// | 7    | del_file      | nothing (acedRetVoid)                |
// | 8    | copy_file     | nothing (acedRetVoid)                |
//
// Entry routines come in three forms:
// - mark_list, dorvanetype, dorvanetype2, find_layer: the worker runs with
//   the argument list and its code is the answer; no LISP result is set and
//   the list is left to the host to release.
// - remove_zero, sorting_word, sort_markdim: the worker fills a string,
//   which goes to LISP whatever the worker's code (empty when it filled
//   nothing); the argument list is released.
// - del_file, copy_file: the worker runs, acedRetVoid, the list is released.
// The dispatcher does not use the answers (common/entry/lispentry.h).

#include "entry/lispentry.h"

LispFuncTable MarkutilLispFuncs();

int mark_list();
int dorvanetype();
int dorvanetype2();
int remove_zero();
int sorting_word();
int find_layer();
int sort_markdim();
int del_file();
int copy_file();
