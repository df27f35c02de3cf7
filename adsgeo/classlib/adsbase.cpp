/*
 * Wraps ADS names, entities and selection sets so that each method hands its object's name to one
 * ADS call. A set object gets a new empty set when it is constructed, and its destructor frees
 * that set only when m_nFree is set. Get, AddSS and the two-argument Add free the current set
 * before they replace its name. Length and operator[] read a failing call as an empty set or a
 * null name, so loops over a freed set run no times. The platform type is asked once and kept in a
 * file-level static that every caller shares.
 */
#include "adsbase.h"

#include "ads/entfuncs.h"
#include "ads/rbutil.h"
#include "ads/selset.h"
#include "win/winsys.h"

// ---- CAdsBase ---------------------------------------------------------------

void CAdsBase::parseBuildDateTime(const wchar_t* date, const wchar_t* time, COleDateTime& when) {
  // The date and the time are joined by one blank so that ParseDateTime reads them as one text.
  CString text(date);
  text += L" ";
  text += time;
  when.ParseDateTime(text, 0, LANG_USER_DEFAULT);
}

namespace {

// PT_NONE also means "not asked yet", so a failed or unknown answer is asked again on every call.
PT_TYPE g_platformType = PT_NONE;

PT_TYPE AskPlatformType() {
  // The size field must be set before GetVersionExW is called, and the braces zero the rest.
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) return PT_NONE;
  const DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
  if (info.dwPlatformId == 1) {
    if (major == 4 && minor == 10) return PT_WIN98;
    if (major == 4 && minor == 90) return PT_WINME;
    return PT_WIN95;
  }
  if (info.dwPlatformId == 2) {
    if (major == 4 && minor == 0) return PT_WINNT4;
    if (major == 5 && minor == 0) return PT_WIN2000;
    if (major == 5 && minor == 1) return PT_WINXP;
  }
  return PT_NONE;
}

}  // namespace

PT_TYPE CAdsBase::GetPlatformType() {
  if (g_platformType == PT_NONE) g_platformType = AskPlatformType();
  return g_platformType;
}

// ---- CAdsName ---------------------------------------------------------------

void CAdsName::set(const ads_name name) {
  m_name[0] = name[0];
  m_name[1] = name[1];
}

void CAdsName::Get(ads_name out) const {
  out[0] = m_name[0];
  out[1] = m_name[1];
}

void CAdsName::SetNull() { m_name[0] = m_name[1] = 0; }

bool CAdsName::operator==(const CAdsName& other) const {
  return m_name[0] == other.m_name[0] && m_name[1] == other.m_name[1];
}

int CAdsName::init(const CString& handle) { return acdbHandEnt(handle, m_name) == RTNORM ? 1 : 0; }

// ---- CAdsEntity -------------------------------------------------------------

int CAdsEntity::Last() { return acdbEntLast(m_name.name()); }

int CAdsEntity::Next(const ads_name after) { return acdbEntNext(after, m_name.name()); }

int CAdsEntity::Next(const CAdsEntity& after) {
  ads_name from;
  after.m_name.Get(from);
  return Next(from);
}

resbuf* CAdsEntity::Get(int withXData) const {
  if (!withXData) return acdbEntGet(m_name.name());
  // Every application; the list is only read, so it need not be allocated.
  wchar_t every[] = L"*";
  // Value-initialisation leaves rbnext null, so the list ends after the one application name.
  resbuf apps{};
  apps.restype = RTSTR;
  apps.resval.rstring = every;
  return acdbEntGetX(m_name.name(), &apps);
}

int CAdsEntity::Modify(resbuf* list) { return acdbEntMod(list); }

int CAdsEntity::Del() { return acdbEntDel(m_name.name()); }

// ---- CAdsSelectionSets ------------------------------------------------------

CAdsSelectionSets::CAdsSelectionSets() : CAdsSelectionSets(1) {}

// acedSSAdd with no entity and no set makes a new empty set in m_ssName, so the object names a set
// even if nothing is ever added.
CAdsSelectionSets::CAdsSelectionSets(int freeFlag) : m_nFree(freeFlag) {
  acedSSAdd(nullptr, nullptr, m_ssName.name());
}

CAdsSelectionSets::~CAdsSelectionSets() {
  // With the flag at zero the set outlives the object, and the caller must free it.
  if (m_nFree) Free();
}

int CAdsSelectionSets::Free() { return acedSSFree(m_ssName.name()); }

int CAdsSelectionSets::Get(const wchar_t* mode, const double* pt1, const double* pt2, const resbuf* filter) {
  Free();
  return acedSSGet(mode, pt1, pt2, filter, m_ssName.name());
}

int CAdsSelectionSets::AddSS(const CAdsName& set) {
  Free();
  return acedSSAdd(nullptr, set.name(), m_ssName.name());
}

int CAdsSelectionSets::Add(const CAdsName& entity) {
  if (entity.IsNull()) return RTERROR;
  // The same name is given as both the source set and the result, so the entity is added in place
  // and no new set is made.
  return acedSSAdd(entity.name(), m_ssName.name(), m_ssName.name());
}

int CAdsSelectionSets::Add(const CAdsSelectionSets& other) {
  const long n = other.Length();
  // A failed lookup gives a null name, which Add rejects with RTERROR; each answer is ignored, so
  // the call always returns 1.
  for (long i = 0; i < n; ++i) Add(other[i]);
  return 1;
}

int CAdsSelectionSets::Add(const CAdsName& entity, const CAdsSelectionSets& other) {
  // The object is about to name the other set: the set it held would be
  // lost without being freed.
  Free();
  return acedSSAdd(entity.name(), other.m_ssName.name(), m_ssName.name());
}

int CAdsSelectionSets::Del(const CAdsName& entity) { return acedSSDel(entity.name(), m_ssName.name()); }

int CAdsSelectionSets::RemoveAt(int index) { return Del((*this)[index]); }

long CAdsSelectionSets::Length() const {
  long n = 0;
  // A freed set makes the call fail, so this answers 0.
  if (acedSSLength(m_ssName.name(), &n) != RTNORM) return 0;
  return n;
}

CAdsName CAdsSelectionSets::operator[](long index) const {
  CAdsName result;
  // Each index check costs one acedSSLength call.
  if (index < 0 || index >= Length()) return result;
  ads_name member;
  if (acedSSName(m_ssName.name(), static_cast<Adesk::Int32>(index), member) != RTNORM) return result;
  result.set(member);
  return result;
}

int CAdsSelectionSets::IsMemberOf(const CAdsName& entity) const {
  return acedSSMemb(entity.name(), m_ssName.name()) == RTNORM ? 1 : 0;
}

void CAdsSelectionSets::DelAllEnts() {
  // Length is read again on every pass; erasing an entity leaves it in the set, so the count does
  // not change.
  for (long i = 0; i < Length(); ++i) acdbEntDel((*this)[i].name());
}
