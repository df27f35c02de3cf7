#pragma once
// AcDbObject: what every database object has: its id and owner, the open
// state, erasure, extended data (xdata), an extension dictionary, filing and
// copying.
//
// Ownership. An object made with new and not yet added to a database belongs
// to its maker, who deletes it. Once added (appendAcDbEntity, a table's add,
// a dictionary's setAt, addAcDbObject) the database owns it and deletes it
// with itself; it must never be deleted by anyone else.
//
// Open rules. A database object is used between an open (acdbOpenObject and
// friends, or a transaction's getObject) and close():
// - any number of readers at once; one writer and then no readers;
// - opening an erased object fails (eWasErased) unless openErased is asked;
// - an entity on a locked layer does not open for write (eOnLockedLayer);
// - a stale id fails (ePermanentlyErased), a null id eNullObjectId, a class
//   mismatch in the typed forms eNotThatKindOfClass;
// - the object that an add hands back is open for write: close it.
// - close() ends one open; closing an object that is not open answers
//   eNotOpenForRead and changes nothing. cancel() closes a write-open object
//   and puts back what it held when it was opened.
// - upgradeOpen() turns the only read open into a write open (eWasOpenForRead
//   when there are other readers); downgradeOpen() the reverse.
// An object that is not in a database is always readable and writable.
//
// Changing an object that is not open for write is refused: setters answer
// eNotOpenForWrite (void setters do nothing) and the misuse is recorded in
// dv::dbMisuseLog(). Getters do not check: reading a closed object is a
// fault in the caller, but a harmless one.
//
// Xdata. xData(app) answers a new list starting with (1001 . app), or null
// when the object holds none for app; xData() answers every application's
// data. setXData(list) takes one or more (1001 . app) blocks and replaces
// each named application's data; a block with no items removes it. Every
// application must be registered (the APPID table of the object's database,
// or of the working database for an object not yet added); every item must be
// an xdata group (1000-1005, 1010-1013, 1040-1042, 1070, 1071) and the 1002
// braces must balance, else nothing changes and eInvalidInput is answered.
// Applications are kept in the order they were first attached.
//
// Filing. Each class implements dwgOutFields/dwgInFields and
// dxfOutFields/dxfInFields, calling its parent first. The AcDbObject part
// files the owner, the extension dictionary, the kept groups and (binary
// only) the xdata; in DXF it writes 5 (handle), the 102
// extension-dictionary group and 330 (owner). dxfOut/dxfIn add the xdata
// (1001 blocks) after the fields.
//
// Kept groups. Nothing a file or an entity list brings is lost: the groups
// that no class of the object takes as its own (a true colour 420 on a
// line, reactors, a subclass the platform does not know) are kept with the
// object, each with the subclass section it stood in (its marker, compared
// without case as the classes read markers, and which occurrence of it,
// counted by dv::MarkerCount; the head before any marker) and in their
// order; from an embedded object's 101 on, every group, markers included,
// stays in the run of the 101. Every
// dxfIn replaces them with what its items leave over; dv::writeObjectFields
// (the fields with the kept groups put back at the end of their sections)
// is what files, entget and proxies write, so they come back where they
// stood. A list without subclass markers (an ADS list) puts the common
// entity groups it does not understand in the entity's section and the
// others at the end of the object's own data.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/rblist.h"
#include "db/dbfiler.h"
#include "db/dbgi.h"
#include "db/dbid.h"
#include "db/rxobject.h"

struct _GUID;
typedef _GUID CLSID;

class AcDbDatabase;
class AcDbDictionary;
class AcDbEntity;

namespace dv {
struct ObjectAccess;
// One application's extended data: its name and the items after the 1001.
struct XDataApp {
  std::wstring app;
  DxfItems items;
};
// Groups an object keeps without understanding them (see above). marker is
// the subclass marker of their section ("" and occurrence 0: the head before
// any marker; "" and occurrence -1: the end of the object's own data, where
// a section under an empty marker also goes).
struct KeptGroups {
  std::wstring marker;
  int occurrence = 0;
  DxfItems items;
};
// What an object rarely has, behind one pointer that is null while it has
// none of it (a drawing may hold millions of objects): its extended data,
// the groups it keeps, and the state cancel() goes back to while it is open
// for write.
class ObjectSideData {
 public:
  const std::vector<XDataApp>& xdata() const { return d_ ? d_->xdata : kNoXData; }
  const std::vector<KeptGroups>& kept() const { return d_ ? d_->kept : kNoKept; }
  // The extended data to change in place; tidy() once done.
  std::vector<XDataApp>& editXData() { return data().xdata; }
  void setXData(std::vector<XDataApp> apps) {
    if (!apps.empty() || d_) data().xdata = std::move(apps);
    tidy();
  }
  void setKept(std::vector<KeptGroups> groups) {
    if (!groups.empty() || d_) data().kept = std::move(groups);
    tidy();
  }
  // The saved state, or null when none is saved.
  const std::vector<std::uint8_t>* cancelState() const { return d_ && d_->hasCancelState ? &d_->cancelState : nullptr; }
  void setCancelState(std::vector<std::uint8_t> state) {
    Data& d = data();
    d.cancelState = std::move(state);
    d.hasCancelState = true;
  }
  [[gnu::always_inline]] void dropCancelState() {
    if (d_) dropSavedState();
  }
  // Frees the record once it holds nothing.
  void tidy() {
    if (d_ && d_->xdata.empty() && d_->kept.empty() && !d_->hasCancelState) d_.reset();
  }

