#include "db/dbidcursor.h"

namespace dv {

void IdListCursor::skipErased(bool forward) {
  const auto* v = ids();
  if (!v) return;
  const long n = static_cast<long>(v->size());
  while (index_ >= 0 && index_ < n && (*v)[static_cast<std::size_t>(index_)].isErased()) index_ += forward ? 1 : -1;
}

void IdListCursor::start(bool atBeginning, bool skipErasedIds) {
  const auto* v = ids();
  index_ = atBeginning || !v ? 0 : static_cast<long>(v->size()) - 1;
  if (skipErasedIds) skipErased(atBeginning);
}

bool IdListCursor::done() const {
  const auto* v = ids();
  return !v || index_ < 0 || index_ >= static_cast<long>(v->size());
}

void IdListCursor::step(bool forward, bool skipErasedIds) {
  if (done()) return;
  index_ += forward ? 1 : -1;
  if (skipErasedIds) skipErased(forward);
}

AcDbObjectId IdListCursor::id() const { return done() ? AcDbObjectId() : (*ids())[static_cast<std::size_t>(index_)]; }

Acad::ErrorStatus IdListCursor::seek(AcDbObjectId id) {
  const auto* v = ids();
  if (!v) return Acad::eInvalidInput;
  for (std::size_t i = 0; i < v->size(); ++i)
    if ((*v)[i] == id) {
      index_ = static_cast<long>(i);
      return Acad::eOk;
    }
  return Acad::eInvalidInput;
}

}  // namespace dv
