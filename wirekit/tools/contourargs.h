#pragma once
// Helpers shared by the contour tools (refit, linking, splines and ellipses,
// steps, offsets): argument readers, each reading one item of a LISP
// argument list as the tools accept it and answering false for a missing
// item or one of another type; the selection a tool works on; vertices.

#include <cmath>

#include "ads/ads.h"
#include "db/dbpl.h"
#include "ge/gevec.h"
#include "mfc/cstring.h"

namespace wirekit::contour {

// A real, a 16-bit or a 32-bit integer.
inline bool ReadNumber(const resbuf* rb, double& out) {
  if (!rb) return false;
  switch (rb->restype) {
    case RTREAL: out = rb->resval.rreal; return true;
    case RTSHORT: out = rb->resval.rint; return true;
    case RTLONG: out = rb->resval.rlong; return true;
    default: return false;
  }
}

inline bool ReadString(const resbuf* rb, CString& out) {
  if (!rb || rb->restype != RTSTR || !rb->resval.rstring) return false;
  out = rb->resval.rstring;
  return true;
}

// A 2D point (z 0) or a 3D point.
inline bool ReadPoint(const resbuf* rb, AcGePoint3d& out) {
  if (!rb || (rb->restype != RTPOINT && rb->restype != RT3DPOINT)) return false;
  out.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
  return true;
}

// "Y" or "YES", in any case.
inline bool IsYes(CString text) {
  text.MakeUpper();
  return text == L"Y" || text == L"YES";
}

// Vertex i of a polyline in its plane.
inline AcGePoint2d Vertex(const AcDbPolyline* pl, unsigned int i) {
  AcGePoint2d p;
  pl->getPointAt(i, p);
  return p;
}

// The selection a tool works on: the set it was given, or a new set holding
// the one entity it was given, which is freed with this object.
class ArgSelection {
 public:
  ArgSelection() = default;
  ArgSelection(const ArgSelection&) = delete;
  ArgSelection& operator=(const ArgSelection&) = delete;
  ~ArgSelection() {
    if (owned_) acedSSFree(set_);
  }
  // A selection set, or an entity name when entityToo; false otherwise.
  bool Read(const resbuf* rb, bool entityToo) {
    if (!rb) return false;
    if (rb->restype == RTPICKS) {
      set_[0] = rb->resval.rlname[0];
      set_[1] = rb->resval.rlname[1];
      return true;
    }
    if (rb->restype == RTENAME && entityToo) {
      ads_name ent = {rb->resval.rlname[0], rb->resval.rlname[1]};
      if (acedSSAdd(ent, nullptr, set_) != RTNORM) return false;
      owned_ = true;
      return true;
    }
    return false;
  }
  const std::int64_t* name() const { return set_; }
  ads_namep name() { return set_; }
  long Length() const {
    Adesk::Int32 n = 0;
    ads_name s = {set_[0], set_[1]};
    return acedSSLength(s, &n) == RTNORM ? n : 0;
  }
  bool Member(long i, AcDbObjectId& id) const {
    ads_name s = {set_[0], set_[1]}, ent = {0, 0};
    return acedSSName(s, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk;
  }

 private:
  ads_name set_ = {0, 0};
  bool owned_ = false;
};

}  // namespace wirekit::contour