 private:
  struct Data {
    std::vector<XDataApp> xdata;
    std::vector<KeptGroups> kept;
    std::vector<std::uint8_t> cancelState;
    bool hasCancelState = false;
  };
  Data& data() {
    if (!d_) d_ = std::make_unique<Data>();
    return *d_;
  }
  void dropSavedState() {
    d_->cancelState = std::vector<std::uint8_t>();
    d_->hasCancelState = false;
    tidy();
  }
  static inline const std::vector<XDataApp> kNoXData;
  static inline const std::vector<KeptGroups> kNoKept;
  std::unique_ptr<Data> d_;
};
// Faults of callers that the database refused or tolerated (closing twice,
// writing without a write open, deleting a database-resident object, ...).
const std::vector<std::wstring>& dbMisuseLog();
void clearDbMisuseLog();
void recordDbMisuse(const std::wstring& what);
}  // namespace dv

class AcDbObject : public AcGiDrawable {
  DV_RX_DECLARE(AcDbObject)
 public:
  ~AcDbObject() override;
  AcDbObject(const AcDbObject&) = delete;
  AcDbObject& operator=(const AcDbObject&) = delete;

  // ---- identity ----
  AcDbObjectId objectId() const;
  AcDbObjectId ownerId() const { return ownerId_; }
  virtual Acad::ErrorStatus setOwnerId(AcDbObjectId ownerId);
  void getAcDbHandle(AcDbHandle& handle) const { handle = AcDbHandle(handle_); }
  AcDbHandle handle() const { return AcDbHandle(handle_); }
  // The database the object is in, or null.
  AcDbDatabase* database() const { return db_; }
  // The database the object is in, else the working database.
  AcDbDatabase* databaseOrWorking() const;
  bool isNewObject() const { return db_ == nullptr; }

  // ---- open state ----
  Acad::ErrorStatus close();
  Acad::ErrorStatus cancel();
  Acad::ErrorStatus upgradeOpen();
  Acad::ErrorStatus downgradeOpen();
  bool isReadEnabled() const;
  bool isWriteEnabled() const;
  bool isNotifyEnabled() const { return false; }
  bool isTransactionResident() const { return txMode_ != AcDb::kNotOpen; }
  // How many read opens are outstanding (transaction opens not counted).
  int numReaders() const { return readers_; }
  void assertReadEnabled() const;
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
  void assertNotifyEnabled() const {}

  // ---- erasure ----
  bool isErased() const { return erased_; }
  // Erases (erasing true) or unerases the object; it must be open for write
  // (opened with openErased to unerase). eWasErased / eWasNotErased when
  // nothing would change. Classes refuse through subErase.
  Acad::ErrorStatus erase(bool erasing = true);

  // ---- extended data ----
  virtual resbuf* xData(const ACHAR* regappName = nullptr) const;
  virtual Acad::ErrorStatus setXData(const resbuf* xdata);
  // The applications in order, with their items.
  const std::vector<dv::XDataApp>& xDataApps() const { return side_.xdata(); }
  // The groups the object keeps without understanding them, by section.
  const std::vector<dv::KeptGroups>& keptGroups() const { return side_.kept(); }

  // ---- extension dictionary ----
  Acad::ErrorStatus createExtensionDictionary();
  AcDbObjectId extensionDictionary() const { return extDict_; }
  // Erases the extension dictionary when it is empty.
  Acad::ErrorStatus releaseExtensionDictionary();

  // ---- copies ----
  // A copy outside any database: same class and data, with the xdata, but
  // no id, owner or extension dictionary. Made through the binary filer.
  AcRxObject* clone() const override;
  // newObject takes this object's place in the database: its id, handle and
  // owner (and the xdata and extension dictionary when kept). This object
  // leaves the database and belongs to the caller afterwards.
  virtual Acad::ErrorStatus handOverTo(AcDbObject* newObject, bool keepXData = true, bool keepExtDict = true);

