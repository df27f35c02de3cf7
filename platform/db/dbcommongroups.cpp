// Common groups put back where their section reads them (see dbcommongroups.h).

#include "db/dbcommongroups.h"

#include <algorithm>
#include <type_traits>

#include "base/strutil.h"
#include "db/dbfields.h"
#include "db/dbfiler.h"

namespace dv {

bool CommonGroups::isCommonCode(const SectionFields& section, int code) const {
  for (const FieldDef& f : section.fields) {
    if (f.kind != FieldKind::kHook) {
      if (f.code == code) return true;
      continue;
    }
    const std::vector<int> codes = f.hook->codes();
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) return true;
  }
  return false;
}

const CommonGroups& commonGroupsHook() {
  static const CommonGroups hook;
  return hook;
}

const SectionFields* commonSectionOf(const AcRxClass* cls) {
  for (const SectionFields* s : sectionsOf(cls))
    if (s->common) return s;
  return nullptr;
}

// ---- putting them back --------------------------------------------------------------------
CommonGroupPlacer::ClassPlan& CommonGroupPlacer::planOf(const AcRxClass* cls) {
  const auto known = plans_.find(cls);
  if (known != plans_.end()) return known->second;
  ClassPlan plan;
  plan.section = commonSectionOf(cls);
  if (plan.section) {
    plan.marker = plan.section->marker;
    for (int c : sectionCodes(cls, plan.section->marker)) {
      if (c < 0) continue;
      if (static_cast<std::size_t>(c) >= plan.common.size()) plan.common.resize(static_cast<std::size_t>(c) + 1, 0);
      plan.common[static_cast<std::size_t>(c)] = 1;
    }
  }
  return plans_.emplace(cls, std::move(plan)).first->second;
}

const std::optional<std::vector<int>>& CommonGroupPlacer::claimsOf(ClassPlan& plan, const AcRxClass* cls,
                                                                   const std::wstring& marker) {
  for (const auto& [name, codes] : plan.claims)
    if (name == marker) return codes;
  std::optional<std::vector<int>> codes;
  for (const SectionFields* s : sectionsOf(cls))
    if (sameMarker(s->marker, marker)) {
      codes = sectionCodes(cls, marker.c_str());
      break;
    }
  return plan.claims.emplace_back(marker, std::move(codes)).second;
}

namespace {
// Where a section's groups end: the next marker, an embedded object or the
// extended data.
bool endsCommonSection(int code) { return code == 100 || code == 101 || code == 1001 || code == -3; }
}  // namespace

std::size_t CommonGroupPlacer::place(const AcRxClass* cls, DxfItems& items, std::vector<int>* lines) {
  constexpr std::size_t npos = static_cast<std::size_t>(-1);
  const std::size_t n = items.size();
  std::size_t firstMarker = 0;
  while (firstMarker < n && items[firstMarker].code != 100) ++firstMarker;
  if (firstMarker == n) return npos;  // no markers: every class reads the whole record
  ClassPlan& plan = planOf(cls);
  if (!plan.section) return npos;
  const std::wstring& marker = plan.marker;
  // The common section [begin, end); the head [0, begin - 1) before its marker.
  std::size_t begin = 0;
  for (std::size_t i = firstMarker; i < n; ++i)
    if (items[i].code == 100 && sameMarker(items[i].text, marker)) {
      begin = i + 1;
      break;
    }
  std::size_t end = begin;
  while (end < n && !endsCommonSection(items[end].code)) ++end;

  // First the candidates (a common code outside the section and outside
  // 102 groups), without looking anything up: most records have none. The
  // head before the first marker is AcDbObject's, which claims no common code.
  constexpr std::size_t kHead = npos;
  std::vector<std::pair<std::size_t, std::size_t>> candidates;  // item, the index of its marker (kHead)
  std::size_t at = kHead;
  auto scan = [&](std::size_t from, std::size_t to) {
    int depth = 0;
    for (std::size_t i = from; i < to; ++i) {
      const DxfItem& it = items[i];
      if (it.code == 1001 || it.code == -3 || it.code == 101) return false;
      if (it.code == 102) depth = it.text == L"}" ? 0 : 1;
      else if (it.code == 100) at = i;
      else if (!depth && plan.isCommon(it.code)) candidates.emplace_back(i, at);
    }
    return true;
  };
  if ((begin == 0 || scan(0, begin - 1)) && end < n) scan(end, n);
  if (candidates.empty()) return npos;

  std::vector<int> present;
  for (std::size_t i = begin; i < end; ++i) present.push_back(items[i].code);
  moved_.clear();
  for (const auto& [i, m] : candidates) {
    const int code = items[i].code;
    if (m != kHead) {
      const std::optional<std::vector<int>>& own = claimsOf(plan, cls, items[m].text);
      if (!own) {
        if (from_ == CommonGroupsFrom::kFile) continue;  // a section the class does not know keeps its groups
      } else if (std::find(own->begin(), own->end(), code) != own->end()) {
        continue;  // the section's own group
      }
    }
    if (std::find(present.begin(), present.end(), code) != present.end()) {
      if (from_ == CommonGroupsFrom::kFile) continue;  // the first stands
    } else {
      present.push_back(code);
    }
    moved_.push_back(i);
  }
  if (moved_.empty()) return npos;

  // Each moved item goes to the end of the section, in the order given.
  std::size_t before = 0;  // moved items from before the section's end
  while (before < moved_.size() && moved_[before] < end) ++before;
  auto reorder = [&](auto& list) {
    using List = std::remove_reference_t<decltype(list)>;
    List out;
    out.reserve(list.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < end; ++i) {
      if (k < moved_.size() && moved_[k] == i) ++k;
      else out.push_back(std::move(list[i]));
    }
    for (std::size_t i : moved_) out.push_back(list[i]);
    for (std::size_t i = end; i < list.size(); ++i) {
      if (k < moved_.size() && moved_[k] == i) ++k;
      else out.push_back(std::move(list[i]));
    }
    list = std::move(out);
  };
  reorder(items);
  if (lines) reorder(*lines);
  return end - before;
}

