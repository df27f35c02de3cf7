#pragma once
// AcDbDatabase: one drawing. It owns every object added to it, hands out
// handles from its seed (never reusing one), and holds the symbol tables, the
// named-object dictionary and the header variables.
//
// A new database (buildDefaultDrawing true) holds what a drawing file needs:
// the nine symbol tables and the records a drawing must hold, as the
// symbol-table catalogue lists them (db/dbtablecatalog.h: layer "0", the
// three standard linetypes, the "Standard" styles, "ACAD", "*Active", the
// two layout blocks), and the named-object dictionary with ACAD_GROUP. The
// current layer, linetype, text style and dimension style are the ones the
// catalogue names ("0", ByLayer, "Standard", "Standard"). Its measurement
// system is imperial ($MEASUREMENT 0, $INSUNITS 1, inches), and so are the
// other header variables the file format gives apart for the two systems
// ($TEXTSIZE 0.2, $LIMMAX 12,9) and the dimension variables of its header
// and of its Standard dimension style (dv::headerDefaults). With
// buildDefaultDrawing false it is empty, for a reader that builds it object
// by object.
//
// The working database (acdbHostApplicationServices()->workingDatabase()) is
// the one that lookups by name use for objects not yet in a database. A
// database that is deleted stops being the working database; every id of it
// goes stale.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/dbdimvars.h"
#include "db/dbfiler.h"
#include "db/dbhandletable.h"
#include "db/dbid.h"
#include "db/dbobject.h"
#include "db/rxobject.h"
#include "ge/gevec.h"

class AcDbBlockTable;
class AcDbLayerTable;
class AcDbLinetypeTable;
class AcDbTextStyleTable;
class AcDbRegAppTable;
class AcDbDimStyleTable;
class AcDbViewportTable;
class AcDbViewTable;
class AcDbUCSTable;
class AcDbSymbolTable;
class AcDbDictionary;
class AcDbTransactionManager;
namespace dv::geo {
struct BlockCaches;
}
namespace dv {
struct HeaderVarDef;
class ModelSpaceIndex;
struct FilingLookups;
void destroyModelSpaceIndex(ModelSpaceIndex* index);
struct ModelSpaceIndexDeleter {
  void operator()(ModelSpaceIndex* index) const { destroyModelSpaceIndex(index); }
};
}  // namespace dv

namespace AcDb {
enum UnitsValue {
  kUnitsUndefined = 0,
  kUnitsInches = 1,
  kUnitsFeet = 2,
  kUnitsMiles = 3,
  kUnitsMillimeters = 4,
  kUnitsCentimeters = 5,
  kUnitsMeters = 6,
  kUnitsKilometers = 7,
};
// The kinds of symbol table, in the order a drawing file lists them.
enum SymbolTableKind {
  kVportTable = 0,
  kLinetypeTable,
  kLayerTable,
  kTextStyleTable,
  kViewTable,
  kUcsTable,
  kRegAppTable,
  kDimStyleTable,
  kBlockTable,
  kSymbolTableKinds
};
}  // namespace AcDb

namespace dv {
// The seed stops at this value (every bit set): it never wraps to 0, and
// a database whose seed has reached it adds no object (addAcDbObject answers
// eOutOfMemory), so the last handle it hands out is one below.
inline constexpr Adesk::UInt64 kMaxHandle = ~Adesk::UInt64(0);
// The handles a drawing must leave free above its largest one when it is
// read (more new objects than any session makes); the drawing-file reader
// renumbers a file whose handles leave fewer.
inline constexpr Adesk::UInt64 kHandleRoom = Adesk::UInt64(1) << 32;

// Header variables. The ones the platform reads have fields, described by
// the header-variable table (db/dbheadervars.h), which gives a new header
// its defaults; any other variable a drawing file brings is kept by name
// with its items.
struct HeaderVars {
  HeaderVars();
  AcDbObjectId clayer, celtype, textstyle, dimstyle;
  int cecolor = 0;
  double celtscale = 0.0;
  double ltscale = 0.0;
  DimVars dim;  // the current dimension variables ($DIMSCALE, ...)
  double textsize = 0.0;
  int insunits = 0;
  int measurement = 0;
  // 1: entities of a module's class are saved with their graphics
  // (db/dbproxygraphics.h).
  int proxygraphics = 0;
  int lunits = 0;
  int luprec = 0;
  int pdmode = 0;
  double pdsize = 0.0;
  AcGePoint3d insbase;
  AcGePoint3d extmin, extmax;
  AcGePoint2d limmin, limmax;
  std::vector<std::pair<std::wstring, DxfItems>> others;
  // The code page the drawing's file declares ($DWGCODEPAGE), written again.
  std::wstring codepage;
  // Sections of a drawing file the platform does not read (ACDSDATA, ...),
  // by name, kept with their groups and written back after OBJECTS. Never
  // changed once read, so shared: a transaction's copy of the header costs
  // nothing for them.
  std::shared_ptr<const std::vector<std::pair<std::wstring, DxfItems>>> sections;
};
}  // namespace dv

