#pragma once
// Reading a drawing file, second stage: the groups become sections and
// records, and a record's groups become DXF items (see dxfreader.cpp for
// the whole pipeline).
//
// DxfSource is what every later stage of one reading shares: the lexed
// groups, the file's version and code page, the handle map of a file that
// is renumbered, the transcript notes and the first failure.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/dbdatabase.h"
#include "db/dxfgroups.h"
#include "db/dxflexer.h"

namespace dv {

// What the reader changed to make a drawing usable: one line per kind of
// repair, made again only counted. A repair is named by its key; the first
// one's text (which says where it was made) is the line.
class DxfNotes {
 public:
  void note(const std::wstring& text) { note(text, text); }
  void note(const std::wstring& key, const std::wstring& text) {
    const auto [it, added] = keys_.emplace(key, lines_.size());
    if (!added) {
      ++counts_[it->second];
      return;
    }
    lines_.push_back(text);
    counts_.push_back(1);
  }
  const std::vector<std::wstring>& lines() const { return lines_; }
  // How often the repair of each line was made.
  const std::vector<int>& counts() const { return counts_; }

 private:
  std::unordered_map<std::wstring, std::size_t> keys_;  // a note's key -> its line
  std::vector<std::wstring> lines_;
  std::vector<int> counts_;
};

// What the stages of one reading share.
class DxfSource {
 public:
  DxfSource(std::string_view bytes, int file) : groups(bytes, file) {}

  DxfGroups groups;
  DxfCodePage codePage;
  std::wstring version;  // $ACADVER, empty when the file has none
  DxfNotes notes;
  DxfFailure failure;
  // A file whose handles leave no room: each handle it names -> its new one.
  std::unordered_map<Adesk::UInt64, Adesk::UInt64> renumbered;

  // A value's text in the file's code page (see readDxfVersion), quoted
  // for a message (cut after 40 characters).
  std::wstring decode(std::string_view raw) const { return codePage.decode(raw); }
  std::wstring decode(const DxfGroup& g) const { return decode(groups.text(g)); }
  std::wstring quote(std::string_view raw) const;
  std::wstring quote(const DxfGroup& g) const { return quote(groups.text(g)); }
  // The group's line, and the line of its value.
  int lineOf(const DxfGroup& g) const { return groups.lineOf(g); }
  int valueLineOf(const DxfGroup& g) const { return groups.lineOf(g) + 1; }
  bool fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...);

  // The handle a group holds (plain hexadecimal, or text that decodes to it).
  bool groupHandle(const DxfGroup& g, Adesk::UInt64& h) const;
  // A handle of the file as the new database has it (renumbered or not).
  Adesk::UInt64 mapHandle(Adesk::UInt64 h) const {
    if (renumbered.empty()) return h;
    const auto it = renumbered.find(h);
    return it == renumbered.end() ? h : it->second;
  }
};

// Groups [begin, end) of the file.
struct DxfSection {
  std::size_t begin = 0, end = 0;
  int line = 0;  // of the section's name (of the first variable for stray header variables)
  bool present = false;
};

// The file's sections: the six the reader knows (in whatever order they
// came), the ones it keeps without knowing them (each one's name is the
// group before its body) and header variables found outside the HEADER
// section.
struct DxfLayout {
  DxfSection header, classes, tables, blocks, entities, objects;
  std::vector<DxfSection> others;
  std::vector<DxfSection> strayHeader;
  // The sections that hold records, in reading order.
  std::vector<const DxfSection*> recordSections() const {
    return {&classes, &tables, &blocks, &entities, &objects};
  }
};

// Splits the groups into sections: SECTION ... ENDSEC pairs up to EOF,
// a section the reader knows named twice refused; header variables
// outside any section are collected with a note (a repair).
bool splitDxfSections(DxfSource& src, DxfLayout& layout);
// $ACADVER and $DWGCODEPAGE: the version and the code page text is read in
// (a code page iconv lacks is read as Windows-1252, with a note).
void readDxfVersion(DxfSource& src, const DxfLayout& layout);

// Groups [begin, end) of one record; groups[begin] is its 0 group.
struct DxfRecordRange {
  std::size_t begin, end;
};
// The records of groups [begin, end), each from its 0 group.
bool splitDxfRecords(DxfSource& src, std::size_t begin, std::size_t end, std::vector<DxfRecordRange>& out);
// A record's type (its 0 group's text).
inline std::wstring dxfRecordName(const DxfSource& src, const DxfRecordRange& r) {
  return src.decode(trimDxfBlanks(src.groups.text(src.groups[r.begin])));
}

// A record's groups as items.
struct DxfRecord {
  std::wstring name;
  int line = 0;            // of its 0 group
  DxfItems items;
  std::vector<int> lines;  // the line of each item's code
  Adesk::UInt64 handle = 0;  // its own handle (5, 105; renumbered), 0 when it has none
  int handleLine = 0;        // the line of its value

  // Whether it has subclass markers (a record of R12 and before has none).
  bool hasMarkers() const {
    return std::any_of(items.begin(), items.end(), [](const DxfItem& it) { return it.code == 100; });
  }
};

// How groups become items: pointers become ids of the database of serial
// number `serial`; a DIMSTYLE record of the DIMSTYLE table before R2000
// takes its group 5 for its arrow block's name (its handle is 105); a
// table's head (tableHead) reads its count, group 70, as any whole number:
// the count is only a hint, and some writers put a count beyond 16 bits
// there (33,000 blocks).
struct DxfConversion {
  std::int64_t serial = 0;
  bool dimstyle = false;
  bool tableHead = false;
};
// Whether group code of such a record holds the record's handle.
inline bool isDxfHandleGroup(int code, bool dimstyle) {
  return dxfValueKind(code) == DxfValueKind::kHandle && !(dimstyle && code == 5);
}
// Groups [begin, end) as items and their lines (appended). A point's X, Y
// and Z become one item; a value that does not read as its code's kind is
// handed to the value repairs (dxfpasses.h), and fails with its line when
// none takes it; comments are left out.
bool convertDxfGroups(DxfSource& src, std::size_t begin, std::size_t end, const DxfConversion& how, DxfItems& items,
                      std::vector<int>& lines);
// One record as items, its handle noted (the first 5 or 105 before its
// first marker; DIMSTYLE: 105 only).
bool readDxfRecord(DxfSource& src, const DxfRecordRange& r, const DxfConversion& how, DxfRecord& out);

}  // namespace dv
