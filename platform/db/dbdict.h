#pragma once
// Dictionaries (named objects) and groups.
//
// AcDbDictionary maps names to objects it owns. Names are compared
// case-insensitively and keep their case; entries keep the order they were
// set. Lookups and iterators leave out entries whose object is erased.
// setAt adds an object that is not in a database (it comes back open for
// write), or stores one that is; a name already used is taken over and the
// object it named is erased. remove() takes the entry out without erasing
// the object (its owner becomes null).
//
// AcDbGroup: a named list of entity ids (kept in the named-object
// dictionary's ACAD_GROUP dictionary). allEntityIds leaves out erased and
// stale members.
//
// Filing (db/dbfields.h). A dictionary files 281 (how clashing names merge)
// and its live entries as 3 (name) and 350 (object); it takes entries only
// from a drawing file (ADS lists name no objects to own). A group files 300
// (description), 70 (anonymous), 71 (selectable) and its live members as
// 340. Groups neither class interprets are kept (db/dbobject.h).

#include <string>
#include <vector>

#include "db/dbfields.h"
#include "db/dbobject.h"

class AcDbDictionaryIterator;

class AcDbDictionary : public AcDbObject {
  DV_RX_DECLARE(AcDbDictionary)
  DV_DECLARE_FIELDS
 public:
  AcDbDictionary() = default;

  Acad::ErrorStatus getAt(const ACHAR* name, AcDbObject*& obj, AcDb::OpenMode mode) const;
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id) const;
  Acad::ErrorStatus nameAt(AcDbObjectId id, ACHAR*& name) const;
  bool has(const ACHAR* name) const;
  bool has(AcDbObjectId id) const;
  int numEntries() const;
  Acad::ErrorStatus setAt(const ACHAR* name, AcDbObject* obj, AcDbObjectId& id);
  Acad::ErrorStatus remove(const ACHAR* name);
  Acad::ErrorStatus remove(const ACHAR* name, AcDbObjectId& id);
  Acad::ErrorStatus remove(AcDbObjectId id);
  Acad::ErrorStatus setName(const ACHAR* oldName, const ACHAR* newName);
  AcDbDictionaryIterator* newIterator() const;
  // Every entry in order, erased objects included.
  const std::vector<std::pair<std::wstring, AcDbObjectId>>& entries() const { return entries_; }

 private:
  int indexOf(const ACHAR* name) const;
  std::vector<std::pair<std::wstring, AcDbObjectId>> entries_;
  int mergeStyle_ = 1;  // 281, as a file brought it
};

// Walks a dictionary's live entries. It follows the dictionary by id.
class AcDbDictionaryIterator {
 public:
  explicit AcDbDictionaryIterator(AcDbObjectId dictId);
  const ACHAR* name() const;
  AcDbObjectId objectId() const;
  Acad::ErrorStatus getObject(AcDbObject*& obj, AcDb::OpenMode mode = AcDb::kForRead) const;
  bool done() const;
  bool next();

 private:
  const std::vector<std::pair<std::wstring, AcDbObjectId>>* entries() const;
  void skipErased();
  AcDbObjectId dict_;
  std::size_t index_ = 0;
  mutable std::wstring name_;
};

class AcDbGroup : public AcDbObject {
  DV_RX_DECLARE(AcDbGroup)
  DV_DECLARE_FIELDS
 public:
  AcDbGroup() = default;
  explicit AcDbGroup(const ACHAR* description, bool selectable = true);

  const ACHAR* description() const { return description_.c_str(); }
  Acad::ErrorStatus setDescription(const ACHAR* text);
  bool isSelectable() const { return selectable_; }
  Acad::ErrorStatus setSelectable(bool selectable);
  bool isAnonymous() const { return anonymous_; }
  // The group's name in the group dictionary (empty when it is in none).
  Acad::ErrorStatus getName(ACHAR*& name) const;
  Acad::ErrorStatus append(AcDbObjectId id);
  Acad::ErrorStatus append(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus remove(AcDbObjectId id);
  Acad::ErrorStatus clear();
  bool has(const AcDbEntity* ent) const;
  bool has(AcDbObjectId id) const;
  // Live members in the order they were appended.
  Adesk::UInt32 numEntities() const;
  Adesk::UInt32 allEntityIds(AcDbObjectIdArray& ids) const;

 private:
  std::wstring description_;
  bool selectable_ = true;
  bool anonymous_ = false;
  std::vector<AcDbObjectId> members_;
};
