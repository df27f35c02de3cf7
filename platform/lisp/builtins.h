#pragma once
// The table of built-in functions and the files that fill it. Internal to
// lisp/: other folders add functions through registerBuiltin (interp.h).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lisp/interp.h"

namespace dv::lisp {

using BuiltinTable = std::unordered_map<std::wstring, std::shared_ptr<const Builtin>>;

void addBuiltin(BuiltinTable& table, std::wstring_view name, BuiltinFn fn);

void addListBuiltins(BuiltinTable& table);    // builtins_list.cpp
void addMathBuiltins(BuiltinTable& table);    // builtins_math.cpp
void addStringBuiltins(BuiltinTable& table);  // builtins_string.cpp
void addOutputBuiltins(BuiltinTable& table);  // builtins_output.cpp

}  // namespace dv::lisp
