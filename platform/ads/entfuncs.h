#pragma once
// The entity functions of the ADS interface: entities and other database
// objects as lists of DXF groups, over the working database
// (acdbHostApplicationServices()->workingDatabase()).
//
// Lists are the objects' own DXF filing (dxfOutFields/dxfInFields with a
// bag filer), so every class that files itself works here too:
// - acdbEntGet: (-1 . name) (0 . "TYPE") then the fields as the class
//   writes them: 5 handle, 330 owner, the 100 subclass markers, and the
//   optional groups only where they differ from their defaults (6 BYLAYER,
//   62 BYLAYER, 48 1.0, 370 BYLAYER, 60 visible, 210 +Z for all but CIRCLE
//   and ARC). Type names are upper case. Angles are radians. An erased or
//   stale name gives null. Any object of the database has a list (table
//   records too), not only entities.
// - acdbEntGetX adds the extended data of the applications named in apps
//   (RTSTR items; wildcard patterns as selection filters match them,
//   "*" for all): a -3 item and then, flat, (1001 . app) and its items for
//   each application that has data. No -3 item when none has.
// - acdbEntMake: the type comes from group 0 or an RTDXF0 item, in any
//   case. -1, 5 and 330 are ignored (a new entity gets a new handle and goes
//   to model space, or to paper space with (67 . 1)); a group left out takes
//   its default, a layer left out is the current layer. A layer the list
//   names and the drawing lacks is made (colour 7, linetype Continuous). A
//   list naming a missing linetype, style or block, a value that does not
//   fit its group, an unregistered application or an unknown type answers
//   RTERROR and makes nothing (a layer it made is taken back). POLYLINE starts a complex entity: it and the VERTEX
//   lists that follow are held until SEQEND appends them all at once;
//   meanwhile acdbEntLast does not move. Any other list while one is held
//   drops the held entity and answers RTERROR; a null list drops it and
//   answers RTNORM. 3D polylines and polyface meshes (POLYLINE flags 8, 64)
//   are refused; a polygon mesh (flag 16 with 71 M and 72 N, VERTEX flag 64)
//   is made when its SEQEND follows exactly M x N vertices. Table records (LAYER, LTYPE, STYLE, APPID,
//   DIMSTYLE, ...) are added to their table; a name in use is refused.
// - acdbEntMod: the object named by -1 (an entity, a table record or an
//   XRECORD, whose 280 brings its whole data) takes
//   the groups of the list; a group the list leaves out keeps its value
//   (so (entmod (list (cons -1 e) '(62 . 1))) only changes the colour). A
//   group that stands for a whole structure brings all of it: the 10 groups
//   of an LWPOLYLINE are its vertices (with their 40, 41, 42 as the list
//   gives them), the 1 of an MTEXT is its whole contents. Xdata blocks in
//   the list replace those applications' data; a block with no items
//   removes it. A layer the list names and the drawing lacks is made as
//   for acdbEntMake. The type cannot change, and proxies cannot be changed.
//   On any failure the object is left as it was (and no layer is made).
// - acdbEntDel erases an entity; called again with the same name it brings
//   the entity back. VERTEX and SEQEND sub-entities are refused.
// - acdbEntNext walks model space in database order (the order entities
//   were appended), stepping from a POLYLINE into its VERTEX entities and
//   its SEQEND and then on to the next main entity; erased entities are
//   skipped. A null name starts at the first entity. RTERROR at the end.
// - acdbEntLast: the last live main entity of model space (a POLYLINE, not
//   its SEQEND).
// - acdbHandEnt: the name of the object with that handle (erased ones too,
//   so that acdbEntDel can restore them); RTERROR when no object has it.
// - acdbEntUpd answers RTNORM for a live entity and records the name
//   (dv::entUpdLog); there is no display to regenerate.
//
// Entity names and object ids convert one to one (dv::idToAdsName):
// acdbGetAdsName and acdbGetObjectId answer eNullObjectId for null ids and
// names and ePermanentlyErased for stale ones.

#include <vector>

#include "ads/adscodes.h"
#include "db/dbid.h"
#include "db/dbfiler.h"

resbuf* acdbEntGet(const ads_name ent);
resbuf* acdbEntGetX(const ads_name ent, const resbuf* apps);
int acdbEntMake(const resbuf* ent);
int acdbEntMod(const resbuf* ent);
int acdbEntDel(const ads_name ent);
int acdbEntNext(const ads_name ent, ads_name result);
int acdbEntLast(ads_name result);
int acdbEntUpd(const ads_name ent);
int acdbHandEnt(const ACHAR* handle, ads_name entres);
Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId);
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName);

namespace dv {

// The items of an object's list (as acdbEntGet gives them); with
// withXData, the extended data of the applications whose names match one of
// appPatterns follows a -3 item. Empty for null, stale or erased ids.
// withDefaults: the optional groups at their defaults are listed too (what
// the selection filter compares).
DxfItems entityListItems(const AcDbObjectId& id, bool withXData = false,
                         const std::vector<std::wstring>& appPatterns = {}, bool withDefaults = false);
// The same into out (emptied first): a caller that lists entity after
// entity hands the same vector back each time and allocates it once.
void entityListItems(const AcDbObjectId& id, DxfItems& out, bool withXData = false,
                     const std::vector<std::wstring>& appPatterns = {}, bool withDefaults = false);

// The items of group `code` that entityListItems with withDefaults gives
// for obj, handed to sink, read from the object alone: its type name for
// 0, else the one field of its tables with the code. False, nothing
// handed, when only the whole list tells (a proxy, an object with kept
// groups, a code that no single field files): the caller lists it whole.
bool entityGroupItems(const AcDbObject* obj, int code, DxfItemSink& sink);

// The same list handed item by item to sink (see DxfItemSink), with no
// list of items made on the way: what entget and acdbEntGet use. An object
// that keeps groups it did not understand (put back among its sections once
// everything is written) is listed into fallback instead. kNone: no live
// object, or it could not be listed (the sink may hold part of a list).
enum class EntityListed { kNone, kStreamed, kItems };
EntityListed entityListTo(const AcDbObjectId& id, DxfItemSink& sink, DxfItems& fallback, bool withXData = false,
                          const std::vector<std::wstring>& appPatterns = {});
// The same for the object the caller has looked up (obj is id's object).
EntityListed entityListTo(const AcDbObject* obj, const AcDbObjectId& id, DxfItemSink& sink, DxfItems& fallback,
                          bool withXData = false, const std::vector<std::wstring>& appPatterns = {});

// Main entities of model space in database order, erased ones left out.
std::vector<AcDbObjectId> modelSpaceEntities(AcDbDatabase* db);

// The names acdbEntUpd was called with, oldest first.
const std::vector<AcDbObjectId>& entUpdLog();
// Drops a complex entity acdbEntMake holds, the tblnext positions and the
// entupd log (a test's fresh start).
void resetEntityFunctions();

// Whether acdbEntMake holds a complex entity that waits for its SEQEND.
bool entMakePending();

}  // namespace dv
