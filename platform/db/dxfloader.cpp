// Reading a drawing file, last stage: records to objects (see dxfloader.h).

#include "db/dxfloader.h"

#include <algorithm>
#include <cstdarg>

#include "base/strutil.h"
#include "db/db2dpl.h"
#include "db/dbblkref.h"
#include "db/dbdict.h"
#include "db/dbdim.h"
#include "db/dbents.h"
#include "db/dbfields.h"
#include "db/dbimpl.h"
#include "db/dbproxy.h"
#include "db/dbproxygraphics.h"
#include "db/dbsymtb.h"
#include "db/dbtablecatalog.h"
#include "db/dxfpasses.h"

namespace dv {

void ObjectAccess::setBlockEnds(AcDbBlockTableRecord* block, const AcDbObjectId& begin, const AcDbObjectId& end) {
  block->begin_ = begin;
  block->end_ = end;
}

void ObjectAccess::setBlockAsRead(AcDbBlockTableRecord* block, int flags, const std::wstring& xrefPath,
                                  const std::wstring& comments) {
  block->flagsRead_ = true;
  block->readFlags_ = flags;
  block->xrefPath_ = xrefPath;
  block->comments_ = comments;
}

void ObjectAccess::addRecordAsRead(AcDbSymbolTable* table, AcDbSymbolTableRecord* rec) {
  ObjectAccess::setOwner(rec, table->objectId());
  table->records_.push_back(rec->objectId());
  if (table->indexed_) table->indexName(rec->name(), rec->objectId());
}

void ObjectAccess::nameRecordAsRead(AcDbSymbolTableRecord* rec, const std::wstring& name) { rec->assignName(name); }

void ObjectAccess::setPolylineParts(AcDb2dPolyline* pline, const std::vector<AcDbObjectId>& vertices,
                                    const AcDbObjectId& seqEnd) {
  pline->vertices_ = vertices;
  pline->seqEnd_ = seqEnd;
}

DxfLoader::DxfLoader(DxfSource& src, const DxfLayout& layout)
    : src_(src), layout_(layout), db_(std::make_unique<AcDbDatabase>(false)) {}

DxfLoader::~DxfLoader() = default;

bool DxfLoader::fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  src_.failure.failV(line, es, fmt, ap);
  va_end(ap);
  return false;
}

bool DxfLoader::readRecord(const DxfRecordRange& r, DxfRecord& out) {
  return readDxfRecord(src_, r, {db_->serialNumber(), readingTables_}, out);
}

// The loader's repairs of handles: a record without one, or with one
// another object has, gets a new one.
void DxfLoader::noteNoHandle(const DxfRecord& rec) {
  note(L"nohandle", format(L"records without a handle get new handles (first %s at line %d)",
                            messageText(rec.name).c_str(), rec.line));
}

void DxfLoader::noteDuplicate(Adesk::UInt64 handle, int line) {
  note(L"duplicate", format(L"records whose handle another object has (first %s at line %d) get new handles",
                            AcDbHandle(handle).text().c_str(), line));
}

bool DxfLoader::place(AcDbObject* obj, const DxfRecord& rec, AcDbObjectId& id) {
  if (!rec.handle) noteNoHandle(rec);
  Acad::ErrorStatus es =
      rec.handle ? db_->addAcDbObjectWithHandle(id, obj, AcDbHandle(rec.handle)) : db_->addAcDbObject(id, obj);
  if (es == Acad::eDuplicateKey) {
    // A handle another object has (some programs give every entity the
    // same one): this object gets a new handle.
    noteDuplicate(rec.handle, rec.handleLine);
    es = db_->addAcDbObject(id, obj);
  }
  if (es != Acad::eOk) {
    delete obj;
    if (es == Acad::eDuplicateKey)
      return fail(rec.handleLine, Acad::eDuplicateKey, L"handle %s is used by another object",
                  AcDbHandle(rec.handle).text().c_str());
    return fail(rec.line, es, L"%s cannot be added (%s)", messageText(rec.name).c_str(), acadErrorStatusText(es));
  }
  open_.push_back(obj);
  return true;
}

AcDbObjectId DxfLoader::makeMissingRecord(int kind, const std::wstring& name) {
  const auto k = static_cast<AcDb::SymbolTableKind>(kind);
  // Layers, linetypes and text and dimension styles an entity names; a
  // block an INSERT names stays an error (its entities are not there).
  if (k != AcDb::kLayerTable && k != AcDb::kLinetypeTable && k != AcDb::kTextStyleTable && k != AcDb::kDimStyleTable)
    return AcDbObjectId();
  const AcDbObjectId id = ensureRecord(k, name);
  if (!id.isNull()) note(format(L"%s record %s, which the drawing names but lacks, is made", symbolTable(k).dxfName, name.c_str()));
  return id;
}

void DxfLoader::repair(const AcDbObject* obj, DxfRecord& rec) {
  dxfpass::RecordContext ctx{src_, obj->isA(), common_};
  dxfpass::runRecordPasses(rec, ctx);
}

bool DxfLoader::fileIn(AcDbObject* obj, DxfRecord& rec) {
  repair(obj, rec);
  // A module's entity draws itself again at every save (db/dbproxygraphics.h).
  if (drawsProxyGraphics(AcDbEntity::cast(obj))) dropProxyGraphics(rec.items);
  const bool markerless = !rec.hasMarkers();
  AcDbDxfFiler filer(std::move(rec.items), AcDb::kFileFiler, db_.get());
  // A record without markers (R12 and before, or a program that writes
  // none) is filed as a list without them is.
  filer.setMarkersOptional(markerless);
  filer.setRecordMaker([this](int kind, const std::wstring& name) { return makeMissingRecord(kind, name); });
  ObjectAccess::beginFiling(obj);
  obj->dxfIn(&filer);
  ObjectAccess::endFiling(obj);
  rec.items = filer.takeItems();  // back to the record, to be used again
  if (filer.filerStatus() == Acad::eOk) return true;
  const std::wstring why = filer.errorMessage().empty() ? std::wstring(acadErrorStatusText(filer.filerStatus()))
                                                        : filer.errorMessage();
  return fail(rec.line, filer.filerStatus(), L"%s %s: %s", messageText(rec.name).c_str(), obj->handle().text().c_str(),
              why.c_str());
}

const AcRxClass* DxfLoader::classOf(const std::wstring& name) const {
  auto known = classByName_.find(name);
  if (known == classByName_.end()) known = classByName_.emplace(name, classByDxfName(name)).first;
  return known->second;
}

// A DIMENSION of a kind other than ordinate (type 6 in the low bits of 70)
// is kept as it came.
static bool isOtherDimension(std::wstring_view name, const DxfItems* items) {
  if (name != L"DIMENSION" || items == nullptr) return false;
  for (const DxfItem& it : *items) {
    if (it.code == 70) return (it.integer & 7) != 6;
  }
  return true;
}

