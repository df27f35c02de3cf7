#pragma once
// Common groups: the groups of one section of a class that records and
// lists may give in another section's place. AcDbEntity's section is such
// a section: writers of older versions put an entity's layer, colour and
// the rest after the class's own marker, and (entmod (append ed '((62 .
// 1)))) puts the colour after the last one. The section says so in its
// field table (SectionFields::common names the hook below), and everything
// here is answered by the tables: which codes are the section's, which
// other sections the class has and which codes each claims as its own.
//
// Putting them back, for the file reader and for entmake/entmod alike
// (CommonGroupPlacer): a group of the common section's codes that stands
// outside it, in the head before its marker or after another subclass
// marker whose section does not claim the code, goes to the end of the
// common section, in the order given. The common section runs from its
// marker (in any case, as the filer finds markers) to the next marker, 101
// or extended data; without its marker it is the start up to the first
// marker, as a filer with optional markers reads it. Never moved: groups
// inside a 102 group (an application's), groups from an embedded object
// (101) or the extended data (1001, -3) on, and the groups of a record or
// list without markers (every class reads the whole of it).
// A file's record and a caller's list differ in two cases, because a file
// brings data to keep and a list states what the caller wants:
// - a code the common section already holds: in a file the first stands,
//   and a later one stays where it is (kept there and written back there);
//   in a list the later one wins (moved behind it, so that it is read last:
//   (append ed '((62 . 1))) recolours an entity whose list has a 62);
// - a subclass marker the class does not have: in a file the groups after
//   it stay with it, unread and written back; in a list they move.
//
// Keeping them (the hook's part of the filing of kept groups, db/dbobject.h):
// - a record without markers keeps a common code that no class took in the
//   common section's kept groups;
// - writing, when a group kept outside the common section (after another
//   marker, or in the head before the first) holds a common code that the
//   common section leaves out (its value is the default), the section's
//   own value is written as well, so that the next reading keeps both where
//   they were instead of taking the kept one for the section's. Groups
//   inside a 102 group are never moved, so they need none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/dbobject.h"

class AcRxClass;
class AcDbDxfFiler;

namespace dv {

struct SectionFields;

// The hook a common section's table entry names (SectionFields::common).
class CommonGroups {
 public:
  // Whether code is one of section's (its fields, kept codes and hooks).
  bool isCommonCode(const SectionFields& section, int code) const;
};
// The one hook (the sections that name it differ only by their tables).
const CommonGroups& commonGroupsHook();

// The common section among cls's sections and its parents', or null.
const SectionFields* commonSectionOf(const AcRxClass* cls);

enum class CommonGroupsFrom : std::uint8_t { kFile, kList };

// Puts common groups back (see above), remembering what the tables answer
// for each class it is asked about: one placer serves a whole reading.
class CommonGroupPlacer {
 public:
  explicit CommonGroupPlacer(CommonGroupsFrom from) : from_(from) {}
  // Places the groups of an object of class cls; lines, when given, holds
  // one number per item and is reordered with them. Answers where the
  // first group moved now stands, or npos when none moved.
  std::size_t place(const AcRxClass* cls, DxfItems& items, std::vector<int>* lines = nullptr);

 private:
  struct ClassPlan {
    const SectionFields* section = nullptr;  // the common section, or null
    std::wstring marker;                     // its marker
    std::vector<std::uint8_t> common;        // by code: 1 for one of the section's codes
    // The codes each other marker's sections claim (by the marker as
    // written; none when the class has no section of that marker).
    std::vector<std::pair<std::wstring, std::optional<std::vector<int>>>> claims;
    bool isCommon(int code) const {
      return code >= 0 && static_cast<std::size_t>(code) < common.size() && common[static_cast<std::size_t>(code)] != 0;
    }
  };
  ClassPlan& planOf(const AcRxClass* cls);
  const std::optional<std::vector<int>>& claimsOf(ClassPlan& plan, const AcRxClass* cls, const std::wstring& marker);

  CommonGroupsFrom from_;
  std::unordered_map<const AcRxClass*, ClassPlan> plans_;
  std::vector<std::size_t> moved_;  // scratch, kept for the next record
};

// A caller's list (entmake, entmod) for an object of class cls.
void placeCommonGroups(const AcRxClass* cls, DxfItems& items);

// Writing obj's fields to a file (the items from `start` on, with their
// markers, before its kept groups are placed): the common section's own
// values to write for kept groups of other sections (see above), and where
// they go (the end of the common section). False when there are none.
bool commonValuesForKept(const AcDbObject* obj, const AcDbDxfFiler* filer, std::size_t start, std::size_t& at,
                         DxfItems& values);

}  // namespace dv
