#pragma once
// Everything of the drawing database in one include.

#include "db/dbcurve.h"
#include "db/dbdatabase.h"
#include "db/dbdict.h"
#include "db/dbdimvars.h"
#include "db/dbentity.h"
#include "db/dbents.h"
#include "db/dbfiler.h"
#include "db/dbid.h"
#include "db/dbobject.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"
#include "db/dbtrans.h"
#include "db/rxobject.h"