// made, or a proxy of record type `name` when no class took it (a class
// that is itself a proxy's is none).
template <class Proxy, class T>
T* DxfLoader::orProxy(T* made, const std::wstring& name) const {
  if (Proxy::cast(made)) {
    delete made;
    made = nullptr;
  }
  if (made) return made;
  auto* proxy = new Proxy();
  proxy->setOriginalNames(name, classNameOf(name));
  return proxy;
}

AcDbEntity* DxfLoader::makeEntity(const std::wstring& name, const DxfItems* items) const {
  AcDbEntity* ent = nullptr;
  const AcRxClass* cls = classOf(name);
  // Classes are found by name in any case, so these names are compared in
  // any case too: a "BLOcK" among a block's entities is no block head, and
  // is kept as it came (a BLOCK made of it would end the block at the next
  // reading).
  const std::wstring_view n = name;
  const auto is = [&](const wchar_t* s) { return equalsNoCase(n, s); };
  const bool structural = is(L"BLOCK") || is(L"ENDBLK") || is(L"SEQEND") || is(L"VERTEX") || is(L"POLYLINE") ||
                          isOtherDimension(n, items);
  if (cls && !structural && cls->isDerivedFrom(AcDbEntity::desc())) ent = AcDbEntity::cast(cls->create());
  return orProxy<AcDbProxyEntity>(ent, name);
}

AcDbObject* DxfLoader::makeObject(const std::wstring& name) const {
  AcDbObject* obj = nullptr;
  const AcRxClass* cls = classOf(name);
  if (cls && !cls->isDerivedFrom(AcDbEntity::desc()) && !cls->isDerivedFrom(AcDbSymbolTableRecord::desc()))
    obj = AcDbObject::cast(cls->create());
  return orProxy<AcDbProxyObject>(obj, name);
}

std::wstring DxfLoader::classNameOf(const std::wstring& dxfName) const {
  const auto known = classNames_.find(toUpper(dxfName));
  return known == classNames_.end() ? std::wstring() : known->second;
}

void DxfLoader::noteEntity(const AcDbEntity* ent) {
  std::uint8_t kind = kNoted;
  if (!ent->xDataApps().empty()) kind |= kWithXData;
  if (AcDbBlockReference::cast(ent)) kind |= kBlockRef;
  const Adesk::UInt64 h = ent->handle().value();
  // A list by handle while handles stay within a few times the file's
  // groups (as a file's handles do, dense from 1), a map beyond.
  if (h >= entityKinds_.size() && h < src_.groups.size() / 4 + 65536) entityKinds_.resize(h + 1 + h / 2, 0);
  if (h < entityKinds_.size()) entityKinds_[h] = kind;
  else entityKindsSparse_[h] = kind;
}

int DxfLoader::entityLine(Adesk::UInt64 h) const {
  const auto it = std::find_if(entityLines_.begin(), entityLines_.end(), [h](const auto& e) { return e.first == h; });
  return it == entityLines_.end() ? 0 : it->second;
}

AcDbObjectId DxfLoader::reserveHandle() {
  const AcDbHandle h = db_->handseed();
  db_->setHandseed(AcDbHandle(h.value() + 1));
  return AcDbObjectId::fromParts(db_->serialNumber(), h.value());
}

bool DxfLoader::appendTo(AcDbBlockTableRecord* block, AcDbEntity* ent, const DxfRecord& rec) {
  ObjectAccess::setOwner(ent, AcDbObjectId());
  AcDbObjectId id;
  ObjectAccess::beginFiling(ent);
  const Acad::ErrorStatus es = block->appendAcDbEntity(id, ent);
  ObjectAccess::endFiling(ent);
  if (es == Acad::eSelfReference)
    return fail(rec.line, es, L"%s %s: block %s inserts itself", messageText(rec.name).c_str(),
                ent->handle().text().c_str(), block->name().c_str());
  if (es != Acad::eOk)
    return fail(rec.line, es, L"%s %s cannot be added to block %s (%s)", messageText(rec.name).c_str(),
                ent->handle().text().c_str(), block->name().c_str(), acadErrorStatusText(es));
  entityLines_.emplace_back(ent->handle().value(), rec.line);
  return true;
}

// One entity and the parts that follow it (POLYLINE: VERTEX ... SEQEND;
// INSERT with 66 1: ATTRIB ... SEQEND). block null: model or paper space by
// the entity's owner and 67 group.
bool DxfLoader::readEntity(const std::vector<DxfRecordRange>& recs, std::size_t& r, AcDbBlockTableRecord* block) {
  DxfRecord& rec = entity_;  // one for every entity: its vectors are allocated once
  if (!readRecord(recs[r], rec)) return false;
  // Compared as views: lengths first, so most names are told apart at once.
  const std::wstring_view name = rec.name;
  if (name == L"VERTEX" || name == L"SEQEND" || name == L"ATTRIB")
    return fail(rec.line, Acad::eBadDxfSequence, L"%s without a POLYLINE or INSERT before it",
                messageText(rec.name).c_str());
  if (name == L"BLOCK" || name == L"ENDBLK" || name == L"EOF" || name == L"SECTION")
    return fail(rec.line, Acad::eBadDxfSequence, L"an entity expected, found 0 %s", messageText(rec.name).c_str());

  const bool insert = name == L"INSERT", polyline = name == L"POLYLINE";
  bool hasParts = polyline;
  bool paper = false, twoD = false, markers = false;
  std::int64_t plineFlags = 0;
  int markersSeen = 0;
  for (const DxfItem& it : rec.items) {
    if (it.code == 100) ++markersSeen;
    if (it.code == 66 && insert) hasParts = it.integer == 1;
    // The paper-space flag is a group of the entity's common section: a 67
    // past the class's own marker (among a proxy's kept groups) is data.
    if (it.code == 67 && markersSeen < 2) paper = it.integer == 1;
    if (it.code == 70) plineFlags = it.integer;
    if (it.code == 100) markers = true;
    if (it.code == 100 && polyline && it.text == L"AcDb2dPolyline") twoD = true;
  }
  // A POLYLINE without markers (R12) is 2D unless its flags say 3D
  // polyline (8), polygon mesh (16) or polyface mesh (64).
  if (!markers && (plineFlags & (8 | 16 | 64)) == 0) twoD = true;
  // The parts: their records and ids.
  std::vector<DxfRecord> parts;
  std::vector<AcDbObjectId> partIds;
  std::size_t next = r + 1;
  if (hasParts && !readParts(recs, r, rec, polyline, parts, partIds, next)) return false;

  AcDbEntity* ent = nullptr;
  auto* pline = polyline && twoD ? new AcDb2dPolyline() : nullptr;
  if (pline) {
    ObjectAccess::setPolylineParts(pline, std::vector<AcDbObjectId>(partIds.begin(), partIds.end() - 1), partIds.back());
    ent = pline;
  } else {
    ent = makeEntity(rec.name, &rec.items);
  }
  AcDbObjectId id;
  if (!place(ent, rec, id)) return false;
  if (!fileIn(ent, rec)) return false;
  noteEntity(ent);
  if (!block) {
    if (modelSpace_.isNull()) {
      modelSpace_ = db_->modelSpaceId();
      paperSpace_ = db_->paperSpaceId();
    }
    paper = paper || ent->ownerId() == paperSpace_;
    block = AcDbBlockTableRecord::cast(db_->objectAt((paper ? paperSpace_ : modelSpace_).handleValue()));
  }
  if (!appendTo(block, ent, rec)) return false;
  if (auto* dim = AcDbDimension::cast(ent)) noteDimensionAsRead(dim);

  for (DxfRecord& part : parts) {
    AcDbEntity* p = nullptr;
    if (part.name == L"SEQEND") p = new AcDbSequenceEnd();
    else if (pline) p = new AcDb2dVertex();
    else p = makeEntity(part.name, &part.items);
    AcDbObjectId pid;
    if (!place(p, part, pid)) return false;
    if (!fileIn(p, part)) return false;
    noteEntity(p);
    ObjectAccess::setOwner(p, id);
  }
  r = next;
  return true;
}

