/*
 * Keeps the runtime class registry, where class objects are created once and stored by name in a
 * dictionary that the system registry holds under ACRX_CLASS_DICTIONARY. AcRxClassAccess gives the
 * code here direct references to a class's fields. makeClass fills those fields, and relink
 * derives each class's lineage (root first), depth and cyclic flag from its parent links. A class
 * registered before its parent keeps only the parent's name until acrxBuildClassHierarchy resolves
 * it, and deleting a class detaches its children. Both end by relinking every class.
 * AcRxDictionary is an insertion-ordered list searched linearly, so a lookup by DXF name returns
 * the earliest registered match.
 */
#include "db/rxobject.h"

#include <algorithm>
#include <memory>

#include "base/strutil.h"

struct AcRxClassAccess {
  static AcRxClass* make() { return new AcRxClass(); }
  static std::wstring& name(AcRxClass* c) { return c->name_; }
  static std::wstring& parentName(AcRxClass* c) { return c->parentName_; }
  static std::wstring& dxfName(AcRxClass* c) { return c->dxfName_; }
  static std::wstring& appName(AcRxClass* c) { return c->appName_; }
  static AcRxClass*& parent(AcRxClass* c) { return c->parent_; }
  static AcRxPseudoConstructor& ctor(AcRxClass* c) { return c->ctor_; }
  static int& proxyFlags(AcRxClass* c) { return c->proxyFlags_; }
  static int& dwgVersion(AcRxClass* c) { return c->dwgVersion_; }
  static int& maintVersion(AcRxClass* c) { return c->maintVersion_; }
  static bool& builtIn(AcRxClass* c) { return c->builtIn_; }
  // Rebuilds the class's lineage from its parent links.
  static void relink(AcRxClass* c) {
    std::vector<const AcRxClass*>& line = c->lineage_;
    line.clear();
    c->cyclic_ = false;
    // Walks the parent links upward from the class itself and stops at a class already seen, so a
    // parent cycle sets cyclic_ instead of looping forever.
    for (const AcRxClass* p = c; p; p = p->parent_) {
      if (std::find(line.begin(), line.end(), p) != line.end()) {
        c->cyclic_ = true;
        break;
      }
      line.push_back(p);
    }
    // Root first: C under B under A gives lineage {A, B, C}, and depth becomes 2.
    std::reverse(line.begin(), line.end());
    c->depth_ = line.size() - 1;
  }
};

namespace {

using A = AcRxClassAccess;

// The class objects themselves; registration order is kept so that the
// hierarchy can be rebuilt and DXF names looked up deterministically.
struct Registry {
  AcRxDictionary sys;
  AcRxDictionary classes;
  dv::ClassRemovalHook removalHook = nullptr;
  dv::ClassRegistrationHook registrationHook = nullptr;
  // The system registry holds the class dictionary by pointer; both live inside the one Registry.
  Registry() { sys.atPut(ACRX_CLASS_DICTIONARY, &classes); }
};

Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: classes outlive every object
  return *r;
}

AcRxClass* makeClass(const ACHAR* name, const ACHAR* parentName, AcRxClass* parent, const ACHAR* dxfName,
                     const ACHAR* appName, AcRxPseudoConstructor ctor, int proxyFlags, int dwgVersion,
                     int maintVersion, bool builtIn) {
  AcRxClass* c = A::make();
  A::name(c) = name;
  // Optional names arrive null and become empty; the class name itself is not checked here.
  A::parentName(c) = parentName ? parentName : L"";
  A::parent(c) = parent;
  A::dxfName(c) = dxfName ? dxfName : L"";
  A::appName(c) = appName ? appName : L"";
  A::ctor(c) = ctor;
  A::proxyFlags(c) = proxyFlags;
  A::dwgVersion(c) = dwgVersion;
  A::maintVersion(c) = maintVersion;
  A::builtIn(c) = builtIn;
  A::relink(c);
  // atPut replaces any entry of the same name; newAcRxClass returns the existing class before it
  // gets here.
  registry().classes.atPut(name, c);
  return c;
}

