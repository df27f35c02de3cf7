#pragma once
// Transactions. Each database has one transaction manager; transactions
// nest, and abort undoes every change to the database since the start of the
// aborted transaction:
// - changes to objects, however they were opened: the first time an object
//   is opened for write (or first changed) inside a transaction, its state
//   is filed into a snapshot with the binary filer; abort files it back
//   (the erased flag included, so erasures are undone);
// - objects added inside the transaction are deleted on abort (their ids
//   go stale; their handles are never handed out again);
// - header variables (the current layer, ...) are put back.
// endTransaction keeps the changes; an inner transaction's snapshots pass to
// the enclosing one, so aborting that one still undoes them.
// Objects obtained with getObject stay open until the outermost transaction
// ends or aborts; they need no close.
// flushGraphics and queueForGraphicsFlush only count their calls.

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/dbdatabase.h"
#include "db/dbobject.h"

class AcDbTransactionManager;

class AcTransaction : public AcRxObject {
  DV_RX_DECLARE(AcTransaction)
 public:
  Acad::ErrorStatus getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
  // The objects obtained through this transaction.
  Acad::ErrorStatus getAllObjects(AcArray<AcDbObject*>& objs) const;

 private:
  friend class AcDbTransactionManager;
  struct Snapshot {
    AcRxClass* cls = nullptr;
    std::vector<std::uint8_t> bytes;
    bool erased = false;
  };
  explicit AcTransaction(AcDbTransactionManager* mgr) : mgr_(mgr) {}
  AcDbTransactionManager* mgr_;
  std::unordered_map<Adesk::UInt64, Snapshot> snapshots_;
  std::vector<Adesk::UInt64> created_;
  std::unordered_set<Adesk::UInt64> createdSet_;
  std::vector<Adesk::UInt64> opened_;
  dv::HeaderVars header_;
};

class AcDbTransactionManager : public AcRxObject {
  DV_RX_DECLARE(AcDbTransactionManager)
 public:
  explicit AcDbTransactionManager(AcDbDatabase* db) : db_(db) {}
  ~AcDbTransactionManager() override;

  AcTransaction* startTransaction();
  Acad::ErrorStatus endTransaction();
  Acad::ErrorStatus abortTransaction();
  int numActiveTransactions() const { return static_cast<int>(stack_.size()); }
  AcTransaction* topTransaction() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  // Opens through the top transaction (eNoActiveTransactions without one).
  Acad::ErrorStatus getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
  Acad::ErrorStatus queueForGraphicsFlush() {
    ++queued_;
    return Acad::eOk;
  }
  Acad::ErrorStatus flushGraphics() {
    ++flushes_;
    return Acad::eOk;
  }
  void enableGraphicsFlush(bool enable) { flushEnabled_ = enable; }
  int graphicsFlushCount() const { return flushes_; }
  AcDbDatabase* database() const { return db_; }

  // ---- the database's hooks ----
  // Before obj changes: snapshot it into the top transaction once.
  void noteWrite(const AcDbObject* obj);
  // obj was just added to the database.
  void noteCreated(const AcDbObject* obj);

 private:
  friend class AcTransaction;
  void closeOpened(AcTransaction* t);
  AcDbDatabase* db_;
  std::vector<std::unique_ptr<AcTransaction>> stack_;
  int flushes_ = 0;
  int queued_ = 0;
  bool flushEnabled_ = true;
};

// The working database's transaction manager (a database-less one when there
// is no working database, so that a module's calls stay harmless).
AcDbTransactionManager* acdbWorkingTransactionManager();
#define acdbTransactionManager (acdbWorkingTransactionManager())
#define actrTransactionManager (acdbWorkingTransactionManager())