// The parts of the entity owner of record r (VERTEX or ATTRIB records up
// to SEQEND) with the ids they will have; next: the record after them.
bool DxfLoader::readParts(const std::vector<DxfRecordRange>& recs, std::size_t r, const DxfRecord& owner, bool polyline,
                          std::vector<DxfRecord>& parts, std::vector<AcDbObjectId>& ids, std::size_t& next) {
  const std::wstring partName = polyline ? L"VERTEX" : L"ATTRIB";
  while (true) {
    if (next >= recs.size())
      return fail(src_.lineOf(src_.groups[recs[r].end - 1]), Acad::eBadDxfSequence,
                  L"SEQEND expected after the %s records of %s at line %d", partName.c_str(),
                  messageText(owner.name).c_str(), owner.line);
    DxfRecord part;
    if (!readRecord(recs[next], part)) return false;
    if (part.name != partName && part.name != L"SEQEND")
      return fail(part.line, Acad::eBadDxfSequence, L"%s or SEQEND expected after %s at line %d, found 0 %s",
                  partName.c_str(), messageText(owner.name).c_str(), owner.line, messageText(part.name).c_str());
    // A part whose handle another object has already (or another part of
    // this entity, or the entity itself) gets a new one.
    const bool taken = part.handle && (db_->objectAt(part.handle) || part.handle == owner.handle ||
                                       std::any_of(ids.begin(), ids.end(), [&](const AcDbObjectId& p) {
                                         return p.handleValue() == part.handle;
                                       }));
    if (taken) noteDuplicate(part.handle, part.handleLine);
    if (!part.handle) noteNoHandle(part);
    ids.push_back(part.handle && !taken ? AcDbObjectId::fromParts(db_->serialNumber(), part.handle) : reserveHandle());
    part.handle = ids.back().handleValue();
    const bool end = part.name == L"SEQEND";
    parts.push_back(std::move(part));
    ++next;
    if (end) return true;
  }
}

AcDbSymbolTable* DxfLoader::table(AcDb::SymbolTableKind kind) const {
  return AcDbSymbolTable::cast(db_->objectAt(db_->symbolTableId(kind).handleValue()));
}

// ---- handles and block parts ---------------------------------------------------------------
bool DxfLoader::handles() {
  // The largest handle the file names, by an object (5, 105) or a pointer.
  Adesk::UInt64 maxHandle = 0;
  for (const DxfSection* s : layout_.recordSections()) {
    if (!s->present) continue;
    bool dimstyle = false;
    for (std::size_t i = s->begin; i < s->end; ++i) {
      const DxfGroup& g = src_.groups[i];
      if (g.code == 0) dimstyle = s == &layout_.tables && trimDxfBlanks(src_.groups.text(g)) == "DIMSTYLE";
      const DxfValueKind kind = dxfValueKind(g.code);
      if (kind != DxfValueKind::kPointer && !isDxfHandleGroup(g.code, dimstyle)) continue;
      Adesk::UInt64 h = 0;
      if (!src_.groupHandle(g, h)) {
        if (kind == DxfValueKind::kPointer) continue;             // its conversion names the fault
        if (trimDxfBlanks(src_.groups.text(g)).empty()) continue;  // no handle: the object gets one
        return fail(src_.valueLineOf(g), Acad::eBadDxfSequence,
                    L"a handle (1 to 16 hexadecimal digits, not 0) expected, found %s", src_.quote(g).c_str());
      }
      if (h > maxHandle) maxHandle = h;
    }
  }
  // New handles follow the largest one, unless the file's seed is higher
  // and leaves room; a file whose handles leave too few above them is
  // renumbered before anything is read.
  Adesk::UInt64 seed = maxHandle + 1;
  if (maxHandle > kMaxHandle - kHandleRoom) {
    seed = dxfpass::renumberHandles(src_, layout_, maxHandle);
  } else if (layout_.header.present) {
    for (std::size_t i = layout_.header.begin; i + 1 < layout_.header.end; ++i) {
      const DxfGroup& g = src_.groups[i];
      if (g.code == 9 && trimDxfBlanks(src_.groups.text(g)) == "$HANDSEED" && src_.groups[i + 1].code == 5) {
        Adesk::UInt64 h = 0;
        if (!src_.groupHandle(src_.groups[i + 1], h))
          return fail(src_.valueLineOf(src_.groups[i + 1]), Acad::eBadDxfSequence, L"$HANDSEED: a handle expected, found %s",
                      src_.quote(src_.groups[i + 1]).c_str());
        if (h > seed && h <= kMaxHandle - kHandleRoom) seed = h;
      }
    }
  }
  db_->setHandseed(AcDbHandle(seed));
  return scanBlockParts();
}

