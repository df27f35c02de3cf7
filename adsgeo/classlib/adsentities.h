#pragma once
// One class per simple entity kind: LINE, CIRCLE, ARC, POINT, TEXT and
// INSERT. Each makes a new entity of its kind (Create: a default list made
// with Make; the caller then sets the geometry and writes it with Modify),
// converts its list to and from the geometry value classes (GetGeData,
// SetGeData) and flattens the entity onto Z = 0 (To2D, written at once).
//
// Circles and arcs seen from below (extrusion Z negative) are read and
// written as their plan view: the centre's X mirrored, an arc's angles
// mirrored about the Y axis and exchanged.

#include "adsentity.h"
#include "gearc.h"
#include "getext.h"

// The extended-data application of mark-point blocks.
extern const wchar_t* const kAutoMarkApp;  // "AUTOMARK"

class CAdsResbufLine : public CAdsResbufCurve {
 public:
  CAdsResbufLine() = default;
  CAdsResbufLine(const CAdsResbufLine&) = default;
  CAdsResbufLine(CAdsResbufLine&&) noexcept = default;
  CAdsResbufLine& operator=(const CAdsResbufLine&) = default;
  CAdsResbufLine& operator=(CAdsResbufLine&&) noexcept = default;
  ~CAdsResbufLine() override = default;
  CGePiont getStartPoint() const override { return GetPointStart().GePoint(); }
  CGePiont getEndPoint() const override { return GetPointEnd().GePoint(); }
  virtual int Create(CAdsEntity& entity);

  CAdsGePoint3d GetPointEnd() const { return GetPoint(kDxfEnd, 0); }
  int SetPointEnd(const CAdsGePoint3d& p) { return SetPoint(kDxfEnd, p, 0); }
  void GetGeData(CGeLine& line) const;
  void SetGeData(const CGeLine& line);
  int To2D();
};

class CAdsResbufCircle : public CAdsResbufEntity {
 public:
  CAdsResbufCircle() = default;
  CAdsResbufCircle(const CAdsResbufCircle&) = default;
  CAdsResbufCircle(CAdsResbufCircle&&) noexcept = default;
  CAdsResbufCircle& operator=(const CAdsResbufCircle&) = default;
  CAdsResbufCircle& operator=(CAdsResbufCircle&&) noexcept = default;
  ~CAdsResbufCircle() override = default;
  int Create(CAdsEntity& entity);

  double GetRadius() const { return GetDouble(kDxfRadius, 0); }
  int SetRadius(double r) { return SetDouble(kDxfRadius, r, 0); }
  CAdsGePoint3d GetPointCenter() const;
  int SetPointCenter(const CAdsGePoint3d& p);
  void GetGeData(CGeCircle& circle) const;
  void SetGeData(const CGeCircle& circle);
  double Area() const;
  int sameParam(const CAdsResbufCircle* other) const;
  int To2D();

 protected:
  // Whether the extrusion points down (the entity seen from below).
  bool mirrored() const { return GetNormal().z < 0.0; }
};

class CAdsResbufArc : public CAdsResbufCircle {
 public:
  CAdsResbufArc() = default;
  CAdsResbufArc(const CAdsResbufArc&) = default;
  CAdsResbufArc(CAdsResbufArc&&) noexcept = default;
  CAdsResbufArc& operator=(const CAdsResbufArc&) = default;
  CAdsResbufArc& operator=(CAdsResbufArc&&) noexcept = default;
  ~CAdsResbufArc() override = default;
  int Create(CAdsEntity& entity);

  int SetStartAngle(double a) { return SetDouble(kDxfStartAngle, a, 0); }
  int SetEndAngle(double a) { return SetDouble(kDxfEndAngle, a, 0); }
  double GetStartAngle() const;
  double GetEndAngle() const;
  void GetGeData(CGeArc& arc) const;
  void SetGeData(const CGeArc& arc);
  // The geometry GetGeData gives for a list whose centre (10, in the arc's
  // own coordinate system), radius (40) and angles (50, 51) are these;
  // `flip` when its extrusion points down.
  static void GeometryOf(CAdsGePoint3d centre, double radius, double startAngle, double endAngle, bool flip,
                         CGeArc& arc);
};

class CAdsResbufPoint : public CAdsResbufEntity {
 public:
  CAdsResbufPoint() = default;
  CAdsResbufPoint(const CAdsResbufPoint&) = default;
  CAdsResbufPoint(CAdsResbufPoint&&) noexcept = default;
  CAdsResbufPoint& operator=(const CAdsResbufPoint&) = default;
  CAdsResbufPoint& operator=(CAdsResbufPoint&&) noexcept = default;
  ~CAdsResbufPoint() override = default;
  int Create(CAdsEntity& entity);
  void GetGeData(CGePiont& p) const { p = GetPointStart().GePoint(); }
  void SetGeData(const CGePiont& p) { SetPointStart(CAdsGePoint3d(p)); }
  int To2D();
};

class CAdsResbufText : public CAdsResbufEntity {
 public:
  CAdsResbufText() = default;
  CAdsResbufText(const CAdsResbufText&) = default;
  CAdsResbufText(CAdsResbufText&&) noexcept = default;
  CAdsResbufText& operator=(const CAdsResbufText&) = default;
  CAdsResbufText& operator=(CAdsResbufText&&) noexcept = default;
  ~CAdsResbufText() override = default;
  int Create(CAdsEntity& entity) { return Make(entity); }

  CAdsGePoint3d GetPointInsert() const { return GetPointStart(); }
  int SetPointInsert(const CAdsGePoint3d& p) { return SetPointStart(p); }
  CString getContents() const { return GetStr(kDxfText); }
  int setContents(const CString& text);
  void GetGeData(CGeText& text) const;
  void SetGeData(const CGeText& text);
  int To2D() { return 0; }
};

class CAdsResbufBlockInsert : public CAdsResbufEntity {
 public:
  CAdsResbufBlockInsert() = default;
  CAdsResbufBlockInsert(const CAdsResbufBlockInsert& source) : CAdsResbufEntity() { *this = source; }
  CAdsResbufBlockInsert(CAdsResbufBlockInsert&& source) noexcept : CAdsResbufEntity() { *this = std::move(source); }
  CAdsResbufBlockInsert& operator=(const CAdsResbufBlockInsert& source);
  CAdsResbufBlockInsert& operator=(CAdsResbufBlockInsert&& source) noexcept;
  ~CAdsResbufBlockInsert() override = default;
  int Create(const CString& name, CAdsEntity& entity);
  int Create(CAdsEntity& entity) { return Make(entity); }

  CString getName() const { return GetStr(kDxfName); }
  int setName(const CString& name);
  int SetPointInsert(const CAdsGePoint3d& p) { return SetPointStart(p); }
  // The insertion point read at the first call and kept.
  CGePiont& GetPointInsert();
  void GetGeData(CGeInsert& insert) const;
  void SetGeData(const CGeInsert& insert);
  int addHandleToXdata();
  int To2D() { return 0; }
  int isMarked() const { return m_nMarked; }

 private:
  int m_nMarked = 0;
  CGePiont m_ptInsert;
  int m_nCached = 0;
};

// The application whose extended data marks mark-point blocks.
extern const wchar_t* const kAutoMarkApp;
