#include "lisp/interp.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "ads/lispfuncs.h"
#include "base/session.h"
#include "base/strutil.h"
#include "base/userbreak.h"
#include "lisp/builtins.h"
#include "lisp/extcall.h"
#include "lisp/reader.h"
#include "lisp/stack.h"
#include "win/safefile.h"

namespace dv::lisp {

// ---- stack guard ------------------------------------------------------------
// The reserve and the call depth are lisp/stack.h's.
class DepthGuard {
 public:
  explicit DepthGuard(Interp& in) : depth_(in.depth_) {
    // The stack's end is looked up when an evaluation starts (on the thread
    // that runs it) and kept for the calls inside it.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (depth_ == 0) in.stackFloor_ = evalStackFloor();
    if (here < in.stackFloor_ || depth_ >= kMaxCallDepth) [[unlikely]]
      fail(L"internal stack limit reached");
    ++depth_;
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

// ---- built-in table -----------------------------------------------------------
namespace {

// The built-ins' shortcuts at their symbols' numbers. The built-ins are
// registered at start-up, before most symbols are read, so their numbers
// are small; a built-in of a later symbol simply has none. Zero-initialized,
// so registrations of any file's static initialization may fill it.
constexpr std::uint32_t kShortcutSymbols = 4096;
Shortcuts g_shortcuts[kShortcutSymbols];

BuiltinTable& builtins() {
  static BuiltinTable table = [] {
    BuiltinTable t;
    addListBuiltins(t);
    addMathBuiltins(t);
    addStringBuiltins(t);
    addOutputBuiltins(t);
    return t;
  }();
  return table;
}

}  // namespace

void addBuiltin(BuiltinTable& table, std::wstring_view name, BuiltinFn fn, Shortcuts shortcuts) {
  auto b = std::make_shared<Builtin>();
  b->name = toUpper(name);
  b->fn = std::move(fn);
  // A plain function is called without going through std::function.
  if (const BuiltinPtr* plain = b->fn.target<BuiltinPtr>()) b->direct = *plain;
  // The symbol of the name points at its function. A call in progress holds
  // only that pointer, so a function replaced while it runs is kept (the
  // replacing is rare: registrations at start-up, tests).
  const auto sym = intern(b->name);
  sym->builtin = b.get();
  if (sym->id < kShortcutSymbols) g_shortcuts[sym->id] = shortcuts;
  auto& slot = table[b->name];
  if (slot) {
    static auto& retired = *new std::vector<std::shared_ptr<const Builtin>>;
    retired.push_back(std::move(slot));
  }
  slot = std::move(b);
}

void registerBuiltin(std::wstring_view name, BuiltinFn fn) { addBuiltin(builtins(), name, std::move(fn)); }
void registerBuiltin(std::wstring_view name, BuiltinFn fn, Shortcuts shortcuts) {
  addBuiltin(builtins(), name, std::move(fn), shortcuts);
}

std::shared_ptr<const Builtin> findBuiltin(std::wstring_view name) {
  auto& table = builtins();
  // A symbol's name is upper case already: only another name is folded.
  const bool folded = std::none_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; }) &&
                      std::none_of(name.begin(), name.end(), [](wchar_t c) { return c >= 0xE0 && c <= 0xFE; });
  auto it = folded ? table.find(name) : table.find(toUpper(name));
  return it == table.end() ? nullptr : it->second;
}

// ---- symbols ------------------------------------------------------------------
Interp::Slot& Interp::slot(const Symbol& sym) {
  if (sym.id >= slots_.size()) {
    slots_.resize(std::max<std::size_t>(sym.id + 1, slots_.size() * 2));
    slotCount_ = static_cast<std::uint32_t>(slots_.size());
  }
  return slots_[sym.id];
}

Value Interp::value(const Symbol& sym) const {
  if (&sym == t_) return symT();
  if (const Slot* s = boundSlot(sym)) return s->value;
  if (auto b = findBuiltin(sym.name)) return makeObj<SubrObj>(b);
  if (findLispFunction(sym.name)) return makeObj<ExsubrObj>(sym.name);
  return nullptr;
}

bool Interp::isBound(const Symbol& sym) const { return boundSlot(sym) != nullptr; }

void Interp::setValueSlow(const Symbol& sym, Value v) {
  if (&sym == t_) fail(L"attempt to set a constant: T");
  Slot& s = slot(sym);
  s.value = std::move(v);
  s.bound = true;
}

void Interp::unbind(const Symbol& sym) {
  if (sym.id >= slots_.size()) return;
  Slot& s = slots_[sym.id];
  s.bound = false;
  s.value = nullptr;
}

Value Interp::value(std::wstring_view name) const { return value(*intern(name)); }
void Interp::setValue(std::wstring_view name, Value v) { setValue(*intern(name), std::move(v)); }

Interp::Bindings::~Bindings() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) in_.setValue(*it->first, std::move(*it->second));
    else in_.unbind(*it->first);
  }
}

