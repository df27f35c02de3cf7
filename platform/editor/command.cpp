#include "editor/command.h"

#include <cstdarg>
#include <exception>
#include <map>

#include "base/session.h"
#include "base/strutil.h"
#include "editor/inputwords.h"
#include "editor/keywords.h"
#include "editor/sysvars.h"

namespace dv {
namespace {

struct CommandState {
  std::map<std::wstring, CommandHandler> commands;
  std::vector<CommandRecord> log;
  std::wstring pendingName;
  std::vector<CommandItem> pendingItems;
  std::wstring lastCommand;
  bool running = false;
  LispCommandRunner lispRunner;
};

CommandState& state() {
  static CommandState s;
  return s;
}

std::wstring quoted(const CommandItem& item) {
  if (item.type == RTSTR) return L"\"" + item.text + L"\"";
  return commandItemText(item);
}

void echo(const std::wstring& name, const std::vector<CommandItem>& items) {
  if (sysVarShort(L"CMDECHO") == 0) return;
  std::wstring line = L"\nCommand: " + name;
  for (const CommandItem& item : items) line += L" " + commandItemText(item);
  transcriptWrite(line);
}

void finish(const std::wstring& name, std::vector<CommandItem> items, int status) {
  echo(name, items);
  // The oldest half goes once the log holds twice what it keeps: a long run
  // (a back-plot redraws after every line) does not grow it without end.
  std::vector<CommandRecord>& log = state().log;
  log.push_back({name, std::move(items), status});
  if (log.size() >= 2 * kCommandLogKeep) log.erase(log.begin(), log.end() - static_cast<std::ptrdiff_t>(kCommandLogKeep));
}

bool readItem(int type, const resbuf* rb, CommandItem& item) {
  item.type = type;
  switch (type) {
    case RTSTR:
      item.text = rb->resval.rstring ? rb->resval.rstring : L"";
      return true;
    case RTREAL:
    case RTANG:
    case RTORINT:
      item.real = rb->resval.rreal;
      return true;
    case RTSHORT:
      item.integer = rb->resval.rint;
      return true;
    case RTLONG:
      item.integer = rb->resval.rlong;
      return true;
    case RTPOINT:
    case RT3DPOINT:
      item.point.set(rb->resval.rpoint[0], rb->resval.rpoint[1], type == RTPOINT ? 0.0 : rb->resval.rpoint[2]);
      return true;
    case RTENAME:
    case RTPICKS:
      item.name[0] = rb->resval.rlname[0];
      item.name[1] = rb->resval.rlname[1];
      return true;
    case RTLB:
    case RTLE:
    case RTDOTE:
    case RTNIL:
    case RTT:
      return true;
    default:
      return false;
  }
}

int failCall(const std::wstring& message) {
  transcriptWrite(L"\n" + message);
  return RTERROR;
}

// The LISP command of that name, run outside the editor's own command (see
// the header); RTNONE when there is none.
int runLispCommand(const std::wstring& name) {
  CommandState& s = state();
  if (!s.lispRunner) return RTNONE;
  LispCommandRunner runner = s.lispRunner;
  const int status = runner(name);
  cancelPendingCommand();
  return status;
}

// Runs the items, continuing a pending command first.
int run(std::vector<CommandItem> items) {
  CommandState& s = state();
  if (s.running) return failCall(L"acedCommand: a command is already running.");
  if (items.empty()) {
    if (!s.pendingName.empty()) cancelPendingCommand();
    return RTNORM;
  }
  std::wstring current;
  if (!s.pendingName.empty()) {
    current = std::move(s.pendingName);
    items.insert(items.begin(), std::make_move_iterator(s.pendingItems.begin()),
                 std::make_move_iterator(s.pendingItems.end()));
    s.pendingName.clear();
    s.pendingItems.clear();
  }
  std::size_t pos = 0;
  while (pos < items.size() || !current.empty()) {
    if (current.empty()) {
      const CommandItem& head = items[pos];
      if (head.type != RTSTR) return failCall(L"Unknown command " + quoted(head) + L".");
      ++pos;
      if (head.text.empty()) {
        // Enter at the command prompt repeats the previous command.
        if (s.lastCommand.empty()) continue;
        current = s.lastCommand;
      } else {
        current = normaliseCommandName(head.text);
      }
      if (!s.commands.count(current)) {
        const int status = runLispCommand(current);
        if (status == RTNONE) {
          finish(current, {}, RTERROR);
          return failCall(L"Unknown command \"" + toUpper(head.text.empty() ? current : head.text) + L"\".");
        }
        s.lastCommand = current;
        finish(current, {}, status);
        if (status != RTNORM) return failCall(current + L": failed.");
        current.clear();
        continue;
      }
    }
    const std::size_t start = pos;
    CommandHandler handler = s.commands[current];
    CommandInput in(current, items, start);
    int status;
    s.running = true;
    try {
      status = handler(in);
    } catch (const std::exception& e) {
      status = in.fail(L"failed: " + fromUtf8(e.what()));
    }
    s.running = false;
    if (status == kCommandNeedsInput) {
      s.pendingName = current;
      s.pendingItems.assign(items.begin() + static_cast<std::ptrdiff_t>(start), items.end());
      return RTNORM;
    }
    const std::size_t end = status == RTNORM ? in.position() : items.size();
    std::vector<CommandItem> own(items.begin() + static_cast<std::ptrdiff_t>(start),
                                 items.begin() + static_cast<std::ptrdiff_t>(std::max(end, start)));
    s.lastCommand = current;
    if (status != RTNORM) {
      finish(current, std::move(own), RTERROR);
      return failCall(in.message().empty() ? current + L": failed." : in.message());
    }
    finish(current, std::move(own), RTNORM);
    pos = end;
    current.clear();
  }
  return RTNORM;
}

}  // namespace

std::wstring commandItemText(const CommandItem& item) {
  switch (item.type) {
    case RTSTR:
      return item.text;
    case RTREAL:
    case RTANG:
    case RTORINT:
      return numberText(item.real);
    case RTSHORT:
    case RTLONG:
      return std::to_wstring(item.integer);
    case RTPOINT:
      return numberText(item.point.x) + L',' + numberText(item.point.y);
    case RT3DPOINT:
      return pointText(item.point);
    case RTENAME:
      return dv::format(L"<Entity name: %llx>", static_cast<unsigned long long>(item.name[0]));
    case RTPICKS:
      return dv::format(L"<Selection set: %llx>", static_cast<unsigned long long>(item.name[0]));
    case RTLB:
      return L"(";
    case RTLE:
      return L")";
    case RTDOTE:
      return L".";
    case RTNIL:
      return L"nil";
    case RTT:
      return L"T";
    default:
      return L"?";
  }
}

// ---- CommandInput -----------------------------------------------------------

CommandInput::CommandInput(std::wstring name, const std::vector<CommandItem>& items, std::size_t first)
    : name_(std::move(name)), items_(items), pos_(first) {}

bool CommandInput::nextIsPoint() const {
  const CommandItem* it = peek();
  if (!it) return false;
  return it->type == RTPOINT || it->type == RT3DPOINT || (it->type == RTSTR && parsePointWord(it->text));
}

bool CommandInput::nextIsReal() const {
  const CommandItem* it = peek();
  if (!it) return false;
  return it->type == RTREAL || it->type == RTSHORT || it->type == RTLONG || (it->type == RTSTR && parseNumberWord(it->text));
}

bool CommandInput::nextIsEnter() const {
  const CommandItem* it = peek();
  return it && it->type == RTSTR && it->text.empty();
}

const CommandItem* CommandInput::take(std::wstring_view) {
  if (failed_ || atEnd()) return nullptr;
  return &items_[pos_];
}

bool CommandInput::mismatch(std::wstring_view what) {
  fail(name_ + L": expected " + std::wstring(what) + L", got " + quoted(items_[pos_]) + L".");
  return false;
}

bool CommandInput::keyword(std::wstring& out, std::wstring_view keywordList, std::wstring_view what) {
  const CommandItem* it = take(what);
  if (!it) return false;
  if (it->type == RTSTR) {
    if (auto k = KeywordList(keywordList).match(it->text)) {
      out = *k;
      ++pos_;
      return true;
    }
  }
  return mismatch(what);
}

bool CommandInput::enter(std::wstring_view what) {
  const CommandItem* it = take(what);
  if (!it) return false;
  if (it->type == RTSTR && it->text.empty()) {
    ++pos_;
    return true;
  }
  return mismatch(what);
}

bool CommandInput::point(AcGePoint3d& out, std::wstring_view what) {
  const CommandItem* it = take(what);
  if (!it) return false;
  if (it->type == RTPOINT || it->type == RT3DPOINT) {
    out = it->point;
    ++pos_;
    return true;
  }
  if (it->type == RTSTR) {
    if (auto p = parsePointWord(it->text)) {
      out = *p;
      ++pos_;
      return true;
    }
  }
  return mismatch(what);
}

bool CommandInput::real(double& out, std::wstring_view what) {
  const CommandItem* it = take(what);
  if (!it) return false;
  switch (it->type) {
    case RTREAL:
    case RTANG:
    case RTORINT:
      out = it->real;
      ++pos_;
      return true;
    case RTSHORT:
    case RTLONG:
      out = it->integer;
      ++pos_;
      return true;
    case RTSTR:
      if (auto v = parseNumberWord(it->text)) {
        out = *v;
        ++pos_;
        return true;
      }
      break;
    default:
      break;
  }
  return mismatch(what);
}

bool CommandInput::text(std::wstring& out, std::wstring_view what) {
  const CommandItem* it = take(what);
  if (!it) return false;
  if (it->type != RTSTR) return mismatch(what);
  out = it->text;
  ++pos_;
  return true;
}

bool CommandInput::entity(std::int64_t out[2], std::wstring_view what) {
  const CommandItem* it = take(what);
  if (!it) return false;
  if (it->type != RTENAME) return mismatch(what);
  out[0] = it->name[0];
  out[1] = it->name[1];
  ++pos_;
  return true;
}

bool CommandInput::selection(std::int64_t out[2], std::wstring_view what) {
  const CommandItem* it = take(what);
  if (!it) return false;
  if (it->type != RTPICKS) return mismatch(what);
  out[0] = it->name[0];
  out[1] = it->name[1];
  ++pos_;
  return true;
}

bool CommandInput::any(CommandItem& out) {
  const CommandItem* it = take(L"input");
  if (!it) return false;
  out = *it;
  ++pos_;
  return true;
}

bool CommandInput::objects(std::vector<CommandItem>& out, std::wstring_view what) {
  out.clear();
  for (;;) {
    const CommandItem* it = take(what);
    if (!it) return false;
    if (it->type == RTSTR && it->text.empty()) {
      ++pos_;
      return true;
    }
    const bool last = it->type == RTSTR && KeywordList(L"Last").match(it->text);
    if (it->type != RTENAME && it->type != RTPICKS && !last) return mismatch(what);
    out.push_back(*it);
    ++pos_;
  }
}

int CommandInput::fail(std::wstring message) {
  if (!failed_) {
    failed_ = true;
    message_ = std::move(message);
  }
  return RTERROR;
}

// ---- registry -----------------------------------------------------------------

std::wstring normaliseCommandName(std::wstring_view name) {
  std::size_t i = 0;
  while (i < name.size() && (name[i] == L'_' || name[i] == L'.')) ++i;
  return toUpper(name.substr(i));
}

CommandHandler registerCommand(std::wstring_view name, CommandHandler handler) {
  CommandHandler& slot = state().commands[normaliseCommandName(name)];
  CommandHandler previous = std::move(slot);
  slot = std::move(handler);
  return previous;
}

bool unregisterCommand(std::wstring_view name) { return state().commands.erase(normaliseCommandName(name)) > 0; }

LispCommandRunner setLispCommandRunner(LispCommandRunner runner) {
  LispCommandRunner previous = std::move(state().lispRunner);
  state().lispRunner = std::move(runner);
  return previous;
}

bool isCommand(std::wstring_view name) { return state().commands.count(normaliseCommandName(name)) > 0; }

const std::vector<CommandRecord>& commandLog() { return state().log; }
void clearCommandLog() { state().log.clear(); }

std::wstring pendingCommand() { return state().pendingName; }

void cancelPendingCommand() {
  CommandState& s = state();
  if (s.pendingName.empty()) return;
  s.pendingName.clear();
  s.pendingItems.clear();
  transcriptWrite(L"\n*Cancel*");
}

void resetCommandState() {
  CommandState& s = state();
  s.pendingName.clear();
  s.pendingItems.clear();
  s.lastCommand.clear();
  s.log.clear();
}

}  // namespace dv

