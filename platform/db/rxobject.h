#pragma once
// The runtime class system: every database class has one AcRxClass object
// that names it, knows its parent, its DXF record name, the application that
// defined it and how to make a fresh instance (the pseudo-constructor).
//
// - AcRxObject::isA() answers the object's class; isKindOf(c) is true for c
//   and every class c derives from; T::cast(p) answers p as a T, or null.
// - Class objects live in the class dictionary (acrxClassDictionary), keyed
//   by their exact, case-sensitive class name. The platform's own classes
//   are registered when the library loads and can never be deleted.
// - A module declares its class with ACRX_DECLARE_MEMBERS in the class body
//   and ACRX_DXF_DEFINE_MEMBERS in one source file, then calls rxInit() at
//   its init message and deleteAcRxClass(desc()) at unload. Registering a
//   class turns the proxies of its DXF record name in every database back
//   into objects of the class (read again from their kept data, under the
//   same handles), so a drawing read before the module loaded holds its
//   objects once it has. Deleting a class
//   first turns every live object of it (or of a class derived from it) in
//   every database into a proxy that keeps its DXF data, so nothing made by
//   the unloaded module's code is left behind.

#include <string>
#include <string_view>
#include <vector>

#include "base/acdefs.h"

class AcRxClass;
class AcRxDictionary;

class AcRxObject {
 public:
  virtual ~AcRxObject() = default;
  static AcRxClass* desc();
  static AcRxObject* cast(const AcRxObject* p) { return const_cast<AcRxObject*>(p); }
  virtual AcRxClass* isA() const;
  bool isKindOf(const AcRxClass* c) const;
  // A copy made by the class (database objects: a copy outside any
  // database); null for classes that cannot be copied.
  virtual AcRxObject* clone() const { return nullptr; }
};

using AcRxPseudoConstructor = AcRxObject* (*)();

namespace AcRx {
// Proxy flags of a custom class (what a proxy of it may do when the class is
// missing). Only carried, never enforced by the substitute.
enum ProxyFlags { kNoOperation = 0, kEraseAllowed = 0x1, kAllAllowedBits = 0xFF };
}  // namespace AcRx

class AcRxClass : public AcRxObject {
 public:
  static AcRxClass* desc();
  static AcRxClass* cast(const AcRxObject* p);
  AcRxClass* isA() const override;

  const ACHAR* name() const { return name_.c_str(); }
  // The DXF record name ("LINE", "LWPOLYLINE", ...); empty for classes that
  // no DXF record names.
  const ACHAR* dxfName() const { return dxfName_.c_str(); }
  const ACHAR* appName() const { return appName_.c_str(); }
  AcRxClass* myParent() const { return parent_; }
  // One comparison: a class sits at the same depth in the lineage of every
  // class derived from it. A lineage that loops (parents linked by name into
  // a cycle) is searched instead.
  bool isDerivedFrom(const AcRxClass* other) const {
    if (!other) return false;
    if (cyclic_ || other->cyclic_) [[unlikely]] return inLineage(other);
    return other->depth_ < lineage_.size() && lineage_[other->depth_] == other;
  }
  // A new instance made by the pseudo-constructor, or null when the class
  // has none (abstract classes).
  AcRxObject* create() const { return ctor_ ? ctor_() : nullptr; }
  AcRxPseudoConstructor pseudoConstructor() const { return ctor_; }
  int proxyFlags() const { return proxyFlags_; }
  int dwgVersion() const { return dwgVersion_; }
  int maintenanceVersion() const { return maintVersion_; }
  AcDb::DwgVersion getClassVersion(AcDb::MaintenanceReleaseVersion& maintVer) const {
    maintVer = static_cast<AcDb::MaintenanceReleaseVersion>(maintVersion_);
    return static_cast<AcDb::DwgVersion>(dwgVersion_);
  }
  // True for the platform's own classes (they are never deleted).
  bool isBuiltIn() const { return builtIn_; }

