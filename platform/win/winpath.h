#pragma once
// Mapping Windows file names to the machine's paths. Every file call of the
// platform (CFile, CStdioFile, CFileFind, CopyFileW, _wfopen, ...) goes
// through mapPath.
//
// - "\" and "/" both separate components.
// - A drive "X:" maps to the root set for that letter. Only "C:" has one by
//   default ("/"); a path on a drive without a root does not exist. "C:foo"
//   is read as "C:\foo".
// - A path that begins with one separator is a path of the machine, from
//   its root; a path without a drive or leading separator is relative to
//   the current directory. A network path ("\\server\share") does not
//   exist.
// - Windows file names ignore case: a component that does not exist with
//   the exact case is looked up case-insensitively in its folder (the first
//   match in ordinal order when several differ only in case). Components
//   from the first one that does not exist at all on are kept as written,
//   so a file about to be created gets the case the caller gave.
// - "." and ".." are kept as components.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dv {

// The machine path (UTF-8) of a Windows file name, or nothing when the name
// cannot name a file here (an empty name, a drive without a root, a network
// path).
std::optional<std::string> mapPath(std::wstring_view windowsPath);

// The root folder of drive `letter` (A-Z, either case); an empty root takes
// the drive away. Answers false for a letter outside A-Z.
bool setDriveRoot(wchar_t letter, std::string root);
std::optional<std::string> driveRoot(wchar_t letter);
// Back to the default: only "C:" mapped, to "/".
void resetDriveRoots();

bool isPathSeparator(wchar_t c);

// The top of the file system a folder of this machine lies on, as a whole
// drive is to a Windows name: the highest folder above `folder` (itself
// included) reached through folders that are all on its file system,
// going no higher than `limit` when the walk comes to it (a drive's root).
// Paths are the machine's; the top is canonical (links followed). Nothing
// when `folder` is not a folder that exists.
struct FileSystemTop {
  std::string path;
  std::uint64_t device = 0;  // the file system's device number (st_dev)
};
std::optional<FileSystemTop> fileSystemTop(const std::string& folder, const std::string& limit = {});

}  // namespace dv