void Interp::Bindings::bind(const Symbol& sym, Value v) {
  if (&sym == in_.t_) fail(L"attempt to set a constant: T");
  const Slot* s = in_.boundSlot(sym);
  saved_.emplace_back(&sym, s ? std::optional<Value>(s->value) : std::nullopt);
  in_.setValue(sym, std::move(v));
}

// The vector a call gathers its arguments in: its nesting level's, emptied
// again when the call ends.
class ArgFrame {
 public:
  [[gnu::always_inline]] explicit ArgFrame(Interp& in) : in_(in) {
    if (in.argDepth_ == in.argFrames_.size()) [[unlikely]]
      grow(in);
    args_ = in.argFrames_[in.argDepth_++].get();
  }
  [[gnu::always_inline]] ~ArgFrame() {
    args_->clear();
    --in_.argDepth_;
  }
  ArgFrame(const ArgFrame&) = delete;
  ArgFrame& operator=(const ArgFrame&) = delete;
  Args& args() { return *args_; }

 private:
  [[gnu::noinline]] static void grow(Interp& in) { in.argFrames_.push_back(std::make_unique<Args>()); }
  Interp& in_;
  Args* args_;
};

// ---- special forms ---------------------------------------------------------------
namespace {

// How many items a special form's arguments hold; "bad list" for a list
// that ends in a dotted tail.
std::size_t sfFormLength(const Value& args) {
  std::size_t n = 0;
  Value::element_type* p = args.get();
  while (p && p->type == Type::kList) {
    ++n;
    p = static_cast<const Cons*>(p)->cdr.get();
  }
  if (p) fail(L"bad list: " + toText(args, true));
  return n;
}

// The item after p (p a cell of a proper list).
const Value& sfNext(const Value& p) { return asCons(p).cdr; }

Value sfQuote(Interp&, const Value& args) {
  const std::size_t n = sfFormLength(args);
  if (n == 0) tooFewArgs();
  if (n > 1) tooManyArgs();
  return asCons(args).car;
}

bool isLambdaList(const Value& v) {
  static const Obj* const lambda = intern(L"LAMBDA").get();
  return isCons(v) && asCons(v).car.get() == lambda;
}

Value sfFunction(Interp& in, const Value& args) {
  const std::size_t n = sfFormLength(args);
  if (n != 1) n == 0 ? tooFewArgs() : tooManyArgs();
  const Value& a = asCons(args).car;
  if (isLambdaList(a)) return in.eval(a);
  if (isSymbol(a)) return in.functionOf(a);
  return a;
}

Value sfSetq(Interp& in, const Value& args) {
  // The form's shape is checked before anything is evaluated or set: pairs
  // of a proper list.
  const Obj* p = args.get();
  if (!p) tooFewArgs();
  for (const Obj* q = p; q;) {
    if (q->type != Type::kList) fail(L"bad list: " + toText(args, true));
    q = static_cast<const Cons*>(q)->cdr.get();
    if (!q) tooFewArgs();
    if (q->type != Type::kList) fail(L"bad list: " + toText(args, true));
    q = static_cast<const Cons*>(q)->cdr.get();
  }
  for (;;) {
    const Cons& name = static_cast<const Cons&>(*p);
    const Cons& expr = static_cast<const Cons&>(*name.cdr);
    const Symbol& sym = argSym(name.car);
    Value v = in.eval(expr.car);
    p = expr.cdr.get();
    // Only the last pair's value is the answer.
    if (!p) {
      in.setValue(sym, v);
      return v;
    }
    in.setValue(sym, std::move(v));
  }
}

Value sfDefun(Interp& in, const Value& args) {
  if (sfFormLength(args) < 2) tooFewArgs();
  const Value& name = asCons(args).car;
  const Symbol& sym = argSym(name);
  Value fn = makeUserFunction(sym.name, asCons(sfNext(args)).car, sfNext(sfNext(args)));
  in.setValue(sym, fn);
  return name;
}

Value sfLambda(Interp&, const Value& args) {
  if (!isCons(args)) tooFewArgs();
  return makeUserFunction(L"LAMBDA", asCons(args).car, asCons(args).cdr);
}

Value sfIf(Interp& in, const Value& args) {
  const std::size_t n = sfFormLength(args);
  if (n < 2) tooFewArgs();
  if (n > 3) tooManyArgs();
  const Value& then = sfNext(args);
  if (truthy(in.eval(asCons(args).car))) return in.eval(asCons(then).car);
  return n == 3 ? in.eval(asCons(sfNext(then)).car) : nullptr;
}

Value sfCond(Interp& in, const Value& args) {
  sfFormLength(args);
  for (const Value* p = &args; *p; p = &sfNext(*p)) {
    const Value& clause = asCons(*p).car;
    if (!clause) continue;
    if (!isCons(clause)) badArgType(L"consp", clause);
    Value test = in.eval(asCons(clause).car);
    if (!truthy(test)) continue;
    if (!asCons(clause).cdr) return test;
    return in.evalBody(asCons(clause).cdr);
  }
  return nullptr;
}

Value sfWhile(Interp& in, const Value& args) {
  if (!isCons(args)) tooFewArgs();
  Value last;
  const Value& test = asCons(args).car;
  const Value& body = asCons(args).cdr;
  while (truthy(in.eval(test))) {
    pollUserBreak();
    for (const Obj* p = body.get(); p && p->type == Type::kList; p = static_cast<const Cons*>(p)->cdr.get())
      last = in.eval(static_cast<const Cons*>(p)->car);
  }
  return last;
}

Value sfForeach(Interp& in, const Value& args) {
  if (sfFormLength(args) < 2) tooFewArgs();
  const Symbol& var = argSym(asCons(args).car);
  const std::vector<Value> items = argList(in.eval(asCons(sfNext(args)).car));
  const Value body = sfNext(sfNext(args));
  Value last;
  Interp::Bindings bindings(in);
  bindings.bind(var, nullptr);
  for (const Value& item : items) {
    pollUserBreak();
    in.setValue(var, item);
    last = in.evalBody(body);
  }
  return last;
}

Value sfRepeat(Interp& in, const Value& args) {
  if (!isCons(args)) tooFewArgs();
  const std::int32_t n = argInt(in.eval(asCons(args).car));
  Value last;
  for (std::int32_t i = 0; i < n; ++i) {
    pollUserBreak();
    last = in.evalBody(asCons(args).cdr);
  }
  return last;
}

Value sfProgn(Interp& in, const Value& args) { return in.evalBody(args); }

Value sfAnd(Interp& in, const Value& args) {
  sfFormLength(args);
  for (const Value* p = &args; *p; p = &sfNext(*p)) {
    if (!truthy(in.eval(asCons(*p).car))) return nullptr;
  }
  return symT();
}

Value sfOr(Interp& in, const Value& args) {
  sfFormLength(args);
  for (const Value* p = &args; *p; p = &sfNext(*p)) {
    if (truthy(in.eval(asCons(*p).car))) return symT();
  }
  return nullptr;
}

// Marks the symbols of the special forms (once).
void markSpecialForms() {
  static const bool done = [] {
    auto add = [](const wchar_t* name, SpecialFormFn f) { intern(name)->special = f; };
    add(L"QUOTE", sfQuote);
    add(L"FUNCTION", sfFunction);
    add(L"SETQ", sfSetq);
    add(L"DEFUN", sfDefun);
    add(L"LAMBDA", sfLambda);
    add(L"IF", sfIf);
    add(L"COND", sfCond);
    add(L"WHILE", sfWhile);
    add(L"FOREACH", sfForeach);
    add(L"REPEAT", sfRepeat);
    add(L"PROGN", sfProgn);
    add(L"AND", sfAnd);
    add(L"OR", sfOr);
    return true;
  }();
  (void)done;
}

}  // namespace

