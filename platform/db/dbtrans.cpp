#include "db/dbtrans.h"

#include "db/dbimpl.h"

DV_RX_DEFINE_ABSTRACT(AcTransaction, AcRxObject)
DV_RX_DEFINE_ABSTRACT(AcDbTransactionManager, AcRxObject)

using dv::ObjectAccess;

// ---- transactions -----------------------------------------------------------------
Acad::ErrorStatus AcTransaction::getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  obj = nullptr;
  AcDbDatabase* db = mgr_->database();
  if (!id.isNull() && db && id.databaseSerial() != db->serialNumber()) return Acad::eWrongDatabase;
  AcDbObject* before = dv::peekObject(id);
  const bool first = before && ObjectAccess::transactionOpen(before) == AcDb::kNotOpen;
  Acad::ErrorStatus es = dv::openObject(obj, id, mode, openErased, nullptr, true);
  if (es == Acad::eOk && first) opened_.push_back(obj->handle().value());
  return es;
}

Acad::ErrorStatus AcTransaction::getAllObjects(AcArray<AcDbObject*>& objs) const {
  objs.removeAll();
  AcDbDatabase* db = mgr_->database();
  if (!db) return Acad::eOk;
  for (Adesk::UInt64 h : opened_)
    if (AcDbObject* o = db->objectAt(h)) objs.append(o);
  return Acad::eOk;
}

// ---- manager ------------------------------------------------------------------------
AcDbTransactionManager::~AcDbTransactionManager() = default;

AcTransaction* AcDbTransactionManager::startTransaction() {
  std::unique_ptr<AcTransaction> t(new AcTransaction(this));
  if (db_) t->header_ = db_->headerVars();
  stack_.push_back(std::move(t));
  return stack_.back().get();
}

void AcDbTransactionManager::closeOpened(AcTransaction* t) {
  if (!db_) return;
  for (Adesk::UInt64 h : t->opened_)
    if (AcDbObject* o = db_->objectAt(h)) ObjectAccess::clearTransactionOpen(o);
}

Acad::ErrorStatus AcDbTransactionManager::endTransaction() {
  if (stack_.empty()) return Acad::eNoActiveTransactions;
  std::unique_ptr<AcTransaction> t = std::move(stack_.back());
  stack_.pop_back();
  if (stack_.empty()) {
    closeOpened(t.get());
    return Acad::eOk;
  }
  // The enclosing transaction inherits what it needs to undo this one.
  AcTransaction* parent = stack_.back().get();
  for (auto& [h, snap] : t->snapshots_)
    if (!parent->createdSet_.count(h) && !parent->snapshots_.count(h)) parent->snapshots_.emplace(h, std::move(snap));
  for (Adesk::UInt64 h : t->created_) {
    parent->created_.push_back(h);
    parent->createdSet_.insert(h);
  }
  parent->opened_.insert(parent->opened_.end(), t->opened_.begin(), t->opened_.end());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTransactionManager::abortTransaction() {
  if (stack_.empty()) return Acad::eNoActiveTransactions;
  std::unique_ptr<AcTransaction> t = std::move(stack_.back());
  stack_.pop_back();
  if (!db_) return Acad::eOk;
  for (auto& [h, snap] : t->snapshots_) {
    AcDbObject* obj = db_->objectAt(h);
    if (!obj) continue;
    if (obj->isA() != snap.cls) {
      // Another object took this one's place (handOverTo): bring back one of
      // the recorded class under the handle.
      AcDbObject* fresh = AcDbObject::cast(snap.cls ? snap.cls->create() : nullptr);
      if (!fresh) continue;
      const AcDb::OpenMode tx = ObjectAccess::transactionOpen(obj);
      db_->objects_[h] = fresh;
      ObjectAccess::attach(fresh, db_, h);
      ObjectAccess::openForWrite(fresh);
      fresh->close();
      ObjectAccess::setTransactionOpen(fresh, tx);
      ObjectAccess::detach(obj);
      delete obj;
      obj = fresh;
    }
    ObjectAccess::restore(obj, snap.bytes);
    ObjectAccess::setErasedFlag(obj, snap.erased);
  }
  for (auto it = t->created_.rbegin(); it != t->created_.rend(); ++it) db_->destroyObject(*it);
  db_->header_ = t->header_;
  closeOpened(t.get());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTransactionManager::getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                                    bool openErased) {
  obj = nullptr;
  if (stack_.empty()) return Acad::eNoActiveTransactions;
  return stack_.back()->getObject(obj, id, mode, openErased);
}

void AcDbTransactionManager::noteWrite(const AcDbObject* obj) {
  if (stack_.empty() || !obj->database()) return;
  AcTransaction* t = stack_.back().get();
  const Adesk::UInt64 h = obj->handle().value();
  if (t->createdSet_.count(h) || t->snapshots_.count(h)) return;
  AcTransaction::Snapshot s;
  s.cls = obj->isA();
  s.bytes = ObjectAccess::snapshot(obj);
  s.erased = obj->isErased();
  t->snapshots_.emplace(h, std::move(s));
}

void AcDbTransactionManager::noteCreated(const AcDbObject* obj) {
  if (stack_.empty()) return;
  AcTransaction* t = stack_.back().get();
  const Adesk::UInt64 h = obj->handle().value();
  t->created_.push_back(h);
  t->createdSet_.insert(h);
}

AcDbTransactionManager* acdbWorkingTransactionManager() {
  if (AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase()) return db->transactionManager();
  static AcDbTransactionManager detached(nullptr);
  return &detached;
}
