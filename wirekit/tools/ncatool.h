#pragma once
// qev_atool: after each tool call of an NC program, the call of the next
// tool, so that a tool changer can fetch it while the current one works.
//
// The program is read as text lines; a line beginning with "(" is a
// comment; any other line holding the tool word (one letter, case kept) is
// a tool call, the tool being the word and the digits after it. When two
// consecutive lines begin with "N", the program is numbered: block numbers
// are taken off and, after the change, every block from the first numbered
// one to the last is numbered again from 1 with the width of the first
// block number. The file is replaced whole (win/safefile.h): a failed write
// keeps the old program.

#include <optional>
#include <string>
#include <vector>

namespace dv::wktools {

// The next-tool placements of modes 0 to 6; any other mode places nothing.
// `closing` is the entry after the last tool call: "" none, "FIRST" the
// first tool of the program, else the word as given (upper-cased by the
// caller). Works on the lines in memory, in time in proportion to them;
// polls the user's break at every line and answers nothing when it sees
// one.
std::optional<std::vector<std::wstring>> InsertNextToolCalls(const std::vector<std::wstring>& program, int mode,
                                                             const std::wstring& toolWord,
                                                             const std::wstring& closing);

}  // namespace dv::wktools
