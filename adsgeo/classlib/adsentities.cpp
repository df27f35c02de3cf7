/*
 * Reads and writes the group lists of single drawing entities through the geometry value types.
 * Each Create builds a minimal list with acutBuildList and hands it to Make. SetGeData then puts
 * the real geometry into the list, and Modify or ModifyMade writes it to the drawing. Circle and
 * arc accessors pass through mirrored(), so their values are plan-view coordinates in both
 * directions. The INSERT wrapper keeps a mark flag and a cached insertion point beside its list,
 * and can write the entity's handle into its AUTOMARK extended data. The last part turns selection
 * sets into point lists and turns lines, arcs and polyline segments into new entities.
 */
#include "adsentities.h"

#include <numbers>

#include "plsegment.h"

// The extern declaration gives the definition below external linkage, since a namespace-scope
// const object otherwise has internal linkage and other files could not refer to it.
extern const wchar_t* const kAutoMarkApp;
const wchar_t* const kAutoMarkApp = L"AUTOMARK";

namespace {


// Position of the handle item in an AUTOMARK block, the 1001 item being 0.
constexpr int kAutoMarkHandlePos = 6;

}  // namespace

// ---- LINE ---------------------------------------------------------------------------------

int CAdsResbufLine::Create(CAdsEntity& entity) {
  // This makes a zero-length line at kAdsOrigin, holding only the groups the entity needs; callers
  // put the real ends in afterwards with SetGeData and a write.
  Attach(acutBuildList(RTDXF0, L"LINE", 10, kAdsOrigin, 11, kAdsOrigin, 0), 1);
  return Make(entity);
}

void CAdsResbufLine::GetGeData(CGeLine& line) const {
  line.m_ptStart = GetPointStart().GePoint();
  line.m_ptEnd = GetPointEnd().GePoint();
}

void CAdsResbufLine::SetGeData(const CGeLine& line) {
  SetPointStart(CAdsGePoint3d(line.m_ptStart));
  SetPointEnd(CAdsGePoint3d(line.m_ptEnd));
}

// The flattened points reach the drawing only through Modify, whose 1 or 0 is returned.
int CAdsResbufLine::To2D() {
  CGeLine line;
  GetGeData(line);
  line.m_ptStart.z = 0.0;
  line.m_ptEnd.z = 0.0;
  SetGeData(line);
  return Modify();
}

// ---- CIRCLE -------------------------------------------------------------------------------

int CAdsResbufCircle::Create(CAdsEntity& entity) {
  Attach(acutBuildList(RTDXF0, L"CIRCLE", 10, kAdsOrigin, 40, 1.0, 0), 1);
  return Make(entity);
}

CAdsGePoint3d CAdsResbufCircle::GetPointCenter() const {
  // Example: group 10 holding x = 3 with extrusion (0, 0, -1) reads as x = -3. SetPointCenter
  // negates the same way, so reading a centre and writing it back stores 3 again.
  CAdsGePoint3d c = GetPointStart();
  if (mirrored()) c.x = -c.x;
  return c;
}

int CAdsResbufCircle::SetPointCenter(const CAdsGePoint3d& p) {
  CAdsGePoint3d c = p;
  if (mirrored()) c.x = -c.x;
  return SetPointStart(c);
}

void CAdsResbufCircle::GetGeData(CGeCircle& circle) const {
  circle.m_ptCenter = GetPointCenter().GePoint();
  circle.m_dRadius = GetRadius();
}

void CAdsResbufCircle::SetGeData(const CGeCircle& circle) {
  SetPointCenter(CAdsGePoint3d(circle.m_ptCenter));
  SetRadius(circle.m_dRadius);
}

double CAdsResbufCircle::Area() const {
  CGeCircle c;
  GetGeData(c);
  return c.Area();
}

int CAdsResbufCircle::sameParam(const CAdsResbufCircle* other) const {
  if (!CAdsResbufEntity::sameParam(other)) return 0;
  CGeCircle a, b;
  GetGeData(a);
  other->GetGeData(b);
  // Beyond the base layer and colour test, two circles match when area and circumference agree
  // within CTolDouble's tolerance, which comes down to equal radii; centres are not compared.
  if (CTolDouble(a.Area()) != CTolDouble(b.Area())) return 0;
  if (CTolDouble(a.Circumference()) != CTolDouble(b.Circumference())) return 0;
  return 1;
}

int CAdsResbufCircle::To2D() {
  CGeCircle c;
  GetGeData(c);
  c.m_ptCenter.z = 0.0;
  SetGeData(c);
  return Modify();
}

// ---- ARC ----------------------------------------------------------------------------------

int CAdsResbufArc::Create(CAdsEntity& entity) {
  Attach(acutBuildList(RTDXF0, L"Arc", 10, kAdsOrigin, 40, 1.0, 50, 0.0, 51, 1.0, 0), 1);
  return Make(entity);
}

