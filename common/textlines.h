#pragma once
// The lines of a text file from outside the drawing (an NC program, a
// table, a setting, a style or header file), read whole before the caller
// uses any: CStdioFile in text mode (CR LF reads as a line end, a last line
// without one counts, the ANSI code page), every character of a line kept.
//
// A NUL byte in such a file is damage (none of them holds one, and a line
// made from a C string would lose the rest at it): with NulLines::kRefuse
// the file is refused whole, as one that cannot be opened, after a line on
// the command line naming the file and the line (dv::nulByteMessage). A
// reader whose lines name things (a folder list) keeps such a line whole
// with NulLines::kKeep, for its caller to judge.

#include <vector>

#include "mfc/cfile.h"
#include "mfc/cstring.h"

namespace dv {

enum class NulLines { kRefuse, kKeep };

// Appends the file's lines to `lines`; false, nothing appended, when it
// cannot be opened (with `access`: CFile::modeRead, or modeReadWrite for a
// file about to be rewritten), is not a regular file, holds more than
// dv::kMaxTextFileBytes, or (kRefuse) holds a NUL byte.
bool ReadTextFileLines(const CString& path, std::vector<CString>& lines, UINT access = CFile::modeRead,
                       NulLines nul = NulLines::kRefuse);

}  // namespace dv
