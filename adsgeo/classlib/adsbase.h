#pragma once
// The root of the ADS wrapper classes and its three handle classes, so that
// the commands never handle a raw ads_name:
// - CAdsBase: the module's build stamp and the Windows platform type;
// - CAdsName: one ads_name (an entity or a selection set) as a value;
// - CAdsEntity: an entity name with the ADS entity calls;
// - CAdsSelectionSets: one selection set, freed by the object when its free
//   flag is set.
//
// Each operation is one ADS call and answers that call's status (RTNORM on
// success) unless its comment says otherwise.
//
// Ownership: a name or an entity owns nothing. A set object owns the set it
// names while its free flag is set; Get and AddSS free the current set
// before they replace it. AddSS takes a copy of the set it is given (a new
// set with the same members), so a set that LISP passed in is never freed by
// the module. Copying a set object copies the name and the flag: at most one
// of two such copies may keep the flag set.

#include "ads/adscodes.h"
#include "mfc/coledatetime.h"
#include "mfc/cstring.h"

enum PT_TYPE {
  PT_NONE = 0,       // none of the below, or the version could not be read
  PT_WIN95 = 1,      // platform 1, a version other than 4.10 and 4.90
  PT_WIN98 = 2,      // platform 1, 4.10
  PT_WINME = 3,      // platform 1, 4.90
  PT_WINNT4 = 4,     // platform 2, 4.0
  PT_WIN2000 = 5,    // platform 2, 5.0
  PT_WINXP = 6,      // platform 2, 5.1
};

class CAdsBase {
 public:
  CAdsBase() = default;
  CAdsBase(const CAdsBase&) = default;
  CAdsBase& operator=(const CAdsBase&) = default;
  virtual ~CAdsBase() = default;

  // The date and time the module was compiled; invalid when the compiler's
  // texts do not parse.
  static void getBuildDateTime(COleDateTime& when);
  // The same from a date text "Mmm dd yyyy" and a time text "hh:mm:ss",
  // joined by one blank and parsed in the user's default locale.
  static void parseBuildDateTime(const wchar_t* date, const wchar_t* time, COleDateTime& when);
  // The platform by GetVersionExW, asked once and kept, unless the kept
  // answer is PT_NONE.
  static PT_TYPE GetPlatformType();
};

class CAdsName : public CAdsBase {
 public:
  CAdsName() = default;
  CAdsName(const CAdsName& other) = default;
  explicit CAdsName(const ads_name name) { set(name); }
  CAdsName& operator=(const CAdsName& other) = default;
  ~CAdsName() override = default;

  void set(const ads_name name);
  void Get(ads_name out) const;
  bool IsNull() const { return m_name[0] == 0 && m_name[1] == 0; }
  void SetNull();
  bool operator==(const CAdsName& other) const;
  bool operator!=(const CAdsName& other) const { return !(*this == other); }
  // The entity of that handle (acdbHandEnt); non-zero when found.
  int init(const CString& handle);

  // The name as the ADS calls take it.
  const std::int64_t* name() const { return m_name; }
  std::int64_t* name() { return m_name; }

 private:
  ads_name m_name = {0, 0};
};

class CAdsEntity : public CAdsBase {
 public:
  CAdsEntity() = default;
  explicit CAdsEntity(const CAdsName& name) : m_name(name) {}
  CAdsEntity(const CAdsEntity&) = default;
  CAdsEntity& operator=(const CAdsEntity&) = default;
  ~CAdsEntity() override = default;

  int Last();
  int Next(const ads_name after);
  int Next(const CAdsEntity& after);
  // The entity's list (with the extended data of every application when
  // withXData is non-zero); the caller releases it.
  resbuf* Get(int withXData) const;
  // acdbEntMod of the list; the entity changed is the one its -1 names.
  int Modify(resbuf* list);
  int Del();
  bool IsNull() const { return m_name.IsNull(); }
  void SetNull() { m_name.SetNull(); }
  bool operator==(const CAdsEntity& other) const { return m_name == other.m_name; }
  bool operator!=(const CAdsEntity& other) const { return !(*this == other); }

  CAdsName m_name;
};

class CAdsSelectionSets : public CAdsBase {
 public:
  // A new empty set that the object frees.
  CAdsSelectionSets();
  // A new empty set, freed by the object only when freeFlag is non-zero.
  explicit CAdsSelectionSets(int freeFlag);
  CAdsSelectionSets(const CAdsSelectionSets&) = default;
  CAdsSelectionSets& operator=(const CAdsSelectionSets&) = default;
  ~CAdsSelectionSets() override;

  int Free();
  // Frees the current set, then selects with acedSSGet.
  int Get(const wchar_t* mode, const double* pt1, const double* pt2, const resbuf* filter);
  // Frees the current set, then takes a new set with the members of `set`.
  int AddSS(const CAdsName& set);
  // Adds an entity; RTERROR for a null name.
  int Add(const CAdsName& entity);
  // Adds every member of the other set; answers 1.
  int Add(const CAdsSelectionSets& other);
  // Adds the entity to the other set and makes this object name that set
  // (acedSSAdd(entity, other, this set)); the set it held before is freed.
  int Add(const CAdsName& entity, const CAdsSelectionSets& other);
  // Removes an entity from the set (the entity stays in the drawing).
  int Del(const CAdsName& entity);
  int RemoveAt(int index);
  // 0 when the set cannot be measured (a freed set).
  long Length() const;
  // Member `index`; a null name outside 0..Length()-1.
  CAdsName operator[](long index) const;
  // Non-zero for a member.
  int IsMemberOf(const CAdsName& entity) const;
  // Erases every member from the drawing; the members stay in the set.
  void DelAllEnts();
  // The LISP list (RTLB, RTPOINT..., RTLE) of the centres of the set's
  // circles and arcs, a centre equal to the one written just before left
  // out; the caller releases it.
  resbuf* getRBCircleCenter() const;

  CAdsName m_ssName;
  int m_nFree = 1;
};
