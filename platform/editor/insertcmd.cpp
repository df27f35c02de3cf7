// INSERT: blocks of the drawing and drawing files placed in the current
// drawing, exploded or as one block reference (see editor/insertcmd.h).

#include "editor/insertcmd.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "ads/adscodes.h"
#include "base/strutil.h"
#include "db/acdb.h"
#include "db/dxffile.h"
#include "editor/command.h"
#include "editor/docdb.h"
#include "editor/docman.h"
#include "editor/ucs.h"
#include "win/winenv.h"
#include "win/winfile.h"
#include "win/winpath.h"

namespace dv {
namespace {

DrawingReader& readerSlot() {
  static DrawingReader reader;
  return reader;
}

std::unique_ptr<AcDbDatabase> readDrawing(const std::filesystem::path& path, std::wstring& error) {
  if (readerSlot()) return readerSlot()(path, error);
  return readDrawingFile(path, error);
}

bool endsWithNoCase(const std::wstring& text, std::wstring_view tail) {
  return text.size() >= tail.size() && equalsNoCase(std::wstring_view(text).substr(text.size() - tail.size()), tail);
}

// The value of an environment variable, "" when it is not set.
std::wstring environmentValue(const wchar_t* name) {
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return L"";
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
  value.resize(length < needed ? length : 0);
  return value;
}

// The install folder as the suite reads it: DORVANE without its trailing
// " ", "\" and "/"; "" when the variable is missing or empty.
std::wstring installFolder() {
  std::wstring folder = environmentValue(L"DORVANE");
  while (!folder.empty() && (folder.back() == L' ' || isPathSeparator(folder.back()))) folder.pop_back();
  return folder;
}

bool isFile(const std::wstring& windowsPath) {
  const DWORD attributes = GetFileAttributesW(windowsPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file a drawing name stands for: NAME.dwg and NAME open NAME.dxf.
std::wstring drawingFileName(const std::wstring& name) {
  if (endsWithNoCase(name, L".dxf")) return name;
  if (endsWithNoCase(name, L".dwg")) return name.substr(0, name.size() - 4) + L".dxf";
  return name + L".dxf";
}

bool holdsFolder(const std::wstring& name) {
  return name.find_first_of(L"\\/:") != std::wstring::npos;
}

// The Windows path of the drawing file, or nothing; `searched` says where
// it was looked for.
std::optional<std::wstring> findDrawingFile(const std::wstring& fileName, std::wstring& searched) {
  if (holdsFolder(fileName)) {
    searched = L"";
    if (isFile(fileName)) return fileName;
    return std::nullopt;
  }
  std::vector<std::wstring> folders;
  const std::wstring install = installFolder();
  if (!install.empty()) folders.push_back(install + L"\\");
  const std::wstring prefix = currentDrawingPrefix();
  if (!prefix.empty()) folders.push_back(prefix);
  for (const std::wstring& folder : folders) {
    searched += (searched.empty() ? L"" : L", ") + folder;
    if (isFile(folder + fileName)) return folder + fileName;
  }
  return std::nullopt;
}

std::wstring objectLabel(const AcDbObject* obj) { return dxfNameOf(obj) + L" " + obj->handle().text(); }

// Copies objects from one database into another through their DXF filing,
// so that every name they refer to (layer, linetype, style, block) is
// looked up in the target. The first failure is kept in error().
class DrawingCopier {
 public:
  DrawingCopier(AcDbDatabase* source, AcDbDatabase* target, std::wstring sourceName)
      : source_(source), target_(target), sourceName_(std::move(sourceName)) {}

  const std::wstring& error() const { return error_; }

  // Linetypes, applications, text styles, layers and named blocks of the
  // source that the target lacks, in that order (layers name linetypes,
  // block contents name all of them).
  bool bringTables() {
    const AcDb::SymbolTableKind kinds[] = {AcDb::kLinetypeTable, AcDb::kRegAppTable, AcDb::kTextStyleTable,
                                           AcDb::kLayerTable};
    for (AcDb::SymbolTableKind kind : kinds)
      if (!bringRecords(kind)) return false;
    return bringBlocks();
  }

  // Copies the entities (erased ones passed over) into the block,
  // transformed by m.
  bool copyEntities(const std::vector<AcDbObjectId>& ids, AcDbObjectId blockId, const AcGeMatrix3d& m) {
    for (const AcDbObjectId& id : ids) {
      if (id.isErased()) continue;
      if (!copyEntity(id, blockId, m)) return false;
    }
    return true;
  }

 private:
  bool fail(const AcDbObject* obj, const std::wstring& why) {
    error_ = sourceName_ + L": " + (obj ? objectLabel(obj) + L" " : L"") + why;
    return false;
  }

  // A new object of the source object's class holding its filed data, with
  // names resolved in the target; null (and the failure noted) when the
  // class or the target refuses it.
  template <class T>
  std::unique_ptr<T> filedCopy(const AcDbObject* src) {
    AcDbDxfFiler out(AcDb::kBagFiler, source_);
    if (src->dxfOut(&out) != Acad::eOk) {
      fail(src, L"cannot be filed.");
      return nullptr;
    }
    AcRxObject* made = src->isA()->create();
    std::unique_ptr<T> copy(T::cast(made));
    if (!copy) {
      delete made;
      fail(src, L"cannot be copied.");
      return nullptr;
    }
    AcDbDxfFiler in(out.takeItems(), AcDb::kBagFiler, target_);
    if (copy->dxfIn(&in) != Acad::eOk) {
      fail(src, L"cannot be copied: " + in.errorMessage() + L".");
      return nullptr;
    }
    return copy;
  }

  bool addRecord(AcDb::SymbolTableKind kind, std::unique_ptr<AcDbSymbolTableRecord> rec, AcDbObjectId* id = nullptr) {
    AcDbSymbolTable* table = nullptr;
    if (acdbOpenObject(table, target_->symbolTableId(kind), AcDb::kForWrite) != Acad::eOk)
      return fail(nullptr, L"the drawing's table cannot be opened.");
    AcDbObjectId added;
    const Acad::ErrorStatus es = table->add(added, rec.get());
    table->close();
    if (es != Acad::eOk) return fail(nullptr, L"the record " + rec->name() + L" is refused.");
    rec.release()->close();
    if (id) *id = added;
    return true;
  }

  bool bringRecords(AcDb::SymbolTableKind kind) {
    AcDbSymbolTable* table = nullptr;
    if (acdbOpenObject(table, source_->symbolTableId(kind), AcDb::kForRead) != Acad::eOk) return true;
    const std::vector<AcDbObjectId> ids = table->recordIds();
    table->close();
    for (const AcDbObjectId& id : ids) {
      AcDbSymbolTableRecord* src = nullptr;
      if (acdbOpenObject(src, id, AcDb::kForRead) != Acad::eOk) continue;  // erased
      if (!findSymbol(target_, kind, src->name()).isNull()) {
        src->close();
        continue;
      }
      std::unique_ptr<AcDbSymbolTableRecord> copy = filedCopy<AcDbSymbolTableRecord>(src);
      if (copy && kind == AcDb::kLayerTable) {
        // The layer's linetype by name in the target (brought in before).
        const auto* layer = AcDbLayerTableRecord::cast(src);
        AcDbObjectId ltId =
            findSymbol(target_, AcDb::kLinetypeTable, symbolName(layer->linetypeObjectId(), L"Continuous"));
        if (ltId.isNull()) ltId = findSymbol(target_, AcDb::kLinetypeTable, L"Continuous");
        AcDbLayerTableRecord::cast(copy.get())->setLinetypeObjectId(ltId);
      }
      src->close();
      if (!copy || !addRecord(kind, std::move(copy))) return false;
    }
    return true;
  }

  // Named blocks first as empty records (their entities may insert one
  // another), then their contents.
  bool bringBlocks() {
    AcDbBlockTable* table = nullptr;
    if (acdbOpenObject(table, source_->blockTableId(), AcDb::kForRead) != Acad::eOk) return true;
    const std::vector<AcDbObjectId> ids = table->recordIds();
    table->close();
    std::vector<std::pair<std::vector<AcDbObjectId>, AcDbObjectId>> contents;
    for (const AcDbObjectId& id : ids) {
      AcDbBlockTableRecord* src = nullptr;
      if (acdbOpenObject(src, id, AcDb::kForRead) != Acad::eOk) continue;
      const bool wanted = !src->isLayout() && findSymbol(target_, AcDb::kBlockTable, src->name()).isNull();
      const std::wstring name = src->name();
      const AcGePoint3d origin = src->origin();
      const std::vector<AcDbObjectId> entities = src->entityIds();
      src->close();
      if (!wanted) continue;
      auto block = std::make_unique<AcDbBlockTableRecord>();
      block->setName(name.c_str());
      block->setOrigin(origin);
      AcDbObjectId added;
      if (!addRecord(AcDb::kBlockTable, std::move(block), &added)) return false;
      contents.emplace_back(entities, added);
    }
    for (const auto& [entities, block] : contents)
      if (!copyEntities(entities, block, AcGeMatrix3d::kIdentity)) return false;
    return true;
  }

  bool copyEntity(const AcDbObjectId& id, AcDbObjectId blockId, const AcGeMatrix3d& m) {
    AcDbEntity* src = nullptr;
    if (acdbOpenAcDbEntity(src, id, AcDb::kForRead) != Acad::eOk) return true;  // erased meanwhile
    if (AcDbProxyEntity::cast(src)) {
      fail(src, L"is of a class the platform does not know and cannot be copied.");
      src->close();
      return false;
    }
    std::unique_ptr<AcDbEntity> copy = filedCopy<AcDbEntity>(src);
    if (copy) {
      if (const auto* pl = AcDb2dPolyline::cast(src)) {
        auto* target = AcDb2dPolyline::cast(copy.get());
        for (const AcDbObjectId& vid : pl->vertexIds()) {
          AcDb2dVertex* v = nullptr;
          if (acdbOpenObject(v, vid, AcDb::kForRead) != Acad::eOk) continue;
          std::unique_ptr<AcDb2dVertex> vc = filedCopy<AcDb2dVertex>(v);
          v->close();
          if (!vc || target->appendVertex(vc.get()) != Acad::eOk) {
            if (vc) fail(src, L"cannot take its vertices.");
            copy.reset();
            break;
          }
          vc.release();
        }
      }
    }
    const std::wstring label = objectLabel(src);
    src->close();
    if (!copy) return false;
    if (!m.isEqualTo(AcGeMatrix3d::kIdentity) && copy->transformBy(m) != Acad::eOk) {
      error_ = sourceName_ + L": " + label + L" cannot be transformed by the insert.";
      return false;
    }
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, blockId, AcDb::kForWrite) != Acad::eOk)
      return fail(nullptr, L"the target block cannot be opened.");
    const Acad::ErrorStatus es = block->appendAcDbEntity(copy.get());
    block->close();
    if (es != Acad::eOk) {
      error_ = sourceName_ + L": " + label + L" cannot be appended.";
      return false;
    }
    copy.release()->close();
    return true;
  }

  AcDbDatabase* source_;
  AcDbDatabase* target_;
  std::wstring sourceName_;
  std::wstring error_;
};

// The entities of a block, erased ones included (the copier passes them over).
std::vector<AcDbObjectId> blockEntities(AcDbObjectId blockId, AcGePoint3d* origin = nullptr) {
  AcDbBlockTableRecord* block = nullptr;
  if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk) return {};
  std::vector<AcDbObjectId> ids = block->entityIds();
  if (origin) *origin = block->origin();
  block->close();
  return ids;
}

// Runs `work` in a transaction of db that is kept when it succeeds and
// aborted otherwise.
template <class Work>
bool inTransaction(AcDbDatabase* db, Work&& work) {
  AcDbTransactionManager* tm = db->transactionManager();
  tm->startTransaction();
  const bool ok = work();
  if (ok) tm->endTransaction();
  else tm->abortTransaction();
  return ok;
}

int insert(CommandInput& in) {
  std::wstring name;
  if (!in.text(name, L"a block or drawing name")) return in.status();
  AcGePoint3d point;
  if (!in.point(point, L"the insertion point")) return in.status();
  double scale = 1.0;
  if (!in.real(scale, L"a scale factor")) return in.status();
  const bool radians = in.peek() && in.peek()->type == RTANG;
  double angle = 0.0;
  if (!in.real(angle, L"a rotation angle")) return in.status();

  const std::wstring cmd = in.name() + L": ";
  if (scale == 0.0 || !std::isfinite(scale)) return in.fail(cmd + L"the scale factor must be a number other than 0.");
  if (!std::isfinite(angle)) return in.fail(cmd + L"the rotation angle must be a number.");
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(cmd + L"no drawing is open.");
  const bool exploded = !name.empty() && name[0] == L'*';
  const std::wstring bare = exploded ? name.substr(1) : name;
  if (bare.empty()) return in.fail(cmd + L"a block or drawing name is needed.");

  // The insert maps the source's base point to the point (UCS), scaled and
  // rotated about it.
  const AcGeMatrix3d place = ucsMatrix() * AcGeMatrix3d::translation(point - AcGePoint3d::kOrigin) *
                             AcGeMatrix3d::rotation(radians ? angle : angle * kGePi / 180.0, AcGeVector3d::kZAxis) *
                             AcGeMatrix3d::scaling(scale);

  AcDbObjectId blockId;
  if (!endsWithNoCase(bare, L".dwg") && !endsWithNoCase(bare, L".dxf")) {
    blockId = findSymbol(db, AcDb::kBlockTable, bare);
    const auto* block = AcDbBlockTableRecord::cast(peekObject(blockId));
    if (block && block->isLayout()) blockId = AcDbObjectId();
  }

  if (!blockId.isNull()) {
    AcGePoint3d origin;
    const std::vector<AcDbObjectId> ids = blockEntities(blockId, &origin);
    if (exploded) {
      DrawingCopier copier(db, db, L"block " + bare);
      const AcGeMatrix3d m = place * AcGeMatrix3d::translation(AcGePoint3d::kOrigin - origin);
      if (!inTransaction(db, [&] { return copier.copyEntities(ids, db->modelSpaceId(), m); }))
        return in.fail(cmd + copier.error());
      return RTNORM;
    }
    // At the world origin the reference shows the block's origin there; the
    // insert then moves it to the point.
    auto ref = std::make_unique<AcDbBlockReference>(AcGePoint3d::kOrigin, blockId);
    if (ref->transformBy(place) != Acad::eOk) return in.fail(cmd + L"the insert cannot be placed that way.");
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
      return in.fail(cmd + L"model space cannot be opened.");
    const Acad::ErrorStatus es = ms->appendAcDbEntity(ref.get());
    ms->close();
    if (es != Acad::eOk) return in.fail(cmd + L"the block reference cannot be appended.");
    ref.release()->close();
    return RTNORM;
  }

  const std::wstring fileName = drawingFileName(bare);
  std::wstring searched;
  const std::optional<std::wstring> file = findDrawingFile(fileName, searched);
  if (!file) {
    if (searched.empty()) return in.fail(cmd + L"\"" + bare + L"\" is no block of the drawing and no file " + fileName + L".");
    return in.fail(cmd + L"\"" + bare + L"\" is no block of the drawing, and " + fileName + L" is not in " + searched + L".");
  }
  if (!exploded)
    return in.fail(cmd + L"the drawing " + *file + L" can only be inserted exploded (\"*" + bare + L"\").");
  const std::optional<std::string> machinePath = mapPath(*file);
  std::wstring error;
  std::unique_ptr<AcDbDatabase> source = machinePath ? readDrawing(*machinePath, error) : nullptr;
  if (!source) return in.fail(cmd + (error.empty() ? *file + L" cannot be read." : error));

  DrawingCopier copier(source.get(), db, *file);
  const AcGeMatrix3d m = place * AcGeMatrix3d::translation(AcGePoint3d::kOrigin - source->insbase());
  const std::vector<AcDbObjectId> ids = blockEntities(source->modelSpaceId());
  if (!inTransaction(db, [&] { return copier.bringTables() && copier.copyEntities(ids, db->modelSpaceId(), m); }))
    return in.fail(cmd + copier.error());
  return RTNORM;
}

const CommandRegistration insertCommand(L"INSERT", insert);

}  // namespace

DrawingReader setInsertDrawingReader(DrawingReader reader) {
  DrawingReader previous = std::move(readerSlot());
  readerSlot() = std::move(reader);
  return previous;
}

}  // namespace dv
