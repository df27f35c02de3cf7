#pragma once
// Text files of the sheet, NC and search tools: reading a text file as
// lines (text mode, the ANSI code page), writing one whole (CR LF line ends,
// the ANSI code page) through the platform's safe replacement, and the
// paths of files in the install folder.

#include <string>
#include <vector>

#include "mfc/cstring.h"

namespace dv::wktools {

// What a reader does with a line that holds a NUL byte: refuse the file
// (NC programs and tables, which never hold one), or keep the line whole.
enum class NulLines { kRefuse, kKeep };

// Appends the lines of a text file (CStdioFile rules: CR LF reads as a line
// end, a last line without one counts), every character of a line kept;
// false, nothing appended, when it cannot be opened (for reading and
// writing with forWrite, as a file about to be rewritten), is not a regular
// file or holds more than dv::kMaxTextFileBytes, and with NulLines::kRefuse
// when a line holds a NUL byte: the command line then names the file and
// the line (dv::nulByteMessage).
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
