#pragma once
// The polyline linking with the plain search, kept for the tests to compare
// with: each merge tries every later line or arc of its set in turn, the
// duplicate-circle search every later circle, and each PEDIT join is given
// the whole set (PEDIT then goes through all of it, pass after pass). The
// tool finds the same pairs through box indexes and gives each PEDIT join
// only the members it takes; run on the same drawing, both must leave the
// same drawing behind. The thinning of the last polyline is the command's
// own and is left to it.
//
// Everything but the search is the tool's own (tools/linkmerge.h): the run
// of the steps (the explode, the sorting of the pieces, the editor's
// variables), what a merge reads, the rules for one pair and what merging
// it does in the drawing, which circles are the same, and the PEDIT call.
// What this checks is the search: that the box indexes find the pairs
// trying every pair finds, in the same order, and that PEDIT given only
// the predicted members joins what it joins given the whole set.

#include <algorithm>
#include <vector>

#include "ads/ads.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "tools/linkmerge.h"

namespace linkref {

namespace lm = wirekit::linkmerge;
using Set = lm::LinkSet;

inline void removeId(Set& set, const AcDbObjectId& id) { set.erase(std::remove(set.begin(), set.end(), id), set.end()); }

// Each piece in turn tried with every later piece, until one merge is made.
template <class Rule>
bool mergeStep(Set& ids) {
  typename Rule::Reader read;
  for (std::size_t i = 0; i + 1 < ids.size();) {
    bool again = false;
    for (std::size_t j = i + 1; j < ids.size(); ++j) {
      typename Rule::Data d1, d2;
      if (!read.Get(ids[i], d1) || !read.Get(ids[j], d2)) continue;
      const AcDbObjectId id1 = ids[i], id2 = ids[j];
      const lm::Merged m = Rule::Merge(id1, d1, id2, d2);
      if (m.kind == lm::Merged::kNone) continue;
      if (m.kind != lm::Merged::kSecondGone) removeId(ids, id1);
      if (m.kind != lm::Merged::kFirstGone) removeId(ids, id2);
      if (m.kind == lm::Merged::kBothGone) ids.push_back(m.made);
      again = m.kind != lm::Merged::kSecondGone;
      break;
    }
    if (!again) ++i;
  }
  return true;
}

inline bool mergeOverlappingLines(Set& lines) { return mergeStep<lm::LineRule>(lines); }
inline bool mergeOverlappingArcs(Set& arcs) { return mergeStep<lm::ArcRule>(arcs); }

inline bool eraseDuplicateCircles(Set& circles) {
  for (std::size_t i = 0; i + 1 < circles.size(); ++i) {
    AcGePoint3d ci;
    double ri = 0.0;
    if (!lm::ReadCircle(circles[i], ci, ri)) continue;
    for (std::size_t j = i + 1; j < circles.size(); ++j) {
      AcGePoint3d cj;
      double rj = 0.0;
      if (!lm::ReadCircle(circles[j], cj, rj)) continue;
      if (lm::SameCircle(ci, ri, cj, rj)) {
        const AcDbObjectId dup = circles[j];
        circles.erase(circles.begin() + static_cast<std::ptrdiff_t>(j));
        lm::EraseByCommand({dup});
        break;
      }
    }
  }
  return true;
}

inline bool joinWithPedit(Set& all) {
  ads_name set = {0, 0};
  acedSSAdd(nullptr, nullptr, set);
  for (const AcDbObjectId& id : all) {
    ads_name name;
    if (lm::NameOf(id, name)) acedSSAdd(name, set, set);
  }
  for (const AcDbObjectId& id : all) {
    if (id.isErased()) continue;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    const lm::JoinKind kind = lm::JoinKindOf(ent);
    ent.close();
    ads_name name;
    if (!lm::NameOf(id, name) || kind == lm::JoinKind::kNone) continue;
    lm::JoinByPedit(name, kind, set);
  }
  acedSSFree(set);
  all.clear();
  return true;
}

// The link on the set ss (which it frees), but for the thinning.
inline void link(const ads_name ss) {
  static constexpr lm::LinkSteps kSteps{mergeOverlappingLines, mergeOverlappingArcs, eraseDuplicateCircles,
                                        joinWithPedit};
  lm::Link(ss, kSteps);
}

}  // namespace linkref
