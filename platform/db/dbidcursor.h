#pragma once
// dv::IdListCursor: the position of an iterator in an owner's list of ids (a
// symbol table's records, a block's entities, a 2D polyline's vertices).
//
// The cursor keeps the owner's id and looks its list up at every call, so an
// iterator stays safe after the owner is closed: ids added meanwhile come
// last, and once the owner is gone the cursor is done. Erased ids are passed
// over wherever a call is asked to skip them.

#include <vector>

#include "db/dbid.h"

namespace dv {

class IdListCursor {
 public:
  // The owner's list of ids, or null when owner is not such an object.
  using ListOf = const std::vector<AcDbObjectId>* (*)(AcDbObjectId owner);

  IdListCursor(AcDbObjectId owner, ListOf listOf) : owner_(owner), listOf_(listOf) {}

  // To the first id (the last with atBeginning false), then past erased ids
  // in that direction when skipErased is set.
  void start(bool atBeginning, bool skipErased);
  bool done() const;
  // One id on (back with forward false), then past erased ids the same way.
  void step(bool forward, bool skipErased);
  // The id at the position; null when done.
  AcDbObjectId id() const;
  // To the position of id; eInvalidInput when the owner or id is not there.
  Acad::ErrorStatus seek(AcDbObjectId id);

 private:
  const std::vector<AcDbObjectId>* ids() const { return listOf_(owner_); }
  void skipErased(bool forward);

  AcDbObjectId owner_;
  ListOf listOf_;
  long index_ = 0;
};

}  // namespace dv
