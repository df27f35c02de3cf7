#pragma once
// Text files of the sheet, NC and search tools: reading a text file as
// lines (text mode, the ANSI code page), writing one whole (CR LF line ends,
// the ANSI code page) through the platform's safe replacement, and the
// paths of files in the install folder.

#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "textlines.h"

namespace dv::wktools {

// dv::ReadTextFileLines (textlines.h) as wide strings: the lines appended,
// the file opened for reading and writing with forWrite (a file about to
// be rewritten).
bool ReadTextLines(const CString& windowsPath, std::vector<std::wstring>& lines, bool forWrite = false,
                   NulLines nul = NulLines::kRefuse);

// Replaces the file with the lines, each followed by CR LF. The old file
// stays whole, and no temporary file is left, when any write fails.
bool WriteTextLines(const CString& windowsPath, const std::vector<std::wstring>& lines);

// The message box of a tool that needs the install folder when DORVANE
// names none.
inline constexpr const wchar_t* kNoInstallFolder = L"The environment variable DORVANE does not name the install folder.";

// The install folder: DORVANE read into 255 characters, trailing spaces,
// then backslashes, then slashes trimmed; empty when unset.
CString InstallFolder();

}  // namespace dv::wktools