void placeCommonGroups(const AcRxClass* cls, DxfItems& items) {
  CommonGroupPlacer(CommonGroupsFrom::kList).place(cls, items);
}

// ---- keeping them ----------------------------------------------------------------------------
bool commonValuesForKept(const AcDbObject* obj, const AcDbDxfFiler* filer, std::size_t start, std::size_t& at,
                         DxfItems& values) {
  if (filer->filerType() != AcDb::kFileFiler) return false;
  const std::vector<KeptGroups>& kept = obj->keptGroups();
  const SectionFields* section = commonSectionOf(obj->isA());
  if (!section) return false;
  const CommonGroups& hook = *section->common;
  const std::wstring_view marker = section->marker;
  // Groups kept anywhere but in the common section itself can be taken for
  // its own: those after another marker and those of the head, which stand
  // before every marker when written (a stray 6 before AcDbEntity).
  const auto elsewhere = [&](const KeptGroups& g) { return !sameMarker(g.marker, marker); };
  if (std::none_of(kept.begin(), kept.end(), elsewhere)) return false;
  // The common section as written: after its first marker up to the next.
  const DxfItems& items = filer->items();
  std::size_t begin = items.size();
  for (std::size_t i = start; i < items.size(); ++i)
    if (items[i].code == 100 && items[i].kind == RbKind::kString && items[i].text == marker) {
      begin = i + 1;
      break;
    }
  if (begin == items.size()) return false;
  std::size_t end = begin;
  while (end < items.size() && !(items[end].code == 100 && items[end].kind == RbKind::kString)) ++end;
  // The codes the section will hold: what the class wrote there and what
  // is kept there.
  std::vector<int> present;
  for (std::size_t i = begin; i < end; ++i) present.push_back(items[i].code);
  for (const KeptGroups& g : kept)
    if (sameMarker(g.marker, marker) && g.occurrence == 0)
      for (const DxfItem& it : g.items) present.push_back(it.code);
  std::vector<int> wanted;
  for (const KeptGroups& g : kept) {
    if (!elsewhere(g)) continue;
    int depth = 0;  // inside a 102 group, which is never moved
    for (const DxfItem& it : g.items) {
      if (it.code == 101) break;
      if (it.code == 102) {
        depth = it.text == L"}" ? 0 : 1;
        continue;
      }
      if (!depth && hook.isCommonCode(*section, it.code) &&
          std::find(present.begin(), present.end(), it.code) == present.end() &&
          std::find(wanted.begin(), wanted.end(), it.code) == wanted.end())
        wanted.push_back(it.code);
    }
  }
  if (wanted.empty()) return false;
  AcDbDxfFiler full(AcDb::kFileFiler, filer->database());
  full.setIncludesDefaultValues(true);
  if (obj->dxfOutFields(&full) != Acad::eOk) return false;
  bool inSection = false;
  for (const DxfItem& it : full.items()) {
    if (it.code == 100) inSection = it.text == marker;
    else if (inSection && std::find(wanted.begin(), wanted.end(), it.code) != wanted.end()) values.push_back(it);
  }
  at = end;
  return !values.empty();
}

}  // namespace dv