 private:
  friend struct AcRxClassAccess;
  AcRxClass() = default;
  bool inLineage(const AcRxClass* other) const;
  std::wstring name_, parentName_, dxfName_, appName_;
  AcRxClass* parent_ = nullptr;
  // The chain of parents, root first and this class last (each class once),
  // refreshed whenever a parent is linked or unlinked; depth_ is this class's
  // index in it.
  std::vector<const AcRxClass*> lineage_;
  std::size_t depth_ = 0;
  bool cyclic_ = false;
  AcRxPseudoConstructor ctor_ = nullptr;
  int proxyFlags_ = 0;
  int dwgVersion_ = 0;
  int maintVersion_ = 0;
  bool builtIn_ = false;
};

inline bool AcRxObject::isKindOf(const AcRxClass* c) const {
  const AcRxClass* mine = isA();
  return mine && mine->isDerivedFrom(c);
}

// A string-keyed dictionary of runtime objects (not owned). Keys are exact.
class AcRxDictionary : public AcRxObject {
 public:
  static AcRxClass* desc();
  static AcRxDictionary* cast(const AcRxObject* p);
  AcRxClass* isA() const override;

  AcRxObject* at(const ACHAR* key) const;
  // Stores obj under key and answers what was there before (or null).
  AcRxObject* atPut(const ACHAR* key, AcRxObject* obj);
  bool has(const ACHAR* key) const { return at(key) != nullptr; }
  // Removes the entry and answers what it held (or null).
  AcRxObject* remove(const ACHAR* key);
  int numEntries() const { return static_cast<int>(entries_.size()); }
  // Entries in insertion order.
  const std::vector<std::pair<std::wstring, AcRxObject*>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::wstring, AcRxObject*>> entries_;
};

#define ACRX_CLASS_DICTIONARY L"ClassDictionary"
// The system registry: holds the class dictionary under ACRX_CLASS_DICTIONARY
// and whatever services other parts of the host register (the dynamic linker).
AcRxDictionary* acrxSysRegistry();
#define acrxClassDictionary (AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY)))

// Makes and registers a class. The parent is looked up by name now, or by
// acrxBuildClassHierarchy when it is registered later. A name already in
// the dictionary answers the class registered under it, unchanged.
AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int proxyFlags = 0,
                        AcRxPseudoConstructor pseudoConstructor = nullptr, const ACHAR* dxfName = nullptr,
                        const ACHAR* appName = nullptr);
AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion, int maintenanceVersion,
                        int proxyFlags = 0, AcRxPseudoConstructor pseudoConstructor = nullptr,
                        const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr);
// Removes a module's class from the dictionary and deletes it (see above).
// The platform's own classes are refused.
void deleteAcRxClass(AcRxClass* cls);
// Links every class to its parent by name.
void acrxBuildClassHierarchy();

namespace dv {
// Registers one of the platform's own classes (used by the class macros of
// the platform; modules use newAcRxClass).
AcRxClass* registerBuiltinClass(const ACHAR* name, AcRxClass* parent, const ACHAR* dxfName,
                                AcRxPseudoConstructor ctor);
// The class registered under a DXF record name (case-insensitive), or null.
// The whole name counts: one with a NUL inside names no class.
AcRxClass* classByDxfName(std::wstring_view dxfName);
// Called by deleteAcRxClass before a class goes, so that the database can
// turn the live objects of that class into proxies.
using ClassRemovalHook = void (*)(const AcRxClass* cls);
void setClassRemovalHook(ClassRemovalHook hook);
// Called by newAcRxClass once a module's class is registered, so that the
// database can hand that class the proxies that stand for its objects (a
// drawing read before the module loaded).
using ClassRegistrationHook = void (*)(AcRxClass* cls);
void setClassRegistrationHook(ClassRegistrationHook hook);
}  // namespace dv

// ---- class declaration macros -------------------------------------------------
// In the class body of a class derived (directly or not) from AcRxObject.
#define ACRX_DECLARE_MEMBERS(CLASS)                                                   \
 public:                                                                              \
  static AcRxClass* desc();                                                           \
  static CLASS* cast(const AcRxObject* inPtr) {                                       \
    return (inPtr == nullptr || !inPtr->isKindOf(CLASS::desc())) ? nullptr            \
                                                                 : (CLASS*)inPtr;     \
  }                                                                                   \
  AcRxClass* isA() const override;                                                    \
  static void rxInit();                                                               \
                                                                                      \
 private:                                                                             \
  static AcRxClass* gpDesc;                                                           \
                                                                                      \
 public:

