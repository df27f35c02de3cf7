#pragma once
// The LISP evaluator.
//
// One interpreter per document holds that document's symbol values.
// Variables are dynamically scoped, as in the host's LISP: a defun's
// parameters and its locals (after "/") get new values for the time of the
// call and their previous values (or unbound state) come back afterwards,
// also when the call fails. A local starts as nil.
//
// A call (f a b) finds f as: the function value of the symbol f, else a
// built-in function of that name, else a function that a module defined in
// the current document (see ads/lispfuncs.h). A symbol that names a built-in
// or a module function evaluates to that function (#<SUBR CAR>,
// #<EXRXSUBR QEV_X>) when it has no value of its own.
//
// Errors: every failure is a LispError (lisp/error.h). evalText and
// evalFile catch it, print "; error: <message>" and the form that failed on
// the transcript, and either stop or go on with the next top-level form.
// Deep recursion ends in the error "internal stack limit reached", never in
// a crash. The user's break (base/userbreak.h) is polled at every call and
// every turn of WHILE, REPEAT and FOREACH: while it is pending evaluation
// fails with "Function cancelled"; evalText and evalFile then stop, whatever
// onError says, and take the break.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lisp/error.h"
#include "lisp/value.h"

namespace dv::lisp {

// A shortcut a built-in function may have for calls of one or two
// arguments (registered with it, lisp/builtins.h): it answers the commonest
// cases (two integers for +, a list for length) without the argument vector
// a call otherwise gathers. It answers what the function would, as a
// reference it gives to the caller (Ref::release; nullptr for nil), or
// declined(), and the function is then called with the same arguments
// (which answers, or reports the error). A shortcut never evaluates LISP
// nor changes a symbol's value: the arguments it reads may be the
// variables' own values, not copies.
using Shortcut1 = const Obj* (*)(const Value& a);
using Shortcut2 = const Obj* (*)(const Value& a, const Value& b);
struct Shortcuts {
  Shortcut1 one = nullptr;
  Shortcut2 two = nullptr;
};
// A shortcut's answer that leaves the call to the function: an address no
// value has (never read).
inline const Obj* declined() {
  static const char tag = 0;
  return reinterpret_cast<const Obj*>(&tag);
}

class Interp {
 public:
  Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  // Evaluates one form. Inline: a bound symbol and a self-evaluating atom
  // (most arguments of a call) cost no call.
  Value eval(const Value& form) {
    const Obj* o = form.get();
    if (!o) return nullptr;
    if (o->type == Type::kSym) {
      const auto& sym = static_cast<const Symbol&>(*o);
      if (const Slot* s = boundSlot(sym)) return s->value;
      return value(sym);
    }
    if (o->type == Type::kList) return evalCall(form);
    return form;
  }
  // Calls a function on arguments that are already evaluated. fn may be a
  // SUBR, USUBR or EXRXSUBR value, a symbol that names one, or a list
  // (LAMBDA params body...).
  Value apply(const Value& fn, const Args& args);
  // The function a call's head names (see above); throws "no function
  // definition: NAME" or "bad function: X".
  Value functionOf(const Value& head);

  // Symbol values. An unbound symbol reads as nil.
  Value value(const Symbol& sym) const;
  bool isBound(const Symbol& sym) const;
  void setValue(const Symbol& sym, Value v) {
    // T is never bound (setValueSlow refuses it), so a symbol with a slot
    // is never T.
    if (sym.id < slotCount_ && &sym != t_) {
      Slot& s = slots_.data()[sym.id];
      s.value = std::move(v);
      s.bound = true;
      return;
    }
    setValueSlow(sym, std::move(v));
  }
  void unbind(const Symbol& sym);
  Value value(std::wstring_view name) const;
  void setValue(std::wstring_view name, Value v);

  // Evaluates the forms of a list in order; the last one's value.
  Value evalBody(const Value& forms);

  // Gives new values to symbols for a while and puts the old ones back
  // when destroyed (dynamic binding).
  class Bindings {
   public:
    explicit Bindings(Interp& in) : in_(in) {}
    ~Bindings();
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;
    void bind(const Symbol& sym, Value v);

   private:
    Interp& in_;
    std::vector<std::pair<const Symbol*, std::optional<Value>>> saved_;
  };

