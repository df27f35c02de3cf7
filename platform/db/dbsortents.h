#pragma once
// Draw order of a block's entities: the sort table (AcDbSortentsTable, DXF
// record SORTENTSTABLE) that the block record keeps in its extension
// dictionary under "ACAD_SORTENTS".
//
// The table names its block (330 in its section) and gives entities sort
// handles (pairs of 331 the entity and 5 its sort handle). Entities draw in
// ascending order of their sort handle; an entity the table does not list
// draws by its own handle. Moving entities to the top gives the block's
// entities, in their new order, the same sort handles they held among them
// before, in ascending order: the sort handles stay a permutation of the
// entities' handles, so none collides with another object's handle or
// reaches the handle seed. Entries of entities no longer live are not
// written.

#include <vector>

#include "db/dbfields.h"
#include "db/dbobject.h"

class AcDbSortentsTable : public AcDbObject {
  DV_RX_DECLARE(AcDbSortentsTable)
  DV_DECLARE_FIELDS
 public:
  AcDbSortentsTable() = default;

  AcDbObjectId blockId() const { return block_; }
  Acad::ErrorStatus setBlockId(AcDbObjectId id);
  // The sort handle of an entity: the one listed, or its own handle.
  AcDbHandle sortHandleOf(AcDbObjectId id) const;
  // The block's live entities, first drawn first.
  Acad::ErrorStatus getFullDrawOrder(std::vector<AcDbObjectId>& ids) const;
  // Draws the given entities of the block last (on top), in the order given.
  Acad::ErrorStatus moveToTop(const std::vector<AcDbObjectId>& ids);

 private:
  template <class>
  friend struct dv::FieldAccess;
  AcDbObjectId block_;
  std::vector<std::pair<AcDbObjectId, AcDbHandle>> entries_;
};

namespace dv {
// The sort table of a block record, opened in `mode`; with `create` the
// block record's extension dictionary and the table are made when missing.
// eKeyNotFound when there is none and none is to be made.
Acad::ErrorStatus getSortentsTable(AcDbObjectId blockId, AcDbSortentsTable*& table, AcDb::OpenMode mode,
                                   bool create);
}  // namespace dv