Interp::Interp() : t_(symT().get()) {
  markSpecialForms();
  builtins();
}

Value makeUserFunction(std::wstring name, const Value& params, const Value& body) {
  auto fn = std::make_unique<UsubrObj>();
  fn->name = std::move(name);
  bool locals = false;
  const Obj* slash = intern(L"/").get();
  for (const Value& p : argList(params)) {
    if (p.get() == slash) {
      locals = true;
      continue;
    }
    if (!isSymbol(p) || p == symT()) badArgType(L"symbolp", p);
    (locals ? fn->locals : fn->params).push_back(refCast<const Symbol>(p));
  }
  fn->body = body;
  return Value(fn.release());
}

// ---- evaluation -------------------------------------------------------------------
bool Interp::shadowed(const Symbol& sym) const {
  const Slot* own = boundSlot(sym);
  return own && (isFunction(own->value) || isLambdaList(own->value));
}

Value Interp::evalBody(const Value& forms) {
  Value last;
  for (const Obj* p = forms.get(); p && p->type == Type::kList; p = static_cast<const Cons*>(p)->cdr.get())
    last = eval(static_cast<const Cons*>(p)->car);
  return last;
}

Value Interp::functionOf(const Value& head) {
  if (isSymbol(head)) {
    const Symbol& sym = symOf(head);
    const Slot* own = boundSlot(sym);
    if (own && (isFunction(own->value) || isLambdaList(own->value))) return own->value;
    if (auto b = findBuiltin(sym.name)) return makeObj<SubrObj>(b);
    if (findLispFunction(sym.name)) return makeObj<ExsubrObj>(sym.name);
    if (own && own->value) fail(L"bad function: " + toText(own->value, true));
    fail(L"no function definition: " + sym.name);
  }
  if (isCons(head)) {
    Value fn = eval(head);
    if (isFunction(fn) || isLambdaList(fn)) return fn;
    fail(L"bad function: " + toText(fn, true));
  }
  fail(L"bad function: " + toText(head, true));
}

