/*
 * Keeps one process-wide session, built on first use, that the printing functions, the
 * scripted-answer queue and the message-box log share. acutPrintf formats through formatV and,
 * like acedPrompt, feeds transcriptWrite, which trims the transcript and forwards each piece to
 * the sink.
 */
#include "base/session.h"

#include <cstdarg>
#include <deque>

#include "base/resbuf.h"
#include "base/strutil.h"

namespace dv {
namespace {
struct Session {
  std::wstring transcript;
  std::function<void(std::wstring_view)> sink;
  std::deque<std::wstring> answers;
  std::vector<MessageBoxRecord> boxes;
};
Session& session() {
  static Session s;
  return s;
}
}  // namespace

void transcriptWrite(std::wstring_view text) {
  Session& s = session();
  s.transcript.append(text);
  // A long run (a back-plot prints every line) does not grow it without end.
  if (s.transcript.size() >= 2 * kTranscriptKeep) s.transcript.erase(0, s.transcript.size() - kTranscriptKeep);
  if (s.sink) s.sink(text);
}
const std::wstring& transcript() { return session().transcript; }
void transcriptClear() { session().transcript.clear(); }
void setTranscriptSink(std::function<void(std::wstring_view)> sink) { session().sink = std::move(sink); }

void pushAnswer(std::wstring answer) { session().answers.push_back(std::move(answer)); }
// First in, first out; an empty queue gives nullopt.
std::optional<std::wstring> popAnswer() {
  Session& s = session();
  if (s.answers.empty()) return std::nullopt;
  std::wstring a = std::move(s.answers.front());
  s.answers.pop_front();
  return a;
}
std::size_t answersLeft() { return session().answers.size(); }
void clearAnswers() { session().answers.clear(); }

const std::vector<MessageBoxRecord>& messageBoxes() { return session().boxes; }
void recordMessageBox(MessageBoxRecord record) { session().boxes.push_back(std::move(record)); }
void clearMessageBoxes() { session().boxes.clear(); }

void resetSession() {
  transcriptClear();
  clearAnswers();
  clearMessageBoxes();
}

}  // namespace dv

int acutPrintf(const ACHAR* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::wstring text = dv::formatV(format, ap);
  va_end(ap);
  dv::transcriptWrite(text);
  // The count is of wide characters after formatting.
  return static_cast<int>(text.size());
}

int acedPrompt(const ACHAR* text) {
  if (text) dv::transcriptWrite(text);
  return RTNORM;
}