double CAdsResbufArc::GetStartAngle() const {
  // Mirroring about the Y axis maps θ to π − θ and reverses counter-clockwise order, so the stored
  // end gives the start. Example: stored 50 = 0 and 51 = π/2 give start π − π/2 = π/2.
  if (mirrored()) return CGeAngle(std::numbers::pi - GetDouble(kDxfEndAngle, 0)).normalized();
  return GetDouble(kDxfStartAngle, 0);
}

double CAdsResbufArc::GetEndAngle() const {
  // 3π − start points the same way as π − start; normalized() removes the extra full turn. With
  // stored start 0 the end is 3π, that is π.
  if (mirrored()) return CGeAngle(3.0 * std::numbers::pi - GetDouble(kDxfStartAngle, 0)).normalized();
  return GetDouble(kDxfEndAngle, 0);
}

void CAdsResbufArc::GetGeData(CGeArc& arc) const {
  // The normal is looked up once (it is the last group when present, so
  // each lookup walks the whole list).
  GeometryOf(GetPointStart(), GetRadius(), GetDouble(kDxfStartAngle, 0), GetDouble(kDxfEndAngle, 0), mirrored(), arc);
}

void CAdsResbufArc::GeometryOf(CAdsGePoint3d centre, double radius, double startAngle, double endAngle, bool flip,
                               CGeArc& arc) {
  // This works only from its arguments, so a caller holding the group values gets the same
  // geometry as GetGeData without loading an entity.
  if (flip) centre.x = -centre.x;
  arc.m_ptCenter = centre.GePoint();
  arc.m_dRadius = radius;
  arc.SetStartAngle(flip ? CGeAngle(std::numbers::pi - endAngle).normalized() : startAngle);
  arc.m_dEndAngle = flip ? CGeAngle(3.0 * std::numbers::pi - startAngle).normalized() : endAngle;
}

void CAdsResbufArc::SetGeData(const CGeArc& arc) {
  // The normal is set upward first. SetPointCenter consults mirrored(), and the angles below are
  // written raw, which holds only once the list's extrusion points up.
  SetNormal(CAdsGePoint3d(0.0, 0.0, 1.0));
  SetPointCenter(CAdsGePoint3d(arc.m_ptCenter));
  SetRadius(arc.m_dRadius);
  SetStartAngle(arc.getStartAngle());
  SetEndAngle(arc.m_dEndAngle);
}

// ---- POINT --------------------------------------------------------------------------------

int CAdsResbufPoint::Create(CAdsEntity& entity) {
  Attach(acutBuildList(RTDXF0, L"POINT", 10, kAdsOrigin, 0), 1);
  return Make(entity);
}

int CAdsResbufPoint::To2D() {
  // These are the same steps as for the line: flatten the value, put it into the list, then write
  // with Modify.
  CGePiont p;
  GetGeData(p);
  p.z = 0.0;
  SetGeData(p);
  return Modify();
}

// ---- TEXT ---------------------------------------------------------------------------------

int CAdsResbufText::setContents(const CString& text) {
  // With no group 1 in the list, 0 is returned and no group is added.
  if (!hasGroup(kDxfText)) return 0;
  return SetStr(kDxfText, text);
}

void CAdsResbufText::GetGeData(CGeText& text) const {
  text.m_strText = getContents();
  text.m_ptInsert = GetPointInsert().GePoint();
}

void CAdsResbufText::SetGeData(const CGeText& text) {
  SetPointInsert(CAdsGePoint3d(text.m_ptInsert));
  setContents(text.m_strText);
}

// ---- INSERT -------------------------------------------------------------------------------

CAdsResbufBlockInsert& CAdsResbufBlockInsert::operator=(const CAdsResbufBlockInsert& source) {
  // Self-assignment returns at once. The base list is assigned first, then the mark flag, the kept
  // point and its flag, so the copy does not read group 10 again.
  if (this == &source) return *this;
  CAdsResbufEntity::operator=(source);
  m_nMarked = source.m_nMarked;
  m_ptInsert = source.m_ptInsert;
  m_nCached = source.m_nCached;
  return *this;
}

CAdsResbufBlockInsert& CAdsResbufBlockInsert::operator=(CAdsResbufBlockInsert&& source) noexcept {
  if (this == &source) return *this;
  // The base part is moved; the three plain members are copied, so the source keeps its values.
  CAdsResbufEntity::operator=(std::move(source));
  m_nMarked = source.m_nMarked;
  m_ptInsert = source.m_ptInsert;
  m_nCached = source.m_nCached;
  return *this;
}

int CAdsResbufBlockInsert::Create(const CString& name, CAdsEntity& entity) {
  Attach(acutBuildList(RTDXF0, L"INSERT", 2, name.GetString(), 10, kAdsOrigin, 0), 1);
  return Make(entity);
}

int CAdsResbufBlockInsert::setName(const CString& name) {
  if (!hasGroup(kDxfName)) return 0;
  return SetStr(kDxfName, name);
}