bool DxfLoader::scanBlockParts() {
  if (!layout_.blocks.present) return true;
  std::vector<DxfRecordRange> recs;
  if (!splitDxfRecords(src_, layout_.blocks.begin, layout_.blocks.end, recs)) return false;
  Adesk::UInt64 begin = 0, owner = 0;
  std::wstring name;
  for (const DxfRecordRange& r : recs) {
    const std::wstring type = dxfRecordName(src_, r);
    if (type != L"BLOCK" && type != L"ENDBLK") continue;
    Adesk::UInt64 handle = 0, own = 0;
    std::wstring blockName;
    int depth = 0;
    // The name is the block's own group 2, after the entity section (as
    // blocks() takes it): a 2 among the entity's groups names nothing.
    // A record without markers (R12) has no entity section.
    bool inEntity = false;
    for (std::size_t i = r.begin + 1; i < r.end && !inEntity; ++i) inEntity = src_.groups[i].code == 100;
    for (std::size_t i = r.begin + 1; i < r.end; ++i) {
      const DxfGroup& g = src_.groups[i];
      const std::wstring text = src_.decode(trimDxfBlanks(src_.groups.text(g)));
      AcDbHandle h;
      if (g.code == 100) inEntity = text == L"AcDbEntity";
      if (g.code == 102) depth = text == L"}" ? 0 : 1;
      else if (g.code == 5 && handle == 0 && parseHandle(text.c_str(), h)) handle = src_.mapHandle(h.value());
      else if (g.code == 330 && depth == 0 && own == 0 && parseHandle(text.c_str(), h)) own = src_.mapHandle(h.value());
      else if (g.code == 2 && !inEntity && blockName.empty()) blockName = src_.decode(g);
    }
    if (type == L"BLOCK") {
      begin = handle;
      owner = own;
      name = blockName;
      blockNames_.push_back(blockName);
    } else {
      const BlockParts parts{begin, handle};
      if (owner) partsByOwner_[owner] = parts;
      if (!name.empty()) partsByName_[toUpper(name)] = parts;
      begin = owner = 0;
      name.clear();
    }
  }
  return true;
}

// ---- sections -----------------------------------------------------------------------------
bool DxfLoader::header() {
  headerIn_ = std::make_unique<DxfHeaderIn>(HeaderVars());
  std::vector<const DxfSection*> parts;
  if (layout_.header.present) parts.push_back(&layout_.header);
  for (const DxfSection& s : layout_.strayHeader) parts.push_back(&s);
  // In file order: a variable given twice takes its later value.
  std::sort(parts.begin(), parts.end(), [](const DxfSection* a, const DxfSection* b) { return a->begin < b->begin; });
  std::unordered_set<std::wstring> seen;
  for (const DxfSection* part : parts)
    if (!readHeaderVars(*part, seen)) return false;
  return true;
}

bool DxfLoader::readHeaderVars(const DxfSection& sec, std::unordered_set<std::wstring>& seen) {
  std::size_t i = sec.begin;
  while (i < sec.end) {
    const DxfGroup& g = src_.groups[i];
    if (g.code != 9)
      return fail(src_.lineOf(g), Acad::eBadDxfSequence, L"group 9 with a header variable's name expected, found group %d",
                  g.code);
    const std::string_view name = trimDxfBlanks(src_.groups.text(g));
    if (name.size() < 2 || name.front() != '$')
      return fail(src_.lineOf(g) + 1, Acad::eBadDxfSequence, L"a header variable's name ($NAME) expected, found %s",
                  src_.quote(src_.groups.text(g)).c_str());
    std::size_t k = i + 1;
    while (k < sec.end && src_.groups[k].code != 9) ++k;
    DxfHeaderVar var;
    var.name = toUpper(src_.decode(name.substr(1)));
    var.line = src_.lineOf(g);
    // The last counts, as other readers take it, with a note for the one
    // left.
    if (!seen.insert(var.name).second)
      note(L"headerrepeat", format(L"header variables given more than once are read with the last (first $%s at line %d)",
                                   messageText(var.name).c_str(), var.line));
    std::vector<int> lines;
    if (!convertDxfGroups(src_, i + 1, k, {db_->serialNumber(), false}, var.items, lines)) return false;
    std::wstring why;
    // A variable the platform cannot take keeps the value a new drawing
    // has: a header variable does not make the drawing.
    if (!headerIn_->take(var, why))
      note(format(L"line %d: %s; the variable keeps its usual value", src_.lineOf(g), why.c_str()));
    i = k;
  }
  return true;
}

bool DxfLoader::classes() {
  if (!layout_.classes.present) return true;
  std::vector<DxfRecordRange> recs;
  if (!splitDxfRecords(src_, layout_.classes.begin, layout_.classes.end, recs)) return false;
  for (const DxfRecordRange& r : recs) {
    DxfRecord rec;
    if (!readRecord(r, rec)) return false;
    if (rec.name != L"CLASS")
      return fail(rec.line, Acad::eBadDxfSequence, L"0 CLASS expected, found 0 %s", messageText(rec.name).c_str());
    std::wstring dxfName, className;
    for (const DxfItem& it : rec.items) {
      if (it.code == 1) dxfName = it.text;
      if (it.code == 2) className = it.text;
    }
    if (dxfName.empty()) {
      // It names no record: nothing can use it.
      note(format(L"a CLASS without its record name (line %d) is left out", rec.line));
      continue;
    }
    classNames_[toUpper(dxfName)] = className;
  }
  return true;
}

bool DxfLoader::tables() {
  if (!layout_.tables.present) return true;
  readingTables_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{readingTables_};
  std::vector<DxfRecordRange> recs;
  if (!splitDxfRecords(src_, layout_.tables.begin, layout_.tables.end, recs)) return false;
  std::size_t r = 0;
  while (r < recs.size())
    if (!readTable(recs, r)) return false;
  return true;
}

// One table: TABLE, its records, ENDTAB.
bool DxfLoader::readTable(const std::vector<DxfRecordRange>& recs, std::size_t& r) {
  DxfRecord head;
  if (!readDxfRecord(src_, recs[r], {db_->serialNumber(), readingTables_, true}, head)) return false;
  if (head.name != L"TABLE")
    return fail(head.line, Acad::eBadDxfSequence, L"0 TABLE expected, found 0 %s", messageText(head.name).c_str());
  // The table's name stands before its fields; the writer puts it there
  // again, so the table object does not keep it.
  std::wstring tableName;
  for (auto it = head.items.begin(); it != head.items.end() && it->code != 100; ++it)
    if (it->code == 2) {
      tableName = it->text;
      head.lines.erase(head.lines.begin() + (it - head.items.begin()));
      head.items.erase(it);
      break;
    }
  const SymbolTableInfo* kind = symbolTableByDxfName(tableName);
  if (!kind) return skipTable(recs, r, head, tableName);
  if (!db_->symbolTableId(kind->kind).isNull())
    return fail(head.line, Acad::eBadDxfSequence, L"table %s comes twice", kind->dxfName);
  AcDbSymbolTable* t = newSymbolTable(kind->kind);
  AcDbObjectId tid;
  if (!place(t, head, tid)) return false;
  if (!fileIn(t, head)) return false;
  ObjectAccess::setOwner(t, AcDbObjectId());
  db_->setSymbolTableId(kind->kind, tid);
  ++r;
  while (true) {
    if (r >= recs.size())
      return fail(src_.lineOf(src_.groups[recs.back().end - 1]), Acad::eBadDxfSequence, L"0 ENDTAB of table %s expected",
                  kind->dxfName);
    DxfRecord rec;
    if (!readRecord(recs[r], rec)) return false;
    ++r;
    if (rec.name == L"ENDTAB") return true;
    if (rec.name == L"TABLE")
      return fail(rec.line, Acad::eBadDxfSequence, L"0 ENDTAB of table %s expected, found 0 TABLE", kind->dxfName);
    if (!readTableRecord(t, kind->kind, rec)) return false;
  }
}

