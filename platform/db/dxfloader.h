#pragma once
// Reading a drawing file, last stage: the records become the objects of a
// new database (see dxfreader.cpp for the whole pipeline).
//
// The stages run in the order the driver calls them; each answers false on
// a failure (recorded in the source), after which the loader is only
// destroyed (the half-built database with it):
// - handles: the largest handle the file names (of objects and pointers),
//   checked, the seed of new handles from it and $HANDSEED (a file whose
//   handles leave no room is renumbered, dxfpass::renumberHandles), and
//   which BLOCK and ENDBLK handles belong to which block, so that objects
//   made before their parts are read take the file's handles for them;
// - the sections in the order HEADER, CLASSES, TABLES, BLOCKS, ENTITIES,
//   OBJECTS whatever their order in the file: each record's groups become
//   items (pointers become ids of the new database at once, the objects
//   they name may come later), the record passes repair them
//   (dxfpasses.h), the object is added under its handle and reads its items
//   through its own dxfInFields;
// - completeTables after TABLES: the tables and records a drawing needs,
//   and the header's record names resolved; completeObjects after OBJECTS:
//   the named-object dictionary and ACAD_GROUP, owners of objects only a
//   dictionary or a reactor names, every application xdata names
//   registered;
// - checkInsertCycles: no block inserts itself, directly or through others;
// - finish: every object closed, the database handed over.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/dbcommongroups.h"
#include "db/dbdatabase.h"
#include "db/dxfheader.h"
#include "db/dxfrecords.h"

class AcDbBlockTableRecord;
class AcDbDictionary;
class AcDbEntity;
class AcDbSymbolTable;

namespace dv {

class DxfLoader {
 public:
  DxfLoader(DxfSource& src, const DxfLayout& layout);
  ~DxfLoader();
  DxfLoader(const DxfLoader&) = delete;
  DxfLoader& operator=(const DxfLoader&) = delete;

  bool handles();
  bool header();
  bool classes();
  bool tables();
  bool completeTables();
  bool otherSections();
  bool blocks();
  bool entities();
  bool objects();
  bool completeObjects();
  bool checkInsertCycles();
  // The database, every object closed.
  std::unique_ptr<AcDbDatabase> finish();

 private:
  struct BlockParts {
    Adesk::UInt64 begin = 0, end = 0;
  };

  bool fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...);
  void note(const std::wstring& text) { src_.notes.note(text); }
  void note(const std::wstring& key, const std::wstring& text) { src_.notes.note(key, text); }
  bool readRecord(const DxfRecordRange& r, DxfRecord& out);
  bool scanBlockParts();
  // Reads the variables of one part of the header; seen holds the names
  // read so far (a repeated one is noted).
  bool readHeaderVars(const DxfSection& sec, std::unordered_set<std::wstring>& seen);

