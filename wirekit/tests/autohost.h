#pragma once
// Fixture of the LISP tests of the batch wire-path commands (qev_awpath,
// qev_adir, qev_arpoil, qev_wcirbox, qev_wcpw): Wirekit loaded into a new
// drawing, and the entities, sets and xdata those tests look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cwctype>
#include <string>
#include <vector>

#include "../wirepath/tests/pathcheck.h"
#include "wirekithost.h"

namespace wktest {

using wptest::V;

class AutoHostTest : public WirekitHostTest {
 protected:
  static AcDbObjectId draw(const std::vector<V>& verts, bool closed = true) {
    return append(wptest::pline(verts, closed).release());
  }
  static AcDbObjectId circle(double x, double y, double r) {
    return append(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r));
  }
  static AcDbObjectId point(double x, double y) { return append(new AcDbPoint(AcGePoint3d(x, y, 0))); }
  // The circle as a contour of two half circles.
  static std::vector<V> roundContour(double x, double y, double r) { return {{x - r, y, 1.0}, {x + r, y, 1.0}}; }

  // A new selection set of the entities under the LISP symbol sym.
  static void makeSet(const wchar_t* sym, const std::vector<AcDbObjectId>& ids) {
    eval(std::wstring(L"(setq ") + sym + L" (ssadd))");
    for (const AcDbObjectId& id : ids) {
      bind(L"SS-ENT", id);
      eval(std::wstring(L"(ssadd ss-ent ") + sym + L")");
    }
  }
  // The ids of the set under the symbol (none for nil or no set).
  static std::vector<AcDbObjectId> setIds(const wchar_t* sym) {
    std::vector<AcDbObjectId> ids;
    const std::wstring len = eval(std::wstring(L"(if (eq (type ") + sym + L") 'PICKSET) (sslength " + sym + L") 0)");
    EXPECT_NE(len.find_first_of(L"0123456789"), std::wstring::npos) << dv::toUtf8(len);
    const int n = len.empty() || !iswdigit(len[0]) ? 0 : std::stoi(len);
    for (int i = 0; i < n; ++i) ids.push_back(nameId(L"(ssname " + std::wstring(sym) + L" " + std::to_wstring(i) + L")"));
    return ids;
  }
  // The id of the entity name the expression gives; null otherwise.
  static AcDbObjectId nameId(const std::wstring& expr) {
    if (eval(L"(setq name-of " + expr + L")") == L"nil") return AcDbObjectId();
    if (eval(L"(type name-of)") != L"ENAME") return AcDbObjectId();
    AcDbObjectId id;
    EXPECT_EQ(acdbGetObjectId(id, dv::lisp::nameOf(dv::lisp::current().value(L"NAME-OF")).name), Acad::eOk);
    return id;
  }
  // The xdata of one application as LISP shows it: (("APP" items ...)), or nil.
  static std::wstring xdata(AcDbObjectId id, const wchar_t* app) {
    bind(L"XD-ENT", id);
    return eval(std::wstring(L"(cdr (assoc -3 (entget xd-ent '(\"") + app + L"\"))))");
  }
  static std::wstring wirdir(const wchar_t* dir, const wchar_t* diameter) {
    return std::wstring(L"((\"WIRDIR\" (1002 . \"{\") (1000 . \"") + dir + L"\") (1042 . " + diameter +
           L") (1000 . \"0\") (1002 . \"}\")))";
  }
  // The live entities of model space of a class.
  template <class T>
  static std::vector<AcDbObjectId> liveOf() {
    std::vector<AcDbObjectId> out;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : ms->entityIds()) {
      if (id.isErased()) continue;
      AcDbEntity* ent = nullptr;
      if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) continue;
      if (T::cast(ent) != nullptr) out.push_back(id);
      ent->close();
    }
    ms->close();
    return out;
  }
  static bool near(const V& v, double x, double y, double tol = 1e-9) {
    return std::fabs(v.x - x) < tol && std::fabs(v.y - y) < tol;
  }
};

}  // namespace wktest
