#include "lisp/interp.h"

#include <pthread.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

#include "ads/lispfuncs.h"
#include "base/session.h"
#include "base/strutil.h"
#include "base/userbreak.h"
#include "lisp/builtins.h"
#include "lisp/extcall.h"
#include "lisp/reader.h"

namespace dv::lisp {

// ---- stack guard ------------------------------------------------------------
namespace {

// Calls deeper than this fail whatever the stack size.
constexpr int kMaxDepth = 100000;
// Stack kept free below the deepest call for built-ins and error handling.
constexpr std::ptrdiff_t kStackReserve = 1 << 20;

const char* stackLow() {
  thread_local const char* low = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return static_cast<const char*>(nullptr);
    void* addr = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    return static_cast<const char*>(addr);
  }();
  return low;
}

}  // namespace

class DepthGuard {
 public:
  explicit DepthGuard(Interp& in) : depth_(in.depth_) {
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    const char* low = stackLow();
    if (depth_ >= kMaxDepth || (low && here - low < kStackReserve)) fail(L"internal stack limit reached");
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

void addBuiltin(BuiltinTable& table, std::wstring_view name, BuiltinFn fn) {
  auto b = std::make_shared<Builtin>();
  b->name = toUpper(name);
  b->fn = std::move(fn);
  table[b->name] = std::move(b);
}

void registerBuiltin(std::wstring_view name, BuiltinFn fn) { addBuiltin(builtins(), name, std::move(fn)); }

std::shared_ptr<const Builtin> findBuiltin(std::wstring_view name) {
  auto& table = builtins();
  // A symbol's name is upper case already: only another name is folded.
  const bool folded = std::none_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; }) &&
                      std::none_of(name.begin(), name.end(), [](wchar_t c) { return c >= 0xE0 && c <= 0xFE; });
  auto it = folded ? table.find(name) : table.find(toUpper(name));
  return it == table.end() ? nullptr : it->second;
}

// ---- symbols ------------------------------------------------------------------
Value Interp::value(const Symbol& sym) const {
  if (&sym == symT().get()) return symT();
  auto it = values_.find(&sym);
  if (it != values_.end()) return it->second;
  if (auto b = findBuiltin(sym.name)) return std::make_shared<SubrObj>(b);
  if (findLispFunction(sym.name)) return std::make_shared<ExsubrObj>(sym.name);
  return nullptr;
}

bool Interp::isBound(const Symbol& sym) const { return values_.count(&sym) != 0; }

void Interp::setValue(const Symbol& sym, Value v) {
  if (&sym == symT().get()) fail(L"attempt to set a constant: T");
  values_[&sym] = std::move(v);
}

void Interp::unbind(const Symbol& sym) { values_.erase(&sym); }

Value Interp::value(std::wstring_view name) const { return value(*intern(name)); }
void Interp::setValue(std::wstring_view name, Value v) { setValue(*intern(name), std::move(v)); }

Interp::Bindings::~Bindings() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) in_.values_[it->first] = std::move(*it->second);
    else in_.values_.erase(it->first);
  }
}

void Interp::Bindings::bind(const Symbol& sym, Value v) {
  if (&sym == symT().get()) fail(L"attempt to set a constant: T");
  auto it = in_.values_.find(&sym);
  saved_.emplace_back(&sym, it == in_.values_.end() ? std::nullopt : std::optional<Value>(it->second));
  in_.values_[&sym] = std::move(v);
}

