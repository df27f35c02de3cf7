#pragma once
// AcDbXrecord: a record of data of any groups, kept under a dictionary (an
// object's extension dictionary, the named-object dictionary).
//
// The record keeps its data exactly as a drawing file or an entity list
// gave it: every group of its AcDbXrecord section after the cloning flag
// (280), in order, with the value it came with (no angle is converted, a
// pointer stays a pointer to the same object), and writes it back so to
// files, entity lists and copies. The cloning flag (280, how a clash of
// names is resolved when records are copied between drawings) is 1 when a
// file or list leaves it out and is always written. An entity list that
// gives 280 gives the whole data: entmod then replaces the data with the
// list's.

#include "db/dbfields.h"
#include "db/dbobject.h"

class AcDbXrecord : public AcDbObject {
  DV_RX_DECLARE(AcDbXrecord)
  DV_DECLARE_FIELDS
 public:
  AcDbXrecord() = default;

  // The data groups, in order.
  const dv::DxfItems& data() const { return data_; }
  // The cloning flag (280).
  int mergeStyle() const { return cloning_; }

 private:
  static constexpr int kDefaultCloning = 1;
  int cloning_ = kDefaultCloning;
  dv::DxfItems data_;
};
