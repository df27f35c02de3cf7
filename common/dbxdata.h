#pragma once
// Appending to model space and the extended data (xdata) of one application
// on an object given by id. Every object is opened by id, read or written
// while open and closed before the function returns.
//
// Xdata lists are result-buffer lists. A list as an object holds it, and as
// ReadEntXData hands it out, starts with the (1001 . application) item;
// writers usually pass only the application's items and let WriteEntXData
// put the head item in front (addHead). A list with no items after the head
// removes the application's xdata from the object.
//
// WriteEntXData registers the application name in the object's own database
// (its status ignored), so that xdata can be written to an object of any
// open drawing. The caller's list is never released or kept: the caller
// frees it, and a head item added here is detached and freed on every path.

#include "ads/adscodes.h"
#include "db/dbentity.h"

// Appends ent (not yet in a database) to the model space of the working
// database, draws and closes it, and answers its id. On failure the id is
// null and the caller still owns ent (and deletes it); "\n failed!" is
// printed when the block table cannot be opened, "\nfailed!" when model
// space cannot be opened for write.
AcDbObjectId AppendToModelSpace(AcDbEntity* ent);

bool EntHasXData(AcDbObjectId id, const ACHAR* app);
bool WriteEntXData(AcDbObjectId id, const ACHAR* app, resbuf* list, bool addHead);
// On success *out is the object's list for app (head item first), owned by
// the caller (acutRelRb); *out is null when the object has none. When the
// object cannot be opened *out is left as it was.
bool ReadEntXData(AcDbObjectId id, const ACHAR* app, resbuf** out);
// Replaces the object's xdata of app by list (the application's items,
// without the head item, which is added here); a null list removes the
// application's xdata. WriteEntXData with the head added.
inline bool SetAppXData(AcDbObjectId id, const ACHAR* app, resbuf* list) {
  return WriteEntXData(id, app, list, true);
}