  // ---- objects ----
  // Runs the record passes on rec, to be read as obj.
  void repair(const AcDbObject* obj, DxfRecord& rec);
  bool place(AcDbObject* obj, const DxfRecord& rec, AcDbObjectId& id);
  bool fileIn(AcDbObject* obj, DxfRecord& rec);
  AcDbObjectId makeMissingRecord(int kind, const std::wstring& name);
  AcDbEntity* makeEntity(const std::wstring& name, const DxfItems* items = nullptr) const;
  // The runtime class of a record name (looked up once per name).
  const AcRxClass* classOf(const std::wstring& name) const;
  AcDbObject* makeObject(const std::wstring& name) const;
  template <class Proxy, class T>
  T* orProxy(T* made, const std::wstring& name) const;
  // The class name the CLASSES section gives a record name; empty if none.
  std::wstring classNameOf(const std::wstring& dxfName) const;
  bool readTable(const std::vector<DxfRecordRange>& recs, std::size_t& r);
  bool skipTable(const std::vector<DxfRecordRange>& recs, std::size_t& r, const DxfRecord& head,
                 const std::wstring& tableName);
  bool readTableRecord(AcDbSymbolTable* table, AcDb::SymbolTableKind kind, DxfRecord& rec);
  void giveBlockParts(AcDbBlockTableRecord* btr, Adesk::UInt64 handle, const std::wstring& name);
  bool readBlock(const std::vector<DxfRecordRange>& recs, std::size_t& r, std::unordered_set<Adesk::UInt64>& defined);
  bool fileBlockPart(AcDbBlockTableRecord* btr, DxfRecord& rec, bool begin);
  bool readEntity(const std::vector<DxfRecordRange>& recs, std::size_t& r, AcDbBlockTableRecord* block);
  bool readParts(const std::vector<DxfRecordRange>& recs, std::size_t r, const DxfRecord& owner, bool polyline,
                 std::vector<DxfRecord>& parts, std::vector<AcDbObjectId>& ids, std::size_t& next);
  bool appendTo(AcDbBlockTableRecord* block, AcDbEntity* ent, const DxfRecord& rec);
  bool ownPart(const AcDbBlockTableRecord* block, const AcDbObject* obj, const AcRxClass* cls) const;
  void noteNoHandle(const DxfRecord& rec);
  void noteDuplicate(Adesk::UInt64 handle, int line);
  AcDbObjectId reserveHandle();
  AcDbSymbolTable* table(AcDb::SymbolTableKind kind) const;
  AcDbObjectId ensureRecord(AcDb::SymbolTableKind kind, const std::wstring& name);
  bool ownedByAnother(const AcDbObject* obj) const;
  void adoptListedObjects(const AcDbDictionary* nod, const std::vector<Adesk::UInt64>& handles);
  void ownByReactors(const AcDbDictionary* nod, const std::vector<Adesk::UInt64>& handles);
  bool registerApplications(const std::vector<Adesk::UInt64>& handles);

  // What the loader knows of each entity it filed, by handle, so that the
  // passes over the whole drawing after the sections (completeObjects,
  // checkInsertCycles) need not open every entity again: a drawing's
  // entities lie far apart in memory. Handles not noted are looked at as
  // before.
  enum : std::uint8_t { kNoted = 1, kWithXData = 2, kBlockRef = 4 };
  void noteEntity(const AcDbEntity* ent);
  std::uint8_t entityKind(Adesk::UInt64 h) const {
    if (h < entityKinds_.size()) return entityKinds_[h];
    const auto it = entityKindsSparse_.find(h);
    return it == entityKindsSparse_.end() ? 0 : it->second;
  }
  // The line of an entity's record, to name the line of a failure.
  int entityLine(Adesk::UInt64 h) const;

  DxfSource& src_;
  const DxfLayout& layout_;
  std::unique_ptr<AcDbDatabase> db_;
  std::unordered_map<Adesk::UInt64, BlockParts> partsByOwner_;
  std::unordered_map<std::wstring, BlockParts> partsByName_;  // upper case
  bool readingTables_ = false;                                 // tables() is at work
  std::vector<std::wstring> blockNames_;                       // of BLOCK records, in file order
  std::unordered_set<Adesk::UInt64> partsTaken_;               // BLOCK handles given to a block record
  std::unordered_map<std::wstring, std::wstring> classNames_;  // upper-case DXF name -> class name
  std::unique_ptr<DxfHeaderIn> headerIn_;
  std::vector<AcDbObject*> open_;  // added here, to close at the end
  std::vector<std::uint8_t> entityKinds_;
  std::unordered_map<Adesk::UInt64, std::uint8_t> entityKindsSparse_;
  // Each entity's handle and line, in reading order: looked up only to
  // name the line of a failure, so a list (a map would cost a node per
  // entity on every open).
  std::vector<std::pair<Adesk::UInt64, int>> entityLines_;
  mutable std::unordered_map<std::wstring, const AcRxClass*> classByName_;
  CommonGroupPlacer common_{CommonGroupsFrom::kFile};
  DxfRecord entity_;                      // the entity readEntity reads
  AcDbObjectId modelSpace_, paperSpace_;  // known once the tables are read
};

}  // namespace dv
