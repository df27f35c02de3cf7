#pragma once
// AfxMessageBox: a message box, answered by the session's script.
//
// The box is recorded in the session's message-box log (text, type,
// answer) and written to the transcript as a line "[box] text".
// - A box with only an OK button (MB_OK) answers IDOK and takes no answer
//   word from the script.
// - A box with a choice takes the next answer word: "yes", "no", "ok",
//   "cancel", "abort", "retry" or "ignore" (any case) picks that button
//   when the box has it; "*cancel*" picks Cancel. A word that names no
//   button of the box, or no word left, gives the box's way out: No for
//   Yes/No, Cancel for the boxes that have it, Abort for
//   Abort/Retry/Ignore.

#include "win/wintypes.h"

int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
