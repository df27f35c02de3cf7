#pragma once
// NC programs and other text files: replacing a text throughout a program
// (qev_chtool) or inside one tool's section (qev_chtoolsfq), and joining
// files (qev_caddfile).
//
// Files are read as lines (dv::ReadTextFileLines, common/textlines.h: text
// mode, the ANSI code page, a file holding a NUL byte refused). A rewrite puts the kept lines back
// with CR LF between them and none after the last; an output of
// qev_caddfile ends every line with CR LF. Every file written is replaced
// whole (win/safefile.h): the contents go to a temporary file beside it,
// renamed over it once complete, so a failed write leaves the old file
// byte for byte.

#include <string>
#include <vector>

#include "mfc/cstring.h"

namespace cutshape {

// Replaces the file by the lines (each followed by CR LF when lineEndAfterLast,
// else the last without one); false, with why filled, on failure.
bool ReplaceTextFile(const CString& path, const std::vector<CString>& lines, bool lineEndAfterLast, std::string& why);

// The replace tools' work on lines: true when a replacement was made and
// the lines are to be written back.
bool ChangeToolLines(std::vector<CString>& lines, const CString& oldText, const CString& newText);
bool ChangeToolSectionLines(std::vector<CString>& lines, const CString& tag, const CString& oldText,
                            const CString& newText);

}  // namespace cutshape