[[gnu::flatten]] Value Interp::evalCall(const Value& form) {
  DepthGuard guard(*this);
  try {
    pollUserBreak();
    const Cons& call = asCons(form);
    const Obj* head = call.car.get();
    if (head && head->type == Type::kSym) {
      const auto& sym = static_cast<const Symbol&>(*head);
      if (sym.special) return sym.special(*this, call.cdr);
      // A built-in the symbol does not shadow is called as it is, without a
      // function value made for the call (what functionOf would answer).
      if (const Builtin* builtin = sym.builtin; builtin && !shadowed(sym)) {
        if (sym.id < kShortcutSymbols) {
          const Shortcuts cuts = g_shortcuts[sym.id];
          if (cuts.one || cuts.two) {
            if (const Obj* answer = tryShortcut(*builtin, cuts, call.cdr); answer != declined())
              return Value::adopt(answer);
          }
        }
        return callBuiltinOn(*builtin, form);
      }
    }
    return callFunction(form);
  } catch (LispError& e) {
    if (!e.hasForm()) e.setForm(form);
    throw;
  }
}

const Value& Interp::argValue(const Value& form, Value& own) {
  const Obj* o = form.get();
  if (o) {
    if (o->type == Type::kSym) {
      const auto& sym = static_cast<const Symbol&>(*o);
      if (const Slot* s = boundSlot(sym)) return s->value;
      own = value(sym);
      return own;
    }
    if (o->type == Type::kList) {
      own = evalCall(form);
      return own;
    }
  }
  return form;
}

