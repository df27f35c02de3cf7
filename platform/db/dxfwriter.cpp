// Saving a database as a drawing file (see dxffile.h for what is written).
//
// The writer first decides which objects the file holds (the "written"
// set), then makes each record's items through the classes' own
// dxfOutFields, and turns them into text group by group. Entities, blocks
// and objects are made before the tables so that the tables can add the
// erased records that entities still name.
//
// The text goes into two buffers, the sections before the blocks and the
// rest, which a save writes one after the other. Groups of the usual form
// (a code, a plain hexadecimal handle, a number formatted straight into the
// buffer by formatDxfRealAt) skip the general item machinery, and the
// passes over the whole drawing after the sections open only the objects
// that can matter to them.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "base/pathtext.h"
#include "base/strutil.h"
#include "db/db2dpl.h"
#include "db/dbblkref.h"
#include "db/dbdict.h"
#include "db/dbents.h"
#include "db/dbproxy.h"
#include "db/dbproxygraphics.h"
#include "db/dbsymtb.h"
#include "db/dbtablecatalog.h"
#include "db/dxffile.h"
#include "db/dxfgroups.h"
#include "db/dxfheader.h"
#include "win/safefile.h"

namespace dv {

namespace {

// The handles of the objects the file holds: a bit per handle below the
// seed when the handles are dense (as the seed hands them out), a hash set
// otherwise.
class HandleSet {
 public:
  HandleSet(Adesk::UInt64 seed, std::size_t objects) {
    if (seed <= 4 * static_cast<Adesk::UInt64>(objects) + 65536) bits_.resize(static_cast<std::size_t>(seed), false);
  }
  bool insert(Adesk::UInt64 h) {
    if (h < bits_.size()) {
      const bool was = bits_[h];
      bits_[h] = true;
      return !was;
    }
    return sparse_.insert(h).second;
  }
  std::size_t count(Adesk::UInt64 h) const { return h < bits_.size() ? bits_[h] : sparse_.count(h); }

 private:
  std::vector<bool> bits_;
  std::unordered_set<Adesk::UInt64> sparse_;
};

struct ClassRecord {
  std::wstring dxfName, className, appName;
  int proxyFlags = 0;
  bool wasProxy = false;
  bool isEntity = false;
};

class Writer {
 public:
  // asciiOnly: every character beyond ASCII as an escape (see writeDxf).
  Writer(const AcDbDatabase* db, bool asciiOnly)
      : db_(db),
        serial_(db->serialNumber()),
        written_(db->handseed().value(), static_cast<std::size_t>(db->approxNumObjects())),
        entities_(db->handseed().value(), static_cast<std::size_t>(db->approxNumObjects())),
        ownersDense_(db->handseed().value() <= 4 * static_cast<Adesk::UInt64>(db->approxNumObjects()) + 65536) {
    // Texts go in the code page the header declares (the drawing's own,
    // where iconv knows it).
    if (!page_.open(db->headerVars().codepage)) page_.open(L"ANSI_1252");  // what the header then declares
    if (!asciiOnly) text_ = &page_;
  }

  // The sections before the blocks into front, the rest into body.
  bool run(std::string& front, std::string& body);
  Acad::ErrorStatus status = Acad::eOk;
  std::wstring message;

 private:
  // ---- what the file holds ----
  bool plan();
  void markEntity(const AcDbEntity* ent);
  bool objectWritten(const AcDbObject* obj);
  std::vector<const AcDbObject*> childrenOf(const AcDbObject* ent) const;

  // ---- records ----
  bool fieldsOf(const AcDbObject* obj, DxfItems& items);
  // A vector of items to write a record with, and giving it back: records
  // reuse their vectors (an entity's parts are written while it is).
  DxfItems takeItems() {
    if (spare_.empty()) return DxfItems();
    DxfItems items = std::move(spare_.back());
    spare_.pop_back();
    return items;
  }
  void giveBack(DxfItems&& items) {
    items.clear();
    spare_.push_back(std::move(items));
  }
  static void appendXData(const AcDbObject* obj, DxfItems& items);
  bool objectItems(const AcDbObject* obj, DxfItems& items);
  void noteUse(const AcDbObject* obj, const DxfItems& items, bool entity);
  void noteClass(const AcDbObject* obj);
  bool entityRecords(std::string& s, const AcDbEntity* ent);
  bool blockRecords(std::string& s, const AcDbBlockTableRecord* rec);

