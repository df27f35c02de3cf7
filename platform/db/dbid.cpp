#include "db/dbid.h"

#include <cwchar>

#include "db/dbdatabase.h"
#include "db/dbobject.h"

const AcDbObjectId AcDbObjectId::kNull;

// ---- handles ---------------------------------------------------------------------
AcDbHandle::AcDbHandle(const ACHAR* hexText) { dv::parseHandle(hexText, *this); }

std::wstring AcDbHandle::text() const {
  static const wchar_t digits[] = L"0123456789ABCDEF";
  if (value_ == 0) return L"0";
  wchar_t buf[16];
  wchar_t* p = buf + 16;
  for (Adesk::UInt64 v = value_; v; v >>= 4) *--p = digits[v & 0xF];
  return std::wstring(p, buf + 16);
}

bool AcDbHandle::getIntoAsciiBuffer(ACHAR* buf, std::size_t size) const {
  if (!buf || size == 0) return false;
  static const wchar_t digits[] = L"0123456789ABCDEF";
  wchar_t text[16];
  wchar_t* p = text + 16;
  if (value_ == 0) *--p = L'0';
  for (Adesk::UInt64 v = value_; v; v >>= 4) *--p = digits[v & 0xF];
  const auto n = static_cast<std::size_t>(text + 16 - p);
  if (n + 1 > size) {
    buf[0] = 0;
    return false;
  }
  std::wmemcpy(buf, p, n);
  buf[n] = 0;
  return true;
}

// ---- ids -------------------------------------------------------------------------
bool AcDbObjectId::isValid() const { return dv::peekObject(*this) != nullptr; }

bool AcDbObjectId::isErased() const {
  if (isNull()) return false;
  const AcDbObject* obj = dv::peekObject(*this);
  return obj ? obj->isErased() : true;
}

AcDbDatabase* AcDbObjectId::database() const { return isValid() ? dv::databaseBySerial(serial_) : nullptr; }

AcRxClass* AcDbObjectId::objectClass() const {
  const AcDbObject* obj = dv::peekObject(*this);
  return obj ? obj->isA() : nullptr;
}

namespace dv {

bool parseHandle(const ACHAR* text, AcDbHandle& h) {
  if (!text || !*text) return false;
  Adesk::UInt64 v = 0;
  int n = 0;
  for (const ACHAR* p = text; *p; ++p, ++n) {
    int d = 0;
    if (*p >= L'0' && *p <= L'9') d = *p - L'0';
    else if (*p >= L'A' && *p <= L'F') d = *p - L'A' + 10;
    else if (*p >= L'a' && *p <= L'f') d = *p - L'a' + 10;
    else return false;
    if (n >= 16) return false;
    v = (v << 4) | static_cast<Adesk::UInt64>(d);
  }
  h = AcDbHandle(v);
  return true;
}

bool idToAdsName(const AcDbObjectId& id, ads_name name) {
  ads_name_clear(name);
  if (!id.isValid()) return false;
  name[0] = id.databaseSerial();
  name[1] = static_cast<std::int64_t>(id.handleValue());
  return true;
}

bool adsNameToId(const ads_name name, AcDbObjectId& id) {
  id = AcDbObjectId::fromParts(name[0], static_cast<Adesk::UInt64>(name[1]));
  if (!id.isValid()) {
    id.setNull();
    return false;
  }
  return true;
}

}  // namespace dv
