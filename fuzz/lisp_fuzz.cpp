// The LISP evaluator under fuzzing: each input is a script evaluated in a
// fresh host (a new drawing, the modules built beside this program loaded)
// with a poll budget, so that loops end as if the user had pressed Ctrl-C.
// Whatever the script did, the drawing must still save and read back.
// Anything else (a crash, a sanitizer report, a drawing left unsavable) is
// a finding.
//
// Markutil's file tools act on real paths: the target works in a scratch
// folder of its own (the DORVANE install folder too), made at start, and
// drive C: is that folder. With DORVANE_FUZZ_EXAMPLES naming the examples
// folder, the scratch folder holds a copy of it as "examples" (its install
// folder is the DORVANE folder), and an input whose first line is
// "; drawing: NAME.dxf" runs on that example drawing, read from the copy
// (what a call writes beside its drawing, such as a plot, stays in the
// scratch folder), instead of a new one: the calls of the command reference
// then find the entities they work on.
//
// Every input starts from the scratch folder as it was made, so that a
// finding replays as it ran: what an input wrote, changed or removed there
// (an NC program rewritten, a list sorted, a file copied or deleted) is put
// back before the next one, from a copy of each file kept in memory.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/session.h"
#include "base/strutil.h"
#include "base/userbreak.h"
#include "db/dbdatabase.h"
#include "db/dxffile.h"
#include "editor/command.h"
#include "editor/docman.h"
#include "host/host.h"
#include "lisp/interp.h"
#include "win/winpath.h"

namespace {

// Polls (calls and loop turns) one input may make.
constexpr std::uint64_t kEvalBudget = 2000;

namespace fs = std::filesystem;

// The scratch folder as it was made: its folders, and its files with their
// bytes and permission bits. restore() makes the folder so again: anything
// else in it is removed, and a file that differs (read and compared, which
// for the few hundred kilobytes of the examples costs far less than an
// input's host) is written again. No input can make the comparison miss a
// change, as a check of sizes or times could within one clock tick.
class Scratch {
 public:
  bool keep(const fs::path& root) {
    root_ = root;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path rel = it->path().lexically_relative(root);
      const fs::file_status st = it->symlink_status(ec);
      if (fs::is_directory(st)) {
        folders_.insert(rel);
      } else if (fs::is_regular_file(st)) {
        Kept& k = files_[rel];
        if (!read(it->path(), k.bytes)) return false;
        k.perms = st.permissions();
      }
    }
    return !ec;
  }

  void restore() const {
    std::error_code ec;
    std::vector<fs::path> strays;
    std::set<fs::path> stale;
    for (fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      const fs::path rel = it->path().lexically_relative(root_);
      const fs::file_status st = it->symlink_status(ec);
      if (fs::is_directory(st) && folders_.count(rel)) continue;
      const auto kept = files_.find(rel);
      if (kept == files_.end() || !fs::is_regular_file(st)) {
        strays.push_back(it->path());
        if (fs::is_directory(st)) it.disable_recursion_pending();
        continue;
      }
      std::string now;
      if (st.permissions() != kept->second.perms || !read(it->path(), now) || now != kept->second.bytes)
        stale.insert(rel);
    }
    for (const fs::path& p : strays) fs::remove_all(p, ec);
    for (const fs::path& rel : folders_) fs::create_directories(root_ / rel, ec);
    for (const auto& [rel, kept] : files_) {
      const fs::path p = root_ / rel;
      if (!stale.count(rel) && fs::is_regular_file(fs::symlink_status(p, ec))) continue;
      fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
      const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0 || ::write(fd, kept.bytes.data(), kept.bytes.size()) != static_cast<ssize_t>(kept.bytes.size())) {
        std::fprintf(stderr, "lisp_fuzz: cannot restore %s\n", p.c_str());
        std::abort();
      }
      ::close(fd);
      fs::permissions(p, kept.perms, ec);
    }
  }

 private:
  struct Kept {
    std::string bytes;
    fs::perms perms = fs::perms::none;
  };

  static bool read(const fs::path& p, std::string& bytes) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    bytes.clear();
    char buf[1 << 16];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return n == 0;
  }

  fs::path root_;
  std::set<fs::path> folders_;
  std::map<fs::path, Kept> files_;
};

Scratch g_scratch;
std::vector<std::filesystem::path> g_modules;
// The scratch copy of the examples folder (empty without
// DORVANE_FUZZ_EXAMPLES).
std::filesystem::path g_examples;

// The example drawing an input names in its first line, or an empty path.
std::filesystem::path drawingOf(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kTag = "; drawing: ";
  if (g_examples.empty()) return {};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!text.starts_with(kTag)) return {};
  const std::string_view rest = text.substr(kTag.size());
  const std::string name(rest.substr(0, rest.find('\n')));
  // A plain file name of the examples folder, nothing that leads out of it.
  if (name.empty() || name.find('/') != std::string::npos || name.starts_with(".") || !name.ends_with(".dxf"))
    return {};
  std::error_code ec;
  const std::filesystem::path path = g_examples / name;
  return std::filesystem::is_regular_file(path, ec) ? path : std::filesystem::path();
}

[[noreturn]] void finding(const char* what, const std::wstring& message) {
  std::fprintf(stderr, "lisp_fuzz: %s: %s\n", what, dv::toUtf8(message).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  g_modules = dv::modulesIn(self.parent_path());
  // The modules stay mapped after the host closes them: their coverage
  // counters live in their code.
  for (const fs::path& m : g_modules) dlopen(m.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  const fs::path scratch = fs::temp_directory_path() / ("dorvane-lisp-fuzz-" + std::to_string(::getpid()));
  fs::path install = scratch / "install";
  if (const char* examples = std::getenv("DORVANE_FUZZ_EXAMPLES"); examples && *examples) {
    fs::create_directories(scratch, ec);
    if (!ec) fs::copy(fs::absolute(examples, ec), scratch / "examples", fs::copy_options::recursive, ec);
    g_examples = scratch / "examples";
    install = g_examples / "install";
  }
  if (!ec) fs::create_directories(install, ec);
  if (ec || !g_scratch.keep(scratch) || ::chdir(scratch.c_str()) != 0) {
    std::fprintf(stderr, "lisp_fuzz: cannot work in %s\n", scratch.c_str());
    std::exit(1);
  }
  setenv("DORVANE", install.c_str(), 1);
  dv::setDriveRoot(L'C', scratch.string());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_scratch.restore();
  dv::resetSession();
  std::wstring message;
  {
    dv::Host host;
    AcApDocument* doc = nullptr;
    if (const std::filesystem::path drawing = drawingOf(data, size); !drawing.empty()) {
      doc = host.openDrawing(drawing, message);
      if (!doc) finding("an example drawing does not read", message);
    }
    if (!doc) doc = host.newDrawing();
    for (const auto& m : g_modules) host.loadModule(m, message);
    dv::setBreakBudget(kEvalBudget);
    dv::lisp::evalText(dv::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)),
                       dv::lisp::OnError::kContinue);
    dv::setBreakBudget(0);
    dv::takeBreak();
    dv::cancelPendingCommand();
    std::string saved;
    if (dv::writeDxf(doc->database(), saved, &message) != Acad::eOk)
      finding("a script left a drawing that cannot be saved", message);
    std::unique_ptr<AcDbDatabase> back;
    if (dv::readDxf(saved, back, &message) != Acad::eOk) finding("a saved drawing does not read back", message);
  }
  dv::resetSession();
  return 0;
}
