#include "win/winpath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <mutex>
#include <vector>

#include "base/pathtext.h"
#include "base/strutil.h"

namespace dv {
namespace {

struct DriveTable {
  std::mutex mutex;
  std::array<std::string, 26> roots;  // empty: no such drive
  DriveTable() { reset(); }
  void reset() {
    for (auto& r : roots) r.clear();
    roots[L'C' - L'A'] = "/";
  }
};

DriveTable& drives() {
  static DriveTable table;
  return table;
}

int driveIndex(wchar_t letter) {
  if (letter >= L'a' && letter <= L'z') return letter - L'a';
  if (letter >= L'A' && letter <= L'Z') return letter - L'A';
  return -1;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of `dir` whose name equals `name` ignoring case; the smallest in
// ordinal order when several do. An entry whose name is not UTF-8 has no
// text (base/pathtext.h) and is never taken for another name.
std::optional<std::string> findNoCase(const std::string& dir, std::wstring_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    const std::optional<std::wstring> text = pathText(entry);
    if (!text || !equalsNoCase(*text, name)) continue;
    if (!best || entry < *best) best = entry;
  }
  ::closedir(d);
  return best;
}

}  // namespace

bool isPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::optional<FileSystemTop> fileSystemTop(const std::string& folder, const std::string& limit) {
  namespace fs = std::filesystem;
  struct stat here {};
  if (::stat(folder.c_str(), &here) != 0 || !S_ISDIR(here.st_mode)) return std::nullopt;
  std::error_code ec;
  fs::path top = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  const fs::path stop = limit.empty() ? fs::path() : fs::weakly_canonical(limit, ec);
  while (top.has_relative_path() && top != stop) {
    struct stat up {};
    if (::stat(top.parent_path().c_str(), &up) != 0 || up.st_dev != here.st_dev) break;
    top = top.parent_path();
  }
  return FileSystemTop{top.string(), static_cast<std::uint64_t>(here.st_dev)};
}

bool setDriveRoot(wchar_t letter, std::string root) {
  const int i = driveIndex(letter);
  if (i < 0) return false;
  std::lock_guard<std::mutex> lock(drives().mutex);
  drives().roots[static_cast<std::size_t>(i)] = std::move(root);
  return true;
}

std::optional<std::string> driveRoot(wchar_t letter) {
  const int i = driveIndex(letter);
  if (i < 0) return std::nullopt;
  std::lock_guard<std::mutex> lock(drives().mutex);
  const std::string& r = drives().roots[static_cast<std::size_t>(i)];
  if (r.empty()) return std::nullopt;
  return r;
}

void resetDriveRoots() {
  std::lock_guard<std::mutex> lock(drives().mutex);
  drives().reset();
}

std::optional<std::string> mapPath(std::wstring_view path) {
  if (path.empty()) return std::nullopt;
  std::string base;
  std::wstring_view rest = path;
  if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1])) return std::nullopt;
  if (path.size() >= 2 && path[1] == L':') {
    auto root = driveRoot(path[0]);
    if (!root) return std::nullopt;
    base = *root;
    rest = path.substr(2);
  } else if (isPathSeparator(path[0])) {
    base = "/";
    rest = path.substr(1);
  }

  std::vector<std::wstring_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || isPathSeparator(rest[i])) {
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.empty()) return base.empty() ? std::string(".") : base;

  std::string current = base;
  bool missing = false;  // a component was not found: the rest is kept as written
  for (std::wstring_view part : parts) {
    const std::string name = toUtf8(part);
    const std::string exact = join(current, name);
    if (missing || part == L"." || part == L".." || exists(exact)) {
      current = exact;
      continue;
    }
    if (auto found = findNoCase(current, part)) {
      current = join(current, *found);
    } else {
      current = exact;
      missing = true;
    }
  }
  if (isPathSeparator(path.back())) current += '/';
  return current;
}

}  // namespace dv
