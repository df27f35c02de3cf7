#pragma once
// Helpers the entity functions share (not for modules): checking and
// splitting the lists they take, and finding objects by entity name.

#include <string>
#include <vector>

#include "ads/adscodes.h"
#include "db/dbcommongroups.h"
#include "db/dbfiler.h"
#include "db/dbid.h"

class AcDbDatabase;
class AcDbObject;

namespace dv {

// The working database, or null.
AcDbDatabase* workingDatabase();

// The object an entity name names when it is there and not erased.
AcDbObject* liveObjectOf(const ads_name name, AcDbObjectId* id = nullptr);

// An entity list taken apart. False (with a reason) for a list with an item
// that is not a DXF group (an RT code other than RTDXF0, a code that carries
// no value) or xdata that is not last.
struct EntityList {
  std::wstring type;         // group 0 (or RTDXF0), upper case; empty when missing
  AcDbObjectId name;         // group -1; null when missing or stale
  bool hasName = false;      // a -1 group was there
  DxfItems fields;           // every other group before the xdata
  DxfItems xdata;            // -3 and what follows, or the 1001 blocks
};
bool splitEntityList(const resbuf* list, EntityList& out, std::wstring* why = nullptr);
// entmake and entmod then put the common entity groups that a list gives
// after another subclass marker back into the AcDbEntity section, where
// the entity reads them, as files are read: dv::placeCommonGroups
// (db/dbcommongroups.h).

// The layers an entity list names and the drawing lacks: entmake and entmod
// make them as the list is read (the filer's record maker), each with the
// properties of a new layer (colour 7, linetype Continuous, on, thawed,
// plotted). Linetypes, styles and blocks are never made so. A list refused
// after all takes back the layers it made (dropLayers).
class ListLayerMaker {
 public:
  explicit ListLayerMaker(AcDbDatabase* db) : db_(db) {}
  void attach(AcDbDxfFiler& filer);
  void dropLayers();

 private:
  AcDbObjectId make(const std::wstring& name);
  AcDbDatabase* db_;
  std::vector<AcDbObjectId> made_;
};

// The type name of an object as its list carries it ("LINE").
std::wstring listTypeName(const AcDbObject* obj);

// The state of acdbEntMake (entmake.cpp) and acdbTblNext (tblfuncs.cpp),
// dropped by resetEntityFunctions.
void resetEntMake();
void resetTblNext();

}  // namespace dv