const Obj* Interp::tryShortcut(const Builtin& fn, Shortcuts cuts, const Value& args) {
  // Only a proper list of one or two arguments that a shortcut takes; any
  // other call (a dotted list among them) goes the usual way, with nothing
  // evaluated yet.
  const Obj* p = args.get();
  if (!p || p->type != Type::kList) return declined();
  const Cons& first = static_cast<const Cons&>(*p);
  const Obj* rest = first.cdr.get();
  if (!rest) {
    if (!cuts.one) return declined();
    Value own;
    const Value& a = argValue(first.car, own);
    const Obj* answer = cuts.one(a);
    return answer != declined() ? answer : callBuiltinWith(fn, a, nullptr).release();
  }
  if (rest->type != Type::kList || static_cast<const Cons*>(rest)->cdr || !cuts.two) return declined();
  Value ownA, ownB;
  const Value* a = &argValue(first.car, ownA);
  const Value& second = static_cast<const Cons*>(rest)->car;
  // A second argument that calls a function may change the first one's
  // variable (or move the variables): the first is kept as a copy then.
  if (a != &ownA && isCons(second)) {
    ownA = *a;
    a = &ownA;
  }
  const Value& b = argValue(second, ownB);
  const Obj* answer = cuts.two(*a, b);
  return answer != declined() ? answer : callBuiltinWith(fn, *a, &b).release();
}

Value Interp::callBuiltinOn(const Builtin& fn, const Value& form) {
  ArgFrame frame(*this);
  Args& args = frame.args();
  const Obj* p = asCons(form).cdr.get();
  for (; p && p->type == Type::kList; p = static_cast<const Cons*>(p)->cdr.get()) {
    // A bound symbol's value is copied in place, with no value made and
    // moved for it.
    const Value& arg = static_cast<const Cons*>(p)->car;
    const Slot* bound = arg && arg->type == Type::kSym ? boundSlot(static_cast<const Symbol&>(*arg)) : nullptr;
    if (bound) args.emplace_back(bound->value);
    else args.emplace_back(eval(arg));
  }
  if (p) fail(L"bad list: " + toText(form, true));
  return fn.call(*this, args);
}

Value Interp::callFunction(const Value& form) {
  const Cons& call = asCons(form);
  Value fn = functionOf(call.car);
  ArgFrame frame(*this);
  Args& args = frame.args();
  const Obj* p = call.cdr.get();
  for (; p && p->type == Type::kList; p = static_cast<const Cons*>(p)->cdr.get())
    args.emplace_back(eval(static_cast<const Cons*>(p)->car));
  if (p) fail(L"bad list: " + toText(form, true));
  return apply(fn, args);
}

Value Interp::callBuiltinWith(const Builtin& fn, const Value& a, const Value* b) {
  ArgFrame frame(*this);
  Args& args = frame.args();
  args.push_back(a);
  if (b) args.push_back(*b);
  return fn.call(*this, args);
}

Value Interp::apply(const Value& fn, const Args& args) {
  if (!fn) fail(L"bad function: nil");
  switch (fn->type) {
    case Type::kSubr:
      return static_cast<const SubrObj&>(*fn).builtin->call(*this, args);
    case Type::kUsubr:
      return callUser(static_cast<const UsubrObj&>(*fn), args);
    case Type::kExsubr:
      return callExternal(*this, static_cast<const ExsubrObj&>(*fn).name, args);
    case Type::kSym:
      return apply(functionOf(fn), args);
    case Type::kList:
      if (isLambdaList(fn)) {
        Value user = makeUserFunction(L"LAMBDA", car(cdr(fn)), cdr(cdr(fn)));
        return callUser(static_cast<const UsubrObj&>(*user), args);
      }
      break;
    default:
      break;
  }
  fail(L"bad function: " + toText(fn, true));
}

Value Interp::callUser(const UsubrObj& fn, const Args& args) {
  DepthGuard guard(*this);
  pollUserBreak();
  if (args.size() < fn.params.size()) tooFewArgs();
  if (args.size() > fn.params.size()) tooManyArgs();
  Bindings bindings(*this);
  for (std::size_t i = 0; i < args.size(); ++i) bindings.bind(*fn.params[i], args[i]);
  for (const auto& local : fn.locals) bindings.bind(*local, nullptr);
  return evalBody(fn.body);
}

