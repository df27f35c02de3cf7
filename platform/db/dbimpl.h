#pragma once
// The database's own access to objects: placing them under handles, the open
// bookkeeping and the undo snapshots. Not for modules.

#include <cmath>
#include <type_traits>
#include <vector>

#include "db/dbdatabase.h"
#include "db/dbobject.h"
#include "ge/gevec.h"

class AcDbBlockTableRecord;
class AcDb2dPolyline;
class AcDbSymbolTable;
class AcDbSymbolTableRecord;

namespace dv {
// Whether a value a setter takes is finite: numbers, points, vectors and
// scales must be; other values (ids, flags, names) always are.
inline bool isFiniteValue(double v) { return std::isfinite(v); }
inline bool isFiniteValue(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool isFiniteValue(const AcGePoint3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool isFiniteValue(const AcGeVector3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool isFiniteValue(const AcGeScale3d& s) {
  return std::isfinite(s.sx) && std::isfinite(s.sy) && std::isfinite(s.sz);
}
template <class T>
  requires(!std::is_floating_point_v<T>)
bool isFiniteValue(const T&) {
  return true;
}
}  // namespace dv

// The plain setters of the database classes: CLASS::NAME(TYPE v) sets FIELD
// to v under a write open (beginWrite records the undo snapshot), else
// answers eNotOpenForWrite; a number, point or vector that is not finite is
// eInvalidInput.
#define DV_DEFINE_SETTER(CLASS, NAME, FIELD, TYPE)    \
  Acad::ErrorStatus CLASS::NAME(TYPE v) {             \
    if (!dv::isFiniteValue(v)) return Acad::eInvalidInput; \
    if (!beginWrite()) return Acad::eNotOpenForWrite; \
    FIELD = v;                                        \
    return Acad::eOk;                                 \
  }
// CLASS::setNormal: a zero vector is eInvalidInput; normal_ keeps the unit
// vector.
#define DV_DEFINE_NORMAL_SETTER(CLASS)                       \
  Acad::ErrorStatus CLASS::setNormal(const AcGeVector3d& n) { \
    if (!dv::isFiniteValue(n) || n.isZeroLength()) return Acad::eInvalidInput; \
    if (!beginWrite()) return Acad::eNotOpenForWrite;        \
    normal_ = n.normal();                                    \
    return Acad::eOk;                                        \
  }

namespace dv {

struct ObjectAccess {
  // Puts obj into db under handle (the database's side of adding).
  static void attach(AcDbObject* obj, AcDbDatabase* db, Adesk::UInt64 handle) {
    obj->db_ = db;
    obj->handle_ = handle;
    setOpen(obj, 0, true);  // the adder holds it open for write
  }
  // Takes obj out of its database's bookkeeping (it keeps its data).
  static void detach(AcDbObject* obj) {
    setOpen(obj, 0, false);
    obj->db_ = nullptr;
    obj->handle_ = 0;
    obj->txMode_ = AcDb::kNotOpen;
    obj->ownerId_.setNull();
  }
  static void setErasedFlag(AcDbObject* obj, bool erased) { obj->erased_ = erased; }
  static void setOwner(AcDbObject* obj, const AcDbObjectId& owner) { obj->ownerId_ = owner; }
  static void clearTransactionOpen(AcDbObject* obj) { obj->txMode_ = AcDb::kNotOpen; }
  static void setTransactionOpen(AcDbObject* obj, AcDb::OpenMode mode) {
    if (mode == AcDb::kForWrite || obj->txMode_ == AcDb::kNotOpen) obj->txMode_ = mode;
  }
  static AcDb::OpenMode transactionOpen(const AcDbObject* obj) { return obj->txMode_; }
  static bool hasWriter(const AcDbObject* obj) { return obj->writer_; }
  static void openForRead(AcDbObject* obj) { setOpen(obj, obj->readers_ + 1, obj->writer_); }
  static void openForWrite(AcDbObject* obj) {
    setOpen(obj, obj->readers_, true);
    obj->dropCancelState();
    obj->cancelNoted_ = false;
  }
  // Sets the object's read opens and write open, keeping its database's
  // count of open objects.
  static void setOpen(AcDbObject* obj, int readers, bool writer) {
    const bool was = obj->writer_ || obj->readers_ > 0;
    obj->readers_ = readers;
    obj->writer_ = writer;
    const bool is = writer || readers > 0;
    if (obj->db_ && was != is) {
      if (is) ++obj->db_->openObjects_;
      else --obj->db_->openObjects_;
    }
  }
  static void addedToDatabase(AcDbObject* obj) { obj->addedToDatabase(); }
  // While a reader files a new object's data in, its changes take no undo
  // or cancel snapshot (there is nothing to go back to).
  static void beginFiling(AcDbObject* obj) { ++obj->filing_; }
  static void setBlockPosition(AcDbEntity* ent, std::size_t pos);
  static std::size_t blockPosition(const AcDbEntity* ent);
  static void endFiling(AcDbObject* obj) { --obj->filing_; }

  // The object's whole state through the binary filer (undo filer type).
  static std::vector<std::uint8_t> snapshot(const AcDbObject* obj);
  // beginWrite for an append to a block's entity list: the same records,
  // but a first change leaves its cancel state to be taken when needed
  // (the list is filed for undo as its length, which is all that changes).
  static bool noteAppend(AcDbBlockTableRecord* block, std::size_t countBefore);
  // Takes a deferred cancel state now (a block's: dbsymtb.cpp).
  static void takeDeferredCancelState(AcDbObject* obj);
  // Files a snapshot back into obj.
  static Acad::ErrorStatus restore(AcDbObject* obj, const std::vector<std::uint8_t>& bytes);
  // Files obj's state into a fresh object of its class outside any database.
  static AcDbObject* copy(const AcDbObject* obj);

  // An object deleted while in its database leaves it (its id goes stale).
  static void forgetDeleted(AcDbObject* obj);
  // newObj takes obj's place in the database (see handOverTo).
  static Acad::ErrorStatus swap(AcDbObject* obj, AcDbObject* newObj, bool keepXData, bool keepExtDict);

  // A drawing-file reader names the parts that objects own under the
  // handles the file gives them, before the owner is added (so that adding
  // it makes no parts of its own): a block's BLOCK and ENDBLK objects, a 2D
  // polyline's vertices and SEQEND.
  static void setBlockEnds(AcDbBlockTableRecord* block, const AcDbObjectId& begin, const AcDbObjectId& end);
  // The flags (70), external-reference path (1) and comments (4) a file's
  // BLOCK record gives its block, kept as read (the whole text: a NUL in
  // it does not end it).
  static void setBlockAsRead(AcDbBlockTableRecord* block, int flags, const std::wstring& xrefPath,
                             const std::wstring& comments);
  // The path and comments a block is saved with, whole (its C-string
  // accessors end at a NUL that a file's text may hold).
  static const std::wstring& blockPath(const AcDbBlockTableRecord* block);
  static const std::wstring& blockComments(const AcDbBlockTableRecord* block);
  // A record a file holds that the table's add refuses though the host
  // keeps it (a shape file's STYLE without a name, a second VPORT of one
  // name: a tiled configuration, a name with characters a command would not
  // accept), added as it is (the drawing-file reader).
  static void addRecordAsRead(AcDbSymbolTable* table, AcDbSymbolTableRecord* rec);
  // Names a record the reader makes for a name the file uses, unchecked
  // but for isReadableSymbolName.
  static void nameRecordAsRead(AcDbSymbolTableRecord* rec, const std::wstring& name);
  static void setPolylineParts(AcDb2dPolyline* pline, const std::vector<AcDbObjectId>& vertices,
                               const AcDbObjectId& seqEnd);
};

// Adds obj to db as a part that owner owns (a block's BLOCK and ENDBLK
// objects, a 2D polyline's vertices and SEQEND, an extension dictionary) and
// closes it; id receives its id. An object the database refuses is deleted.
Acad::ErrorStatus addOwnedObject(AcDbDatabase* db, const AcDbObjectId& owner, AcDbObject* obj, AcDbObjectId& id);

// The open bookkeeping shared by acdbOpenObject and transactions.
Acad::ErrorStatus openObject(AcDbObject*& obj, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased,
                             const AcRxClass* cls, bool viaTransaction);
// eOnLockedLayer when obj is an entity on a locked layer.
Acad::ErrorStatus checkLockedLayer(const AcDbObject* obj);

}  // namespace dv
