#pragma once
// The C runtime's file calls that take wide Windows file names, and the
// text mode that the runtime gives a stream.
//
// Text mode (the default of _wfopen, "t" in the mode, and CStdioFile
// without typeBinary): "\n" is written as CR LF; reading, CR LF comes back
// as "\n" (a CR not followed by LF stays), and a Ctrl-Z byte (0x1A) ends the
// input. Binary mode ("b") passes bytes unchanged. Positions (ftell,
// fseek) are byte offsets in the file, also while a text stream holds
// input it has read ahead.

#include <cstdio>

#include "win/wintypes.h"

// mode: "r", "w", "a", each optionally with "+" and "t" or "b". Answers
// null with errno set when the file cannot be opened (EACCES for a
// folder) or the mode is not one of these.
FILE* _wfopen(const wchar_t* fileName, const wchar_t* mode);
// Removes a file (not a folder): 0, or -1 with errno set.
int _wremove(const wchar_t* fileName);

namespace dv {
// A stream over an open file descriptor, which the stream owns (fclose
// closes it). `text` selects text mode as above.
FILE* streamFromFd(int fd, bool readable, bool writable, bool text);
}  // namespace dv
