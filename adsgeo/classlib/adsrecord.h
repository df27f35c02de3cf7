#pragma once
// Table records and dimensions as lists, for copying dimension settings into
// the drawing's dimension system variables: a table record
// (CAdsResbufTableRecord), a dimension style record
// (CAdsResbufDimStyleTableRecord) and a dimension with the style overrides
// of its "ACAD" extended data (CAdsResbufDimension).
//
// A record's list is the record as acdbTblSearch gives it: (0 table name),
// (2 record name), then one item per setting keyed by its group code. A
// dimension's overrides are (1001 "ACAD") (1000 "DSTYLE") (1002 "{") then
// pairs of (1070 group code) and a value item, and (1002 "}").

#include "adsentity.h"

class CAdsResbufTableRecord : public CAdsResbufEntity {
 public:
  CAdsResbufTableRecord() = default;
  CAdsResbufTableRecord(const CAdsResbufTableRecord& source) : CAdsResbufEntity(source), m_strName(source.m_strName) {}
  CAdsResbufTableRecord& operator=(const CAdsResbufTableRecord& source) {
    if (this != &source) {
      Release();
      CAdsResbufEntity::operator=(source);
      m_strName = source.m_strName;
    }
    return *this;
  }
  ~CAdsResbufTableRecord() override = default;

  // The string of group 2.
  CString getName() const { return GetStr(kDxfName); }
  // Looks the record name up in the block table and takes that entity's
  // list with all its extended data; a name the table lacks gives a null
  // entity and an empty list.
  void Get(CAdsEntity& entity);
  // Stores the name and makes a new entity from the list the object holds
  // (the caller builds it first); Make's status.
  int Create(const CString& name);

  CString m_strName;
};

class CAdsResbufDimStyleTableRecord : public CAdsResbufTableRecord {
 public:
  CAdsResbufDimStyleTableRecord() = default;
  ~CAdsResbufDimStyleTableRecord() override = default;

  // Sets the dimension variable the item's group code stands for, by the
  // variable's kind (string, real, 16-bit integer); a code without a
  // variable (0, 2, 70, 340, ...) sets nothing.
  static void setDimStylToSystemVariable(resbuf* item);
  // Makes this style current: DIMSTYLE to the record name, then every item
  // from the second on through setDimStylToSystemVariable. A list of one
  // item or none does nothing.
  void setToCurence() const;
};

class CAdsResbufDimension : public CAdsResbufEntity {
 public:
  CAdsResbufDimension() = default;
  ~CAdsResbufDimension() override = default;

  // The string of group 3.
  CString getDimStyleName() const { return GetStr(3); }
  // Copies the dimension's own overrides into the dimension variables: the
  // pairs inside the braces that follow (1000 "DSTYLE") exactly (case
  // counts) in the "ACAD" block. A 1070 value sets a 16-bit integer, a 1040
  // value a real; other values and codes without a variable are passed
  // over. The walk stops at the closing brace or the next application's
  // 1001 item, so other applications' items never set anything.
  void setOverrideToSystemVariable();
};
