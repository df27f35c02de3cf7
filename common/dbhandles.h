#pragma once
// Objects by handle: the handle of an object given by id, and the id of a
// handle in the current drawing. Both answer null rather than fail.

#include "db/dbid.h"

// The object's handle; the null handle when it cannot be opened (an erased
// or stale id).
AcDbHandle GetObjectHandle(AcDbObjectId id);
// The id of the handle in the current document's database, never creating
// one; the null id when the drawing has no object of that handle.
AcDbObjectId GetIdFromHandle(const AcDbHandle& handle);
