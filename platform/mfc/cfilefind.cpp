#include "mfc/cfilefind.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/pathtext.h"
#include "base/strutil.h"
#include "win/winpath.h"

namespace {

// Windows wildcard match, ignoring case: "*" any run, "?" one character.
bool matches(std::wstring_view pattern, std::wstring_view name) {
  if (pattern == L"*.*" || pattern == L"*") return true;
  const std::wstring p = dv::toUpper(pattern);
  const std::wstring n = dv::toUpper(name);
  std::size_t pi = 0, ni = 0, starP = std::wstring::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == L'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == L'*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::wstring::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == L'*') ++pi;
  return pi == p.size();
}

bool hasWildcards(std::wstring_view s) { return s.find_first_of(L"*?") != std::wstring_view::npos; }

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

BOOL CFileFind::FindFile(LPCTSTR pattern, DWORD) {
  Close();
  const std::wstring full = (pattern && *pattern) ? pattern : L"*.*";
  std::size_t cut = full.find_last_of(L"\\/");
  if (cut == std::wstring::npos && full.size() >= 2 && full[1] == L':') cut = 1;
  root_ = cut == std::wstring::npos ? std::wstring() : full.substr(0, cut + 1);
  const std::wstring last = cut == std::wstring::npos ? full : full.substr(cut + 1);
  if (last.empty()) return FALSE;

  std::string folder;
  if (!root_.empty()) {
    const auto mapped = dv::mapPath(root_);
    if (!mapped) return FALSE;
    folder = *mapped;
  }

  if (!hasWildcards(last)) {
    // One entry, found ignoring case through the path mapping.
    const auto mapped = dv::mapPath(root_ + last);
    struct stat st;
    if (!mapped || ::stat(mapped->c_str(), &st) != 0) return FALSE;
    const std::size_t slash = mapped->find_last_of('/');
    const std::string stored = slash == std::string::npos ? *mapped : mapped->substr(slash + 1);
    entries_.push_back({stored.empty() ? last : dv::fromUtf8(stored), S_ISDIR(st.st_mode)});
    return TRUE;
  }

  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return FALSE;
  const bool matchesAll = last == L"*" || last == L"*.*";
  std::vector<Entry> dotEntries, names;
  while (const dirent* e = ::readdir(d)) {
    // A name that is not UTF-8 has no text that names the file again
    // (base/pathtext.h): it is not listed.
    const std::optional<std::wstring> text = dv::pathText(e->d_name);
    if (!text) continue;
    const std::wstring& name = *text;
    const bool dots = name == L"." || name == L"..";
    if (dots ? !matchesAll : !matches(last, name)) continue;
    const bool dir = isDirectory(joinPath(folder.empty() ? "." : folder, e->d_name));
    (dots ? dotEntries : names).push_back({name, dir});
  }
  ::closedir(d);
  std::sort(dotEntries.begin(), dotEntries.end(),
            [](const Entry& a, const Entry& b) { return a.name.size() < b.name.size(); });
  std::sort(names.begin(), names.end(), [](const Entry& a, const Entry& b) {
    const std::wstring ua = dv::toUpper(a.name), ub = dv::toUpper(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  entries_ = std::move(dotEntries);
  entries_.insert(entries_.end(), names.begin(), names.end());
  return entries_.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (index_ + 1 >= static_cast<int>(entries_.size())) return FALSE;
  ++index_;
  return index_ + 1 < static_cast<int>(entries_.size()) ? TRUE : FALSE;
}

void CFileFind::Close() {
  entries_.clear();
  root_.clear();
  index_ = -1;
}

const CFileFind::Entry* CFileFind::current() const {
  if (index_ < 0 || index_ >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[static_cast<std::size_t>(index_)];
}

CString CFileFind::GetFileName() const {
  const Entry* e = current();
  return e ? CString(e->name) : CString();
}

CString CFileFind::GetFilePath() const {
  const Entry* e = current();
  return e ? CString(root_ + e->name) : CString();
}

BOOL CFileFind::IsDirectory() const {
  const Entry* e = current();
  return e && e->directory ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const {
  const Entry* e = current();
  return e && (e->name == L"." || e->name == L"..") ? TRUE : FALSE;
}