class AcDbDatabase : public AcRxObject {
  DV_RX_DECLARE(AcDbDatabase)
 public:
  explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  ~AcDbDatabase() override;
  AcDbDatabase(const AcDbDatabase&) = delete;
  AcDbDatabase& operator=(const AcDbDatabase&) = delete;

  // ---- symbol tables ----
  Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getDimStyleTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getViewportTable(AcDbViewportTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getViewTable(AcDbViewTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getUCSTable(AcDbUCSTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode = AcDb::kForRead) { return getBlockTable(table, mode); }
  Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode = AcDb::kForRead) { return getLayerTable(table, mode); }
  Acad::ErrorStatus getSymbolTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode = AcDb::kForRead) {
    return getLinetypeTable(table, mode);
  }
  Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode = AcDb::kForRead) {
    return getTextStyleTable(table, mode);
  }
  Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& table, AcDb::OpenMode mode = AcDb::kForRead) { return getRegAppTable(table, mode); }
  Acad::ErrorStatus getSymbolTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode = AcDb::kForRead) {
    return getDimStyleTable(table, mode);
  }
  Acad::ErrorStatus getSymbolTable(AcDbViewportTable*& table, AcDb::OpenMode mode = AcDb::kForRead) {
    return getViewportTable(table, mode);
  }
  Acad::ErrorStatus getSymbolTable(AcDbViewTable*& table, AcDb::OpenMode mode = AcDb::kForRead) { return getViewTable(table, mode); }
  Acad::ErrorStatus getSymbolTable(AcDbUCSTable*& table, AcDb::OpenMode mode = AcDb::kForRead) { return getUCSTable(table, mode); }
  AcDbObjectId blockTableId() const { return tableIds_[AcDb::kBlockTable]; }
  AcDbObjectId layerTableId() const { return tableIds_[AcDb::kLayerTable]; }
  AcDbObjectId linetypeTableId() const { return tableIds_[AcDb::kLinetypeTable]; }
  AcDbObjectId textStyleTableId() const { return tableIds_[AcDb::kTextStyleTable]; }
  AcDbObjectId regAppTableId() const { return tableIds_[AcDb::kRegAppTable]; }
  AcDbObjectId dimStyleTableId() const { return tableIds_[AcDb::kDimStyleTable]; }
  AcDbObjectId viewportTableId() const { return tableIds_[AcDb::kVportTable]; }
  AcDbObjectId viewTableId() const { return tableIds_[AcDb::kViewTable]; }
  AcDbObjectId UCSTableId() const { return tableIds_[AcDb::kUcsTable]; }
  AcDbObjectId symbolTableId(AcDb::SymbolTableKind kind) const {
    return kind >= 0 && kind < AcDb::kSymbolTableKinds ? tableIds_[kind] : AcDbObjectId();
  }

  // ---- dictionaries ----
  Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode = AcDb::kForRead);
  AcDbObjectId namedObjectsDictionaryId() const { return namedDict_; }
  Acad::ErrorStatus getGroupDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode = AcDb::kForRead);
  AcDbObjectId groupDictionaryId() const;

  // Ids of the two layout blocks (null in an empty database). Found by name
  // once per state of the database (changeCount): every entity list asks
  // whether its entity is in paper space.
  AcDbObjectId modelSpaceId() const { return spaceIds().model; }
  AcDbObjectId paperSpaceId() const { return spaceIds().paper; }

  // ---- header variables ----
  AcDbObjectId clayer() const { return header_.clayer; }
  // The layer must be a live record of this database's layer table and not
  // frozen (eInvalidLayer otherwise).
  Acad::ErrorStatus setClayer(AcDbObjectId layerId);
  AcDbObjectId celtype() const { return header_.celtype; }
  Acad::ErrorStatus setCeltype(AcDbObjectId linetypeId);
  AcDbObjectId textstyle() const { return header_.textstyle; }
  Acad::ErrorStatus setTextstyle(AcDbObjectId styleId);
  AcDbObjectId dimstyle() const { return header_.dimstyle; }
  Acad::ErrorStatus setDimstyle(AcDbObjectId styleId);
  short cecolorIndex() const { return static_cast<short>(header_.cecolor); }
  Acad::ErrorStatus setCecolorIndex(short index);
  double celtscale() const { return header_.celtscale; }
  Acad::ErrorStatus setCeltscale(double scale);
  double ltscale() const { return header_.ltscale; }
  Acad::ErrorStatus setLtscale(double scale);
  double dimscale() const { return header_.dim.real(L"DIMSCALE"); }
  Acad::ErrorStatus setDimscale(double scale);
  double textsize() const { return header_.textsize; }
  Acad::ErrorStatus setTextsize(double size);
  AcDb::UnitsValue insunits() const { return static_cast<AcDb::UnitsValue>(header_.insunits); }
  Acad::ErrorStatus setInsunits(AcDb::UnitsValue units);
  int measurement() const { return header_.measurement; }
  int pdmode() const { return header_.pdmode; }
  Acad::ErrorStatus setPdmode(int mode);
  double pdsize() const { return header_.pdsize; }
  Acad::ErrorStatus setPdsize(double size);
  AcGePoint3d insbase() const { return header_.insbase; }
  AcGePoint3d extmin() const { return header_.extmin; }
  AcGePoint3d extmax() const { return header_.extmax; }
  Acad::ErrorStatus setExtmin(const AcGePoint3d& p);
  Acad::ErrorStatus setExtmax(const AcGePoint3d& p);
  AcGePoint2d limmin() const { return header_.limmin; }
  AcGePoint2d limmax() const { return header_.limmax; }
  // Any variable of the header-variable table (db/dbheadervars.h), from an
  // item of its group: eInvalidInput when it is not of the variable's kind
  // or outside its range. The typed setters above go through these two.
  Acad::ErrorStatus setHeaderValue(const dv::HeaderVarDef& def, const dv::DxfItem& value);
  // A record variable: the id must name a live record of the variable's
  // table, a current layer one that is not frozen (eInvalidLayer for any
  // layer refused, eInvalidInput for other records).
  Acad::ErrorStatus setHeaderRecord(const dv::HeaderVarDef& def, AcDbObjectId id);
  // All header variables at once (the drawing-file reader and writer).
  const dv::HeaderVars& headerVars() const { return header_; }
  void setHeaderVars(const dv::HeaderVars& vars) { header_ = vars; }

  // The next handle to be handed out. Raising it is allowed (up to
  // dv::kMaxHandle), lowering not.
  AcDbHandle handseed() const { return AcDbHandle(seed_); }
  Acad::ErrorStatus setHandseed(const AcDbHandle& seed);

  // ---- objects ----
  // Adds an object that is not in a database; its owner is set by the caller
  // (setOwnerId). The object comes back open for write. eInvalidInput for an
  // object holding a number or point that is not finite (dv::valuesAreFinite);
  // eOutOfMemory once the seed has reached dv::kMaxHandle.
  Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* obj);
  Acad::ErrorStatus addAcDbObject(AcDbObject* obj) {
    AcDbObjectId id;
    return addAcDbObject(id, obj);
  }
  // The id of the object with the given handle. With createIfNotFound a
  // handle no object has yet is reserved (a reader resolving a forward
  // reference); the object added later under that handle fills it.
  Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                    Adesk::UInt32 xRefId = 0);
  // Number of objects (erased ones included).
  int approxNumObjects() const { return static_cast<int>(objects_.size()); }

  AcDbTransactionManager* transactionManager() const { return txm_.get(); }

  // ---- the platform's own access ----
  // The serial number that this database's ids and entity names carry.
  std::int64_t serialNumber() const { return serial_; }
  // The object under a handle (no open; null when there is none).
  AcDbObject* objectAt(Adesk::UInt64 handle) const;
  // Every live handle in increasing order.
  std::vector<Adesk::UInt64> handles() const;
  // Adds an object under a given handle (a drawing-file reader); eDuplicateKey
  // when the handle is taken. The seed moves past it (at most to
  // dv::kMaxHandle). No object ever replaces another under its handle.
  Acad::ErrorStatus addAcDbObjectWithHandle(AcDbObjectId& id, AcDbObject* obj, const AcDbHandle& handle);
  // Names the root objects (a drawing-file reader that built them itself).
  void setSymbolTableId(AcDb::SymbolTableKind kind, AcDbObjectId id);
  void setNamedObjectsDictionaryId(AcDbObjectId id) { namedDict_ = id; }
  // Counts every change of the database's objects (a write open, a change,
  // a cancel or undo, an object added or taken out): what is cached about
  // them is good while the count stays.
  std::uint64_t changeCount() const { return changes_; }
  void noteChange() { ++changes_; }
  // What the geometry services cache about the block definitions
  // (db/dbgeomshape.h), made by them on first use.
  std::shared_ptr<dv::geo::BlockCaches>& blockCaches() const { return blockCaches_; }
  // What the filing looks up here (the records symbol fields name,
  // db/dbfields.cpp), made by it on first use and good for one change count.
  std::shared_ptr<dv::FilingLookups>& filingLookups() const { return filingLookups_; }
  // The index of model space (db/dbspatial.h); null until it is first asked.
  dv::ModelSpaceIndex* spatialIndex() const { return spatial_.get(); }
  // How many of its objects are open by acdbOpenObject and friends, or by
  // an add (transaction opens not counted).
  std::size_t openObjectCount() const { return openObjects_; }
  void setSpatialIndex(dv::ModelSpaceIndex* index) { spatial_.reset(index); }

 private:
  friend struct dv::ObjectAccess;
  friend class AcDbTransactionManager;
  void buildDefaultDrawing();
  // Takes the object out of the database and deletes it (abort of a
  // creation); its id goes stale.
  void destroyObject(Adesk::UInt64 handle);
  Acad::ErrorStatus placeObject(AcDbObject* obj, Adesk::UInt64 handle, AcDbObjectId& id);

  std::int64_t serial_ = 0;
  Adesk::UInt64 seed_ = 1;
  dv::HandleTable objects_;  // null: a reserved handle
  AcDbObjectId tableIds_[AcDb::kSymbolTableKinds];
  AcDbObjectId namedDict_;
  dv::HeaderVars header_;
  std::unique_ptr<AcDbTransactionManager> txm_;
  bool destroying_ = false;
  std::uint64_t changes_ = 0;
  std::size_t openObjects_ = 0;
  // The layout blocks as found at change count `changes`.
  struct SpaceIds {
    std::uint64_t changes = ~std::uint64_t{0};
    AcDbObjectId model, paper;
  };
  const SpaceIds& spaceIds() const {
    if (spaceIds_.changes != changes_) findSpaceIds();
    return spaceIds_;
  }
  void findSpaceIds() const;
  mutable SpaceIds spaceIds_;
  mutable std::shared_ptr<dv::geo::BlockCaches> blockCaches_;
  mutable std::shared_ptr<dv::FilingLookups> filingLookups_;
  std::unique_ptr<dv::ModelSpaceIndex, dv::ModelSpaceIndexDeleter> spatial_;
};

