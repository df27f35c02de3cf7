#pragma once
// Picking the entities at a point with ":E".
//
// SelectAtPoint selects at the point with the user's PICKBOX. The growing
// pick (dv::selectAtPointGrowPickbox, named SelectAtPointGrowPickbox in the
// modules' forms) sets PICKBOX to the range's first size for the whole call
// and tries each size of the range in turn, first to last, until something
// is found; PICKBOX is put back on every path. Each answers the number of
// entities found: with 0 no set remains, otherwise the caller frees it.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ads/adscodes.h"
#include "db/acdb.h"
#include "ge/gevec.h"

namespace dv {

// The PICKBOX sizes a growing pick tries, first to last (a module rule).
struct PickboxRange {
  short first = 0;
  short last = 20;
};

long selectAtPointGrowPickbox(const AcGePoint3d& pt, ads_name ss, PickboxRange range);

// Engines that pick at thousands of points in one run read model space
// once into a table of their own and answer each pick from it
// (dv::ChainEndTable, Autord's centre-line table). These give what such a
// table holds and when its answers are the pick's.
//
// Whether a pick at PICKBOX 0 may be answered from such a table now: the
// UCS is the world's (a pick takes its point in the UCS), and the global
// point tolerance lies within half the pick's reach, so that a curve with
// an end equal to a point is certainly found by a pick there.
bool picksAnswerableFromTable();
// Calls fn for each entity of the working database's model space, in
// database order, that is of one of the classes (or derived from one) and
// that picks can find (shown to selections), opened for read for the call.
void forEachPickableInModelSpace(std::initializer_list<const AcRxClass*> classes,
                                 const std::function<void(AcDbObjectId, const AcDbEntity*)>& fn);
// The same test for one entity of model space, open for read: of one of
// the classes (or derived from one) and shown to selections. A caller that
// passes over model space anyway files its entities with it in place of
// a second pass.
bool isPickableOfClasses(const AcDbEntity* ent, std::initializer_list<const AcRxClass*> classes);
// Whether a class is one of the classes or derived from one (false for null).
bool isOfClasses(const AcRxClass* cls, std::initializer_list<const AcRxClass*> classes);

// An answer about a runtime class (which classes it derives from), kept for
// a walk over many entities of few classes: compute(cls) is asked once for
// each of the first N classes met and read back after; a class beyond them
// is computed each time. The answer must depend on the class alone.
template <class Value, std::size_t N = 8>
class ClassMemo {
 public:
  template <class Compute>
  Value get(const AcRxClass* cls, const Compute& compute) {
    for (std::size_t i = 0; i < count_; ++i)
      if (classes_[i] == cls) return values_[i];
    const Value value = compute(cls);
    if (count_ < N) {
      classes_[count_] = cls;
      values_[count_++] = value;
    }
    return value;
  }

 private:
  const AcRxClass* classes_[N] = {};
  Value values_[N] = {};
  std::size_t count_ = 0;
};

// The ids of the working database's model space, in database order (empty
// without a working database).
std::vector<AcDbObjectId> modelSpaceIds();

}  // namespace dv

long SelectAtPoint(const AcGePoint3d& pt, ads_name ss);
