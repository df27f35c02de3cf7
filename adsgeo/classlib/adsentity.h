#pragma once
// Entity data lists: CAdsResbufEntity is the in-memory copy of one entity's
// list (as acdbEntGet gives it) with the operations that fetch it, write it
// back (Modify), make a new entity from it (Make), copy or offset it with
// the editor's COPY and OFFSET, and manage its extended data.
// CAdsResbufXData works on the extended data part of such a list (usually a
// view into the entity's list, so changes land there and reach the drawing
// with the entity's Modify). CAdsResbufCurve is the base of the entities
// with a start and an end point.
//
// Accessors change the list in memory only; the drawing changes through
// Modify, Make, Del, getCopy, getOffset and the extended-data removals.

#include <cwchar>
#include <utility>

#include "adsresbuf.h"
#include "gepoint.h"

class CAdsResbufXData;
class CAdsResbufPolyline;

class CAdsResbufEntity : public CAdsResbuf {
 public:
  CAdsResbufEntity() = default;
  CAdsResbufEntity(const CAdsResbufEntity& source) : CAdsResbuf(source) {}
  CAdsResbufEntity(CAdsResbufEntity&& source) noexcept : CAdsResbuf(std::move(source)) {}
  CAdsResbufEntity& operator=(const CAdsResbufEntity& source) {
    CAdsResbuf::operator=(source);
    return *this;
  }
  CAdsResbufEntity& operator=(CAdsResbufEntity&& source) noexcept {
    CAdsResbuf::operator=(std::move(source));
    return *this;
  }
  ~CAdsResbufEntity() override = default;

  virtual int init(const CString& handle, int withXData);
  virtual int init(const CAdsName& name, int withXData);
  virtual int init(const CAdsEntity& entity, int withXData);
  virtual int Make(CAdsEntity& entity);

  int Modify();
  // Modify for an entity just made from a creation list, which holds the
  // kind's default geometry until the list set on it is written: 1 when
  // the drawing takes the list; when it refuses it, the made entity is
  // deleted again (no default shape is left in its place) and the answer
  // is 0.
  int ModifyMade();
  int Del();
  int getCopy(CAdsResbufEntity& target) const;
  int getOffset(double distance, const CGePiont& side, CAdsResbufEntity& target) const;

  CString getClassName() const { return GetStr(0); }
  CString getHandle() const { return GetStr(kDxfHandle); }
  CAdsName getEntName() const;
  CAdsEntity getAdsEntity() const { return CAdsEntity(getEntName()); }
  CString GetLayer() const { return GetStr(kDxfLayer); }
  int SetLayer(const CString& layer);
  CString getLineType() const;
  int SetLineType(const CString& name) { return SetStr(kDxfLineType, name); }
  double GetLineTypeScale() const { return GetDouble(kDxfLtScale, 0); }
  int SetLineTypeScale(double scale) { return SetDouble(kDxfLtScale, scale, 0); }
  // Whether the list carries a linetype scale (group 48) of its own.
  bool hasLineTypeScale() const { return hasGroup(kDxfLtScale); }
  // 256 (BYLAYER) for a missing group 62 and for 0 (BYBLOCK) alike.
  int GetColorIndex() const;
  int SetColorIndex(const int& colour) { return SetInt(kDxfColor, colour); }
  CAdsGePoint3d GetPointStart() const { return GetPoint(kDxfStart, 0); }
  int SetPointStart(const CAdsGePoint3d& p) { return SetPoint(kDxfStart, p, 0); }
  CAdsGePoint3d GetNormal() const;
  int SetNormal(const CAdsGePoint3d& n) { return SetPoint(kDxfNormal, n, 0); }

  int isLine() const { return isType(L"LINE"); }
  int isArc() const { return isType(L"ARC"); }
  int isCircle() const { return isType(L"CIRCLE"); }
  int isPoint() const { return isType(L"POINT"); }
  int isInsert() const { return isType(L"INSERT"); }
  int isDimension() const { return isType(L"DIMENSION"); }
  int isPolyline() const { return isType(L"POLYLINE"); }
  int isLWPolyline() const { return isType(L"LWPOLYLINE"); }
  int isVertex() const { return isType(L"VERTEX"); }
  int isSeqEnd() const { return isType(L"SEQEND"); }
  int isText() const { return isType(L"TEXT") || isType(L"MTEXT"); }

  int sameParam(const CAdsResbufEntity* other) const;
  int SetProperties(const CAdsResbufEntity& source);

  int getXData(CAdsResbufXData& view) const;
  resbuf* NewXData();
  int copyXdata(const CAdsResbufEntity& source);
  int RemoveXData(const CString& application);
  int RemoveXDataAll();
  int RemoveXDataEx(const CString& pattern);
  // Whether the whole text matches the pattern: "?" one character, "*" any
  // run (the empty one too), case-sensitive; no length limit.
  static wchar_t strMatch(const wchar_t* text, const wchar_t* pattern);

 protected:
  // Compares the type name in the list itself: no copy of it is made.
  int isType(const wchar_t* name) const {
    const resbuf* rb = Find(0, 0, 0);
    const wchar_t* type = rb && rb->resval.rstring ? rb->resval.rstring : L"";
    return std::wcscmp(type, name) == 0 ? 1 : 0;
  }
  // Whether the list holds the group (without creating it).
  bool hasGroup(int code) const { return Find(code, 0, 0) != nullptr; }

 private:
  int removeXDataMatching(const CString* pattern);
};

class CAdsResbufCurve : public CAdsResbufEntity {
 public:
  CAdsResbufCurve() = default;
  CAdsResbufCurve(const CAdsResbufCurve&) = default;
  CAdsResbufCurve(CAdsResbufCurve&&) noexcept = default;
  CAdsResbufCurve& operator=(const CAdsResbufCurve&) = default;
  CAdsResbufCurve& operator=(CAdsResbufCurve&&) noexcept = default;
  ~CAdsResbufCurve() override = default;
  virtual CGePiont getStartPoint() const = 0;
  virtual CGePiont getEndPoint() const = 0;
  double getLength() const { return getStartPoint().DistanceTo(getEndPoint()); }
};

class CAdsResbufXData : public CAdsResbuf {
 public:
  CAdsResbufXData() = default;
  CAdsResbufXData(const CAdsResbufXData& source) : CAdsResbuf(source) {}
  CAdsResbufXData& operator=(const CAdsResbufXData& source) {
    CAdsResbuf::operator=(source);
    return *this;
  }
  ~CAdsResbufXData() override = default;

  resbuf* findXdata(const CString& application, resbuf*& last) const;
  int AddXData(resbuf* block);
  resbuf* findHandle(const CString& application, int first, int second) const;
  // Bridge lookups by the vertices of a polyline, in blocks laid out as
  // (1001 app) then triples (1010 p1) (1010 p2) (1005 handle): the item
  // after a pair of 1010 items that are vertices with indexes between first
  // and second (either order); `at` the first item of the pair.
  resbuf* findHandle(resbuf* from, int first, int second, const CAdsResbufPolyline& polyline, resbuf*& at) const;
  resbuf* findHandle(resbuf* from, const CGePiont& p1, const CGePiont& p2, const CAdsResbufPolyline& polyline,
                     resbuf*& at) const;
  resbuf* findHandle(const CString& application, const CGePiont& p1, const CGePiont& p2,
                     const CAdsResbufPolyline& polyline, resbuf*& at) const;

  friend class CAdsResbufEntity;
};