int acedCmd(const resbuf* rbp) {
  std::vector<dv::CommandItem> items;
  for (const resbuf* rb = rbp; rb && rb->restype != RTNONE; rb = rb->rbnext) {
    dv::CommandItem item;
    if (!dv::readItem(rb->restype, rb, item))
      return dv::failCall(L"acedCmd: an item of type " + std::to_wstring(rb->restype) + L" cannot be command input.");
    items.push_back(std::move(item));
  }
  return dv::run(std::move(items));
}

int acedCommand(int rtype, ...) {
  va_list ap;
  va_start(ap, rtype);
  std::vector<dv::CommandItem> items;
  for (int type = rtype; type != RTNONE && type != 0; type = va_arg(ap, int)) {
    resbuf rb{};
    switch (type) {
      case RTSTR: {
        const ACHAR* s = va_arg(ap, const ACHAR*);
        rb.resval.rstring = const_cast<ACHAR*>(s);
        break;
      }
      case RTREAL:
      case RTANG:
      case RTORINT:
        rb.resval.rreal = va_arg(ap, double);
        break;
      case RTSHORT:
        rb.resval.rint = static_cast<short>(va_arg(ap, int));
        break;
      case RTLONG:
        rb.resval.rlong = static_cast<std::int32_t>(va_arg(ap, int));
        break;
      case RTPOINT:
      case RT3DPOINT: {
        const ads_real* p = va_arg(ap, const ads_real*);
        if (!p) {
          va_end(ap);
          return dv::failCall(L"acedCommand: a null point.");
        }
        rb.resval.rpoint[0] = p[0];
        rb.resval.rpoint[1] = p[1];
        rb.resval.rpoint[2] = type == RTPOINT ? 0.0 : p[2];
        break;
      }
      case RTENAME:
      case RTPICKS: {
        const std::int64_t* n = va_arg(ap, const std::int64_t*);
        if (!n) {
          va_end(ap);
          return dv::failCall(L"acedCommand: a null name.");
        }
        rb.resval.rlname[0] = n[0];
        rb.resval.rlname[1] = n[1];
        break;
      }
      default:
        break;
    }
    dv::CommandItem item;
    if (!dv::readItem(type, &rb, item)) {
      va_end(ap);
      return dv::failCall(L"acedCommand: an item of type " + std::to_wstring(type) + L" cannot be command input.");
    }
    items.push_back(std::move(item));
  }
  va_end(ap);
  return dv::run(std::move(items));
}
