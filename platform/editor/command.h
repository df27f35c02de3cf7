#pragma once
// Driven commands: acedCommand and acedCmd, and the registry of the commands
// they can run.
//
// Names are normalised before lookup: case is ignored, leading "_" and "."
// (English name, built-in command) are dropped, and a leading "-" is kept, so
// "-LINETYPE" is its own command (the command-line form). "_.zoom", "Zoom"
// and ".ZOOM" all run ZOOM.
//
// The argument list is read as the command line would read it. A command
// name, then the command's own input; once a command has finished, the next
// item starts the next command ("" at that point repeats the previous
// command, as Enter does). Every command reads exactly the input sequences
// its callers send; any other item fails the call: acedCommand answers
// RTERROR, writes a line into the transcript naming the command and the item,
// and the command ends without changing anything. An unknown command fails
// the same way.
//
// A list that ends while a command still waits for input leaves the command
// pending (acedCommand answers RTNORM); the next call's items continue it. A
// call with no items (acedCommand(RTNONE)) cancels a pending command, as Esc
// does. dv::pendingCommand names a pending command so that the host can
// report one left over at the end of a LISP call.
//
// With CMDECHO not 0, each command that finishes (or fails) is echoed into
// the transcript as "\nCommand: NAME item item ...".
//
// A name that no editor command has runs the LISP command C:NAME of the
// current drawing, as typing it would: the editor knows nothing of LISP, so
// the interpreter registers the runner (dv::setLispCommandRunner). Such a
// command takes no input items; the next item starts the next command. It
// runs outside the editor's own command, so it may drive commands itself; a
// command it leaves waiting for input is cancelled when it returns.
//
// Writing a command: a handler reads its input through CommandInput and
// answers RTNORM when done, or in.status() when a read failed. Because a
// pending command runs again from its first item once more input arrives, a
// handler reads its whole input before it changes anything.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/adscodes.h"
#include "ge/gevec.h"

// Items as pairs (type code, value) ended by RTNONE or 0. Values: RTSTR a
// wide string; RTREAL, RTANG and RTORINT a double; RTSHORT and RTLONG an int;
// RTPOINT and RT3DPOINT a pointer to 3 doubles (z of an RTPOINT is 0);
// RTENAME and RTPICKS an ads_name; RTLB, RTLE, RTDOTE, RTNIL and RTT none. An
// unknown type code fails the call before anything runs.
int acedCommand(int rtype, ...);
int acedCmd(const resbuf* rbp);

namespace dv {

// One item of a command's input, copied out of the caller's list.
struct CommandItem {
  int type = RTNONE;
  std::wstring text;    // RTSTR
  double real = 0.0;    // RTREAL, RTANG, RTORINT
  std::int32_t integer = 0;  // RTSHORT, RTLONG
  AcGePoint3d point;    // RTPOINT, RT3DPOINT
  std::int64_t name[2] = {0, 0};  // RTENAME, RTPICKS
};
// The item as the command line would show it.
std::wstring commandItemText(const CommandItem& item);

// A handler's answer while its input is incomplete.
inline constexpr int kCommandNeedsInput = 1;

class CommandInput {
 public:
  CommandInput(std::wstring name, const std::vector<CommandItem>& items, std::size_t first);

  const std::wstring& name() const { return name_; }
  bool atEnd() const { return pos_ >= items_.size(); }
  // The next item, or null at the end.
  const CommandItem* peek() const { return atEnd() ? nullptr : &items_[pos_]; }
  // Whether the next item could be read by point() / real().
  bool nextIsPoint() const;
  bool nextIsReal() const;
  bool nextIsEnter() const;

  // Each reader takes the next item when it has the form asked for. Past the
  // last item the command waits for more input; an item of another form
  // fails the command, with `what` (the expected input) in the message.
  bool keyword(std::wstring& out, std::wstring_view keywordList, std::wstring_view what = L"an option keyword");
  bool enter(std::wstring_view what = L"Enter");  // "" ends input
  bool point(AcGePoint3d& out, std::wstring_view what = L"a point");  // a point or "x,y[,z]" text
  bool real(double& out, std::wstring_view what = L"a number");       // a number or number text
  bool text(std::wstring& out, std::wstring_view what = L"a string");  // any string item
  bool entity(std::int64_t out[2], std::wstring_view what = L"an entity");  // RTENAME
  bool selection(std::int64_t out[2], std::wstring_view what = L"a selection set");  // RTPICKS
  // Takes any one item as it is.
  bool any(CommandItem& out);
  // An object selection as the "Select objects:" prompt reads it: entity
  // names, selection sets and the word "L" (Last, kept as a string item), up
  // to the "" that ends it (taken, not kept). Which entities they stand for
  // is the command's business.
  bool objects(std::vector<CommandItem>& out, std::wstring_view what = L"objects or \"\" to end the selection");

  // Fails the command with the given message.
  int fail(std::wstring message);
  // What a handler answers after a failed read: kCommandNeedsInput or RTERROR.
  int status() const { return failed_ ? RTERROR : kCommandNeedsInput; }

  // For the dispatcher.
  std::size_t position() const { return pos_; }
  const std::wstring& message() const { return message_; }

 private:
  const CommandItem* take(std::wstring_view what);
  bool mismatch(std::wstring_view what);

  std::wstring name_;
  const std::vector<CommandItem>& items_;
  std::size_t pos_;
  bool failed_ = false;
  std::wstring message_;
};

using CommandHandler = std::function<int(CommandInput&)>;

std::wstring normaliseCommandName(std::wstring_view name);
// Adds a command (or replaces one of the same normalised name) and answers
// the handler it replaced, so a test can put it back.
CommandHandler registerCommand(std::wstring_view name, CommandHandler handler);
bool unregisterCommand(std::wstring_view name);
bool isCommand(std::wstring_view name);

// Registers a command when the library loads: a file that implements a
// command holds one of these at namespace scope.
struct CommandRegistration {
  CommandRegistration(const wchar_t* name, CommandHandler handler) { registerCommand(name, std::move(handler)); }
};

// Runs the LISP command C:NAME of the current drawing (name normalised, so
// "TES" for C:TES). Answers RTNORM when it ran, RTERROR when it failed (the
// runner puts the reason on the transcript), RTNONE when the drawing has no
// such command.
using LispCommandRunner = std::function<int(const std::wstring& name)>;
// Sets the runner (an empty one: names no editor command has are unknown);
// answers the one it replaced.
LispCommandRunner setLispCommandRunner(LispCommandRunner runner);

// The finished and failed commands, in order: the newest ones, at least the
// last kCommandLogKeep (older ones are dropped in batches, so the log holds
// fewer than twice that many).
inline constexpr std::size_t kCommandLogKeep = 4096;
struct CommandRecord {
  std::wstring name;                // normalised
  std::vector<CommandItem> items;   // the command's input
  int status = RTNORM;              // RTNORM or RTERROR
};
const std::vector<CommandRecord>& commandLog();
void clearCommandLog();

// The command waiting for input ("" when none).
std::wstring pendingCommand();
// Cancels a pending command (the host does this at the end of a LISP call).
void cancelPendingCommand();
// Drops a pending command silently, empties the log and forgets the
// previous command (a test's fresh start).
void resetCommandState();

}  // namespace dv