// A table of a kind the platform has no table for (an R10 drawing's
// DWGMGR): left out with its records, one note for the file. Kept, it
// would be written into a TABLES section that other readers refuse
// whole for it.
bool DxfLoader::skipTable(const std::vector<DxfRecordRange>& recs, std::size_t& r, const DxfRecord& head,
                          const std::wstring& tableName) {
  const std::wstring name = tableName.empty() ? L"(no name)" : messageText(tableName);
  for (++r; r < recs.size(); ++r) {
    const std::wstring type = dxfRecordName(src_, recs[r]);
    if (type == L"ENDTAB") {
      ++r;
      note(L"unknowntable", format(L"tables of a kind the platform does not know are left out with their records "
                                   L"(first %s at line %d)",
                                   name.c_str(), head.line));
      return true;
    }
    if (type == L"TABLE")
      return fail(src_.lineOf(src_.groups[recs[r].begin]), Acad::eBadDxfSequence,
                  L"0 ENDTAB of table %s expected, found 0 TABLE", name.c_str());
  }
  return fail(src_.lineOf(src_.groups[recs.back().end - 1]), Acad::eBadDxfSequence, L"0 ENDTAB of table %s expected",
              name.c_str());
}

bool DxfLoader::readTableRecord(AcDbSymbolTable* t, AcDb::SymbolTableKind kind, DxfRecord& rec) {
  const AcRxClass* cls = t->recordClass();
  if (rec.name != cls->dxfName())
    return fail(rec.line, Acad::eBadDxfSequence, L"a %s record expected in table %s, found 0 %s", cls->dxfName(),
                symbolTable(kind).dxfName, messageText(rec.name).c_str());
  auto* record = AcDbSymbolTableRecord::cast(cls->create());
  // A dimension style's groups the file leaves out mean the format's
  // defaults for the drawing's measurement system.
  if (auto* style = AcDbDimStyleTableRecord::cast(record))
    style->setDimVars(DimVars::defaults(headerIn_->vars().measurement));
  if (auto* btr = AcDbBlockTableRecord::cast(record)) {
    std::wstring name;
    for (const DxfItem& it : rec.items)
      if (it.code == 2) {
        name = it.text;
        break;
      }
    giveBlockParts(btr, rec.handle, name);
  }
  // The table it is added to is its owner: a record read without one
  // is judged alone (a second VPORT *Active is no clash with the first).
  for (std::size_t i = 0, depth = 0; i < rec.items.size() && rec.items[i].code != 100; ++i) {
    if (rec.items[i].code == 102) depth = rec.items[i].text == L"}" ? 0 : 1;
    if (rec.items[i].code == 330 && depth == 0) {
      rec.items.erase(rec.items.begin() + static_cast<std::ptrdiff_t>(i));
      rec.lines.erase(rec.lines.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  AcDbObjectId rid;
  if (!place(record, rec, rid)) return false;
  if (!fileIn(record, rec)) return false;
  ObjectAccess::setOwner(record, AcDbObjectId());
  Acad::ErrorStatus es = t->add(rid, record);
  // A name other programs write that a command would not accept is kept.
  if (es == Acad::eInvalidSymbolTableName && isReadableSymbolName(record->name()) &&
      !t->findRecord(record->name()).isNull())
    es = Acad::eDuplicateRecordName;
  if ((es == Acad::eInvalidSymbolTableName && kind == AcDb::kTextStyleTable && record->name().empty()) ||
      (es == Acad::eInvalidSymbolTableName && isReadableSymbolName(record->name())) ||
      (es == Acad::eDuplicateRecordName && kind == AcDb::kVportTable)) {
    ObjectAccess::addRecordAsRead(t, record);
    es = Acad::eOk;
  }
  if (es == Acad::eDuplicateRecordName)
    return fail(rec.line, es, L"%s %s: the table has a record of that name already", messageText(rec.name).c_str(),
                record->name().c_str());
  if (es != Acad::eOk)
    return fail(rec.line, es, L"%s %s cannot be added to its table (%s)", messageText(rec.name).c_str(),
                record->name().c_str(), acadErrorStatusText(es));
  return true;
}

// A block record takes the handles of its BLOCK and ENDBLK records (found
// by the record's handle, their owner, else by its name) unless another
// record took them already.
void DxfLoader::giveBlockParts(AcDbBlockTableRecord* btr, Adesk::UInt64 handle, const std::wstring& name) {
  const BlockParts* parts = nullptr;
  if (const auto byOwner = partsByOwner_.find(handle); byOwner != partsByOwner_.end()) parts = &byOwner->second;
  if (!parts) {
    if (const auto byName = partsByName_.find(toUpper(name)); byName != partsByName_.end()) parts = &byName->second;
  }
  if (parts && parts->begin && parts->end && partsTaken_.insert(parts->begin).second)
    ObjectAccess::setBlockEnds(btr, AcDbObjectId::fromParts(db_->serialNumber(), parts->begin),
                               AcDbObjectId::fromParts(db_->serialNumber(), parts->end));
}

// Whether obj (null: not made yet) can be block's BLOCK or ENDBLK object:
// one of that class that no other object owns.
bool DxfLoader::ownPart(const AcDbBlockTableRecord* block, const AcDbObject* obj, const AcRxClass* cls) const {
  if (!obj) return true;
  return obj->isKindOf(cls) && (obj->ownerId().isNull() || obj->ownerId() == block->objectId());
}


bool DxfLoader::blocks() {
  if (!layout_.blocks.present) return true;
  std::vector<DxfRecordRange> recs;
  if (!splitDxfRecords(src_, layout_.blocks.begin, layout_.blocks.end, recs)) return false;
  std::unordered_set<Adesk::UInt64> defined;
  std::size_t r = 0;
  while (r < recs.size())
    if (!readBlock(recs, r, defined)) return false;
  return true;
}

// One block: BLOCK, its entities, ENDBLK.
bool DxfLoader::readBlock(const std::vector<DxfRecordRange>& recs, std::size_t& r,
                          std::unordered_set<Adesk::UInt64>& defined) {
  DxfRecord rec;
  if (!readRecord(recs[r], rec)) return false;
  if (rec.name != L"BLOCK")
    return fail(rec.line, Acad::eBadDxfSequence, L"0 BLOCK expected, found 0 %s", messageText(rec.name).c_str());
  std::wstring name;
  AcGePoint3d origin;
  std::wstring comments, xrefPath;
  int flags = 0;
  AcDbObjectId owner;
  // A record without markers (R12) has no entity section.
  bool inEntity = rec.hasMarkers();
  int depth = 0;
  // The first name, origin and comments: the block's own groups lead its
  // section. Flags and path given more than once are read as other readers
  // take them, the last, with a note for the one left (the save writes one).
  bool haveOrigin = false, haveComments = false, haveFlags = false, havePath = false;
  int repeatLine = 0;
  for (std::size_t i = 0; i < rec.items.size(); ++i) {
    const DxfItem& it = rec.items[i];
    // An embedded object and the extended data hold groups of their own.
    if (it.code == 101 || it.code == 1001 || it.code == -3) break;
    if (it.code == 102) depth = it.text == L"}" ? 0 : 1;
    if (it.code == 330 && depth == 0 && owner.isNull()) owner = it.id;
    if (it.code == 100) inEntity = sameMarker(it.text, L"AcDbEntity");
    if (inEntity || depth != 0) continue;
    if (it.code == 2 && name.empty()) name = it.text;
    if (it.code == 10 && !haveOrigin) {
      origin = it.point;
      haveOrigin = true;
    }
    if (it.code == 4 && !haveComments) {
      comments = it.text;
      haveComments = true;
    }
    if (it.code == 70 || it.code == 1) {
      bool& have = it.code == 70 ? haveFlags : havePath;
      if (have && repeatLine == 0) repeatLine = i < rec.lines.size() ? rec.lines[i] : rec.line;
      if (it.code == 1) {
        xrefPath = it.text;
        have = true;
      } else if (it.getInt(flags)) {
        have = true;
      }
    }
  }
  if (repeatLine != 0)
    note(L"blockrepeat", format(L"BLOCK records giving their flags (70) or path (1) more than once are read with the "
                                L"last (first %s at line %d)",
                                messageText(name).c_str(), repeatLine));
  auto* btr = AcDbBlockTableRecord::cast(db_->objectAt(owner.handleValue()));
  if (!btr) btr = AcDbBlockTableRecord::cast(db_->objectAt(findSymbol(db_.get(), AcDb::kBlockTable, name).handleValue()));
  if (!btr) return fail(rec.line, Acad::eBadDxfSequence, L"BLOCK %s has no BLOCK_RECORD", messageText(name).c_str());
  if (!defined.insert(btr->handle().value()).second)
    return fail(rec.line, Acad::eBadDxfSequence, L"block %s is defined twice", btr->name().c_str());
  if (!fileBlockPart(btr, rec, true)) return false;
  btr->setOrigin(origin);
  ObjectAccess::setBlockAsRead(btr, flags, xrefPath, comments);
  ++r;
  while (true) {
    if (r >= recs.size())
      return fail(src_.lineOf(src_.groups[recs.back().end - 1]), Acad::eBadDxfSequence, L"0 ENDBLK of block %s expected",
                  btr->name().c_str());
    const std::wstring type = dxfRecordName(src_, recs[r]);
    if (type == L"ENDBLK") break;
    if (type == L"BLOCK")
      return fail(src_.lineOf(src_.groups[recs[r].begin]), Acad::eBadDxfSequence,
                  L"0 ENDBLK of block %s expected, found 0 BLOCK", btr->name().c_str());
    if (!readEntity(recs, r, btr)) return false;
  }
  DxfRecord endRec;
  if (!readRecord(recs[r], endRec)) return false;
  if (!fileBlockPart(btr, endRec, false)) return false;
  ++r;
  return true;
}

// The block's BLOCK (begin) or ENDBLK object, filed from rec: made now
// unless adding the block record made it; one whose handle another object
// has gets a new one.
bool DxfLoader::fileBlockPart(AcDbBlockTableRecord* btr, DxfRecord& rec, bool begin) {
  const AcDbObjectId id = begin ? btr->blockBeginId() : btr->blockEndId();
  AcDbObject* part = db_->objectAt(id.handleValue());
  if (!ownPart(btr, part, begin ? AcDbBlockBegin::desc() : AcDbBlockEnd::desc())) {
    noteDuplicate(id.handleValue(), rec.line);
    if (begin) ObjectAccess::setBlockEnds(btr, reserveHandle(), btr->blockEndId());
    else ObjectAccess::setBlockEnds(btr, btr->blockBeginId(), reserveHandle());
    part = nullptr;
  }
  if (!part) {
    part = begin ? static_cast<AcDbObject*>(new AcDbBlockBegin()) : new AcDbBlockEnd();
    rec.handle = (begin ? btr->blockBeginId() : btr->blockEndId()).handleValue();
    AcDbObjectId partId;
    if (!place(part, rec, partId)) return false;
  }
  if (!fileIn(part, rec)) return false;
  ObjectAccess::setOwner(part, btr->objectId());
  return true;
}

bool DxfLoader::entities() {
  if (!layout_.entities.present) return true;
  std::vector<DxfRecordRange> recs;
  if (!splitDxfRecords(src_, layout_.entities.begin, layout_.entities.end, recs)) return false;
  entityLines_.reserve(entityLines_.size() + recs.size());
  std::size_t r = 0;
  while (r < recs.size()) {
    if (!readEntity(recs, r, nullptr)) return false;
    if (r < recs.size()) src_.groups.releaseBefore(src_.groups.offsetOf(src_.groups[recs[r].begin]));
  }
  return true;
}

bool DxfLoader::objects() {
  if (!layout_.objects.present) return true;
  std::vector<DxfRecordRange> recs;
  if (!splitDxfRecords(src_, layout_.objects.begin, layout_.objects.end, recs)) return false;
  for (const DxfRecordRange& r : recs) {
    DxfRecord rec;
    if (!readRecord(r, rec)) return false;
    AcDbObject* obj = makeObject(rec.name);
    AcDbObjectId id;
    if (!place(obj, rec, id)) return false;
    if (!fileIn(obj, rec)) return false;
    if (db_->namedObjectsDictionaryId().isNull() && AcDbDictionary::cast(obj) && obj->ownerId().isNull())
      db_->setNamedObjectsDictionaryId(id);
  }
  return true;
}

// ---- what a drawing needs -------------------------------------------------------------------
AcDbObjectId DxfLoader::ensureRecord(AcDb::SymbolTableKind kind, const std::wstring& name) {
  AcDbObjectId id = findSymbol(db_.get(), kind, name);
  if (!id.isNull()) return id;
  // A name no record may have makes none; one holding a NUL would
  // otherwise be cut there by setName, naming another record.
  if (!isReadableSymbolName(name)) return AcDbObjectId();
  AcDbSymbolTable* t = table(kind);
  AcDbSymbolTableRecord* rec = nullptr;
  if (const RequiredRecord* required = requiredRecord(kind, name)) {
    rec = newRequiredRecord(*required, db_.get());
  } else {
    rec = AcDbSymbolTableRecord::cast(t->recordClass()->create());
    if (rec->setName(name.c_str()) != Acad::eOk && isReadableSymbolName(name)) ObjectAccess::nameRecordAsRead(rec, name);
  }
  // A layer made here draws with the drawing's own continuous linetype (as
  // the file spells its name), so that a save names that record.
  if (auto* layer = AcDbLayerTableRecord::cast(rec)) {
    const AcDbObjectId continuous = findSymbol(db_.get(), AcDb::kLinetypeTable, L"Continuous");
    if (!continuous.isNull()) layer->setLinetypeObjectId(continuous);
  }
  if (auto* btr = AcDbBlockTableRecord::cast(rec)) giveBlockParts(btr, 0, name);
  // A dimension style made here has the format's defaults for the drawing's
  // measurement system, as one read without those groups has.
  if (auto* style = AcDbDimStyleTableRecord::cast(rec))
    style->setDimVars(DimVars::defaults(headerIn_->vars().measurement));
  Acad::ErrorStatus es = t->add(id, rec);
  // A name as the file spells it, which a command would not accept.
  if (es == Acad::eInvalidSymbolTableName && isReadableSymbolName(rec->name()) &&
      db_->addAcDbObject(id, rec) == Acad::eOk) {
    ObjectAccess::addRecordAsRead(t, rec);
    es = Acad::eOk;
  }
  if (es != Acad::eOk) {
    delete rec;
    return AcDbObjectId();
  }
  open_.push_back(rec);
  return id;
}

bool DxfLoader::completeTables() {
  // What is made is named on one transcript line each: the tables, and the
  // records a drawing needs (a block record for each BLOCK without one).
  std::wstring tables, records;
  auto add = [](std::wstring& list, const std::wstring& name) { list += (list.empty() ? L"" : L", ") + name; };
  for (AcDb::SymbolTableKind kind : symbolTableMakingOrder()) {
    if (!db_->symbolTableId(kind).isNull()) continue;
    add(tables, symbolTable(kind).dxfName);
    AcDbObjectId id;
    AcDbSymbolTable* t = newSymbolTable(kind);
    if (const Acad::ErrorStatus es = db_->addAcDbObject(id, t); es != Acad::eOk) {
      delete t;
      return fail(0, es, L"the %s table cannot be added (%s)", symbolTable(kind).dxfName, acadErrorStatusText(es));
    }
    open_.push_back(t);
    db_->setSymbolTableId(kind, id);
  }
  for (const RequiredRecord& required : requiredRecords()) {
    const bool had = !findSymbol(db_.get(), required.kind, required.name).isNull();
    if (ensureRecord(required.kind, required.name).isNull())
      return fail(0, Acad::eInvalidInput, L"the %s record cannot be added", required.name);
    if (!had) add(records, std::wstring(symbolTable(required.kind).dxfName) + L" " + required.name);
  }
  for (const std::wstring& name : blockNames_) {
    if (name.empty()) continue;
    const bool had = !findSymbol(db_.get(), AcDb::kBlockTable, name).isNull();
    if (ensureRecord(AcDb::kBlockTable, name).isNull())
      return fail(0, Acad::eInvalidSymbolTableName, L"block name %s is not valid", messageText(name).c_str());
    if (!had) add(records, L"BLOCK_RECORD " + name);
  }
  if (!tables.empty()) note(L"the tables the file lacks are made: " + tables);
  if (!records.empty()) note(L"the records a drawing needs and the file lacks are made: " + records);
  // A dimension style's text style (340) that is no text style record (a
  // layer, a block record, an object of a later section) counts as absent,
  // in the style and so in the header's DIMTXSTY that its style fills.
  for (const AcDbObjectId& id : table(AcDb::kDimStyleTable)->recordIds()) {
    auto* style = AcDbDimStyleTableRecord::cast(db_->objectAt(id.handleValue()));
    if (style == nullptr || style->dimVars().textStyle.isNull()) continue;
    if (!AcDbTextStyleTableRecord::cast(db_->objectAt(style->dimVars().textStyle.handleValue())))
      style->setDimtxsty(AcDbObjectId());
  }
  int line = 0;
  std::wstring why;
  if (!headerIn_->finish(db_.get(), line, why)) return fail(line, Acad::eBadDxfSequence, L"%s", why.c_str());
  db_->setHeaderVars(headerIn_->vars());
  return true;
}

bool DxfLoader::completeObjects() {
  if (db_->namedObjectsDictionaryId().isNull()) {
    AcDbObjectId id;
    auto* nod = new AcDbDictionary();
    if (const Acad::ErrorStatus es = db_->addAcDbObject(id, nod); es != Acad::eOk) {
      delete nod;
      return fail(0, es, L"the named-object dictionary cannot be added (%s)", acadErrorStatusText(es));
    }
    open_.push_back(nod);
    db_->setNamedObjectsDictionaryId(id);
  }
  auto* nod = AcDbDictionary::cast(db_->objectAt(db_->namedObjectsDictionaryId().handleValue()));
  if (nod && !nod->has(L"ACAD_GROUP")) {
    auto* groups = new AcDbDictionary();
    AcDbObjectId gid;
    if (nod->setAt(L"ACAD_GROUP", groups, gid) != Acad::eOk) {
      delete groups;
      return fail(0, Acad::eInvalidInput, L"the group dictionary cannot be added");
    }
    open_.push_back(groups);
  }
  const std::vector<Adesk::UInt64> handles = db_->handles();
  adoptListedObjects(nod, handles);
  ownByReactors(nod, handles);
  dxfpass::DrawingContext drawing{src_, db_.get(), open_};
  dxfpass::runDrawingPasses(drawing);
  return registerApplications(handles);
}

// Whether an object's owner is another object of the drawing: one that
// names itself has none (the save, which follows owners, would leave it
// out, and the next read would find the drawing without it).
bool DxfLoader::ownedByAnother(const AcDbObject* obj) const {
  const AcDbObject* owner = db_->objectAt(obj->ownerId().handleValue());
  return owner && owner != obj;
}

// An object a dictionary lists whose owner is none (or names no object)
// belongs to the dictionary; so does one that a dictionary kept as a proxy
// (a dictionary class the platform lacks) lists under 350 or 360. So does
// one whose owners a save would not write while the dictionary's it would:
// the save would leave the object out and the dictionary's entry with it.
void DxfLoader::adoptListedObjects(const AcDbDictionary* nod, const std::vector<Adesk::UInt64>& handles) {
  // Whether a save writes obj by its owners: the chain of owners reaches
  // the named-object dictionary, a symbol table or record, or an entity
  // (what the writer starts from); an owner that names nothing or closes a
  // loop ends it unwritten.
  std::vector<const AcDbObject*> chain;
  auto ownersSaved = [&](const AcDbObject* obj) {
    chain.clear();
    for (; obj; obj = db_->objectAt(obj->ownerId().handleValue())) {
      if (obj == nod || AcDbSymbolTable::cast(obj) || AcDbSymbolTableRecord::cast(obj) || AcDbEntity::cast(obj))
        return true;
      if (std::find(chain.begin(), chain.end(), obj) != chain.end()) return false;
      chain.push_back(obj);
    }
    return false;
  };
  auto adopt = [&](const AcDbObjectId& entry, const AcDbObject* owner) {
    AcDbObject* obj = db_->objectAt(entry.handleValue());
    if (!obj || obj == nod || obj == owner || AcDbSymbolTable::cast(obj) || AcDbEntity::cast(obj)) return;
    if (!ownedByAnother(obj) || (obj->ownerId() != owner->objectId() && !ownersSaved(obj) && ownersSaved(owner)))
      ObjectAccess::setOwner(obj, owner->objectId());
  };
  for (Adesk::UInt64 h : handles) {
    if (entityKind(h)) continue;  // an entity is neither
    const AcDbObject* owner = db_->objectAt(h);
    if (const auto* dict = AcDbDictionary::cast(owner)) {
      for (const auto& entry : dict->entries()) adopt(entry.second, dict);
    } else if (const auto* proxy = AcDbProxyObject::cast(owner)) {
      for (const DxfItem& it : proxy->data())
        if ((it.code == 350 || it.code == 360) && it.kind == RbKind::kName) adopt(it.id, proxy);
    }
  }
}

// An object without an owner (or whose owner names nothing) that a reactor
// ties to an object belongs to the first such object, as the programs that
// write it so mean: a save would otherwise leave it out.
void DxfLoader::ownByReactors(const AcDbDictionary* nod, const std::vector<Adesk::UInt64>& handles) {
  for (Adesk::UInt64 h : handles) {
    if (entityKind(h)) continue;
    AcDbObject* obj = db_->objectAt(h);
    if (!obj || obj == nod || AcDbEntity::cast(obj) || AcDbSymbolTable::cast(obj) || AcDbSymbolTableRecord::cast(obj) ||
        ownedByAnother(obj))
      continue;
    AcDbObjectId owner;
    for (const KeptGroups& g : obj->keptGroups()) {
      if (!g.marker.empty()) continue;
      bool reactors = false;
      for (const DxfItem& it : g.items) {
        if (it.code == 102) reactors = it.text == L"{ACAD_REACTORS";
        else if (reactors && it.code == 330 && owner.isNull() && db_->objectAt(it.id.handleValue()) &&
                 it.id.handleValue() != h)
          owner = it.id;
      }
    }
    if (owner.isNull()) continue;
    ObjectAccess::setOwner(obj, owner);
    note(L"reactor", format(L"objects without an owner belong to the object their reactors name (first %s)",
                            obj->handle().text().c_str()));
  }
}

// Every application that xdata names is registered.
bool DxfLoader::registerApplications(const std::vector<Adesk::UInt64>& handles) {
  for (Adesk::UInt64 h : handles) {
    if (const std::uint8_t kind = entityKind(h); kind && !(kind & kWithXData)) continue;
    const AcDbObject* obj = db_->objectAt(h);
    for (const XDataApp& a : obj->xDataApps()) {
      if (!isValidSymbolName(a.app))
        return fail(entityLine(h), Acad::eInvalidInput, L"xdata application name %s of object %s is not valid",
                    messageText(a.app).c_str(), obj->handle().text().c_str());
      if (ensureRecord(AcDb::kRegAppTable, a.app).isNull())
        return fail(0, Acad::eInvalidInput, L"application %s cannot be registered", a.app.c_str());
    }
  }
  return true;
}

// No block inserts itself, directly or through others. Walked with a stack
// of its own, so that a chain of any length of blocks inserting the next
// cannot exhaust the program's stack.
bool DxfLoader::checkInsertCycles() {
  const auto* bt = AcDbBlockTable::cast(table(AcDb::kBlockTable));
  if (!bt) return fail(0, Acad::eInvalidInput, L"the drawing has no block table");
  std::unordered_map<Adesk::UInt64, int> state;  // 1 on the path, 2 done
  struct Frame {
    const AcDbBlockTableRecord* block;
    std::vector<AcDbObjectId> entities;
    std::size_t next = 0;
  };
  std::vector<Frame> path;
  auto enter = [&](const AcDbBlockTableRecord* btr) {
    state[btr->handle().value()] = 1;
    path.push_back({btr, btr->entityIds()});
  };
  for (const AcDbObjectId& id : bt->recordIds()) {
    const auto* root = AcDbBlockTableRecord::cast(db_->objectAt(id.handleValue()));
    if (!root || state[root->handle().value()] != 0) continue;
    enter(root);
    while (!path.empty()) {
      Frame& top = path.back();
      if (top.next == top.entities.size()) {
        state[top.block->handle().value()] = 2;
        path.pop_back();
        continue;
      }
      const AcDbObjectId eid = top.entities[top.next++];
      if (const std::uint8_t kind = entityKind(eid.handleValue()); kind && !(kind & kBlockRef)) continue;
      const auto* ref = AcDbBlockReference::cast(db_->objectAt(eid.handleValue()));
      if (!ref) continue;
      const auto* target = AcDbBlockTableRecord::cast(db_->objectAt(ref->blockTableRecord().handleValue()));
      if (!target) continue;
      const int ts = state[target->handle().value()];
      if (ts == 1) {
        std::wstring chain;
        bool on = false;
        for (const Frame& f : path) {
          on = on || f.block == target;
          if (on) chain += f.block->name() + L" -> ";
        }
        chain += target->name();
        const int line = entityLine(eid.handleValue());
        return fail(line, Acad::eSelfReference, L"INSERT %s: block %s inserts itself (%s)",
                    ref->handle().text().c_str(), target->name().c_str(), chain.c_str());
      }
      if (ts == 0) enter(target);
    }
  }
  return true;
}

bool DxfLoader::otherSections() {
  if (layout_.others.empty()) return true;
  auto sections = std::make_shared<std::vector<std::pair<std::wstring, DxfItems>>>();
  for (const DxfSection& sec : layout_.others) {
    DxfItems items;
    std::vector<int> lines;
    if (!convertDxfGroups(src_, sec.begin, sec.end, {db_->serialNumber(), false}, items, lines)) return false;
    sections->emplace_back(src_.decode(trimDxfBlanks(src_.groups.text(src_.groups[sec.begin - 1]))), std::move(items));
  }
  HeaderVars vars = db_->headerVars();
  vars.sections = std::move(sections);
  db_->setHeaderVars(vars);
  return true;
}

std::unique_ptr<AcDbDatabase> DxfLoader::finish() {
  for (AcDbObject* obj : open_) obj->close();
  open_.clear();
  return std::move(db_);
}
}  // namespace dv