class AcDbHostApplicationServices {
 public:
  AcDbDatabase* workingDatabase() const { return working_; }
  void setWorkingDatabase(AcDbDatabase* db) { working_ = db; }

 private:
  AcDbDatabase* working_ = nullptr;
};
AcDbHostApplicationServices* acdbHostApplicationServices();
#define acdbCurDwg() (acdbHostApplicationServices()->workingDatabase())

namespace dv {
// The live database with a serial number, or null.
AcDbDatabase* databaseBySerial(std::int64_t serial);
// Every live database, oldest first.
std::vector<AcDbDatabase*> liveDatabases();
// How many objects of the live databases are open (openObjectCount of each),
// and those objects, database by database in handle order (which walks
// them: for the rare moment there are some).
std::size_t openObjectCount();
std::vector<const AcDbObject*> openObjects();
// The object under id as peekObject finds it, taken from db itself when the
// id is one of db's (no look-up of its database by serial number): for a
// peek at what an object of db names, such as its layer. db is live or null.
inline AcDbObject* peekObjectIn(const AcDbDatabase* db, const AcDbObjectId& id) {
  if (db && !id.isNull() && id.databaseSerial() == db->serialNumber()) return db->objectAt(id.handleValue());
  return peekObject(id);
}
}  // namespace dv