CGePiont& CAdsResbufBlockInsert::GetPointInsert() {
  // Group 10 is read only on the first call. The returned reference lets a caller change the kept
  // point without touching the list.
  if (!m_nCached) {
    m_ptInsert = GetPointStart().GePoint();
    m_nCached = 1;
  }
  return m_ptInsert;
}

void CAdsResbufBlockInsert::GetGeData(CGeInsert& insert) const {
  insert.m_ptInsert = GetPointStart().GePoint();
  insert.m_strName = getName();
}

void CAdsResbufBlockInsert::SetGeData(const CGeInsert& insert) {
  SetPointInsert(CAdsGePoint3d(insert.m_ptInsert));
  setName(insert.m_strName);
}

int CAdsResbufBlockInsert::addHandleToXdata() {
  CAdsResbufXData view;
  // This returns 0 when there is no extended data, no AUTOMARK block, or fewer than seven items
  // from its 1001 item on.
  if (!getXData(view)) return 0;
  resbuf* last = nullptr;
  resbuf* item = view.findXdata(kAutoMarkApp, last);
  if (!item) return 0;
  for (int pos = 0; pos < kAutoMarkHandlePos; ++pos) {
    if (!item->rbnext) return 0;
    item = item->rbnext;
  }
  const CString handle = getHandle();
  const int kind = GetGroupValueType(item->restype);
  // A string item already equal to the handle only sets the mark; nothing is written to the
  // drawing.
  if (kind == RTSTR && GetStr(item->resval) == handle) {
    m_nMarked = 1;
    return 1;
  }
  // An existing 1000 item is overwritten in place. Any other kind gets a new 1000 item holding the
  // handle, and that chain is released when Insert does not take it.
  if (item->restype == 1000) {
    CAdsResbuf::SetStr(item->resval, handle);
  } else {
    resbuf* chain = acutBuildList(1000, handle.GetString(), 0);
    if (!Insert(chain, item)) acutRelRb(chain);
  }
  // Modify's result is not checked; 1 here means the list holds the handle.
  m_nMarked = 1;
  Modify();
  return 1;
}

// ---- selection sets and geometry values made into entities --------------------------------

resbuf* CAdsSelectionSets::getRBCircleCenter() const {
  // This builds RTLB, centre points in set order, then RTLE, from the set's circles and arcs;
  // other entities are passed over. Only a centre equal to the one just written is skipped, and
  // starting from kGeFarAway lets the first centre be compared with a distant point.
  CAdsResbuf result;
  resbuf* lb = acutNewRb(RTLB);
  result.Join(lb);
  CGePiont written(kGeFarAway, kGeFarAway, kGeFarAway);
  for (long i = 0; i < Length(); ++i) {
    CAdsResbufCircle member;
    member.init((*this)[i], 1);
    if (!member.isCircle() && !member.isArc()) continue;
    const CGePiont centre = member.GetPointCenter().GePoint();
    if (centre == written) continue;
    double p[3];
    centre.GetAdsPoint(p);
    resbuf* rb = acutBuildList(RTPOINT, p, 0);
    // z is copied into the item after it is built, so the third coordinate comes from p whatever
    // acutBuildList took for an RTPOINT.
    rb->resval.rpoint[2] = p[2];
    result.Join(rb);
    written = centre;
  }
  resbuf* le = acutNewRb(RTLE);
  result.Join(le);
  return result.Detach();
}

int CGeLine::addToModelspace() const {
  CAdsResbufLine ent;
  // The local wrapper goes away with the made entity's list; only the 1 or 0 is returned.
  return addToModelspace(ent);
}

// The geometry values made into entities: made with the kind's creation
// list, then given the geometry; what the drawing refuses leaves nothing
// (ModifyMade) and answers 0.

int CGeLine::addToModelspace(CAdsResbufLine& ent) const {
  CAdsEntity made;
  // When Create fails, nothing is set or written.
  if (ent.Create(made) != RTNORM) return 0;
  ent.SetGeData(*this);
  return ent.ModifyMade();
}

int CGeArc::addToModelspace() const {
  CAdsResbufArc ent;
  return addToModelspace(ent);
}

int CGeArc::addToModelspace(CAdsResbufArc& ent) const {
  CAdsEntity made;
  if (ent.Create(made) != RTNORM) return 0;
  ent.SetGeData(*this);
  return ent.ModifyMade();
}

int CPLineSegment::addToModelspace() const {
  CAdsResbufEntity ent;
  return addToModelspace(ent);
}

// 1 when the LINE or ARC was made (ent then holds it), 0 when the drawing
// refused it.
int CPLineSegment::addToModelspace(CAdsResbufEntity& ent) const {
  // IsLine() alone picks which member is used. ent is assigned only after that entity has been
  // written successfully.
  if (IsLine()) {
    CAdsResbufLine line;
    if (!m_Line.addToModelspace(line)) return 0;
    ent = line;
  } else {
    CAdsResbufArc arc;
    if (!m_Arc.addToModelspace(arc)) return 0;
    ent = arc;
  }
  return 1;
}