// After parent links change: every class's lineage again (a class deeper
// down may hang from the one relinked).
void relinkAll() {
  // Every class is redone, since a deeper class's lineage copies the pointers of each ancestor's
  // chain.
  for (auto& [name, obj] : registry().classes.entries())
    if (AcRxClass* c = AcRxClass::cast(obj)) A::relink(c);
}

}  // namespace

// ---- AcRxObject ---------------------------------------------------------------
AcRxClass* AcRxObject::desc() {
  static AcRxClass* c = nullptr;  // constant-initialised: one load once registered
  if (c) [[likely]] return c;
  // The first call registers the class; each desc asks for its parent's desc first, so the parent
  // exists when the lineage is built.
  return c = dv::registerBuiltinClass(L"AcRxObject", nullptr, L"", nullptr);
}
AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

// ---- AcRxClass ---------------------------------------------------------------
AcRxClass* AcRxClass::desc() {
  static AcRxClass* c = nullptr;  // constant-initialised: one load once registered
  if (c) [[likely]] return c;
  return c = dv::registerBuiltinClass(L"AcRxClass", AcRxObject::desc(), L"", nullptr);
}
AcRxClass* AcRxClass::cast(const AcRxObject* p) {
  // Null or an object not of this kind gives nullptr.
  return (p == nullptr || !p->isKindOf(AcRxClass::desc())) ? nullptr : const_cast<AcRxClass*>(static_cast<const AcRxClass*>(p));
}
AcRxClass* AcRxClass::isA() const { return AcRxClass::desc(); }

bool AcRxClass::inLineage(const AcRxClass* other) const {
  // The lineage includes the class itself, so a class is in its own lineage.
  return std::find(lineage_.begin(), lineage_.end(), other) != lineage_.end();
}

// ---- AcRxDictionary ------------------------------------------------------------
AcRxClass* AcRxDictionary::desc() {
  static AcRxClass* c = nullptr;  // constant-initialised: one load once registered
  if (c) [[likely]] return c;
  return c = dv::registerBuiltinClass(L"AcRxDictionary", AcRxObject::desc(), L"", nullptr);
}
AcRxDictionary* AcRxDictionary::cast(const AcRxObject* p) {
  return (p == nullptr || !p->isKindOf(AcRxDictionary::desc()))
             ? nullptr
             : const_cast<AcRxDictionary*>(static_cast<const AcRxDictionary*>(p));
}
AcRxClass* AcRxDictionary::isA() const { return AcRxDictionary::desc(); }

namespace {
// The runtime system's own classes, known from the start like every other.
[[maybe_unused]] const bool kRxClassesRegistered =
    AcRxObject::desc() && AcRxClass::desc() && AcRxDictionary::desc();
}  // namespace

AcRxObject* AcRxDictionary::at(const ACHAR* key) const {
  // Linear search in insertion order; a null key finds nothing.
  if (!key) return nullptr;
  for (const auto& [k, v] : entries_)
    if (k == key) return v;
  return nullptr;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* obj) {
  if (!key) return nullptr;
  // An existing key keeps its place and takes the new value, and the value it held is returned; a
  // new key goes to the end and nullptr is returned.
  for (auto& [k, v] : entries_)
    if (k == key) {
      AcRxObject* old = v;
      v = obj;
      return old;
    }
  entries_.emplace_back(key, obj);
  return nullptr;
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key) {
  if (!key) return nullptr;
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first == key) {
      AcRxObject* old = it->second;
      // Only the entry goes; the object is handed back, not deleted.
      entries_.erase(it);
      return old;
    }
  return nullptr;
}

AcRxDictionary* acrxSysRegistry() { return &registry().sys; }

