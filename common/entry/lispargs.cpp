#include "entry/lispargs.h"

#include <cmath>

#include "base/strutil.h"

namespace dv::entry {
namespace {

const ACHAR* textOf(const resbuf* rb) { return rb->resval.rstring ? rb->resval.rstring : L""; }

bool allows(IntForm form, IntForm what) {
  return (static_cast<unsigned>(form) & static_cast<unsigned>(what)) != 0;
}

// The value of a number item (RTREAL, RTSHORT, RTLONG, or RTSTR by `text`);
// false for another item or a value that is not finite.
bool numberOf(const resbuf* rb, TextNumber text, double& out) {
  if (rb == nullptr) return false;
  double value = 0.0;
  switch (rb->restype) {
    case RTREAL: value = rb->resval.rreal; break;
    case RTSHORT: value = rb->resval.rint; break;
    case RTLONG: value = rb->resval.rlong; break;
    case RTSTR:
      if (text == TextNumber::real) value = _wtof(textOf(rb));
      else if (text == TextNumber::integer) value = _wtoi(textOf(rb));
      else return false;
      break;
    default: return false;
  }
  if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

// Whether the item is of a type the number reader takes at all (finite or
// not): what an optional reader must not pass over.
bool isNumberItem(const resbuf* rb, TextNumber text) {
  switch (rb->restype) {
    case RTREAL:
    case RTSHORT:
    case RTLONG: return true;
    case RTSTR: return text != TextNumber::no;
    default: return false;
  }
}

bool integerOf(const resbuf* rb, IntForm form, int& out) {
  if (rb == nullptr) return false;
  switch (rb->restype) {
    case RTSHORT: out = rb->resval.rint; return true;
    case RTLONG: out = rb->resval.rlong; return true;
    case RTSTR:
      if (!allows(form, IntForm::text)) return false;
      out = _wtoi(textOf(rb));
      return true;
    case RTREAL: {
      if (!allows(form, IntForm::reals)) return false;
      const double value = std::trunc(rb->resval.rreal);
      // Refuses NaN and the infinities as well.
      if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;
      out = static_cast<int>(value);
      return true;
    }
    default: return false;
  }
}

bool isIntegerItem(const resbuf* rb, IntForm form) {
  switch (rb->restype) {
    case RTSHORT:
    case RTLONG: return true;
    case RTSTR: return allows(form, IntForm::text);
    case RTREAL: return allows(form, IntForm::reals);
    default: return false;
  }
}

}  // namespace

void ArgCursor::skip() {
  if (m_item == nullptr) return;
  m_item = m_item->rbnext;
  ++m_position;
}

bool ArgCursor::took() {
  skip();
  return true;
}

bool ArgCursor::point(AcGePoint3d& out) {
  if (!is(RTPOINT) && !is(RT3DPOINT)) return false;
  const double* p = m_item->resval.rpoint;
  const double z = m_item->restype == RT3DPOINT ? p[2] : 0.0;
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(z)) return false;
  out.set(p[0], p[1], z);
  return took();
}

bool ArgCursor::number(double& out, TextNumber text) { return numberOf(m_item, text, out) && took(); }

bool ArgCursor::integer(int& out, IntForm form) { return integerOf(m_item, form, out) && took(); }

bool ArgCursor::integerIn(int& out, int least, int most, IntForm form) {
  int value = 0;
  if (!integerOf(m_item, form, value) || value < least || value > most) return false;
  out = value;
  return took();
}

bool ArgCursor::text(CString& out) {
  if (!is(RTSTR)) return false;
  out = textOf(m_item);
  return took();
}

bool ArgCursor::upperText(CString& out) {
  if (!text(out)) return false;
  out.MakeUpper();
  return true;
}

bool ArgCursor::option(int& index, std::initializer_list<const ACHAR*> words) {
  if (!is(RTSTR)) return false;
  CString given = textOf(m_item);
  given.MakeUpper();
  int i = 0;
  for (const ACHAR* word : words) {
    if (given == word) {
      index = i;
      return took();
    }
    ++i;
  }
  return false;
}

bool ArgCursor::entity(ads_name out) {
  if (!is(RTENAME)) return false;
  out[0] = m_item->resval.rlname[0];
  out[1] = m_item->resval.rlname[1];
  return took();
}

bool ArgCursor::entity(AcDbObjectId& out) {
  if (!is(RTENAME) || acdbGetObjectId(out, m_item->resval.rlname) != Acad::eOk) return false;
  return took();
}

bool ArgCursor::selectionSet(ads_name out) {
  if (!is(RTPICKS)) return false;
  out[0] = m_item->resval.rlname[0];
  out[1] = m_item->resval.rlname[1];
  return took();
}

bool ArgCursor::workSet(WorkSet& out) { return out.take(m_item) && took(); }

bool ArgCursor::listStart() { return is(RTLB) && took(); }

bool ArgCursor::listEnd() { return is(RTLE) && took(); }

bool ArgCursor::optionalPoint(AcGePoint3d& out) {
  if (m_item == nullptr) return true;
  if (!is(RTPOINT) && !is(RT3DPOINT)) return took();
  return point(out);
}

bool ArgCursor::optionalNumber(double& out, TextNumber text) {
  if (m_item == nullptr) return true;
  if (!isNumberItem(m_item, text)) return took();
  return number(out, text);
}

bool ArgCursor::optionalInteger(int& out, IntForm form) {
  if (m_item == nullptr) return true;
  if (!isIntegerItem(m_item, form)) return took();
  return integer(out, form);
}

bool ArgCursor::optionalText(CString& out) {
  if (m_item == nullptr) return true;
  if (!is(RTSTR)) return took();
  return text(out);
}

bool WorkSet::take(const resbuf* rb) {
  release();
  if (rb == nullptr) return false;
  if (rb->restype == RTPICKS) {
    m_name[0] = rb->resval.rlname[0];
    m_name[1] = rb->resval.rlname[1];
    m_valid = true;
    return true;
  }
  if (rb->restype != RTENAME) return false;
  if (acedSSAdd(rb->resval.rlname, nullptr, m_name) != RTNORM) {
    // A name no live entity has.
    if (m_gone == Gone::refuse || acedSSAdd(nullptr, nullptr, m_name) != RTNORM) return false;
  }
  m_valid = m_owned = m_fromEntity = true;
  return true;
}

void WorkSet::adopt(const ads_name set) {
  release();
  m_name[0] = set[0];
  m_name[1] = set[1];
  m_valid = m_owned = true;
}

void WorkSet::release() {
  if (m_valid && m_owned) acedSSFree(m_name);
  m_name[0] = m_name[1] = 0;
  m_valid = m_owned = m_fromEntity = false;
}

long WorkSet::length() const {
  long n = 0;
  if (!m_valid || acedSSLength(m_name, &n) != RTNORM) return 0;
  return n;
}

bool WorkSet::idAt(long i, AcDbObjectId& id) const {
  ads_name ent;
  return m_valid && acedSSName(m_name, static_cast<Adesk::Int32>(i), ent) == RTNORM &&
         acdbGetObjectId(id, ent) == Acad::eOk;
}

std::vector<AcDbObjectId> WorkSet::ids() const {
  std::vector<AcDbObjectId> out;
  const long n = length();
  out.reserve(static_cast<std::size_t>(n));
  AcDbObjectId id;
  for (long i = 0; i < n; ++i)
    if (idAt(i, id)) out.push_back(id);
  return out;
}

}  // namespace dv::entry
