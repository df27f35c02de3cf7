// Registers the platform's own classes when the library loads, so that the
// class dictionary knows them before any module looks a parent up by name.

#include "db/db2dpl.h"
#include "db/dbblkref.h"
#include "db/dbcurve.h"
#include "db/dbdatabase.h"
#include "db/dbdict.h"
#include "db/dbents.h"
#include "db/dbpl.h"
#include "db/dbtext.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"
#include "db/dbtrans.h"

namespace {

bool registerAll() {
  const AcRxClass* classes[] = {
      AcRxObject::desc(), AcRxClass::desc(), AcRxDictionary::desc(), AcGiDrawable::desc(), AcDbObject::desc(),
      AcDbDatabase::desc(), AcTransaction::desc(), AcDbTransactionManager::desc(),
      AcDbSymbolTable::desc(), AcDbSymbolTableRecord::desc(),
      AcDbBlockTable::desc(), AcDbBlockTableRecord::desc(), AcDbLayerTable::desc(), AcDbLayerTableRecord::desc(),
      AcDbLinetypeTable::desc(), AcDbLinetypeTableRecord::desc(), AcDbTextStyleTable::desc(),
      AcDbTextStyleTableRecord::desc(), AcDbRegAppTable::desc(), AcDbRegAppTableRecord::desc(),
      AcDbDimStyleTable::desc(), AcDbDimStyleTableRecord::desc(), AcDbViewportTable::desc(),
      AcDbViewportTableRecord::desc(), AcDbViewTable::desc(), AcDbViewTableRecord::desc(), AcDbUCSTable::desc(),
      AcDbUCSTableRecord::desc(), AcDbDictionary::desc(), AcDbGroup::desc(),
      AcDbEntity::desc(), AcDbCurve::desc(), AcDbLine::desc(), AcDbCircle::desc(), AcDbArc::desc(),
      AcDbPoint::desc(), AcDbRay::desc(), AcDbXline::desc(), AcDbFace::desc(), AcDbBlockBegin::desc(),
      AcDbBlockEnd::desc(), AcDbSequenceEnd::desc(), AcDbProxyEntity::desc(), AcDbProxyObject::desc(),
      AcDbPolyline::desc(), AcDb2dPolyline::desc(), AcDb2dVertex::desc(), AcDbText::desc(), AcDbMText::desc(),
      AcDbBlockReference::desc(),
  };
  return sizeof(classes) > 0;
}

const bool kRegistered = registerAll();

}  // namespace