// In one source file of a module's class: desc() looks the class up in the
// class dictionary once and caches it; rxInit() registers it (a second call
// finds it registered and does nothing). DXF_NAME and APP_NAME are spelled as
// they are to appear, then turned into text: a string literal given as
// APP_NAME keeps its quotes in the application name.
#define ACRX_DXF_DEFINE_MEMBERS(CLASS, PARENT, DWG_VERSION, MAINT_VERSION, PROXY_FLAGS, DXF_NAME, APP_NAME)   \
  AcRxClass* CLASS::gpDesc = nullptr;                                                                         \
  AcRxClass* CLASS::desc() {                                                                                  \
    if (gpDesc == nullptr) gpDesc = AcRxClass::cast(acrxClassDictionary->at(L## #CLASS));                     \
    return gpDesc;                                                                                            \
  }                                                                                                           \
  AcRxClass* CLASS::isA() const { return CLASS::desc(); }                                                     \
  void CLASS::rxInit() {                                                                                      \
    if (AcRxClass* known = AcRxClass::cast(acrxClassDictionary->at(L## #CLASS))) {                            \
      gpDesc = known;                                                                                         \
      return;                                                                                                 \
    }                                                                                                         \
    /* A deleted class may be cached: desc() must find the new one while the proxies it takes over ask. */    \
    gpDesc = nullptr;                                                                                         \
    gpDesc = newAcRxClass(L## #CLASS, L## #PARENT, DWG_VERSION, MAINT_VERSION, PROXY_FLAGS,                   \
                          []() -> AcRxObject* { return new CLASS(); }, L## #DXF_NAME, L## #APP_NAME);         \
  }

// ---- the platform's own classes ---------------------------------------------------
// Declares desc/cast/isA for one of the platform's classes.
#define DV_RX_DECLARE(CLASS)                                                          \
 public:                                                                              \
  static AcRxClass* desc();                                                           \
  static CLASS* cast(const AcRxObject* inPtr) {                                       \
    return (inPtr == nullptr || !inPtr->isKindOf(CLASS::desc())) ? nullptr            \
                                                                 : (CLASS*)inPtr;     \
  }                                                                                   \
  AcRxClass* isA() const override;

// Defines them where the class is defined: the class registers itself when
// the library loads (after its parent, which desc() makes first; the cached
// pointer starts null before any code runs, so desc() answers one load once
// registered, whatever order the files' initialisers run in), so that
// the class dictionary knows every platform class before a module looks a
// parent up by name. There is no central list of classes.
#define DV_RX_DEFINE(CLASS, PARENT, DXF_NAME)                                                         \
  static AcRxClass* dv_rx_desc_##CLASS = nullptr;                                                    \
  AcRxClass* CLASS::desc() {                                                                         \
    if (AcRxClass* const c = dv_rx_desc_##CLASS) [[likely]]                                          \
      return c;                                                                                      \
    return dv_rx_desc_##CLASS = dv::registerBuiltinClass(L## #CLASS, PARENT::desc(), DXF_NAME,       \
                                                         []() -> AcRxObject* { return new CLASS(); }); \
  }                                                                                                  \
  AcRxClass* CLASS::isA() const { return dv_rx_desc_##CLASS ? dv_rx_desc_##CLASS : CLASS::desc(); }   \
  [[maybe_unused]] static AcRxClass* const dv_rx_registered_##CLASS = CLASS::desc();

// The same for abstract classes (no pseudo-constructor).
#define DV_RX_DEFINE_ABSTRACT(CLASS, PARENT)                                                         \
  static AcRxClass* dv_rx_desc_##CLASS = nullptr;                                                   \
  AcRxClass* CLASS::desc() {                                                                        \
    if (AcRxClass* const c = dv_rx_desc_##CLASS) [[likely]]                                         \
      return c;                                                                                     \
    return dv_rx_desc_##CLASS = dv::registerBuiltinClass(L## #CLASS, PARENT::desc(), L"", nullptr); \
  }                                                                                                 \
  AcRxClass* CLASS::isA() const { return dv_rx_desc_##CLASS ? dv_rx_desc_##CLASS : CLASS::desc(); } \
  [[maybe_unused]] static AcRxClass* const dv_rx_registered_##CLASS = CLASS::desc();
