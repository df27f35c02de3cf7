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

// Adds (or replaces) a built-in, with the shortcuts it has (interp.h); a
// replaced built-in's shortcuts go with it.
void addBuiltin(BuiltinTable& table, std::wstring_view name, BuiltinFn fn, Shortcuts shortcuts = {});
// registerBuiltin for the built-ins of this folder that have shortcuts.
void registerBuiltin(std::wstring_view name, BuiltinFn fn, Shortcuts shortcuts);
struct BuiltinWithShortcuts {
  BuiltinWithShortcuts(std::wstring_view name, BuiltinFn fn, Shortcuts shortcuts) {
    registerBuiltin(name, std::move(fn), shortcuts);
  }
};

void addListBuiltins(BuiltinTable& table);    // builtins_list.cpp
void addMathBuiltins(BuiltinTable& table);    // builtins_math.cpp
void addStringBuiltins(BuiltinTable& table);  // builtins_string.cpp
void addOutputBuiltins(BuiltinTable& table);  // builtins_output.cpp

}  // namespace dv::lisp