 private:
  friend class DepthGuard;
  friend class ArgFrame;
  Value evalCall(const Value& form);
  // Whether the symbol's own value is a function, which a call then calls
  // rather than the built-in of the name.
  [[gnu::always_inline]] inline bool shadowed(const Symbol& sym) const;
  // Calls with a shortcut of the built-in fn when the call's arguments
  // (args, unevaluated) suit one: the answer as a reference given to the
  // caller, or declined(), with nothing evaluated, when none suits.
  [[gnu::always_inline]] inline const Obj* tryShortcut(const Builtin& fn, Shortcuts shortcuts, const Value& args);
  // An argument's value for a shortcut: a bound variable's own value or the
  // form itself when it evaluates to itself, else its value put in `own`.
  [[gnu::always_inline]] inline const Value& argValue(const Value& form, Value& own);
  // Calls a built-in on the arguments of a call (form).
  [[gnu::noinline]] Value callBuiltinOn(const Builtin& fn, const Value& form);
  // Calls a built-in on one or two arguments evaluated already.
  [[gnu::noinline]] Value callBuiltinWith(const Builtin& fn, const Value& a, const Value* b);
  // A call whose head is no built-in (a user or module function, a lambda).
  [[gnu::noinline]] Value callFunction(const Value& form);
  void setValueSlow(const Symbol& sym, Value v);
  Value callUser(const UsubrObj& fn, const Args& args);

  // A symbol's value, at the symbol's number.
  struct Slot {
    Value value;
    bool bound = false;
  };
  [[gnu::always_inline]] const Slot* boundSlot(const Symbol& sym) const {
    if (sym.id >= slotCount_) return nullptr;
    const Slot* s = slots_.data() + sym.id;
    return s->bound ? s : nullptr;
  }
  Slot& slot(const Symbol& sym);

  std::vector<Slot> slots_;
  std::uint32_t slotCount_ = 0;  // slots_.size(), kept for the look-ups of every variable
  // The argument vectors of the calls in progress, one per nesting level,
  // kept with their capacity from call to call (each on its own, so that
  // a deeper call's vector never moves one a caller still reads).
  std::vector<std::unique_ptr<Args>> argFrames_;
  std::size_t argDepth_ = 0;
  int depth_ = 0;
  // The lowest address a call may start at: the end of the stack plus the
  // reserve kept free below the deepest call, set when an evaluation
  // starts (lisp/stack.h; 0 when the end is unknown).
  std::uintptr_t stackFloor_ = 0;
  const Obj* const t_;              // the symbol T, which never takes a value
};

// A user function from a parameter list (params [/ locals]) and a body.
Value makeUserFunction(std::wstring name, const Value& params, const Value& body);

// ---- documents ------------------------------------------------------------
// The interpreter of the current document (ads/lispfuncs.h), made on first
// use.
Interp& current();
// Drops the interpreter (and so every symbol value) of a document.
void forgetInterp(const void* document);

// ---- evaluating text --------------------------------------------------------
enum class OnError { kStop, kContinue };

struct EvalOutcome {
  bool ok = true;
  Value value;          // the value of the last form evaluated
  int forms = 0;        // top-level forms evaluated
  int errors = 0;       // top-level forms that failed
  // The first failure:
  std::wstring error;   // its message, as after "; error: "
  std::wstring form;    // the form that failed, as prin1 prints it (empty for a reading error)
  int line = 0;         // the line (from 1) of the top-level form it happened in
  bool cancelled = false;  // the user's break stopped the evaluation
};

// Reads and evaluates every form of text in the current document. A reading
// error always stops (the rest cannot be read reliably); an evaluation error
// stops or goes on as onError asks.
EvalOutcome evalText(std::wstring_view text, OnError onError = OnError::kStop);
// The same for a file (UTF-8; a file that cannot be read is an error).
EvalOutcome evalFile(const std::string& path, OnError onError = OnError::kStop);
// Evaluates one expression of text and hands back its value; throws
// LispError on failure (for C++ callers and tests).
Value evalOne(std::wstring_view text);

// ---- built-in functions -----------------------------------------------------
// Adds (or replaces) a built-in function. Names are case-insensitive.
// Other platform folders add theirs (ssget, entget, getvar, command, ...)
// from their own files, for example with a namespace-scope
//   static const dv::lisp::BuiltinRegistrar reg(L"entget", fn);
void registerBuiltin(std::wstring_view name, BuiltinFn fn);
std::shared_ptr<const Builtin> findBuiltin(std::wstring_view name);
struct BuiltinRegistrar {
  BuiltinRegistrar(std::wstring_view name, BuiltinFn fn) { registerBuiltin(name, std::move(fn)); }
};

// True for every value but nil.
inline bool truthy(const Value& v) { return static_cast<bool>(v); }

}  // namespace dv::lisp