  // ---- filing ----
  Acad::ErrorStatus dwgOut(AcDbDwgFiler* filer) const;
  Acad::ErrorStatus dwgIn(AcDbDwgFiler* filer);
  virtual Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const;
  virtual Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer);
  // The fields, then the xdata as 1001 blocks.
  Acad::ErrorStatus dxfOut(AcDbDxfFiler* filer) const;
  Acad::ErrorStatus dxfIn(AcDbDxfFiler* filer);
  virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;
  virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);

  // ---- class hooks ----
  virtual Acad::ErrorStatus subErase(bool erasing) { return Acad::eOk; }
  virtual Acad::ErrorStatus subGetClassID(CLSID* pClsid) const { return Acad::eOk; }

 protected:
  AcDbObject() = default;
  // Setters call this first: true when the object may change now (undo
  // snapshots are taken here); false records the misuse. An object outside
  // any database, or one the database is filing, may always change.
  [[gnu::always_inline]] bool beginWrite() { return !db_ || filing_ > 0 || noteWrite(true); }
  // Called once the object is in a database with its id, so that a class
  // can add the objects it owns that are not there yet.
  virtual void addedToDatabase() {}
  friend struct dv::ObjectAccess;

 private:
  // The fields are laid out largest first, the flags packed at the end, so
  // that an object carries no padding: a drawing may hold millions. The
  // last bytes are left for the first field of a derived class.
  AcDbDatabase* db_ = nullptr;
  Adesk::UInt64 handle_ = 0;
  AcDbObjectId ownerId_;
  AcDbObjectId extDict_;
  // The extended data, the kept groups, and what cancel() goes back to: the
  // object's data before its first change since it was opened for write (an
  // erase changes none, so it takes no copy); cancelErased_ is the erase
  // flag at the first change of either kind.
  dv::ObjectSideData side_;
  int readers_ = 0;
  AcDb::OpenMode txMode_ = AcDb::kNotOpen;
  mutable int filing_ = 0;  // > 0 while the database files the object itself
  bool erased_ : 1 = false;
  bool writer_ : 1 = false;
  bool cancelErased_ : 1 = false;
  bool cancelNoted_ : 1 = false;  // cancelErased_ holds that flag
  // The cancel state is to be taken only once it is needed: the object's
  // data as it stands then, but with a block's entity list cut back to the
  // length it had before its first append (nothing else has changed). A
  // flag, not a record in the side data: a block opened to append one
  // entity then makes and frees nothing.
  bool cancelDeferred_ : 1 = false;
  bool noteWrite(bool dataChanges);
  [[gnu::always_inline]] void dropCancelState() {
    side_.dropCancelState();
    cancelDeferred_ = false;
  }
};

// ---- opening objects by id ------------------------------------------------------
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
// Opens the object only when it is of class (or derived from) cls.
Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased,
                                 const AcRxClass* cls);
template <class T>
Acad::ErrorStatus acdbOpenObject(T*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
  obj = nullptr;
  AcDbObject* p = nullptr;
  Acad::ErrorStatus es = acdbOpenObject(p, id, mode, openErased, T::desc());
  if (es == Acad::eOk) obj = static_cast<T*>(p);
  return es;
}

namespace dv {
// The object under an id without opening it (for the platform's own code that
// only peeks, such as the locked-layer test); null for null or stale ids.
AcDbObject* peekObject(const AcDbObjectId& id);
// One DXF item through the binary filer (xdata, proxies).
void writeDxfItem(AcDbDwgFiler* filer, const DxfItem& item);
void readDxfItem(AcDbDwgFiler* filer, DxfItem& item);
// The same bytes as writeDxfItem for an item of each kind, from the value
// itself (no item made): a real, a point (flat: a 2D one), a whole number
// (kind kShort, kLong or kInt64), a string and an id.
void writeDxfReal(AcDbDwgFiler* filer, int code, double value);
void writeDxfPoint(AcDbDwgFiler* filer, int code, const AcGePoint3d& value, bool flat);
void writeDxfWhole(AcDbDwgFiler* filer, int code, RbKind kind, std::int64_t value);
void writeDxfText(AcDbDwgFiler* filer, int code, const std::wstring& value);
void writeDxfName(AcDbDwgFiler* filer, int code, const AcDbObjectId& id);
// A list of items: its count, then each item.
void writeDxfItems(AcDbDwgFiler* filer, const DxfItems& items);
void readDxfItems(AcDbDwgFiler* filer, DxfItems& items);
// An object's DXF fields (dxfOutFields) with its kept groups put back at
// the end of the sections they came from: what drawing files, entity lists
// and proxies hold of an object.
Acad::ErrorStatus writeObjectFields(const AcDbObject* obj, AcDbDxfFiler* filer);
// Whether every number and point the object files (fields and xdata) is
// finite, as a drawing file must hold them.
bool valuesAreFinite(const AcDbObject* obj);

}  // namespace dv
