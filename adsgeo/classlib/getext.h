#pragma once
// The geometry values of the other collected kinds: texts and block inserts
// (duplicates when they sit at the same point with the same string, compared
// case-sensitively) and lightweight polylines (never duplicates, never
// merged).

#include "gepoint.h"
#include "mfc/carray.h"
#include "mfc/cstring.h"

class CGeText : public CGeBase {
 public:
  CGeText() = default;
  CGeText(const CGePiont& point, const CString& text) : m_ptInsert(point), m_strText(text) {}
  CGeText(const CGeText&) = default;
  CGeText& operator=(const CGeText&) = default;
  ~CGeText() override = default;

  bool operator==(const CGeText& o) const;
  bool overlap(const CGeText& o) const { return *this == o; }
  int Union(const CGeText&) const { return 0; }

  CGePiont m_ptInsert;
  CString m_strText;
};

class CGeInsert : public CGeBase {
 public:
  CGeInsert() = default;
  CGeInsert(const CGePiont& point, const CString& block) : m_ptInsert(point), m_strName(block) {}
  CGeInsert(const CGeInsert&) = default;
  CGeInsert& operator=(const CGeInsert&) = default;
  ~CGeInsert() override = default;

  bool operator==(const CGeInsert& o) const;
  bool overlap(const CGeInsert& o) const { return *this == o; }
  int Union(const CGeInsert&) const { return 0; }

  CGePiont m_ptInsert;
  CString m_strName;
};

class CGePlPoint : public CGeBase {
 public:
  CGePlPoint() = default;
  CGePlPoint(const CGePlPoint&) = default;
  CGePlPoint& operator=(const CGePlPoint&) = default;
  ~CGePlPoint() override = default;

  CGePiont m_ptVertex;
  double m_dValue = 0.0;
};

class CGePline : public CGeBase {
 public:
  CGePline() = default;
  CGePline(const CGePline&) = default;
  CGePline& operator=(const CGePline&) = default;
  ~CGePline() override = default;

  int overlap(const CGePline&) const { return 0; }
  int Union(const CGePline&) const { return 0; }
  // Answers 1 and leaves p as it is.
  int intersectWith(const CGePline&, CGePiont&) const { return 1; }

  CArray<CGePlPoint> m_arrVertex;
};
