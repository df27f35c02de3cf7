#pragma once
// Symbol tables through the ADS interface, over the working database.
//
// Table names: the ADS names of the symbol-table catalogue
// (db/dbtablecatalog.h: "LAYER", "LTYPE", "STYLE", "VIEW", "UCS", "VPORT",
// "APPID", "DIMSTYLE", "BLOCK"), in any case. A record list is the table's
// short form: (0 . "LAYER") (2 . name) (70 . flags) and then the record's
// own groups as the record files them (a DIMSTYLE record's dimension
// variables under their group codes), without handle, owner or subclass
// markers. Erased records are left out.
// - acdbTblSearch: the record with that name (case ignored), or null. With
//   setnext, the next acdbTblNext of that table answers the record after it.
// - acdbTblNext: the records in table order, one per call; rewind (non-zero)
//   starts again at the first; null after the last. Each database and table
//   keeps its own position.
// - acdbTblObjName: the entity name of the record (acdbEntGet gives its full
//   list); RTERROR and a cleared name when it does not exist.
// - acdbRegApp: adds the application to the APPID table. RTERROR, and no
//   change, for a name that is already registered or not a valid record
//   name.

#include "ads/adscodes.h"

resbuf* acdbTblSearch(const ACHAR* tblname, const ACHAR* sym, int setnext);
resbuf* acdbTblNext(const ACHAR* tblname, int rewind);
int acdbTblObjName(const ACHAR* tblname, const ACHAR* sym, ads_name result);
int acdbRegApp(const ACHAR* appname);