// ---- documents --------------------------------------------------------------------
namespace {
std::unordered_map<const void*, std::unique_ptr<Interp>>& interpreters() {
  static std::unordered_map<const void*, std::unique_ptr<Interp>> map;
  return map;
}
}  // namespace

Interp& current() {
  auto& slot = interpreters()[currentLispDocument()];
  if (!slot) slot = std::make_unique<Interp>();
  return *slot;
}

void forgetInterp(const void* document) { interpreters().erase(document); }

// ---- evaluating text -----------------------------------------------------------------
namespace {

std::wstring abbreviated(const Value& form) {
  std::wstring text = toText(form, true);
  constexpr std::size_t kMax = 240;
  if (text.size() > kMax) text = text.substr(0, kMax) + L" ...";
  return text;
}

void noteFailure(EvalOutcome& out, const std::wstring& message, const std::wstring& form, int line,
                 const std::wstring& where) {
  transcriptWrite(L"\n; error: " + message);
  if (!form.empty()) transcriptWrite(L"\n; form: " + form);
  if (!where.empty()) transcriptWrite(L"\n; at " + where + L" line " + std::to_wstring(line));
  ++out.errors;
  if (out.ok) {
    out.ok = false;
    out.error = message;
    out.form = form;
    out.line = line;
  }
}

EvalOutcome evalWith(std::wstring_view text, OnError onError, const std::wstring& where) {
  EvalOutcome out;
  Interp& in = current();
  Reader reader(text);
  for (;;) {
    Value form;
    try {
      if (!reader.next(form)) break;
    } catch (const LispError& e) {
      noteFailure(out, e.message(), L"", reader.formLine(), where);
      break;
    }
    ++out.forms;
    try {
      out.value = in.eval(form);
    } catch (const LispError& e) {
      out.value = nullptr;
      noteFailure(out, e.message(), abbreviated(e.hasForm() ? e.form() : form), reader.formLine(), where);
      // The user's break ends the whole evaluation, not just this form.
      if (takeBreak()) {
        out.cancelled = true;
        break;
      }
      if (onError == OnError::kStop) break;
    } catch (const std::bad_alloc&) {
      out.value = nullptr;
      noteFailure(out, L"insufficient memory", abbreviated(form), reader.formLine(), where);
      if (onError == OnError::kStop) break;
    } catch (const std::exception& e) {
      // A fault in a built-in function of another folder: reported like any
      // other error rather than ending the session.
      out.value = nullptr;
      noteFailure(out, L"internal error: " + fromUtf8(e.what()), abbreviated(form), reader.formLine(), where);
      if (onError == OnError::kStop) break;
    }
  }
  return out;
}

}  // namespace

EvalOutcome evalText(std::wstring_view text, OnError onError) { return evalWith(text, onError, L""); }

EvalOutcome evalFile(const std::string& path, OnError onError) {
  // Only a regular file is read (win/safefile.h): a folder would read as
  // nothing, and a device such as /dev/zero would never end.
  std::string bytes;
  FileError error;
  if (!readRegularFile(path, kMaxTextFileBytes, bytes, error)) {
    const std::wstring why = error.code == EISDIR   ? L": it is a folder"
                             : error.code == EINVAL ? L": it is not a regular file"
                             : error.code == EFBIG  ? L": " + fromUtf8(error.text)
                                                    : L"";
    EvalOutcome out;
    noteFailure(out, L"cannot open file: " + fromUtf8(path) + why, L"", 0, L"");
    return out;
  }
  std::wstring text = fromUtf8(bytes);
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);  // a UTF-8 byte-order mark
  return evalWith(text, onError, fromUtf8(path));
}

Value evalOne(std::wstring_view text) {
  Reader reader(text);
  Value form;
  if (!reader.next(form)) return nullptr;
  return current().eval(form);
}

}  // namespace dv::lisp
