#pragma once
// The headless session: what the host would show a person goes to the
// transcript, and what it would ask a person comes from a script of answers.
//
// Transcript: everything printed on the command line (acutPrintf, acedPrompt,
// princ, message boxes as "[box] text" lines). Tests read it; the dorvane
// program echoes it to standard output as it is written.
//
// Answers: a queue of words. Every request for a point, a keyword, an entity
// pick, a string, an Esc poll, a message-box answer or a dialog action takes
// the next word. With none left, a prompt answers as a cancel, a Yes/No box
// answers No, an OK box answers OK and an Esc poll answers "not pressed".
// Answer words: "x,y" or "x,y,z" for points, "" for Enter, "*cancel*" for
// Esc, "*esc*" for an Esc poll that fires, "yes"/"no"/"ok"/"cancel" for
// boxes, anything else as typed text or a keyword.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/acdefs.h"

// Printing on the command line: both write into the transcript.
// acutPrintf takes the framework printf dialect (base/strutil.h: %s a wide
// string); both answer as the host does (the count of characters, RTNORM).
int acutPrintf(const ACHAR* format, ...);
int acedPrompt(const ACHAR* text);

namespace dv {

// ---- transcript -----------------------------------------------------------
// The transcript keeps the newest text only: at least the last
// kTranscriptKeep characters (older text is dropped in batches, so it holds
// fewer than twice that); the sink sees every piece.
inline constexpr std::size_t kTranscriptKeep = std::size_t{1} << 20;
void transcriptWrite(std::wstring_view text);
const std::wstring& transcript();
void transcriptClear();
// A sink that sees every piece of text as it is written (the host's stdout).
void setTranscriptSink(std::function<void(std::wstring_view)> sink);

// ---- scripted answers -----------------------------------------------------
inline constexpr const wchar_t* kAnswerCancel = L"*cancel*";
inline constexpr const wchar_t* kAnswerEsc = L"*esc*";
void pushAnswer(std::wstring answer);
std::optional<std::wstring> popAnswer();
std::size_t answersLeft();
void clearAnswers();

// ---- message boxes ----------------------------------------------------------
struct MessageBoxRecord {
  std::wstring text;
  unsigned type = 0;  // MB_* flags as passed
  int answer = 0;     // IDOK, IDYES, ...
};
const std::vector<MessageBoxRecord>& messageBoxes();
void recordMessageBox(MessageBoxRecord record);
void clearMessageBoxes();

// Resets transcript, answers and message-box log (a test's fresh start).
void resetSession();

}  // namespace dv