// ---- special forms ---------------------------------------------------------------
namespace {

using SpecialForm = Value (*)(Interp&, const Value& args);

std::vector<Value> formArgs(const Value& args) {
  std::vector<Value> items;
  if (!listItems(args, items)) fail(L"bad list: " + toText(args, true));
  return items;
}

Value sfQuote(Interp&, const Value& args) {
  auto a = formArgs(args);
  if (a.empty()) tooFewArgs();
  if (a.size() > 1) tooManyArgs();
  return a[0];
}

bool isLambdaList(const Value& v) { return isCons(v) && asCons(v).car == Value(intern(L"LAMBDA")); }

Value sfFunction(Interp& in, const Value& args) {
  auto a = formArgs(args);
  if (a.size() != 1) a.empty() ? tooFewArgs() : tooManyArgs();
  if (isLambdaList(a[0])) return in.eval(a[0]);
  if (isSymbol(a[0])) return in.functionOf(a[0]);
  return a[0];
}

Value sfSetq(Interp& in, const Value& args) {
  auto a = formArgs(args);
  if (a.empty() || a.size() % 2 != 0) tooFewArgs();
  Value last;
  for (std::size_t i = 0; i < a.size(); i += 2) {
    const Symbol& sym = argSym(a[i]);
    last = in.eval(a[i + 1]);
    in.setValue(sym, last);
  }
  return last;
}

Value sfDefun(Interp& in, const Value& args) {
  auto a = formArgs(args);
  if (a.size() < 2) tooFewArgs();
  const Symbol& name = argSym(a[0]);
  Value fn = makeUserFunction(name.name, a[1], cdr(cdr(args)));
  in.setValue(name, fn);
  return a[0];
}

Value sfLambda(Interp&, const Value& args) {
  if (!isCons(args)) tooFewArgs();
  return makeUserFunction(L"LAMBDA", asCons(args).car, asCons(args).cdr);
}

Value sfIf(Interp& in, const Value& args) {
  auto a = formArgs(args);
  if (a.size() < 2) tooFewArgs();
  if (a.size() > 3) tooManyArgs();
  if (truthy(in.eval(a[0]))) return in.eval(a[1]);
  return a.size() == 3 ? in.eval(a[2]) : nullptr;
}

Value sfCond(Interp& in, const Value& args) {
  for (const Value& clause : formArgs(args)) {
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
  while (truthy(in.eval(asCons(args).car))) {
    pollUserBreak();
    last = in.evalBody(asCons(args).cdr);
  }
  return last;
}

Value sfForeach(Interp& in, const Value& args) {
  auto a = formArgs(args);
  if (a.size() < 2) tooFewArgs();
  const Symbol& var = argSym(a[0]);
  const std::vector<Value> items = argList(in.eval(a[1]));
  const Value body = cdr(cdr(args));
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
  for (const Value& form : formArgs(args)) {
    if (!truthy(in.eval(form))) return nullptr;
  }
  return symT();
}

Value sfOr(Interp& in, const Value& args) {
  for (const Value& form : formArgs(args)) {
    if (truthy(in.eval(form))) return symT();
  }
  return nullptr;
}

const std::unordered_map<const Obj*, SpecialForm>& specialForms() {
  static const std::unordered_map<const Obj*, SpecialForm> forms = [] {
    std::unordered_map<const Obj*, SpecialForm> m;
    auto add = [&m](const wchar_t* name, SpecialForm f) { m[intern(name).get()] = f; };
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
    return m;
  }();
  return forms;
}

}  // namespace

Value makeUserFunction(std::wstring name, const Value& params, const Value& body) {
  auto fn = std::make_shared<UsubrObj>();
  fn->name = std::move(name);
  bool locals = false;
  const Obj* slash = intern(L"/").get();
  for (const Value& p : argList(params)) {
    if (p.get() == slash) {
      locals = true;
      continue;
    }
    if (!isSymbol(p) || p == symT()) badArgType(L"symbolp", p);
    auto sym = std::static_pointer_cast<const Symbol>(p);
    (locals ? fn->locals : fn->params).push_back(std::move(sym));
  }
  fn->body = body;
  return fn;
}

// ---- evaluation -------------------------------------------------------------------
Value Interp::eval(const Value& form) {
  if (!form) return nullptr;
  switch (form->type) {
    case Type::kSym:
      return value(symOf(form));
    case Type::kList:
      return evalCall(form);
    default:
      return form;
  }
}

Value Interp::evalBody(const Value& forms) {
  Value last;
  Value p = forms;
  while (isCons(p)) {
    last = eval(asCons(p).car);
    p = asCons(p).cdr;
  }
  return last;
}

Value Interp::functionOf(const Value& head) {
  if (isSymbol(head)) {
    const Symbol& sym = symOf(head);
    auto it = values_.find(&sym);
    if (it != values_.end() && (isFunction(it->second) || isLambdaList(it->second))) return it->second;
    if (auto b = findBuiltin(sym.name)) return std::make_shared<SubrObj>(b);
    if (findLispFunction(sym.name)) return std::make_shared<ExsubrObj>(sym.name);
    if (it != values_.end() && it->second) fail(L"bad function: " + toText(it->second, true));
    fail(L"no function definition: " + sym.name);
  }
  if (isCons(head)) {
    Value fn = eval(head);
    if (isFunction(fn) || isLambdaList(fn)) return fn;
    fail(L"bad function: " + toText(fn, true));
  }
  fail(L"bad function: " + toText(head, true));
}

Value Interp::evalCall(const Value& form) {
  DepthGuard guard(*this);
  try {
    pollUserBreak();
    const Value& head = asCons(form).car;
    if (isSymbol(head)) {
      const auto& forms = specialForms();
      auto sf = forms.find(head.get());
      if (sf != forms.end()) return sf->second(*this, asCons(form).cdr);
    }
    // A built-in the symbol does not shadow is called as it is, without a
    // function value made for the call (what functionOf would answer).
    std::shared_ptr<const Builtin> builtin;
    if (isSymbol(head)) {
      const Symbol& sym = symOf(head);
      auto it = values_.find(&sym);
      if (it == values_.end() || !(isFunction(it->second) || isLambdaList(it->second))) builtin = findBuiltin(sym.name);
    }
    Value fn = builtin ? nullptr : functionOf(head);
    Args args;
    Value p = asCons(form).cdr;
    while (isCons(p)) {
      args.push_back(eval(asCons(p).car));
      p = asCons(p).cdr;
    }
    if (p) fail(L"bad list: " + toText(form, true));
    return builtin ? builtin->fn(*this, args) : apply(fn, args);
  } catch (LispError& e) {
    if (!e.hasForm()) e.setForm(form);
    throw;
  }
}

Value Interp::apply(const Value& fn, const Args& args) {
  if (!fn) fail(L"bad function: nil");
  switch (fn->type) {
    case Type::kSubr:
      return static_cast<const SubrObj&>(*fn).builtin->fn(*this, args);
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
  // Only a regular file is read: a folder would read as nothing, and a
  // device such as /dev/zero would never end.
  std::error_code ec;
  const auto type = std::filesystem::status(path, ec).type();
  const wchar_t* why = type == std::filesystem::file_type::directory ? L": it is a folder"
                       : type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found
                           ? L""
                           : L": it is not a regular file";
  std::ifstream file;
  if (!*why) file.open(path, std::ios::binary);
  if (*why || !file) {
    EvalOutcome out;
    noteFailure(out, L"cannot open file: " + fromUtf8(path) + why, L"", 0, L"");
    return out;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  std::wstring text = fromUtf8(bytes.str());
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
