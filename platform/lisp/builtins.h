#pragma once
// The table of built-in functions and the files that fill it. Internal to
// lisp/: other folders add functions through registerBuiltin (interp.h).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lisp/interp.h"

namespace dv::lisp {

// Names hash and compare as views, so that a look-up by a symbol's name
// makes no string.
struct BuiltinNameHash {
  using is_transparent = void;
  std::size_t operator()(std::wstring_view name) const { return std::hash<std::wstring_view>()(name); }
};
using BuiltinTable =
    std::unordered_map<std::wstring, std::shared_ptr<const Builtin>, BuiltinNameHash, std::equal_to<>>;

void addBuiltin(BuiltinTable& table, std::wstring_view name, BuiltinFn fn);

void addListBuiltins(BuiltinTable& table);    // builtins_list.cpp
void addMathBuiltins(BuiltinTable& table);    // builtins_math.cpp
void addStringBuiltins(BuiltinTable& table);  // builtins_string.cpp
void addOutputBuiltins(BuiltinTable& table);  // builtins_output.cpp

}  // namespace dv::lisp