  // ---- text ----
  bool fail(const AcDbObject* obj, const std::wstring& what);
  static void putCode(std::string& s, int code);
  // A handle as upper-case hexadecimal without leading zeros.
  static void appendHandle(std::string& s, Adesk::UInt64 h) {
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, h, 16).ptr;
    for (char* c = buf; c != end; ++c)
      if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    s.append(buf, end);
  }
  bool putItem(std::string& s, const DxfItem& it, const AcDbObject* obj);
  bool putRecord(std::string& s, const std::wstring& name, const DxfItems& items, const AcDbObject* obj);
  void putHeader(std::string& s);
  // A first guess of the file's size (bytes): enough for most drawings, so
  // that the buffer rarely grows.
  std::size_t estimatedSize() const {
    return static_cast<std::size_t>(db_->approxNumObjects()) * 320 + 65536;
  }
  void putClasses(std::string& s);
  bool putTables(std::string& s);

  const AcDbDatabase* db_;
  DxfCodePage page_;
  const DxfCodePage* text_ = nullptr;  // the code page texts are written in; null: pure ASCII
  std::int64_t serial_;
  HandleSet written_;
  HandleSet entities_;  // every entity's handle, erased or not (plan)
  // The owner's handle of each live entity of this database whose owner
  // is of this database and that is no 2D polyline (plan's first pass);
  // 0 for any other handle.
  std::vector<Adesk::UInt64> ownerOf_;
  std::unordered_map<Adesk::UInt64, Adesk::UInt64> ownerOfSparse_;
  void noteOwner(Adesk::UInt64 h, Adesk::UInt64 owner) {
    if (ownerOf_.empty() && ownersDense_) ownerOf_.resize(static_cast<std::size_t>(db_->handseed().value()), 0);
    if (h < ownerOf_.size()) ownerOf_[h] = owner;
    else ownerOfSparse_[h] = owner;
  }
  Adesk::UInt64 noted(Adesk::UInt64 h) const {
    if (h < ownerOf_.size()) return ownerOf_[h];
    const auto it = ownerOfSparse_.find(h);
    return it == ownerOfSparse_.end() ? 0 : it->second;
  }
  bool ownersDense_ = false;
  std::unordered_map<Adesk::UInt64, std::vector<Adesk::UInt64>> children_;
  std::unordered_map<Adesk::UInt64, int> objectState_;  // 1 visiting, 2 written, 3 not
  std::vector<const AcDbBlockTableRecord*> blocks_;
  const AcDbObject* nod_ = nullptr;
  std::vector<ClassRecord> classes_;
  std::unordered_set<std::wstring> layersUsed_, appsUsed_;  // upper case
  std::vector<DxfItems> spare_;
  // An object's record name (dxfNameOf), kept by class for the classes
  // that give it (a proxy carries its own).
  const std::wstring& recordName(const AcDbObject* obj) {
    const AcRxClass* cls = obj->isA();
    auto known = namesByClass_.find(cls);
    if (known != namesByClass_.end()) return known->second;
    if (AcDbProxyEntity::cast(obj) || AcDbProxyObject::cast(obj)) return proxyName_ = dxfNameOf(obj);
    return namesByClass_.emplace(cls, dxfNameOf(obj)).first->second;
  }
  std::unordered_map<const AcRxClass*, std::wstring> namesByClass_;
  std::wstring proxyName_;
  static constexpr std::size_t kRecentLayers = 8;
  std::vector<std::wstring> recentLayers_;  // layers noted last (noteUse)
  std::size_t nextRecent_ = 0;
};

// ---- plan ----------------------------------------------------------------------
std::vector<const AcDbObject*> Writer::childrenOf(const AcDbObject* ent) const {
  std::vector<const AcDbObject*> out;
  if (const auto* pl = AcDb2dPolyline::cast(ent)) {
    for (const AcDbObjectId& id : pl->vertexIds()) {
      const AcDbObject* v = peekObject(id);
      if (v && !v->isErased()) out.push_back(v);
    }
    if (const AcDbObject* end = peekObject(pl->sequenceEndId())) out.push_back(end);
    return out;
  }
  if (children_.empty()) return out;  // no entity of the drawing owns others
  auto it = children_.find(ent->handle().value());
  if (it == children_.end()) return out;
  const AcDbObject* seqEnd = nullptr;
  for (Adesk::UInt64 h : it->second) {
    const AcDbObject* c = db_->objectAt(h);
    if (!c || c->isErased()) continue;
    if (AcDbSequenceEnd::cast(c)) seqEnd = c;
    else out.push_back(c);
  }
  // A block reference without attributes carries no 66 and takes no
  // SEQEND; any other entity with parts (a POLYLINE the platform keeps as a
  // proxy) is read up to its SEQEND, vertices or none.
  if (seqEnd && (!out.empty() || !AcDbBlockReference::cast(ent))) out.push_back(seqEnd);
  return out;
}

void Writer::markEntity(const AcDbEntity* ent) {
  written_.insert(ent->handle().value());
  for (const AcDbObject* c : childrenOf(ent))
    if (const auto* ce = AcDbEntity::cast(c)) markEntity(ce);
}

bool Writer::objectWritten(const AcDbObject* obj) {
  if (!obj || obj->isErased() || obj->database() != db_) return false;
  const Adesk::UInt64 h = obj->handle().value();
  if (written_.count(h)) return true;
  if (AcDbEntity::cast(obj) || AcDbSymbolTable::cast(obj) || AcDbSymbolTableRecord::cast(obj)) return false;
  int& state = objectState_[h];
  if (state == 1) return false;  // an ownership cycle
  if (state) return state == 2;
  state = 1;
  const AcDbObjectId owner = obj->ownerId();
  const bool yes = !owner.isNull() && owner.databaseSerial() == serial_ &&
                   objectWritten(db_->objectAt(owner.handleValue()));
  objectState_[h] = yes ? 2 : 3;
  if (yes) written_.insert(h);
  return yes;
}

bool Writer::plan() {
  // Parts owned by entities (attributes, vertices of unknown complex
  // entities), in handle order.
  const std::vector<Adesk::UInt64> handles = db_->handles();
  for (Adesk::UInt64 h : handles) {
    const AcDbObject* obj = db_->objectAt(h);
    if (!obj || !AcDbEntity::cast(obj)) continue;
    entities_.insert(h);
    if (obj->isErased()) continue;
    const AcDbObjectId owner = obj->ownerId();
    if (owner.isNull() || owner.databaseSerial() != serial_) continue;
    if (!AcDb2dPolyline::cast(obj)) noteOwner(h, owner.handleValue());
    if (AcDbEntity::cast(db_->objectAt(owner.handleValue()))) children_[owner.handleValue()].push_back(h);
  }

  for (const SymbolTableInfo& t : symbolTables()) {
    const auto* table = AcDbSymbolTable::cast(db_->objectAt(db_->symbolTableId(t.kind).handleValue()));
    if (!table) {
      status = Acad::eNoDatabase;
      message = format(L"the drawing has no %s table", t.dxfName);
      return false;
    }
    written_.insert(table->handle().value());
    for (const AcDbObjectId& id : table->recordIds()) {
      const AcDbObject* rec = db_->objectAt(id.handleValue());
      if (rec && !rec->isErased()) written_.insert(id.handleValue());
    }
  }

  const auto* bt = AcDbBlockTable::cast(db_->objectAt(db_->blockTableId().handleValue()));
  for (const AcDbObjectId& id : bt->recordIds()) {
    const auto* rec = AcDbBlockTableRecord::cast(db_->objectAt(id.handleValue()));
    if (!rec || rec->isErased()) continue;
    blocks_.push_back(rec);
    for (const AcDbObjectId& part : {rec->blockBeginId(), rec->blockEndId()})
      if (db_->objectAt(part.handleValue()) && part.databaseSerial() == serial_) written_.insert(part.handleValue());
    for (const AcDbObjectId& eid : rec->entityIds()) {
      // An entity without parts that the first pass noted is marked from
      // its note, without opening it again.
      const Adesk::UInt64 h = eid.handleValue();
      if (eid.databaseSerial() == serial_ && rec->objectId().databaseSerial() == serial_ && !children_.count(h))
        if (const Adesk::UInt64 owner = noted(h)) {
          if (owner == rec->objectId().handleValue()) written_.insert(h);
          continue;
        }
      const auto* ent = AcDbEntity::cast(db_->objectAt(h));
      if (ent && !ent->isErased() && ent->ownerId() == rec->objectId()) markEntity(ent);
    }
  }

  nod_ = db_->objectAt(db_->namedObjectsDictionaryId().handleValue());
  if (!AcDbDictionary::cast(nod_) || nod_->isErased()) {
    status = Acad::eNoDatabase;
    message = L"the drawing has no named-object dictionary";
    return false;
  }
  written_.insert(nod_->handle().value());
  // What is already written needs no look (entities: their objects lie far
  // apart in memory).
  for (Adesk::UInt64 h : handles)
    if (!written_.count(h) && !entities_.count(h)) objectWritten(db_->objectAt(h));
  return true;
}

// ---- records ----------------------------------------------------------------------
bool Writer::fail(const AcDbObject* obj, const std::wstring& what) {
  if (status == Acad::eOk) status = Acad::eInvalidInput;
  if (message.empty()) {
    message = obj ? format(L"%s %s: %s", dxfNameOf(obj).c_str(), obj->handle().text().c_str(), what.c_str()) : what;
  }
  return false;
}

bool Writer::fieldsOf(const AcDbObject* obj, DxfItems& items) {
  // The filer writes into items' own storage (emptied first), so a vector
  // used for record after record is allocated once.
  items.clear();
  AcDbDxfFiler filer(std::move(items), AcDb::kFileFiler, const_cast<AcDbDatabase*>(db_));
  if (writeObjectFields(obj, &filer) != Acad::eOk || filer.filerStatus() != Acad::eOk) {
    status = filer.filerStatus() == Acad::eOk ? Acad::eFilerError : filer.filerStatus();
    return fail(obj, filer.errorMessage().empty() ? std::wstring(L"its data cannot be written") : filer.errorMessage());
  }
  items = filer.takeItems();
  return true;
}

void Writer::appendXData(const AcDbObject* obj, DxfItems& items) {
  for (const XDataApp& a : obj->xDataApps()) {
    items.push_back(DxfItem::ofString(1001, a.app));
    items.insert(items.end(), a.items.begin(), a.items.end());
  }
}

bool Writer::objectItems(const AcDbObject* obj, DxfItems& items) {
  if (!fieldsOf(obj, items)) return false;
  appendXData(obj, items);
  return true;
}

void Writer::noteUse(const AcDbObject* obj, const DxfItems& items, bool entity) {
  bool inEntitySection = false;
  for (const DxfItem& it : items) {
    if (it.code == 100) inEntitySection = std::wstring_view(it.text) == L"AcDbEntity";
    if (entity && inEntitySection && it.code == 8 && it.kind == RbKind::kString &&
        std::find(recentLayers_.begin(), recentLayers_.end(), it.text) == recentLayers_.end()) {
      layersUsed_.insert(toUpper(it.text));
      // The layers noted last (a drawing's entities keep to a few layers):
      // each is noted once while it stays among them.
      if (recentLayers_.size() < kRecentLayers) recentLayers_.push_back(it.text);
      else recentLayers_[nextRecent_++ % kRecentLayers] = it.text;
    }
    if (it.code == 1001 && it.kind == RbKind::kString) appsUsed_.insert(toUpper(it.text));
  }
  noteClass(obj);
}

void Writer::noteClass(const AcDbObject* obj) {
  ClassRecord c;
  const bool entity = AcDbEntity::cast(obj) != nullptr;
  if (const auto* p = AcDbProxyEntity::cast(obj)) {
    if (p->originalClassName().empty()) return;
    c = {p->originalDxfName(), p->originalClassName(), L"ObjectDBX Classes", p->proxyFlags(), true, true};
  } else if (const auto* q = AcDbProxyObject::cast(obj)) {
    if (q->originalClassName().empty()) return;
    c = {q->originalDxfName(), q->originalClassName(), L"ObjectDBX Classes", q->proxyFlags(), true, false};
  } else {
    const AcRxClass* cls = obj->isA();
    if (!cls || cls->isBuiltIn()) return;
    c = {dxfNameOf(obj), cls->name(), cls->appName(), cls->proxyFlags(), false, entity};
  }
  for (const ClassRecord& known : classes_)
    if (equalsNoCase(known.dxfName, c.dxfName)) return;
  classes_.push_back(std::move(c));
}

bool Writer::entityRecords(std::string& s, const AcDbEntity* ent) {
  DxfItems items = takeItems();
  if (!objectItems(ent, items)) return false;
  // A module's entity carries what it draws, for programs without the module.
  if (drawsProxyGraphics(ent))
    placeProxyGraphics(const_cast<AcDbEntity*>(ent), items, db_->headerVars().proxygraphics != 0);
  const std::vector<const AcDbObject*> parts = childrenOf(ent);
  if (!parts.empty() && AcDbBlockReference::cast(ent)) {
    // Attributes follow: say so right after the subclass marker.
    const bool has66 = std::any_of(items.begin(), items.end(), [](const DxfItem& it) { return it.code == 66; });
    auto marker = std::find_if(items.begin(), items.end(), [](const DxfItem& it) {
      return it.code == 100 && it.kind == RbKind::kString && it.text == L"AcDbBlockReference";
    });
    if (!has66 && marker != items.end()) items.insert(marker + 1, DxfItem::ofInt(66, 1));
  }
  noteUse(ent, items, true);
  if (!putRecord(s, recordName(ent), items, ent)) return false;
  giveBack(std::move(items));
  for (const AcDbObject* part : parts) {
    const auto* pe = AcDbEntity::cast(part);
    if (pe && !entityRecords(s, pe)) return false;
  }
  return true;
}

bool Writer::blockRecords(std::string& s, const AcDbBlockTableRecord* rec) {
  const AcDbObject* begin = db_->objectAt(rec->blockBeginId().handleValue());
  const AcDbObject* end = db_->objectAt(rec->blockEndId().handleValue());
  if (!begin || !end) return fail(rec, L"the block has no BLOCK or ENDBLK object");
  DxfItems items;
  if (!fieldsOf(begin, items)) return false;
  // The block's own groups open its AcDbBlockBegin section, ahead of any
  // group the BLOCK record brought and kept, where the reader takes them.
  DxfItems own{DxfItem::ofString(2, rec->name()), DxfItem::ofInt(70, rec->blockFlags()),
               DxfItem::ofPoint(10, rec->origin()), DxfItem::ofString(3, rec->name()),
               DxfItem::ofString(1, ObjectAccess::blockPath(rec))};
  const std::wstring& comments = ObjectAccess::blockComments(rec);
  if (!comments.empty()) own.push_back(DxfItem::ofString(4, comments));
  auto marker = std::find_if(items.begin(), items.end(), [](const DxfItem& it) {
    return it.code == 100 && it.kind == RbKind::kString && it.text == L"AcDbBlockBegin";
  });
  items.insert(marker == items.end() ? items.end() : marker + 1, own.begin(), own.end());
  appendXData(begin, items);
  noteUse(begin, items, true);
  if (!putRecord(s, L"BLOCK", items, begin)) return false;
  if (!rec->isLayout()) {
    for (const AcDbObjectId& id : rec->entityIds()) {
      const auto* ent = AcDbEntity::cast(db_->objectAt(id.handleValue()));
      if (ent && written_.count(id.handleValue()) && !entityRecords(s, ent)) return false;
    }
  }
  items.clear();
  if (!objectItems(end, items)) return false;
  noteUse(end, items, true);
  return putRecord(s, L"ENDBLK", items, end);
}

// ---- text ---------------------------------------------------------------------------
// A code line: the code right-aligned in three places ("  0", " 10",
// "100", "1001").
// The lines of the codes a file carries (0 to 1071) are made once.
namespace {
struct WriterCodeLines {
  static constexpr int kCount = 1072;
  char text[kCount][8] = {};
  std::uint8_t size[kCount] = {};
  WriterCodeLines() {
    for (int code = 0; code < kCount; ++code) {
      char buf[16];
      char* end = std::to_chars(buf, buf + sizeof buf, code).ptr;
      auto n = static_cast<std::size_t>(end - buf);
      std::size_t at = 0;
      for (; n + at < 3; ++at) text[code][at] = ' ';
      std::memcpy(text[code] + at, buf, n);
      text[code][at + n] = '\n';
      size[code] = static_cast<std::uint8_t>(at + n + 1);
    }
  }
};
const WriterCodeLines kWriterCodeLines;
const WriterCodeLines& writerCodeLines() { return kWriterCodeLines; }

// Whether text is pure ASCII, eight bytes at a time.
bool writerAllAscii(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}
}  // namespace

// The code line written at `at` (room for kCodeLineRoom bytes); its end.
constexpr std::size_t kCodeLineRoom = 16;
char* writerCodeLineAt(int code, char* at) {
  if (code >= 0 && code < WriterCodeLines::kCount) {
    const WriterCodeLines& lines = writerCodeLines();
    std::memcpy(at, lines.text[code], sizeof lines.text[code]);
    return at + lines.size[code];
  }
  char buf[kCodeLineRoom];
  char* end = std::to_chars(buf, buf + sizeof buf, code).ptr;
  const auto n = static_cast<std::size_t>(end - buf);
  for (std::size_t k = n; k < 3; ++k) *at++ = ' ';
  std::memcpy(at, buf, n);
  at += n;
  *at++ = '\n';
  return at;
}

void Writer::putCode(std::string& s, int code) {
  char buf[kCodeLineRoom];
  s.append(buf, writerCodeLineAt(code, buf));
}

bool Writer::putItem(std::string& s, const DxfItem& it, const AcDbObject* obj) {
  const DxfValueKind want = dxfValueKind(it.code);
  auto misfit = [&](const wchar_t* what) { return fail(obj, format(L"group %d holds %s", it.code, what)); };
  // The value goes straight after its code line; a value that cannot be
  // written writes neither.
  auto line = [&]() {
    putCode(s, it.code);
    return s.size();
  };
  switch (want) {
    case DxfValueKind::kString:
    case DxfValueKind::kHandle:
      if (it.kind != RbKind::kString) return misfit(L"no text");
      line();
      appendDxfString(it.text, s, text_);
      break;
    case DxfValueKind::kPointer:
      if (it.kind != RbKind::kName) return misfit(L"no object id");
      if (it.id.isNull()) {
        line();
        s += '0';
      } else if (it.id.databaseSerial() == serial_ && written_.count(it.id.handleValue())) {
        line();
        appendHandle(s, it.id.handleValue());
      } else {
        return true;  // names an object the file does not hold: left out
      }
      break;
    case DxfValueKind::kBinary: {
      if (it.kind != RbKind::kBinary) return misfit(L"no binary data");
      static const char* hex = "0123456789ABCDEF";
      line();
      for (std::uint8_t b : it.binary) {
        s += hex[b >> 4];
        s += hex[b & 0xF];
      }
      break;
    }
    // Numbers go through one buffer: code line, value and line end appended
    // at once.
    case DxfValueKind::kReal:
    case DxfValueKind::kPointY:
    case DxfValueKind::kPointZ: {
      double v = 0.0;
      if (it.kind == RbKind::kPoint || !it.getReal(v)) return misfit(L"no number");
      char buf[kCodeLineRoom + kDxfRealRoom + 1];
      char* end = formatDxfRealAt(v, writerCodeLineAt(it.code, buf));
      if (!end) return misfit(L"a value that is not a finite number");
      *end++ = '\n';
      s.append(buf, end);
      return true;
    }
    case DxfValueKind::kInt16:
    case DxfValueKind::kInt32:
    case DxfValueKind::kInt64: {
      std::int64_t whole = it.integer;
      if (it.kind != RbKind::kShort && it.kind != RbKind::kLong && it.kind != RbKind::kInt64) {
        double v = 0.0;
        if (it.kind != RbKind::kReal || !it.getReal(v) || !(std::fabs(v) < 9.0e18) ||
            v != static_cast<double>(static_cast<std::int64_t>(v)))
          return misfit(L"no whole number");
        whole = static_cast<std::int64_t>(v);
      }
      char buf[kCodeLineRoom + 24];
      char* end = writerCodeLineAt(it.code, buf);
      end = std::to_chars(end, buf + sizeof buf - 1, whole).ptr;
      *end++ = '\n';
      s.append(buf, end);
      return true;
    }
    case DxfValueKind::kPointX: {
      if (it.kind != RbKind::kPoint) return misfit(L"no point");
      if (!std::isfinite(it.point.x) || !std::isfinite(it.point.y) || !std::isfinite(it.point.z))
        return misfit(L"a point that is not finite");
      const bool z = !it.flat && dxfValueKind(it.code + 20) == DxfValueKind::kPointZ;
      char buf[3 * (kCodeLineRoom + kDxfRealRoom + 1)];
      char* end = formatDxfRealAt(it.point.x, writerCodeLineAt(it.code, buf));
      *end++ = '\n';
      end = formatDxfRealAt(it.point.y, writerCodeLineAt(it.code + 10, end));
      *end++ = '\n';
      if (z) {
        end = formatDxfRealAt(it.point.z, writerCodeLineAt(it.code + 20, end));
        *end++ = '\n';
      }
      s.append(buf, end);
      return true;
    }
    case DxfValueKind::kComment:
    case DxfValueKind::kInvalid: return fail(obj, format(L"group %d is not a group code of a drawing file", it.code));
  }
  s += '\n';
  return true;
}

bool Writer::putRecord(std::string& s, const std::wstring& name, const DxfItems& items, const AcDbObject* obj) {
  if (name.empty()) return fail(obj, L"the object has no DXF record name");
  putCode(s, 0);
  appendDxfString(name, s, text_);
  s += '\n';
  // A dimension style's handle goes under 105; a later group 5 is its
  // arrow block's name, as files before R2000 carry it.
  bool dimstyle = AcDbDimStyleTableRecord::cast(obj) != nullptr;
  std::size_t group102 = std::string::npos;  // where an open 102 group's text starts
  std::size_t group102Items = 0;
  std::size_t entryName = std::string::npos;  // where the last item, a 3 (a dictionary entry's name), starts
  for (const DxfItem& it : items) {
    const std::size_t start = s.size();
    const bool pointer = dxfValueKind(it.code) == DxfValueKind::kPointer;
    if (it.code == 102 && it.kind == RbKind::kString) {
      entryName = std::string::npos;  // a 102 group's pointers belong to it, not to an entry before it
      if (it.text == L"}" && group102 != std::string::npos && group102Items == 0) {
        s.resize(group102);  // every pointer of the group was left out
        group102 = std::string::npos;
        continue;
      }
      if (it.text != L"}") {
        group102 = s.size();
        group102Items = 0;
      } else {
        group102 = std::string::npos;
      }
      if (!putItem(s, it, obj)) return false;
      continue;
    }
    const std::size_t before = s.size();
    if (dimstyle && it.code == 5) {
      DxfItem h = it;
      h.code = 105;
      dimstyle = false;
      if (!putItem(s, h, obj)) return false;
    } else if (!putItem(s, it, obj)) {
      return false;
    }
    if (s.size() != before) ++group102Items;
    // A dictionary entry whose object the file does not hold goes whole.
    if (pointer && s.size() == before && entryName != std::string::npos && (it.code == 350 || it.code == 360))
      s.resize(entryName);
    entryName = it.code == 3 ? start : std::string::npos;
  }
  return true;
}

void Writer::putHeader(std::string& s) {
  s += "  0\nSECTION\n  2\nHEADER\n";
  for (const DxfHeaderVar& var : dxfHeaderOut(db_)) {
    const std::size_t start = s.size();
    putCode(s, 9);
    s += '$';
    appendDxfString(var.name, s, text_);
    s += '\n';
    // A variable whose pointer names an object the file does not hold is
    // left out whole: a name without its value cannot be read back.
    bool whole = true;
    for (const DxfItem& it : var.items) {
      const std::size_t before = s.size();
      putItem(s, it, nullptr);
      if (s.size() == before) whole = false;
    }
    if (!whole) s.resize(start);
  }
  s += "  0\nENDSEC\n";
}

void Writer::putClasses(std::string& s) {
  s += "  0\nSECTION\n  2\nCLASSES\n";
  for (const ClassRecord& c : classes_) {
    DxfItems items = {DxfItem::ofString(1, c.dxfName), DxfItem::ofString(2, c.className),
                      DxfItem::ofString(3, c.appName), DxfItem::ofInt(90, c.proxyFlags),
                      DxfItem::ofInt(280, c.wasProxy ? 1 : 0), DxfItem::ofInt(281, c.isEntity ? 1 : 0)};
    putRecord(s, L"CLASS", items, nullptr);
  }
  s += "  0\nENDSEC\n";
}

bool Writer::putTables(std::string& s) {
  s += "  0\nSECTION\n  2\nTABLES\n";
  for (const SymbolTableInfo& t : symbolTables()) {
    const auto* table = AcDbSymbolTable::cast(db_->objectAt(db_->symbolTableId(t.kind).handleValue()));
    // The live records, and erased ones that live data still names.
    const std::unordered_set<std::wstring>* used =
        t.kind == AcDb::kLayerTable ? &layersUsed_ : t.kind == AcDb::kRegAppTable ? &appsUsed_ : nullptr;
    std::unordered_set<std::wstring> liveNames;
    std::vector<const AcDbSymbolTableRecord*> records;
    for (const AcDbObjectId& id : table->recordIds()) {
      const auto* rec = AcDbSymbolTableRecord::cast(db_->objectAt(id.handleValue()));
      if (rec && !rec->isErased()) {
        records.push_back(rec);
        liveNames.insert(toUpper(rec->name()));
      }
    }
    if (used) {
      for (const AcDbObjectId& id : table->recordIds()) {
        const auto* rec = AcDbSymbolTableRecord::cast(db_->objectAt(id.handleValue()));
        if (!rec || !rec->isErased()) continue;
        const std::wstring key = toUpper(rec->name());
        if (used->count(key) && liveNames.insert(key).second) {
          records.push_back(rec);
          written_.insert(id.handleValue());
        }
      }
    }
    DxfItems head;
    if (!fieldsOf(table, head)) return false;
    for (DxfItem& it : head)
      if (it.code == 70) it = DxfItem::ofInt(70, dxfTableCount(records.size()));
    appendXData(table, head);
    head.insert(head.begin(), DxfItem::ofString(2, t.dxfName));
    if (!putRecord(s, L"TABLE", head, table)) return false;
    for (const AcDbSymbolTableRecord* rec : records) {
      DxfItems items;
      if (!objectItems(rec, items)) return false;
      if (!putRecord(s, t.dxfName, items, rec)) return false;
    }
    s += "  0\nENDTAB\n";
  }
  s += "  0\nENDSEC\n";
  return true;
}

bool Writer::run(std::string& front, std::string& body) {
  if (!plan()) return false;

  // Records of the tables carry xdata too: their applications count.
  for (const SymbolTableInfo& t : symbolTables()) {
    const auto* table = AcDbSymbolTable::cast(db_->objectAt(db_->symbolTableId(t.kind).handleValue()));
    for (const AcDbObjectId& id : table->recordIds()) {
      const AcDbObject* rec = db_->objectAt(id.handleValue());
      if (rec && !rec->isErased())
        for (const XDataApp& a : rec->xDataApps()) appsUsed_.insert(toUpper(a.app));
    }
    for (const XDataApp& a : table->xDataApps()) appsUsed_.insert(toUpper(a.app));
  }

  // BLOCKS, ENTITIES and OBJECTS go into one buffer, the whole file's
  // size; the sections that must come before them (the tables name what
  // the entities use) are put in front of them at the end.
  body.clear();
  body.reserve(estimatedSize());
  body += "  0\nSECTION\n  2\nBLOCKS\n";
  for (const AcDbBlockTableRecord* rec : blocks_)
    if (!blockRecords(body, rec)) return false;
  body += "  0\nENDSEC\n";

  body += "  0\nSECTION\n  2\nENTITIES\n";
  for (const AcDbBlockTableRecord* rec : blocks_) {
    if (!rec->isLayout()) continue;
    if (rec->objectId() != db_->modelSpaceId()) continue;
    for (const AcDbObjectId& id : rec->entityIds())
      if (written_.count(id.handleValue()) && !entityRecords(body, AcDbEntity::cast(db_->objectAt(id.handleValue()))))
        return false;
  }
  for (const AcDbBlockTableRecord* rec : blocks_) {
    if (!rec->isLayout() || rec->objectId() == db_->modelSpaceId()) continue;
    for (const AcDbObjectId& id : rec->entityIds())
      if (written_.count(id.handleValue()) && !entityRecords(body, AcDbEntity::cast(db_->objectAt(id.handleValue()))))
        return false;
  }
  body += "  0\nENDSEC\n";

  body += "  0\nSECTION\n  2\nOBJECTS\n";
  std::vector<const AcDbObject*> order = {nod_};
  for (Adesk::UInt64 h : db_->handles()) {
    if (!written_.count(h) || entities_.count(h)) continue;
    const AcDbObject* obj = db_->objectAt(h);
    if (obj == nod_ || !obj || AcDbEntity::cast(obj) || AcDbSymbolTable::cast(obj) || AcDbSymbolTableRecord::cast(obj))
      continue;
    order.push_back(obj);
  }
  DxfItems items;
  for (const AcDbObject* obj : order) {
    if (!objectItems(obj, items)) return false;
    noteUse(obj, items, false);
    if (!putRecord(body, recordName(obj), items, obj)) return false;
  }
  body += "  0\nENDSEC\n";
  // Sections the platform keeps without reading them, as they came.
  static const std::vector<std::pair<std::wstring, DxfItems>> kNone;
  const auto& sections = db_->headerVars().sections ? *db_->headerVars().sections : kNone;
  for (const auto& [name, kept] : sections) {
    body += "  0\nSECTION\n  2\n";
    appendDxfString(name, body, text_);
    body += '\n';
    for (const DxfItem& it : kept)
      if (!putItem(body, it, nullptr)) return false;
    body += "  0\nENDSEC\n";
  }
  body += "  0\nEOF\n";

  front.clear();
  putHeader(front);
  putClasses(front);
  if (!putTables(front)) return false;
  return status == Acad::eOk;
}

// The file's text in two parts: the sections before the blocks (front)
// and the rest (body), so that a save writes them one after the other
// without joining them first.
Acad::ErrorStatus writeParts(const AcDbDatabase* db, std::string& front, std::string& body, std::wstring* message) {
  if (!db) return Acad::eNoDatabase;
  for (const bool asciiOnly : {false, true}) {
    Writer w(db, asciiOnly);
    if (!w.run(front, body)) {
      if (message) *message = w.message;
      return w.status == Acad::eOk ? Acad::eFilerError : w.status;
    }
    // A file whose bytes beyond ASCII happen to read as UTF-8 would be
    // read as UTF-8 (as the files of programs that write UTF-8 under any
    // header must be): it is written again in pure ASCII, escapes only.
    // The parts meet between two records, so the file is valid UTF-8
    // when both are.
    const bool ascii = writerAllAscii(front) && writerAllAscii(body);
    if (ascii || !isValidUtf8(front) || !isValidUtf8(body)) break;
  }
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus writeDxf(const AcDbDatabase* db, std::string& out, std::wstring* message) {
  std::string front, body;
  if (Acad::ErrorStatus es = writeParts(db, front, body, message); es != Acad::eOk) return es;
  out = std::move(front);
  out += body;
  return Acad::eOk;
}

// Writes the file through a temporary file in the target's folder
// (win/safefile.h): never half written, links followed, mode kept, only a
// regular file replaced.
Acad::ErrorStatus writeDxfFile(const AcDbDatabase* db, const std::filesystem::path& path, std::wstring* message) {
  std::string front, body;
  if (Acad::ErrorStatus es = writeParts(db, front, body, message); es != Acad::eOk) return es;
  FileError error;
  FileReplacement file;
  if (file.begin(path.string(), error) && file.write(front.data(), front.size(), error) &&
      file.write(body.data(), body.size(), error) && file.commit(error))
    return Acad::eOk;
  if (message) *message = L"cannot write " + pathForMessage(path) + L": " + fromUtf8(error.text);
  return Acad::eFileAccessErr;
}

}  // namespace dv