// ---- registration -------------------------------------------------------------
AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int proxyFlags,
                        AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName, const ACHAR* appName) {
  // Fills in the current DWG and maintenance versions.
  return newAcRxClass(className, parentClassName, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, proxyFlags,
                      pseudoConstructor, dxfName, appName);
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion, int maintenanceVersion,
                        int proxyFlags, AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName,
                        const ACHAR* appName) {
  // A null or empty class name is refused.
  if (!className || !*className) return nullptr;
  // A name already registered returns that class unchanged; the parent, constructor and names
  // passed now are ignored.
  if (AcRxClass* known = AcRxClass::cast(registry().classes.at(className))) return known;
  // The parent may not be registered yet: the pointer stays null, but the parent name is kept for
  // acrxBuildClassHierarchy.
  AcRxClass* parent = parentClassName ? AcRxClass::cast(registry().classes.at(parentClassName)) : nullptr;
  AcRxClass* made = makeClass(className, parentClassName, parent, dxfName, appName, pseudoConstructor, proxyFlags,
                              dwgVersion, maintenanceVersion, false);
  // The hook sees only classes newly made here, never built-ins or repeated names.
  if (registry().registrationHook) registry().registrationHook(made);
  return made;
}

void deleteAcRxClass(AcRxClass* cls) {
  // Built-in classes are never deleted.
  if (!cls || cls->isBuiltIn()) return;
  Registry& r = registry();
  // Only the object stored under its name is removed, so a stray class object with the same name
  // is left alone.
  if (AcRxClass::cast(r.classes.at(cls->name())) != cls) return;  // not a registered class object
  // The hook runs while the class is still registered and alive.
  if (r.removalHook) r.removalHook(cls);
  r.classes.remove(cls->name());
  // Classes derived from it lose their parent until it is registered again.
  for (auto& [name, obj] : r.classes.entries()) {
    AcRxClass* c = AcRxClass::cast(obj);
    // The children keep their parent name, so acrxBuildClassHierarchy can attach them again once
    // the name is registered anew.
    if (c && c->myParent() == cls) A::parent(c) = nullptr;
  }
  delete cls;
  // Rebuilds every lineage, dropping the pointers to the deleted class that deeper descendants
  // still held.
  relinkAll();
}

void acrxBuildClassHierarchy() {
  Registry& r = registry();
  for (auto& [name, obj] : r.classes.entries()) {
    AcRxClass* c = AcRxClass::cast(obj);
    // Skips classes already linked or with no parent name; a name still unknown leaves the parent
    // null.
    if (!c || c->myParent() || A::parentName(c).empty()) continue;
    A::parent(c) = AcRxClass::cast(r.classes.at(A::parentName(c).c_str()));
  }
  relinkAll();
}

namespace dv {

AcRxClass* registerBuiltinClass(const ACHAR* name, AcRxClass* parent, const ACHAR* dxfName, AcRxPseudoConstructor ctor) {
  // A built-in takes its parent's name as parent name, no proxy flags and the current versions,
  // and the registration hook is not called for it.
  return makeClass(name, parent ? parent->name() : L"", parent, dxfName, L"", ctor, 0, AcDb::kDHL_CURRENT,
                   AcDb::kMReleaseCurrent, true);
}

AcRxClass* classByDxfName(std::wstring_view dxfName) {
  // An empty name matches nothing, and classes without a DXF name are skipped; the match ignores
  // case, and the first in registration order wins.
  if (dxfName.empty()) return nullptr;
  for (auto& [name, obj] : registry().classes.entries()) {
    AcRxClass* c = AcRxClass::cast(obj);
    if (c && *c->dxfName() && equalsNoCase(c->dxfName(), dxfName)) return c;
  }
  return nullptr;
}

// One hook of each kind: setting one replaces the last, and nullptr turns it off.
void setClassRemovalHook(ClassRemovalHook hook) { registry().removalHook = hook; }
void setClassRegistrationHook(ClassRegistrationHook hook) { registry().registrationHook = hook; }

}  // namespace dv
