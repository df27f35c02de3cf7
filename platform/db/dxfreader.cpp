// Opening a drawing file into a new database (see dxffile.h).
//
// The reader works in passes over the whole text, each linear:
// 1. the lines become groups (code, value line, line number);
// 2. the groups become sections and records (a record starts at group 0);
// 3. a scan notes the largest handle (of objects and pointers alike) and
//    which BLOCK and ENDBLK handles belong to which block, so that objects
//    made before their parts are read take the file's handles for them; a
//    file whose handles leave fewer than dv::kHandleRoom free above them is
//    renumbered here (every handle it names, in increasing order, becomes
//    1, 2, ...; pointers and xdata handles follow), with a transcript note;
// 4. the sections are read in the order HEADER, CLASSES, TABLES, BLOCKS,
//    ENTITIES, OBJECTS whatever their order in the file: each record's groups
//    become DXF items (pointers become ids of the new database at once, the
//    objects they name may come later), the object is added under its
//    handle and reads its items through its own dxfInFields;
// 5. what a drawing needs and the file lacked is added, block insertions
//    are checked for cycles, and every object is closed.
// Any failure stops the read; the half-built database is deleted.
//
// Files of other programs and older versions are read as a forgiving host
// reads them, and each repair made is noted (one transcript line each,
// repeats counted): records without subclass markers (R12 and before) are
// filed with markers optional; common entity groups written after the
// class's marker go back to the entity; a DIMSTYLE's group 5 before R2000
// is its arrow block, not its handle; an empty, repeated or missing handle
// gets a new one; a pointer group that holds no handle is left out; a whole
// number written as "1.0" is taken; records an entity names and the file
// lacks are made; header variables outside the HEADER section are read;
// a CLASS without a record name is left out; sections the reader does not
// know are kept and written back. What cannot be read as a drawing still
// fails with its line.

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdarg>
#include <deque>
#include <fstream>
#include <sstream>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "base/session.h"
#include "base/strutil.h"
#include "db/db2dpl.h"
#include "db/dbblkref.h"
#include "db/dbdict.h"
#include "db/dbents.h"
#include "db/dbfields.h"
#include "db/dbimpl.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"
#include "db/dbtablecatalog.h"
#include "db/dxffile.h"
#include "db/dxfgroups.h"
#include "db/dxfheader.h"
#include "win/safefile.h"

namespace dv {

void ObjectAccess::setBlockEnds(AcDbBlockTableRecord* block, const AcDbObjectId& begin, const AcDbObjectId& end) {
  block->begin_ = begin;
  block->end_ = end;
}

void ObjectAccess::addRecordAsRead(AcDbSymbolTable* table, AcDbSymbolTableRecord* rec) {
  ObjectAccess::setOwner(rec, table->objectId());
  table->records_.push_back(rec->objectId());
  if (table->indexed_) table->indexName(rec->name(), rec->objectId());
}

void ObjectAccess::setPolylineParts(AcDb2dPolyline* pline, const std::vector<AcDbObjectId>& vertices,
                                    const AcDbObjectId& seqEnd) {
  pline->vertices_ = vertices;
  pline->seqEnd_ = seqEnd;
}

namespace {

// What the value of a 0 group says to the passes that split the file, noted
// while the line is read so that they need not read it again.
enum class ZeroValue : std::uint8_t { kOther, kSection, kEndSec, kEof, kEmpty };

// One group: its code and where its value line lies in the file. Its line
// number follows from its place among the groups (Reader::lineOf).
// Twelve bytes: a big file has millions of groups.
struct Group {
  std::uint32_t offLow;  // the value's first byte: offHigh * 2^32 + offLow
  std::uint32_t len;     // the value's length, without the line end
  std::int16_t code;
  std::uint16_t offHigh : 13;  // files up to 2^45 bytes
  std::uint16_t zero : 3;      // a ZeroValue, for a 0 group
  std::uint64_t off() const { return (std::uint64_t{offHigh} << 32) | offLow; }
  ZeroValue zeroValue() const { return static_cast<ZeroValue>(zero); }
};
constexpr int kGroupOffsetBits = 45;

// Groups [begin, end) of one record; groups[begin] is its 0 group.
struct Record {
  std::size_t begin, end;
};

// A record's groups as items.
struct RecordItems {
  std::wstring name;
  int line = 0;
  DxfItems items;
  std::vector<int> lines;  // the line of each item
  Adesk::UInt64 handle = 0;
  int handleLine = 0;
};

struct BlockParts {
  Adesk::UInt64 begin = 0, end = 0;
};

class Reader {
 public:
  // file: the descriptor of the file the bytes were read from, or -1. With
  // a file, bytes lie in pages of their own that the reader may give back
  // once it has read them (releaseBefore); a value asked for there later is
  // read from the file again.
  Reader(std::string_view bytes, int file) : bytes_(bytes), utf8_(isValidUtf8(bytes)), file_(file) {
    codePage_.setUtf8(utf8_);
  }
  bool run();

  std::unique_ptr<AcDbDatabase> db;
  Acad::ErrorStatus status = Acad::eOk;
  std::wstring message;
  // What the reader changed to make the drawing usable, one line per
  // repair (a repair made again only counts up).
  // Repeats of one kind of repair (its key) are counted on the first one's
  // line, which names where it was made.
  std::vector<std::wstring> notes;
  std::vector<int> noteCounts;
  void note(const std::wstring& text) { note(text, text); }
  void note(const std::wstring& key, const std::wstring& text) {
    const auto [it, added] = noteKeys_.emplace(key, notes.size());
    if (!added) {
      ++noteCounts[it->second];
      return;
    }
    notes.push_back(text);
    noteCounts.push_back(1);
  }

 private:
  // ---- errors ----
  bool fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...);
  std::wstring quote(std::string_view raw) const;

  // ---- passes ----
  bool tokenize();
  bool splitSections();
  bool splitRecords(std::size_t begin, std::size_t end, std::vector<Record>& out);
  std::wstring recordName(const Record& r) const { return decode(trimDxfBlanks(value(groups_[r.begin]))); }
  // A value line's text in the file's code page (see readVersion).
  std::wstring decode(std::string_view raw) const { return codePage_.decode(raw); }
  bool readVersion();
  // Whether a group holds a handle: group 5 of a DIMSTYLE record before
  // R2000 is the arrow block's name (its handle is 105).
  bool isHandleGroup(int code, bool dimstyle) const {
    return dxfValueKind(code) == DxfValueKind::kHandle && !(dimstyle && code == 5);
  }
  bool prescan();
  // The handle a group holds (plain hexadecimal, or text that decodes to it).
  bool groupHandle(const Group& g, Adesk::UInt64& h) const;
  // A handle of the file as this database has it (renumbered or not).
  Adesk::UInt64 mapHandle(Adesk::UInt64 h) const;
  // Xdata's database handle (1005) as text, renumbered when it names a
  // handle of the file; other text stays.
  std::wstring mappedHandleText(const std::wstring& text) const {
    AcDbHandle h;
    if (!parseHandle(text.c_str(), h) || !renumbered_.count(h.value())) return text;
    return AcDbHandle(renumbered_.at(h.value())).text();
  }
  bool convert(std::size_t begin, std::size_t end, DxfItems& items, std::vector<int>& lines, bool dimstyle = false);
  // Puts the common entity groups a record carries after its class's
  // marker (as older writers put them) into its AcDbEntity section.
  void gatherEntityGroups(const AcDbObject* obj, RecordItems& rec);
  AcDbObjectId makeMissingRecord(int kind, const std::wstring& name);
  bool recordItems(const Record& r, RecordItems& out);

  // ---- sections ----
  bool readHeader();
  struct Section;
  bool readHeaderVars(const Section& sec);
  bool readOtherSections();
  bool readClasses();
  bool readTables();
  bool readBlocks();
  bool ownPart(const AcDbBlockTableRecord* block, const AcDbObject* obj, const AcRxClass* cls) const;
  void noteDuplicate(Adesk::UInt64 handle, int line);
  bool readEntities();
  bool readObjects();

  // ---- objects ----
  bool place(AcDbObject* obj, const RecordItems& rec, AcDbObjectId& id);
  bool fileIn(AcDbObject* obj, RecordItems& rec);
  AcDbEntity* makeEntity(const std::wstring& name, const DxfItems* items = nullptr) const;
  // The runtime class of a record name (looked up once per name).
  const AcRxClass* classOf(const std::wstring& name) const;
  AcDbObject* makeObject(const std::wstring& name) const;
  // The class name the CLASSES section gives a record name; empty if none.
  std::wstring classNameOf(const std::wstring& dxfName) const {
    const auto known = classNames_.find(toUpper(dxfName));
    return known == classNames_.end() ? std::wstring() : known->second;
  }
  bool readEntity(const std::vector<Record>& recs, std::size_t& r, AcDbBlockTableRecord* block);
  bool appendTo(AcDbBlockTableRecord* block, AcDbEntity* ent, const RecordItems& rec);
  AcDbObjectId reserveHandle();
  AcDbSymbolTable* table(AcDb::SymbolTableKind kind) const;
  AcDbObjectId ensureRecord(AcDb::SymbolTableKind kind, const std::wstring& name);
  bool ensureTables();
  bool ensureObjects();
  bool checkInsertCycles();

  // A group's value line, and the line number of its code line (each group
  // takes two lines, and so does each comment left out before it).
  std::string_view value(const Group& g) const {
    if (g.off() < released_) return reread(g.off(), g.len);
    return bytes_.substr(g.off(), g.len);
  }
  std::string_view reread(std::uint64_t off, std::uint32_t len) const;
  int lineOf(const Group& g) const {
    const auto index = static_cast<std::size_t>(&g - groups_.data());
    const auto comments = static_cast<std::size_t>(
        std::upper_bound(commentsAt_.begin(), commentsAt_.end(), index) - commentsAt_.begin());
    return static_cast<int>(2 * (index + comments) + 1);
  }

  // Gives back the pages of the bytes before offset (bytes read from a
  // file only): the entities, nearly all of a big file, are read once, in
  // order, so the file is not held in memory next to the drawing.
  void releaseBefore(std::uint64_t offset);

  std::unordered_map<std::wstring, std::size_t> noteKeys_;  // a note's key -> its place in notes
  std::string_view bytes_;
  bool utf8_;
  DxfCodePage codePage_;
  std::wstring version_;  // $ACADVER, empty when the file has none
  int file_ = -1;
  std::uint64_t released_ = 0;        // bytes given back so far
  mutable std::deque<std::string> reread_;  // values read again from the file
  std::vector<Group> groups_;
  std::vector<std::size_t> commentsAt_;  // for each comment, the number of groups before it
  int lastLine_ = 0;

  struct Section {
    std::size_t begin = 0, end = 0;
    int line = 0;
    bool present = false;
  };
  Section header_, classes_, tables_, blocks_, entities_, objects_;
  // Sections the reader does not know (kept and written back; each
  // section's name is the group before its body, decoded once the code
  // page is known), and header variables found outside the HEADER section.
  std::vector<Section> otherSections_;
  std::vector<Section> strayHeader_;

  std::unordered_map<Adesk::UInt64, BlockParts> partsByOwner_;
  std::unordered_map<std::wstring, BlockParts> partsByName_;  // upper case
  bool readingTables_ = false;  // readTables is at work
  std::vector<std::wstring> blockNames_;                      // of BLOCK records, in file order
  std::unordered_set<Adesk::UInt64> partsTaken_;              // BLOCK handles given to a block record
  std::unordered_map<std::wstring, std::wstring> classNames_;  // upper-case DXF name -> class name
  std::unique_ptr<DxfHeaderIn> header_in_;
  std::vector<AcDbObject*> open_;                              // added here, to close at the end
  // What the reader knows of each entity it filed, by handle, so that the
  // passes over the whole drawing after the sections (ensureObjects,
  // checkInsertCycles) need not open every entity again: a drawing's
  // entities lie far apart in memory. Handles the reader did not note are
  // looked at as before.
  enum : std::uint8_t { kNoted = 1, kWithXData = 2, kBlockRef = 4 };
  void noteEntity(const AcDbEntity* ent) {
    std::uint8_t kind = kNoted;
    if (!ent->xDataApps().empty()) kind |= kWithXData;
    if (AcDbBlockReference::cast(ent)) kind |= kBlockRef;
    const Adesk::UInt64 h = ent->handle().value();
    // A list by handle while handles stay within a few times the file's
    // groups (as a file's handles do, dense from 1), a map beyond.
    if (h >= entityKinds_.size() && h < groups_.size() / 4 + 65536) entityKinds_.resize(h + 1 + h / 2, 0);
    if (h < entityKinds_.size()) entityKinds_[h] = kind;
    else entityKindsSparse_[h] = kind;
  }
  std::uint8_t entityKind(Adesk::UInt64 h) const {
    if (h < entityKinds_.size()) return entityKinds_[h];
    const auto it = entityKindsSparse_.find(h);
    return it == entityKindsSparse_.end() ? 0 : it->second;
  }
  std::vector<std::uint8_t> entityKinds_;
  std::unordered_map<Adesk::UInt64, std::uint8_t> entityKindsSparse_;

  // Each entity's handle and line, in reading order: looked up only to
  // name the line of a failure, so a list (a map would cost a node per
  // entity on every open).
  std::vector<std::pair<Adesk::UInt64, int>> entityLines_;
  int entityLine(Adesk::UInt64 h) const {
    const auto it = std::find_if(entityLines_.begin(), entityLines_.end(), [h](const auto& e) { return e.first == h; });
    return it == entityLines_.end() ? 0 : it->second;
  }
  // A file whose handles leave no room: each handle it names -> its new one.
  std::unordered_map<Adesk::UInt64, Adesk::UInt64> renumbered_;
  mutable std::unordered_map<std::wstring, const AcRxClass*> classByName_;
  struct ClassMarkerHash {
    std::size_t operator()(const std::pair<const AcRxClass*, std::wstring>& k) const {
      return std::hash<const void*>()(k.first) ^ std::hash<std::wstring>()(k.second);
    }
  };
  // The codes of each class's section, by marker (gatherEntityGroups).
  std::unordered_map<std::pair<const AcRxClass*, std::wstring>, std::vector<int>, ClassMarkerHash> sectionCodes_;
  RecordItems entity_;  // the entity readEntity reads
  AcDbObjectId modelSpace_, paperSpace_;  // known once the tables are read
};

// ---- errors ----------------------------------------------------------------------------
bool Reader::fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...) {
  if (status != Acad::eOk) return false;
  status = es;
  va_list ap;
  va_start(ap, fmt);
  const std::wstring what = formatV(fmt, ap);
  va_end(ap);
  message = line > 0 ? format(L"line %d: %s", line, what.c_str()) : what;
  return false;
}

std::wstring Reader::quote(std::string_view raw) const {
  std::wstring t = decode(raw);
  if (t.size() > 40) t = t.substr(0, 40) + L"...";
  return L"\"" + t + L"\"";
}

// ---- pass 1: groups ----------------------------------------------------------------------
namespace {
// A code line as a number: the usual form (blanks, up to five digits)
// read at once, anything else as any whole number is read.
bool readerCodeOf(std::string_view text, std::int64_t& code) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t v = 0;
  const std::size_t digits = i;
  while (i < text.size() && i - digits < 5 && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
  if (i > digits && i == text.size()) {
    code = v;
    return true;
  }
  return parseDxfInt(text, code);
}
}  // namespace

bool Reader::tokenize() {
  std::size_t pos = 0;
  int line = 0;
  auto nextLine = [&](std::string_view& out) {
    if (pos >= bytes_.size()) return false;
    std::size_t nl = bytes_.find('\n', pos);
    if (nl == std::string_view::npos) nl = bytes_.size();
    out = bytes_.substr(pos, nl - pos);
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    pos = nl + 1;
    ++line;
    return true;
  };
  // Binary DXF is a format of its own: its first 22 bytes are a sentinel
  // line ending "Binary DXF", CR LF, SUB and NUL, then binary groups.
  static constexpr std::string_view kBinaryEnd("Binary DXF\r\n\x1a\0", 14);
  if (bytes_.size() >= 22 && bytes_.substr(8, 14) == kBinaryEnd)
    return fail(0, Acad::eBadDxfSequence, L"a binary DXF file: only ASCII DXF files are read");
  // A code line of the usual form (blanks, up to five digits, the line
  // end) read in one go, without looking for its end first; false leaves
  // pos as it was.
  auto plainCodeLine = [&](std::string_view& text, std::int64_t& code) {
    const char* const start = bytes_.data() + pos;
    const char* p = start;
    const char* const end = bytes_.data() + bytes_.size();
    while (p != end && *p == ' ') ++p;
    const char* const digits = p;
    std::int64_t v = 0;
    while (p != end && p - digits < 5 && *p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    if (p == digits) return false;
    text = std::string_view(start, static_cast<std::size_t>(p - start));
    if (p != end && *p == '\r') ++p;
    if (p == end || *p != '\n') return false;
    code = v;
    pos = static_cast<std::size_t>(p - bytes_.data()) + 1;
    ++line;
    return true;
  };
  groups_.reserve(bytes_.size() / 12);
  std::string_view codeText, value;
  while (pos < bytes_.size()) {
    std::int64_t code = 0;
    if (!plainCodeLine(codeText, code)) {
      nextLine(codeText);
      if (!readerCodeOf(codeText, code)) code = INT64_MIN;  // refused below
    }
    const int codeLine = line;
    if (code < -32768 || code > 32767)
      return fail(codeLine, Acad::eInvalidDxfCode, L"a group code expected, found %s", quote(codeText).c_str());
    if (dxfValueKind(static_cast<int>(code)) == DxfValueKind::kInvalid)
      return fail(codeLine, Acad::eInvalidDxfCode, L"%d is not a group code", static_cast<int>(code));
    if (!nextLine(value))
      return fail(codeLine, Acad::eEndOfFile, L"the file ends after group code %d: its value is missing",
                  static_cast<int>(code));
    lastLine_ = line;
    if (code == 999) {  // a comment
      commentsAt_.push_back(groups_.size());
      continue;
    }
    const auto off = static_cast<std::uint64_t>(value.data() - bytes_.data());
    if (off >> kGroupOffsetBits || value.size() > UINT32_MAX)
      return fail(codeLine, Acad::eOutOfMemory, L"the file is too large to read");
    ZeroValue zero = ZeroValue::kOther;
    if (code == 0) {
      const std::string_view what = trimDxfBlanks(value);
      zero = what.empty()          ? ZeroValue::kEmpty
             : what == "SECTION" ? ZeroValue::kSection
             : what == "ENDSEC"  ? ZeroValue::kEndSec
             : what == "EOF"     ? ZeroValue::kEof
                                 : ZeroValue::kOther;
    }
    Group& added = groups_.emplace_back();
    added.offLow = static_cast<std::uint32_t>(off);
    added.len = static_cast<std::uint32_t>(value.size());
    added.code = static_cast<std::int16_t>(code);
    added.offHigh = static_cast<std::uint16_t>(off >> 32) & 0x1FFF;
    added.zero = static_cast<std::uint16_t>(zero) & 0x7;
    if (zero == ZeroValue::kEof) {
      // What follows the end (another program's trailer, a second copy,
      // rubbish) is no part of the drawing.
      const std::string_view rest = bytes_.substr(std::min(pos, bytes_.size()));
      if (rest.find_first_not_of(" \t\r\n\x1a") != std::string_view::npos)
        note(format(L"what follows 0 EOF (from line %d) is ignored", line + 1));
      return true;
    }
  }
  lastLine_ = line;
  return true;
}

// ---- the version and code page --------------------------------------------------------------
bool Reader::readVersion() {
  std::wstring codePage;
  auto scan = [&](const Section& sec) {
    for (std::size_t i = sec.begin; i + 1 < sec.end; ++i) {
      if (groups_[i].code != 9) continue;
      const std::string_view name = trimDxfBlanks(value(groups_[i]));
      if (name == "$ACADVER") version_ = decode(trimDxfBlanks(value(groups_[i + 1])));
      if (name == "$DWGCODEPAGE") codePage = decode(trimDxfBlanks(value(groups_[i + 1])));
    }
  };
  if (header_.present) scan(header_);
  for (const Section& sec : strayHeader_) scan(sec);
  // From R2007 (AC1021) on text is UTF-8 whatever the header says; before,
  // it is in the declared code page unless the whole file is valid UTF-8.
  if (version_ >= L"AC1021" && version_.size() == 6) return true;
  if (!codePage.empty() && !codePage_.open(codePage))
    note(format(L"code page %s is not known: text is read as Windows-1252", codePage.c_str()));
  return true;
}

// ---- pass 2: sections and records ----------------------------------------------------------
bool Reader::splitSections() {
  std::size_t i = 0;
  const std::size_t n = groups_.size();
  while (true) {
    if (i >= n) return fail(lastLine_, Acad::eEndOfFile, L"the file ends without 0 EOF");
    const Group& g = groups_[i];
    const std::string_view what = trimDxfBlanks(value(g));
    // Header variables outside the HEADER section (before the first
    // section or after its ENDSEC, as some programs write them) are read
    // with the header's.
    if (g.code == 9 && what.size() > 1 && what.front() == '$') {
      std::size_t k = i;
      while (k < n && groups_[k].code != 0) ++k;
      strayHeader_.push_back({i, k, lineOf(g), true});
      note(format(L"header variables outside the HEADER section (line %d) are read as header variables", lineOf(g)));
      i = k;
      continue;
    }
    if (g.code != 0)
      return fail(lineOf(g), Acad::eBadDxfSequence, L"0 SECTION expected, found group %d", g.code);
    if (what == "EOF") return true;
    if (what == "ENDSEC" && !strayHeader_.empty() && strayHeader_.back().end == i) {
      ++i;  // the end of a section that held only those variables
      continue;
    }
    if (what != "SECTION")
      return fail(lineOf(g), Acad::eBadDxfSequence, L"0 SECTION or 0 EOF expected, found 0 %s", quote(what).c_str());
    if (i + 1 >= n || groups_[i + 1].code != 2)
      return fail(i + 1 < n ? lineOf(groups_[i + 1]) : lastLine_, Acad::eBadDxfSequence,
                  L"group 2 with the section name expected after 0 SECTION");
    const std::string_view name = trimDxfBlanks(value(groups_[i + 1]));
    const std::size_t body = i + 2;
    std::size_t k = body;
    auto endsSection = [](const Group& at) {
      const ZeroValue z = at.zeroValue();
      return at.code == 0 && (z == ZeroValue::kEndSec || z == ZeroValue::kSection || z == ZeroValue::kEof);
    };
    while (k < n && !endsSection(groups_[k])) ++k;
    if (k >= n)
      return fail(lastLine_, Acad::eEndOfFile, L"the file ends inside section %s: 0 ENDSEC expected",
                  quote(name).c_str());
    if (groups_[k].zeroValue() != ZeroValue::kEndSec)
      return fail(lineOf(groups_[k]), Acad::eBadDxfSequence, L"0 ENDSEC of section %s expected, found 0 %s",
                  quote(name).c_str(), quote(trimDxfBlanks(value(groups_[k]))).c_str());
    Section* s = nullptr;
    if (name == "HEADER") s = &header_;
    else if (name == "CLASSES") s = &classes_;
    else if (name == "TABLES") s = &tables_;
    else if (name == "BLOCKS") s = &blocks_;
    else if (name == "ENTITIES") s = &entities_;
    else if (name == "OBJECTS") s = &objects_;
    else if (name != "THUMBNAILIMAGE") {
      // A section of a newer version or another program (ACDSDATA, ...):
      // kept as it came and written back.
      otherSections_.push_back({body, k, lineOf(groups_[i + 1]), true});
    }
    if (s) {
      if (s->present) return fail(lineOf(groups_[i + 1]), Acad::eBadDxfSequence, L"section %s comes twice", quote(name).c_str());
      *s = {body, k, lineOf(groups_[i + 1]), true};
    }
    i = k + 1;
  }
}

bool Reader::splitRecords(std::size_t begin, std::size_t end, std::vector<Record>& out) {
  if (begin < end && groups_[begin].code != 0)
    return fail(lineOf(groups_[begin]), Acad::eBadDxfSequence, L"group 0 expected, found group %d", groups_[begin].code);
  std::size_t start = begin;
  for (std::size_t i = begin; i <= end; ++i) {
    if (i < end && groups_[i].code == 0 && groups_[i].zeroValue() == ZeroValue::kEmpty)
      return fail(lineOf(groups_[i]) + 1, Acad::eBadDxfSequence, L"a record type expected after group 0");
    if (i == begin) continue;
    if (i == end || groups_[i].code == 0) {
      if (start < end) out.push_back({start, i});
      start = i;
    }
  }
  return true;
}

// ---- pass 3: handles and block parts --------------------------------------------------------
namespace {
// A handle written as plain hexadecimal digits (the usual form), without
// decoding the text first.
bool plainHandle(std::string_view text, Adesk::UInt64& h) {
  text = trimDxfBlanks(text);
  if (text.empty() || text.size() > 16) return false;
  h = 0;
  for (const char c : text) {
    int d = 0;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    h = (h << 4) | static_cast<Adesk::UInt64>(d);
  }
  return true;
}
}  // namespace

bool Reader::groupHandle(const Group& g, Adesk::UInt64& h) const {
  if (plainHandle(value(g), h)) return true;
  AcDbHandle parsed;
  const std::wstring text = decode(trimDxfBlanks(value(g)));
  if (!parseHandle(text.c_str(), parsed)) return false;
  h = parsed.value();
  return true;
}

Adesk::UInt64 Reader::mapHandle(Adesk::UInt64 h) const {
  if (renumbered_.empty()) return h;
  const auto it = renumbered_.find(h);
  return it == renumbered_.end() ? h : it->second;
}

bool Reader::prescan() {
  // The largest handle the file names, by an object (5, 105) or a pointer.
  Adesk::UInt64 maxHandle = 0;
  const Section* const sections[] = {&classes_, &tables_, &blocks_, &entities_, &objects_};
  for (const Section* s : sections) {
    if (!s->present) continue;
    bool dimstyle = false;
    for (std::size_t i = s->begin; i < s->end; ++i) {
      const Group& g = groups_[i];
      if (g.code == 0) dimstyle = s == &tables_ && trimDxfBlanks(value(g)) == "DIMSTYLE";
      const DxfValueKind kind = dxfValueKind(g.code);
      if (kind != DxfValueKind::kPointer && !isHandleGroup(g.code, dimstyle)) continue;
      Adesk::UInt64 h = 0;
      if (!groupHandle(g, h) || (kind == DxfValueKind::kHandle && h == 0)) {
        if (kind == DxfValueKind::kPointer) continue;  // its conversion names the fault
        if (trimDxfBlanks(value(g)).empty()) continue;  // no handle: the object gets one
        return fail(lineOf(g) + 1, Acad::eBadDxfSequence, L"a handle (1 to 16 hexadecimal digits, not 0) expected, found %s",
                    quote(value(g)).c_str());
      }
      if (h > maxHandle) maxHandle = h;
    }
  }
  // A file whose handles leave too few above them for new objects is
  // renumbered: every handle it names, in increasing order, becomes 1, 2,
  // ... (so their order stays), before anything is read.
  Adesk::UInt64 seed = maxHandle + 1;
  if (maxHandle > kMaxHandle - kHandleRoom) {
    std::vector<Adesk::UInt64> all;
    for (const Section* s : sections) {
      if (!s->present) continue;
      bool dimstyle = false;
      for (std::size_t i = s->begin; i < s->end; ++i) {
        const DxfValueKind kind = dxfValueKind(groups_[i].code);
        if (groups_[i].code == 0) dimstyle = s == &tables_ && trimDxfBlanks(value(groups_[i])) == "DIMSTYLE";
        Adesk::UInt64 h = 0;
        if ((isHandleGroup(groups_[i].code, dimstyle) || kind == DxfValueKind::kPointer) && groupHandle(groups_[i], h) && h)
          all.push_back(h);
      }
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    renumbered_.reserve(all.size());
    for (std::size_t k = 0; k < all.size(); ++k) renumbered_[all[k]] = k + 1;
    seed = all.size() + 1;
    note(format(L"the drawing's handles reach %s, leaving no room for new objects: they are renumbered from 1",
                AcDbHandle(maxHandle).text().c_str()));
  } else if (header_.present) {
    // The file's seed, unless it is lower or leaves no room (then new
    // handles follow the largest one).
    for (std::size_t i = header_.begin; i + 1 < header_.end; ++i) {
      if (groups_[i].code == 9 && trimDxfBlanks(value(groups_[i])) == "$HANDSEED" && groups_[i + 1].code == 5) {
        Adesk::UInt64 h = 0;
        if (!groupHandle(groups_[i + 1], h))
          return fail(lineOf(groups_[i + 1]) + 1, Acad::eBadDxfSequence, L"$HANDSEED: a handle expected, found %s",
                      quote(value(groups_[i + 1])).c_str());
        if (h > seed && h <= kMaxHandle - kHandleRoom) seed = h;
      }
    }
  }
  db->setHandseed(AcDbHandle(seed));

  if (!blocks_.present) return true;
  std::vector<Record> recs;
  if (!splitRecords(blocks_.begin, blocks_.end, recs)) return false;
  Adesk::UInt64 begin = 0, owner = 0;
  std::wstring name;
  for (const Record& r : recs) {
    const std::wstring type = recordName(r);
    if (type != L"BLOCK" && type != L"ENDBLK") continue;
    Adesk::UInt64 handle = 0, own = 0;
    std::wstring blockName;
    int depth = 0;
    // The name is the block's own group 2, after the entity section (as
    // readBlocks takes it): a 2 among the entity's groups names nothing.
    // A record without markers (R12) has no entity section.
    bool inEntity = false;
    for (std::size_t i = r.begin + 1; i < r.end && !inEntity; ++i) inEntity = groups_[i].code == 100;
    for (std::size_t i = r.begin + 1; i < r.end; ++i) {
      const Group& g = groups_[i];
      const std::wstring text = decode(trimDxfBlanks(value(g)));
      AcDbHandle h;
      if (g.code == 100) inEntity = text == L"AcDbEntity";
      if (g.code == 102) depth = text == L"}" ? 0 : 1;
      else if (g.code == 5 && handle == 0 && parseHandle(text.c_str(), h)) handle = mapHandle(h.value());
      else if (g.code == 330 && depth == 0 && own == 0 && parseHandle(text.c_str(), h)) own = mapHandle(h.value());
      else if (g.code == 2 && !inEntity && blockName.empty()) blockName = decode(value(g));
    }
    if (type == L"BLOCK") {
      begin = handle;
      owner = own;
      name = blockName;
      blockNames_.push_back(blockName);
    } else {
      const BlockParts parts{begin, handle};
      if (owner) partsByOwner_[owner] = parts;
      if (!name.empty()) partsByName_[toUpper(name)] = parts;
      begin = owner = 0;
      name.clear();
    }
  }
  return true;
}

// ---- groups to items ----------------------------------------------------------------------
bool Reader::convert(std::size_t begin, std::size_t end, DxfItems& items, std::vector<int>& lines, bool dimstyle) {
  const std::int64_t serial = db->serialNumber();
  for (std::size_t i = begin; i < end; ++i) {
    const Group& g = groups_[i];
    const int valueLine = lineOf(g) + 1;
    // Made in place; a group that makes no item takes it back.
    DxfItem& it = items.emplace_back();
    it.code = g.code;
    auto number = [&](double& v) {
      if (parseDxfReal(value(g), v)) return true;
      return fail(valueLine, Acad::eBadDxfSequence, L"group %d expects a number, found %s", g.code,
                  quote(value(g)).c_str());
    };
    DxfValueKind kind = dxfValueKind(g.code);
    if (kind == DxfValueKind::kHandle && !isHandleGroup(g.code, dimstyle)) kind = DxfValueKind::kString;
    switch (kind) {
      case DxfValueKind::kString:
        it.kind = RbKind::kString;
        it.text = decode(value(g));
        if (g.code == 1005 && !renumbered_.empty()) it.text = mappedHandleText(it.text);
        break;
      case DxfValueKind::kHandle: {
        AcDbHandle h;
        it.kind = RbKind::kString;
        Adesk::UInt64 plain = 0;
        if (plainHandle(value(g), plain) && plain != 0) {  // the usual form: no text to decode
          it.text = AcDbHandle(mapHandle(plain)).text();
          break;
        }
        it.text = decode(trimDxfBlanks(value(g)));
        if (it.text.empty()) {
          // An empty handle (as some programs write): the object gets a new one.
          note(L"records with an empty handle get new handles");
          items.pop_back();
          continue;
        }
        if (!parseHandle(it.text.c_str(), h) || h.isNull())
          return fail(valueLine, Acad::eBadDxfSequence,
                      L"a handle (1 to 16 hexadecimal digits, not 0) expected, found %s", quote(value(g)).c_str());
        it.text = AcDbHandle(mapHandle(h.value())).text();
        break;
      }
      case DxfValueKind::kPointer: {
        Adesk::UInt64 plain = 0;
        if (plainHandle(value(g), plain)) {  // the usual form: no text to decode
          it.kind = RbKind::kName;
          it.id = AcDbObjectId::fromParts(serial, mapHandle(plain));
          break;
        }
        AcDbHandle h;
        const std::wstring text = decode(trimDxfBlanks(value(g)));
        if (!parseHandle(text.c_str(), h)) {
          // A name where a handle belongs (340 "Standard", as one program
          // writes): it points to nothing, so it is left out.
          note(L"pointer", format(L"pointer groups that hold no handle (first group %d %s at line %d) are left out",
                                  g.code, quote(value(g)).c_str(), valueLine));
          items.pop_back();
          continue;
        }
        it.kind = RbKind::kName;
        it.id = AcDbObjectId::fromParts(serial, mapHandle(h.value()));
        break;
      }
      case DxfValueKind::kBinary: {
        const std::string_view hex = trimDxfBlanks(value(g));
        auto digit = [](char c) {
          if (c >= '0' && c <= '9') return c - '0';
          if (c >= 'a' && c <= 'f') return c - 'a' + 10;
          if (c >= 'A' && c <= 'F') return c - 'A' + 10;
          return -1;
        };
        it.kind = RbKind::kBinary;
        bool ok = hex.size() % 2 == 0;
        for (std::size_t k = 0; ok && k < hex.size(); k += 2) {
          const int hi = digit(hex[k]), lo = digit(hex[k + 1]);
          ok = hi >= 0 && lo >= 0;
          if (ok) it.binary.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        if (!ok)
          return fail(valueLine, Acad::eBadDxfSequence, L"group %d expects hexadecimal bytes, found %s", g.code,
                      quote(value(g)).c_str());
        break;
      }
      case DxfValueKind::kReal:
      case DxfValueKind::kPointY:  // a Y or Z with no X before it: a plain number
      case DxfValueKind::kPointZ:
        it.kind = RbKind::kReal;
        if (!number(it.real)) return false;
        break;
      case DxfValueKind::kInt16:
      case DxfValueKind::kInt32:
      case DxfValueKind::kInt64: {
        std::int64_t v = 0, low = 0, high = 0;
        groupCodeIntRange(g.code, low, high);
        double real = 0.0;
        bool ok = parseDxfInt(value(g), v);
        if (!ok && parseDxfReal(value(g), real) && real == std::trunc(real) && std::fabs(real) < 9.0e18) {
          // A whole number written as a real ("1.0").
          v = static_cast<std::int64_t>(real);
          ok = true;
          note(L"real", format(L"whole numbers written as reals (first %s at line %d) are read as whole numbers",
                               quote(value(g)).c_str(), valueLine));
        }
        if (!ok || v < low || v > high)
          return fail(valueLine, Acad::eBadDxfSequence, L"group %d expects a whole number from %lld to %lld, found %s",
                      g.code, static_cast<long long>(low), static_cast<long long>(high), quote(value(g)).c_str());
        it.kind = rbKind(g.code);
        it.integer = v;
        break;
      }
      case DxfValueKind::kPointX: {
        it.kind = RbKind::kPoint;
        double x = 0.0, y = 0.0, z = 0.0;
        if (!number(x)) return false;
        if (i + 1 >= end || groups_[i + 1].code != g.code + 10) {
          const int at = i + 1 < end ? lineOf(groups_[i + 1]) : lineOf(g);
          return i + 1 < end ? fail(at, Acad::eBadDxfSequence, L"group %d (the Y of group %d) expected, found group %d",
                                    g.code + 10, g.code, groups_[i + 1].code)
                             : fail(at, Acad::eBadDxfSequence, L"group %d (the Y of group %d) expected", g.code + 10,
                                    g.code);
        }
        ++i;
        {
          const Group& gy = groups_[i];
          if (!parseDxfReal(value(gy), y))
            return fail(lineOf(gy) + 1, Acad::eBadDxfSequence, L"group %d expects a number, found %s", gy.code,
                        quote(value(gy)).c_str());
        }
        it.flat = true;
        if (i + 1 < end && groups_[i + 1].code == g.code + 20 && dxfValueKind(g.code + 20) == DxfValueKind::kPointZ) {
          ++i;
          const Group& gz = groups_[i];
          if (!parseDxfReal(value(gz), z))
            return fail(lineOf(gz) + 1, Acad::eBadDxfSequence, L"group %d expects a number, found %s", gz.code,
                        quote(value(gz)).c_str());
          it.flat = false;
        }
        it.point.set(x, y, z);
        break;
      }
      case DxfValueKind::kComment:
        items.pop_back();
        continue;
      case DxfValueKind::kInvalid:
        return fail(lineOf(g), Acad::eInvalidDxfCode, L"%d is not a group code", g.code);
    }
    lines.push_back(valueLine - 1);
  }
  return true;
}

bool Reader::recordItems(const Record& r, RecordItems& out) {
  out.name = recordName(r);
  out.line = lineOf(groups_[r.begin]);
  out.items.clear();
  out.lines.clear();
  out.handle = 0;
  // A DIMSTYLE record of the DIMSTYLE table (elsewhere a record of that
  // name is kept as a proxy, whose group 5 is its handle).
  const bool dimstyle = readingTables_ && out.name == L"DIMSTYLE";
  if (!convert(r.begin + 1, r.end, out.items, out.lines, dimstyle)) return false;
  for (std::size_t i = 0; i < out.items.size(); ++i) {
    const DxfItem& it = out.items[i];
    if (it.code == 100) break;
    if (it.code == 105 || (it.code == 5 && !dimstyle)) {
      out.handle = AcDbHandle(it.text.c_str()).value();
      out.handleLine = out.lines[i] + 1;
      break;
    }
  }
  return true;
}

// ---- objects -----------------------------------------------------------------------------
bool Reader::place(AcDbObject* obj, const RecordItems& rec, AcDbObjectId& id) {
  if (!rec.handle)
    note(L"nohandle", format(L"records without a handle get new handles (first %s at line %d)", rec.name.c_str(), rec.line));
  Acad::ErrorStatus es =
      rec.handle ? db->addAcDbObjectWithHandle(id, obj, AcDbHandle(rec.handle)) : db->addAcDbObject(id, obj);
  if (es == Acad::eDuplicateKey) {
    // A handle another object has (some programs give every entity the
    // same one): this object gets a new handle.
    note(L"duplicate", format(L"records whose handle another object has (first %s at line %d) get new handles",
                              AcDbHandle(rec.handle).text().c_str(), rec.handleLine));
    es = db->addAcDbObject(id, obj);
  }
  if (es != Acad::eOk) {
    delete obj;
    if (es == Acad::eDuplicateKey)
      return fail(rec.handleLine, Acad::eDuplicateKey, L"handle %s is used by another object",
                  AcDbHandle(rec.handle).text().c_str());
    return fail(rec.line, es, L"%s cannot be added (%s)", rec.name.c_str(), acadErrorStatusText(es));
  }
  open_.push_back(obj);
  return true;
}

void Reader::gatherEntityGroups(const AcDbObject* obj, RecordItems& rec) {
  if (!AcDbEntity::cast(obj) || AcDbProxyEntity::cast(obj)) return;
  DxfItems& items = rec.items;
  std::size_t entityEnd = items.size();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].code == 100 && items[i].text == L"AcDbEntity") {
      entityEnd = i + 1;
      break;
    }
  if (entityEnd == items.size()) return;  // no entity section (no markers: filed with markers optional)
  std::vector<int> present;
  while (entityEnd < items.size() && items[entityEnd].code != 100 && items[entityEnd].code != 1001 &&
         items[entityEnd].code != -3)
    present.push_back(items[entityEnd++].code);
  // First the candidates (a common code after another marker, outside 102
  // groups), without looking anything up: most records have none.
  std::vector<std::pair<std::size_t, std::size_t>> candidates;  // item, the index of its marker
  std::size_t marker = 0;
  int depth = 0;
  for (std::size_t i = entityEnd; i < items.size(); ++i) {
    const DxfItem& it = items[i];
    if (it.code == 1001 || it.code == -3 || it.code == 101) break;  // xdata, an embedded object
    if (it.code == 102) depth = it.text == L"}" ? 0 : 1;
    else if (it.code == 100) marker = i;
    else if (!depth && marker && isEntitySectionCode(it.code)) candidates.emplace_back(i, marker);
  }
  std::vector<std::size_t> moved;
  for (const auto& [i, m] : candidates) {
    // Only in a section whose codes are known, and not one of its own.
    const std::pair<const AcRxClass*, std::wstring> key{obj->isA(), items[m].text};
    auto known = sectionCodes_.find(key);
    if (known == sectionCodes_.end()) known = sectionCodes_.emplace(key, sectionCodes(obj->isA(), items[m].text.c_str())).first;
    const std::vector<int>& own = known->second;
    const int code = items[i].code;
    if (own.empty() || std::find(own.begin(), own.end(), code) != own.end()) continue;
    if (std::find(present.begin(), present.end(), code) != present.end()) continue;
    present.push_back(code);
    moved.push_back(i);
  }
  if (moved.empty()) return;
  note(L"common", format(L"common entity groups written after the class's subclass marker (first group %d of %s at line "
                         L"%d) are read as the entity's",
                         items[moved[0]].code, rec.name.c_str(), rec.lines[moved[0]]));
  // Each moved item goes to the end of the entity section, in file order.
  for (std::size_t k = 0; k < moved.size(); ++k) {
    const std::size_t from = moved[k];
    const std::size_t to = entityEnd + k;
    std::rotate(items.begin() + static_cast<std::ptrdiff_t>(to), items.begin() + static_cast<std::ptrdiff_t>(from),
                items.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    std::rotate(rec.lines.begin() + static_cast<std::ptrdiff_t>(to), rec.lines.begin() + static_cast<std::ptrdiff_t>(from),
                rec.lines.begin() + static_cast<std::ptrdiff_t>(from) + 1);
  }
}

AcDbObjectId Reader::makeMissingRecord(int kind, const std::wstring& name) {
  const auto k = static_cast<AcDb::SymbolTableKind>(kind);
  // Layers, linetypes and text and dimension styles an entity names; a
  // block an INSERT names stays an error (its entities are not there).
  if (k != AcDb::kLayerTable && k != AcDb::kLinetypeTable && k != AcDb::kTextStyleTable && k != AcDb::kDimStyleTable)
    return AcDbObjectId();
  const AcDbObjectId id = ensureRecord(k, name);
  if (!id.isNull()) note(format(L"%s record %s, which the drawing names but lacks, is made", symbolTable(k).dxfName, name.c_str()));
  return id;
}

bool Reader::fileIn(AcDbObject* obj, RecordItems& rec) {
  gatherEntityGroups(obj, rec);
  bool markerless = std::none_of(rec.items.begin(), rec.items.end(), [](const DxfItem& it) { return it.code == 100; });
  if (markerless && AcDbDimStyleTableRecord::cast(obj)) {
    // Its group 5 is the arrow block's name, not the head's handle: the
    // markers keep it in the record's own section.
    std::size_t head = 0;
    while (head < rec.items.size() && (rec.items[head].code == 105 || rec.items[head].code == 330)) ++head;
    rec.items.insert(rec.items.begin() + static_cast<std::ptrdiff_t>(head),
                     {DxfItem::ofString(100, L"AcDbSymbolTableRecord"), DxfItem::ofString(100, L"AcDbDimStyleTableRecord")});
    rec.lines.insert(rec.lines.begin() + static_cast<std::ptrdiff_t>(head), 2, rec.line);
    markerless = false;
  }
  AcDbDxfFiler filer(std::move(rec.items), AcDb::kFileFiler, db.get());
  // A record without markers (R12 and before, or a program that writes
  // none) is filed as a list without them is.
  filer.setMarkersOptional(markerless);
  filer.setRecordMaker([this](int kind, const std::wstring& name) { return makeMissingRecord(kind, name); });
  ObjectAccess::beginFiling(obj);
  obj->dxfIn(&filer);
  ObjectAccess::endFiling(obj);
  rec.items = filer.takeItems();  // back to the record, to be used again
  if (filer.filerStatus() == Acad::eOk) return true;
  const std::wstring why = filer.errorMessage().empty() ? std::wstring(acadErrorStatusText(filer.filerStatus()))
                                                        : filer.errorMessage();
  return fail(rec.line, filer.filerStatus(), L"%s %s: %s", rec.name.c_str(), obj->handle().text().c_str(), why.c_str());
}

const AcRxClass* Reader::classOf(const std::wstring& name) const {
  auto known = classByName_.find(name);
  if (known == classByName_.end()) known = classByName_.emplace(name, classByDxfName(name.c_str())).first;
  return known->second;
}

// A DIMENSION of a kind other than ordinate (type 6 in the low bits of 70)
// is kept as it came.
static bool isOtherDimension(std::wstring_view name, const DxfItems* items) {
  if (name != L"DIMENSION" || items == nullptr) return false;
  for (const DxfItem& it : *items) {
    if (it.code == 70) return (it.integer & 7) != 6;
  }
  return true;
}

AcDbEntity* Reader::makeEntity(const std::wstring& name, const DxfItems* items) const {
  AcDbEntity* ent = nullptr;
  const AcRxClass* cls = classOf(name);
  // Classes are found by name in any case, so these names are compared in
  // any case too: a "BLOcK" among a block's entities is no block head, and
  // is kept as it came (a BLOCK made of it would end the block at the next
  // reading).
  const std::wstring_view n = name;
  const auto is = [&](const wchar_t* s) { return equalsNoCase(n, s); };
  const bool structural = is(L"BLOCK") || is(L"ENDBLK") || is(L"SEQEND") || is(L"VERTEX") || is(L"POLYLINE") ||
                          isOtherDimension(n, items);
  if (cls && !structural && cls->isDerivedFrom(AcDbEntity::desc())) ent = AcDbEntity::cast(cls->create());
  if (auto* proxy = AcDbProxyEntity::cast(ent)) {
    delete proxy;
    ent = nullptr;
  }
  if (!ent) {
    auto* proxy = new AcDbProxyEntity();
    proxy->setOriginalNames(name, classNameOf(name));
    ent = proxy;
  }
  return ent;
}

AcDbObject* Reader::makeObject(const std::wstring& name) const {
  AcDbObject* obj = nullptr;
  const AcRxClass* cls = classOf(name);
  if (cls && !cls->isDerivedFrom(AcDbEntity::desc()) && !cls->isDerivedFrom(AcDbSymbolTableRecord::desc()))
    obj = AcDbObject::cast(cls->create());
  if (auto* proxy = AcDbProxyObject::cast(obj)) {
    delete proxy;
    obj = nullptr;
  }
  if (!obj) {
    auto* proxy = new AcDbProxyObject();
    proxy->setOriginalNames(name, classNameOf(name));
    obj = proxy;
  }
  return obj;
}

AcDbObjectId Reader::reserveHandle() {
  const AcDbHandle h = db->handseed();
  db->setHandseed(AcDbHandle(h.value() + 1));
  return AcDbObjectId::fromParts(db->serialNumber(), h.value());
}

bool Reader::appendTo(AcDbBlockTableRecord* block, AcDbEntity* ent, const RecordItems& rec) {
  ObjectAccess::setOwner(ent, AcDbObjectId());
  AcDbObjectId id;
  ObjectAccess::beginFiling(ent);
  const Acad::ErrorStatus es = block->appendAcDbEntity(id, ent);
  ObjectAccess::endFiling(ent);
  if (es == Acad::eSelfReference)
    return fail(rec.line, es, L"%s %s: block %s inserts itself", rec.name.c_str(), ent->handle().text().c_str(),
                block->name().c_str());
  if (es != Acad::eOk)
    return fail(rec.line, es, L"%s %s cannot be added to block %s (%s)", rec.name.c_str(),
                ent->handle().text().c_str(), block->name().c_str(), acadErrorStatusText(es));
  entityLines_.emplace_back(ent->handle().value(), rec.line);
  return true;
}

// One entity and the parts that follow it (POLYLINE: VERTEX ... SEQEND;
// INSERT with 66 1: ATTRIB ... SEQEND). block null: model or paper space by
// the entity's owner and 67 group.
bool Reader::readEntity(const std::vector<Record>& recs, std::size_t& r, AcDbBlockTableRecord* block) {
  RecordItems& rec = entity_;  // one for every entity: its vectors are allocated once
  if (!recordItems(recs[r], rec)) return false;
  // Compared as views: lengths first, so most names are told apart at once.
  const std::wstring_view name = rec.name;
  if (name == L"VERTEX" || name == L"SEQEND" || name == L"ATTRIB")
    return fail(rec.line, Acad::eBadDxfSequence, L"%s without a POLYLINE or INSERT before it", rec.name.c_str());
  if (name == L"BLOCK" || name == L"ENDBLK" || name == L"EOF" || name == L"SECTION")
    return fail(rec.line, Acad::eBadDxfSequence, L"an entity expected, found 0 %s", rec.name.c_str());

  const bool insert = name == L"INSERT", polyline = name == L"POLYLINE";
  bool hasParts = polyline;
  bool paper = false, twoD = false, markers = false;
  std::int64_t plineFlags = 0;
  int markersSeen = 0;
  for (const DxfItem& it : rec.items) {
    if (it.code == 100) ++markersSeen;
    if (it.code == 66 && insert) hasParts = it.integer == 1;
    // The paper-space flag is a group of the entity's common section: a 67
    // past the class's own marker (among a proxy's kept groups) is data.
    if (it.code == 67 && markersSeen < 2) paper = it.integer == 1;
    if (it.code == 70) plineFlags = it.integer;
    if (it.code == 100) markers = true;
    if (it.code == 100 && polyline && it.text == L"AcDb2dPolyline") twoD = true;
  }
  // A multiple insert (rows and columns) files as an INSERT: its marker is
  // the block reference's, its counts and spacings stay with it.
  if (insert) {
    for (std::size_t i = 0; i < rec.items.size(); ++i) {
      DxfItem& it = rec.items[i];
      if (it.code == 1001 || it.code == -3) break;
      if (it.code == 100 && it.text == L"AcDbMInsertBlock") it.text = L"AcDbBlockReference";
      // A scale of 0 (as some programs write an unused Z scale) cannot
      // place the block: it is read as 1.
      if ((it.code == 41 || it.code == 42 || it.code == 43) && it.kind == RbKind::kReal && it.real == 0.0) {
        it.real = 1.0;
        note(L"scale0", format(L"INSERT scale factors of 0 (first group %d at line %d) are read as 1", it.code,
                               rec.lines[i] + 1));
      }
    }
  }
  // A POLYLINE without markers (R12) is 2D unless its flags say 3D
  // polyline (8), polygon mesh (16) or polyface mesh (64).
  if (!markers && (plineFlags & (8 | 16 | 64)) == 0) twoD = true;
  // The parts: their records and ids.
  std::vector<RecordItems> parts;
  std::vector<AcDbObjectId> partIds;
  std::size_t next = r + 1;
  if (hasParts) {
    const std::wstring partName = polyline ? L"VERTEX" : L"ATTRIB";
    while (true) {
      if (next >= recs.size())
        return fail(lineOf(groups_[recs[r].end - 1]), Acad::eBadDxfSequence, L"SEQEND expected after the %s records of %s at line %d",
                    partName.c_str(), rec.name.c_str(), rec.line);
      RecordItems part;
      if (!recordItems(recs[next], part)) return false;
      if (part.name != partName && part.name != L"SEQEND")
        return fail(part.line, Acad::eBadDxfSequence, L"%s or SEQEND expected after %s at line %d, found 0 %s",
                    partName.c_str(), rec.name.c_str(), rec.line, part.name.c_str());
      // A part whose handle another object has already (or another part of
      // this entity, or the entity itself) gets a new one.
      const bool taken = part.handle && (db->objectAt(part.handle) || part.handle == rec.handle ||
                                         std::any_of(partIds.begin(), partIds.end(), [&](const AcDbObjectId& p) {
                                           return p.handleValue() == part.handle;
                                         }));
      if (taken)
        note(L"duplicate", format(L"records whose handle another object has (first %s at line %d) get new handles",
                                  AcDbHandle(part.handle).text().c_str(), part.handleLine));
      if (!part.handle)
        note(L"nohandle", format(L"records without a handle get new handles (first %s at line %d)", part.name.c_str(),
                                 part.line));
      partIds.push_back(part.handle && !taken ? AcDbObjectId::fromParts(db->serialNumber(), part.handle) : reserveHandle());
      part.handle = partIds.back().handleValue();
      const bool end = part.name == L"SEQEND";
      parts.push_back(std::move(part));
      ++next;
      if (end) break;
    }
  }

  AcDbEntity* ent = nullptr;
  auto* pline = polyline && twoD ? new AcDb2dPolyline() : nullptr;
  if (pline) {
    ObjectAccess::setPolylineParts(pline, std::vector<AcDbObjectId>(partIds.begin(), partIds.end() - 1), partIds.back());
    ent = pline;
  } else {
    ent = makeEntity(rec.name, &rec.items);
  }
  AcDbObjectId id;
  if (!place(ent, rec, id)) return false;
  if (!fileIn(ent, rec)) return false;
  noteEntity(ent);
  if (!block) {
    if (modelSpace_.isNull()) {
      modelSpace_ = db->modelSpaceId();
      paperSpace_ = db->paperSpaceId();
    }
    paper = paper || ent->ownerId() == paperSpace_;
    block = AcDbBlockTableRecord::cast(db->objectAt((paper ? paperSpace_ : modelSpace_).handleValue()));
  }
  if (!appendTo(block, ent, rec)) return false;

  for (RecordItems& part : parts) {
    AcDbEntity* p = nullptr;
    if (part.name == L"SEQEND") p = new AcDbSequenceEnd();
    else if (pline) p = new AcDb2dVertex();
    else p = makeEntity(part.name, &part.items);
    AcDbObjectId pid;
    if (!place(p, part, pid)) return false;
    if (!fileIn(p, part)) return false;
    noteEntity(p);
    ObjectAccess::setOwner(p, id);
  }
  r = next;
  return true;
}

AcDbSymbolTable* Reader::table(AcDb::SymbolTableKind kind) const {
  return AcDbSymbolTable::cast(db->objectAt(db->symbolTableId(kind).handleValue()));
}

// ---- sections -----------------------------------------------------------------------------
bool Reader::readHeader() {
  header_in_ = std::make_unique<DxfHeaderIn>(HeaderVars());
  std::vector<const Section*> parts;
  if (header_.present) parts.push_back(&header_);
  for (const Section& s : strayHeader_) parts.push_back(&s);
  // In file order: a variable given twice takes its later value.
  std::sort(parts.begin(), parts.end(), [](const Section* a, const Section* b) { return a->begin < b->begin; });
  for (const Section* part : parts)
    if (!readHeaderVars(*part)) return false;
  return true;
}

bool Reader::readHeaderVars(const Section& sec) {
  std::size_t i = sec.begin;
  while (i < sec.end) {
    const Group& g = groups_[i];
    if (g.code != 9)
      return fail(lineOf(g), Acad::eBadDxfSequence, L"group 9 with a header variable's name expected, found group %d",
                  g.code);
    const std::string_view name = trimDxfBlanks(value(g));
    if (name.size() < 2 || name.front() != '$')
      return fail(lineOf(g) + 1, Acad::eBadDxfSequence, L"a header variable's name ($NAME) expected, found %s",
                  quote(value(g)).c_str());
    std::size_t k = i + 1;
    while (k < sec.end && groups_[k].code != 9) ++k;
    DxfHeaderVar var;
    var.name = toUpper(decode(name.substr(1)));
    var.line = lineOf(g);
    std::vector<int> lines;
    if (!convert(i + 1, k, var.items, lines)) return false;
    std::wstring why;
    // A variable the platform cannot take keeps the value a new drawing
    // has: a header variable does not make the drawing.
    if (!header_in_->take(var, why))
      note(format(L"line %d: %s; the variable keeps its usual value", lineOf(g), why.c_str()));
    i = k;
  }
  return true;
}

bool Reader::readClasses() {
  if (!classes_.present) return true;
  std::vector<Record> recs;
  if (!splitRecords(classes_.begin, classes_.end, recs)) return false;
  for (const Record& r : recs) {
    RecordItems rec;
    if (!recordItems(r, rec)) return false;
    if (rec.name != L"CLASS") return fail(rec.line, Acad::eBadDxfSequence, L"0 CLASS expected, found 0 %s", rec.name.c_str());
    std::wstring dxfName, className;
    for (const DxfItem& it : rec.items) {
      if (it.code == 1) dxfName = it.text;
      if (it.code == 2) className = it.text;
    }
    if (dxfName.empty()) {
      // It names no record: nothing can use it.
      note(format(L"a CLASS without its record name (line %d) is left out", rec.line));
      continue;
    }
    classNames_[toUpper(dxfName)] = className;
  }
  return true;
}

bool Reader::readTables() {
  if (!tables_.present) return true;
  readingTables_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{readingTables_};
  std::vector<Record> recs;
  if (!splitRecords(tables_.begin, tables_.end, recs)) return false;
  std::size_t r = 0;
  while (r < recs.size()) {
    RecordItems head;
    if (!recordItems(recs[r], head)) return false;
    if (head.name != L"TABLE")
      return fail(head.line, Acad::eBadDxfSequence, L"0 TABLE expected, found 0 %s", head.name.c_str());
    // The table's name stands before its fields; the writer puts it there
    // again, so the table object does not keep it.
    std::wstring tableName;
    for (auto it = head.items.begin(); it != head.items.end() && it->code != 100; ++it)
      if (it->code == 2) {
        tableName = it->text;
        head.lines.erase(head.lines.begin() + (it - head.items.begin()));
        head.items.erase(it);
        break;
      }
    const SymbolTableInfo* kind = symbolTableByDxfName(tableName);
    if (!kind)
      return fail(head.line, Acad::eBadDxfSequence, L"unknown table %s", tableName.empty() ? L"(no group 2)" : tableName.c_str());
    if (!db->symbolTableId(kind->kind).isNull())
      return fail(head.line, Acad::eBadDxfSequence, L"table %s comes twice", kind->dxfName);
    AcDbSymbolTable* t = newSymbolTable(kind->kind);
    AcDbObjectId tid;
    if (!place(t, head, tid)) return false;
    if (!fileIn(t, head)) return false;
    ObjectAccess::setOwner(t, AcDbObjectId());
    db->setSymbolTableId(kind->kind, tid);
    ++r;
    while (true) {
      if (r >= recs.size())
        return fail(lineOf(groups_[recs.back().end - 1]), Acad::eBadDxfSequence, L"0 ENDTAB of table %s expected",
                    kind->dxfName);
      RecordItems rec;
      if (!recordItems(recs[r], rec)) return false;
      ++r;
      if (rec.name == L"ENDTAB") break;
      if (rec.name == L"TABLE")
        return fail(rec.line, Acad::eBadDxfSequence, L"0 ENDTAB of table %s expected, found 0 TABLE", kind->dxfName);
      const AcRxClass* cls = t->recordClass();
      if (rec.name != cls->dxfName())
        return fail(rec.line, Acad::eBadDxfSequence, L"a %s record expected in table %s, found 0 %s", cls->dxfName(),
                    kind->dxfName, rec.name.c_str());
      auto* record = AcDbSymbolTableRecord::cast(cls->create());
      if (auto* btr = AcDbBlockTableRecord::cast(record)) {
        // The BLOCK and ENDBLK of the BLOCKS section keep their handles.
        std::wstring name;
        for (const DxfItem& it : rec.items)
          if (it.code == 2) {
            name = it.text;
            break;
          }
        auto byOwner = partsByOwner_.find(rec.handle);
        const BlockParts* parts = byOwner != partsByOwner_.end() ? &byOwner->second : nullptr;
        if (!parts) {
          auto byName = partsByName_.find(toUpper(name));
          if (byName != partsByName_.end()) parts = &byName->second;
        }
        if (parts && parts->begin && parts->end && partsTaken_.insert(parts->begin).second)
          ObjectAccess::setBlockEnds(btr, AcDbObjectId::fromParts(db->serialNumber(), parts->begin),
                                     AcDbObjectId::fromParts(db->serialNumber(), parts->end));
      }
      // The table it is added to is its owner: a record read without one
      // is judged alone (a second VPORT *Active is no clash with the first).
      for (std::size_t i = 0, depth = 0; i < rec.items.size() && rec.items[i].code != 100; ++i) {
        if (rec.items[i].code == 102) depth = rec.items[i].text == L"}" ? 0 : 1;
        if (rec.items[i].code == 330 && depth == 0) {
          rec.items.erase(rec.items.begin() + static_cast<std::ptrdiff_t>(i));
          rec.lines.erase(rec.lines.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
      AcDbObjectId rid;
      const int line = rec.line;
      const std::wstring recName = rec.name;
      if (!place(record, rec, rid)) return false;
      if (!fileIn(record, rec)) return false;
      ObjectAccess::setOwner(record, AcDbObjectId());
      Acad::ErrorStatus es = t->add(rid, record);
      if ((es == Acad::eInvalidSymbolTableName && kind->kind == AcDb::kTextStyleTable && record->name().empty()) ||
          (es == Acad::eDuplicateRecordName && kind->kind == AcDb::kVportTable)) {
        ObjectAccess::addRecordAsRead(t, record);
        es = Acad::eOk;
      }
      if (es == Acad::eDuplicateRecordName)
        return fail(line, es, L"%s %s: the table has a record of that name already", recName.c_str(), record->name().c_str());
      if (es != Acad::eOk)
        return fail(line, es, L"%s %s cannot be added to its table (%s)", recName.c_str(), record->name().c_str(),
                    acadErrorStatusText(es));
    }
  }
  return true;
}

// Whether obj (null: not made yet) can be block's BLOCK or ENDBLK object:
// one of that class that no other object owns.
bool Reader::ownPart(const AcDbBlockTableRecord* block, const AcDbObject* obj, const AcRxClass* cls) const {
  if (!obj) return true;
  return obj->isKindOf(cls) && (obj->ownerId().isNull() || obj->ownerId() == block->objectId());
}

void Reader::noteDuplicate(Adesk::UInt64 handle, int line) {
  note(L"duplicate", format(L"records whose handle another object has (first %s at line %d) get new handles",
                            AcDbHandle(handle).text().c_str(), line));
}

bool Reader::readBlocks() {
  if (!blocks_.present) return true;
  std::vector<Record> recs;
  if (!splitRecords(blocks_.begin, blocks_.end, recs)) return false;
  std::unordered_set<Adesk::UInt64> defined;
  std::size_t r = 0;
  while (r < recs.size()) {
    RecordItems rec;
    if (!recordItems(recs[r], rec)) return false;
    if (rec.name != L"BLOCK") return fail(rec.line, Acad::eBadDxfSequence, L"0 BLOCK expected, found 0 %s", rec.name.c_str());
    std::wstring name;
    AcGePoint3d origin;
    std::wstring comments;
    AcDbObjectId owner;
    // A record without markers (R12) has no entity section.
    bool inEntity = std::any_of(rec.items.begin(), rec.items.end(), [](const DxfItem& it) { return it.code == 100; });
    int depth = 0;
    // The first of each: the block's own groups lead its section; later
    // ones belong to groups the record brought besides.
    bool haveOrigin = false, haveComments = false;
    for (const DxfItem& it : rec.items) {
      if (it.code == 102) depth = it.text == L"}" ? 0 : 1;
      if (it.code == 330 && depth == 0 && owner.isNull()) owner = it.id;
      if (it.code == 100) inEntity = it.text == L"AcDbEntity";
      if (inEntity) continue;
      if (it.code == 2 && name.empty()) name = it.text;
      if (it.code == 10 && !haveOrigin) {
        origin = it.point;
        haveOrigin = true;
      }
      if (it.code == 4 && !haveComments) {
        comments = it.text;
        haveComments = true;
      }
    }
    auto* btr = AcDbBlockTableRecord::cast(db->objectAt(owner.handleValue()));
    if (!btr) btr = AcDbBlockTableRecord::cast(db->objectAt(findSymbol(db.get(), AcDb::kBlockTable, name).handleValue()));
    if (!btr) return fail(rec.line, Acad::eBadDxfSequence, L"BLOCK %s has no BLOCK_RECORD", name.c_str());
    if (!defined.insert(btr->handle().value()).second)
      return fail(rec.line, Acad::eBadDxfSequence, L"block %s is defined twice", btr->name().c_str());
    // BLOCK: the record's begin object, made now unless adding the record made it.
    AcDbObject* begin = db->objectAt(btr->blockBeginId().handleValue());
    if (!ownPart(btr, begin, AcDbBlockBegin::desc())) {
      // Its handle is another object's: the begin gets a new one.
      noteDuplicate(btr->blockBeginId().handleValue(), rec.line);
      ObjectAccess::setBlockEnds(btr, reserveHandle(), btr->blockEndId());
      begin = nullptr;
    }
    if (!begin) {
      begin = new AcDbBlockBegin();
      rec.handle = btr->blockBeginId().handleValue();
      AcDbObjectId bid;
      if (!place(begin, rec, bid)) return false;
    }
    if (!fileIn(begin, rec)) return false;
    ObjectAccess::setOwner(begin, btr->objectId());
    btr->setOrigin(origin);
    if (!comments.empty()) btr->setComments(comments.c_str());
    ++r;
    while (true) {
      if (r >= recs.size())
        return fail(lineOf(groups_[recs.back().end - 1]), Acad::eBadDxfSequence, L"0 ENDBLK of block %s expected",
                    btr->name().c_str());
      const std::wstring type = recordName(recs[r]);
      if (type == L"ENDBLK") break;
      if (type == L"BLOCK")
        return fail(lineOf(groups_[recs[r].begin]), Acad::eBadDxfSequence, L"0 ENDBLK of block %s expected, found 0 BLOCK",
                    btr->name().c_str());
      if (!readEntity(recs, r, btr)) return false;
    }
    RecordItems endRec;
    if (!recordItems(recs[r], endRec)) return false;
    AcDbObject* end = db->objectAt(btr->blockEndId().handleValue());
    if (!ownPart(btr, end, AcDbBlockEnd::desc())) {
      noteDuplicate(btr->blockEndId().handleValue(), endRec.line);
      ObjectAccess::setBlockEnds(btr, btr->blockBeginId(), reserveHandle());
      end = nullptr;
    }
    if (!end) {
      end = new AcDbBlockEnd();
      endRec.handle = btr->blockEndId().handleValue();
      AcDbObjectId eid;
      if (!place(end, endRec, eid)) return false;
    }
    if (!fileIn(end, endRec)) return false;
    ObjectAccess::setOwner(end, btr->objectId());
    ++r;
  }
  return true;
}

bool Reader::readEntities() {
  if (!entities_.present) return true;
  std::vector<Record> recs;
  if (!splitRecords(entities_.begin, entities_.end, recs)) return false;
  entityLines_.reserve(entityLines_.size() + recs.size());
  std::size_t r = 0;
  while (r < recs.size()) {
    if (!readEntity(recs, r, nullptr)) return false;
    if (r < recs.size()) releaseBefore(groups_[recs[r].begin].off());
  }
  return true;
}

std::string_view Reader::reread(std::uint64_t off, std::uint32_t len) const {
  std::string& text = reread_.emplace_back(len, '\0');
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(file_, text.data() + done, len - done, static_cast<off_t>(off + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file changed meanwhile: what is left reads as nothing
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

void Reader::releaseBefore(std::uint64_t offset) {
  constexpr std::uint64_t kStep = 8u << 20;  // give back 8 MiB at a time
  if (file_ < 0 || offset < released_ + kStep) return;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t end = offset / page * page;
  if (end <= released_) return;
  ::madvise(const_cast<char*>(bytes_.data()) + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

bool Reader::readObjects() {
  if (!objects_.present) return true;
  std::vector<Record> recs;
  if (!splitRecords(objects_.begin, objects_.end, recs)) return false;
  for (const Record& r : recs) {
    RecordItems rec;
    if (!recordItems(r, rec)) return false;
    AcDbObject* obj = makeObject(rec.name);
    AcDbObjectId id;
    if (!place(obj, rec, id)) return false;
    if (!fileIn(obj, rec)) return false;
    if (db->namedObjectsDictionaryId().isNull() && AcDbDictionary::cast(obj) && obj->ownerId().isNull())
      db->setNamedObjectsDictionaryId(id);
  }
  return true;
}

// ---- what a drawing needs -------------------------------------------------------------------
AcDbObjectId Reader::ensureRecord(AcDb::SymbolTableKind kind, const std::wstring& name) {
  AcDbObjectId id = findSymbol(db.get(), kind, name);
  if (!id.isNull()) return id;
  AcDbSymbolTable* t = table(kind);
  AcDbSymbolTableRecord* rec = nullptr;
  if (const RequiredRecord* required = requiredRecord(kind, name)) {
    rec = newRequiredRecord(*required, db.get());
  } else {
    rec = AcDbSymbolTableRecord::cast(t->recordClass()->create());
    rec->setName(name.c_str());
  }
  // A layer made here draws with the drawing's own continuous linetype (as
  // the file spells its name), so that a save names that record.
  if (auto* layer = AcDbLayerTableRecord::cast(rec)) {
    const AcDbObjectId continuous = findSymbol(db.get(), AcDb::kLinetypeTable, L"Continuous");
    if (!continuous.isNull()) layer->setLinetypeObjectId(continuous);
  }
  if (auto* btr = AcDbBlockTableRecord::cast(rec)) {
    auto parts = partsByName_.find(toUpper(name));
    if (parts != partsByName_.end() && parts->second.begin && parts->second.end &&
        partsTaken_.insert(parts->second.begin).second)
      ObjectAccess::setBlockEnds(btr, AcDbObjectId::fromParts(db->serialNumber(), parts->second.begin),
                                 AcDbObjectId::fromParts(db->serialNumber(), parts->second.end));
  }
  if (t->add(id, rec) != Acad::eOk) {
    delete rec;
    return AcDbObjectId();
  }
  open_.push_back(rec);
  return id;
}

bool Reader::ensureTables() {
  // What is made is named on one transcript line each: the tables, and the
  // records a drawing needs (a block record for each BLOCK without one).
  std::wstring tables, records;
  auto add = [](std::wstring& list, const std::wstring& name) { list += (list.empty() ? L"" : L", ") + name; };
  for (AcDb::SymbolTableKind kind : symbolTableMakingOrder()) {
    if (!db->symbolTableId(kind).isNull()) continue;
    add(tables, symbolTable(kind).dxfName);
    AcDbObjectId id;
    AcDbSymbolTable* t = newSymbolTable(kind);
    if (const Acad::ErrorStatus es = db->addAcDbObject(id, t); es != Acad::eOk) {
      delete t;
      return fail(0, es, L"the %s table cannot be added (%s)", symbolTable(kind).dxfName, acadErrorStatusText(es));
    }
    open_.push_back(t);
    db->setSymbolTableId(kind, id);
  }
  for (const RequiredRecord& required : requiredRecords()) {
    const bool had = !findSymbol(db.get(), required.kind, required.name).isNull();
    if (ensureRecord(required.kind, required.name).isNull())
      return fail(0, Acad::eInvalidInput, L"the %s record cannot be added", required.name);
    if (!had) add(records, std::wstring(symbolTable(required.kind).dxfName) + L" " + required.name);
  }
  for (const std::wstring& name : blockNames_) {
    if (name.empty()) continue;
    const bool had = !findSymbol(db.get(), AcDb::kBlockTable, name).isNull();
    if (ensureRecord(AcDb::kBlockTable, name).isNull())
      return fail(0, Acad::eInvalidSymbolTableName, L"block name %s is not valid", name.c_str());
    if (!had) add(records, L"BLOCK_RECORD " + name);
  }
  if (!tables.empty()) note(L"the tables the file lacks are made: " + tables);
  if (!records.empty()) note(L"the records a drawing needs and the file lacks are made: " + records);
  int line = 0;
  std::wstring why;
  if (!header_in_->finish(db.get(), line, why)) return fail(line, Acad::eBadDxfSequence, L"%s", why.c_str());
  db->setHeaderVars(header_in_->vars());
  return true;
}

bool Reader::ensureObjects() {
  if (db->namedObjectsDictionaryId().isNull()) {
    AcDbObjectId id;
    auto* nod = new AcDbDictionary();
    if (const Acad::ErrorStatus es = db->addAcDbObject(id, nod); es != Acad::eOk) {
      delete nod;
      return fail(0, es, L"the named-object dictionary cannot be added (%s)", acadErrorStatusText(es));
    }
    open_.push_back(nod);
    db->setNamedObjectsDictionaryId(id);
  }
  auto* nod = AcDbDictionary::cast(db->objectAt(db->namedObjectsDictionaryId().handleValue()));
  if (nod && !nod->has(L"ACAD_GROUP")) {
    auto* groups = new AcDbDictionary();
    AcDbObjectId gid;
    if (nod->setAt(L"ACAD_GROUP", groups, gid) != Acad::eOk) {
      delete groups;
      return fail(0, Acad::eInvalidInput, L"the group dictionary cannot be added");
    }
    open_.push_back(groups);
  }
  // Whether an object's owner is another object of the drawing: one that
  // names itself has none (the save, which follows owners, would leave it
  // out, and the next read would find the drawing without it).
  auto ownedByAnother = [&](const AcDbObject* obj) {
    const AcDbObject* owner = db->objectAt(obj->ownerId().handleValue());
    return owner && owner != obj;
  };
  // Whether a save writes obj by its owners: the chain of owners reaches
  // the named-object dictionary, a symbol table or record, or an entity
  // (what the writer starts from); an owner that names nothing or closes a
  // loop ends it unwritten.
  std::vector<const AcDbObject*> chain;
  auto ownersSaved = [&](const AcDbObject* obj) {
    chain.clear();
    for (; obj; obj = db->objectAt(obj->ownerId().handleValue())) {
      if (obj == nod || AcDbSymbolTable::cast(obj) || AcDbSymbolTableRecord::cast(obj) || AcDbEntity::cast(obj))
        return true;
      if (std::find(chain.begin(), chain.end(), obj) != chain.end()) return false;
      chain.push_back(obj);
    }
    return false;
  };
  // An object a dictionary lists whose owner is none (or names no object)
  // belongs to the dictionary; so does one that a dictionary kept as a
  // proxy (a dictionary class the platform lacks) lists under 350 or 360.
  // So does one whose owners a save would not write while the dictionary's
  // it would: the save would leave the object out and the dictionary's
  // entry with it.
  auto adopt = [&](const AcDbObjectId& entry, const AcDbObject* owner) {
    AcDbObject* obj = db->objectAt(entry.handleValue());
    if (!obj || obj == nod || obj == owner || AcDbSymbolTable::cast(obj) || AcDbEntity::cast(obj)) return;
    if (!ownedByAnother(obj) ||
        (obj->ownerId() != owner->objectId() && !ownersSaved(obj) && ownersSaved(owner)))
      ObjectAccess::setOwner(obj, owner->objectId());
  };
  const std::vector<Adesk::UInt64> handles = db->handles();
  for (Adesk::UInt64 h : handles) {
    if (entityKind(h)) continue;  // an entity is neither
    const AcDbObject* owner = db->objectAt(h);
    if (const auto* dict = AcDbDictionary::cast(owner)) {
      for (const auto& entry : dict->entries()) adopt(entry.second, dict);
    } else if (const auto* proxy = AcDbProxyObject::cast(owner)) {
      for (const DxfItem& it : proxy->data())
        if ((it.code == 350 || it.code == 360) && it.kind == RbKind::kName) adopt(it.id, proxy);
    }
  }
  // An object without an owner (or whose owner names nothing) that a
  // reactor ties to an object belongs to the first such object, as the
  // programs that write it so mean: a save would otherwise leave it out.
  for (Adesk::UInt64 h : handles) {
    if (entityKind(h)) continue;
    AcDbObject* obj = db->objectAt(h);
    if (!obj || obj == nod || AcDbEntity::cast(obj) || AcDbSymbolTable::cast(obj) || AcDbSymbolTableRecord::cast(obj) ||
        ownedByAnother(obj))
      continue;
    AcDbObjectId owner;
    for (const KeptGroups& g : obj->keptGroups()) {
      if (!g.marker.empty()) continue;
      bool reactors = false;
      for (const DxfItem& it : g.items) {
        if (it.code == 102) reactors = it.text == L"{ACAD_REACTORS";
        else if (reactors && it.code == 330 && owner.isNull() && db->objectAt(it.id.handleValue()) &&
                 it.id.handleValue() != h)
          owner = it.id;
      }
    }
    if (owner.isNull()) continue;
    ObjectAccess::setOwner(obj, owner);
    note(L"reactor", format(L"objects without an owner belong to the object their reactors name (first %s)",
                            obj->handle().text().c_str()));
  }
  // Every application that xdata names is registered.
  for (Adesk::UInt64 h : handles) {
    if (const std::uint8_t kind = entityKind(h); kind && !(kind & kWithXData)) continue;
    const AcDbObject* obj = db->objectAt(h);
    for (const XDataApp& a : obj->xDataApps()) {
      if (!isValidSymbolName(a.app))
        return fail(entityLine(h), Acad::eInvalidInput,
                    L"xdata application name %s of object %s is not valid", a.app.c_str(), obj->handle().text().c_str());
      if (ensureRecord(AcDb::kRegAppTable, a.app).isNull())
        return fail(0, Acad::eInvalidInput, L"application %s cannot be registered", a.app.c_str());
    }
  }
  return true;
}

// No block inserts itself, directly or through others. Walked with a stack
// of its own, so that a chain of any length of blocks inserting the next
// cannot exhaust the program's stack.
bool Reader::checkInsertCycles() {
  const auto* bt = AcDbBlockTable::cast(table(AcDb::kBlockTable));
  if (!bt) return fail(0, Acad::eInvalidInput, L"the drawing has no block table");
  std::unordered_map<Adesk::UInt64, int> state;  // 1 on the path, 2 done
  struct Frame {
    const AcDbBlockTableRecord* block;
    std::vector<AcDbObjectId> entities;
    std::size_t next = 0;
  };
  std::vector<Frame> path;
  auto enter = [&](const AcDbBlockTableRecord* btr) {
    state[btr->handle().value()] = 1;
    path.push_back({btr, btr->entityIds()});
  };
  for (const AcDbObjectId& id : bt->recordIds()) {
    const auto* root = AcDbBlockTableRecord::cast(db->objectAt(id.handleValue()));
    if (!root || state[root->handle().value()] != 0) continue;
    enter(root);
    while (!path.empty()) {
      Frame& top = path.back();
      if (top.next == top.entities.size()) {
        state[top.block->handle().value()] = 2;
        path.pop_back();
        continue;
      }
      const AcDbObjectId eid = top.entities[top.next++];
      if (const std::uint8_t kind = entityKind(eid.handleValue()); kind && !(kind & kBlockRef)) continue;
      const auto* ref = AcDbBlockReference::cast(db->objectAt(eid.handleValue()));
      if (!ref) continue;
      const auto* target = AcDbBlockTableRecord::cast(db->objectAt(ref->blockTableRecord().handleValue()));
      if (!target) continue;
      const int ts = state[target->handle().value()];
      if (ts == 1) {
        std::wstring chain;
        bool on = false;
        for (const Frame& f : path) {
          on = on || f.block == target;
          if (on) chain += f.block->name() + L" -> ";
        }
        chain += target->name();
        const int line = entityLine(eid.handleValue());
        return fail(line, Acad::eSelfReference, L"INSERT %s: block %s inserts itself (%s)",
                    ref->handle().text().c_str(), target->name().c_str(), chain.c_str());
      }
      if (ts == 0) enter(target);
    }
  }
  return true;
}

bool Reader::readOtherSections() {
  if (otherSections_.empty()) return true;
  auto sections = std::make_shared<std::vector<std::pair<std::wstring, DxfItems>>>();
  for (const Section& sec : otherSections_) {
    DxfItems items;
    std::vector<int> lines;
    if (!convert(sec.begin, sec.end, items, lines)) return false;
    sections->emplace_back(decode(trimDxfBlanks(value(groups_[sec.begin - 1]))), std::move(items));
  }
  HeaderVars vars = db->headerVars();
  vars.sections = std::move(sections);
  db->setHeaderVars(vars);
  return true;
}

bool Reader::run() {
  db = std::make_unique<AcDbDatabase>(false);
  if (!tokenize() || !splitSections() || !readVersion() || !prescan()) return false;
  if (!readHeader() || !readClasses() || !readTables() || !ensureTables() || !readOtherSections()) return false;
  if (!readBlocks() || !readEntities() || !readObjects() || !ensureObjects()) return false;
  if (!checkInsertCycles()) return false;
  for (AcDbObject* obj : open_) obj->close();
  open_.clear();
  return true;
}

}  // namespace

namespace {
// Reads bytes; what the reader changed to make the drawing usable goes to
// the transcript, named by `source` (the file) when there is one.
Acad::ErrorStatus readBytes(std::string_view bytes, int file, std::unique_ptr<AcDbDatabase>& db,
                            std::wstring* message, const std::wstring& source) {
  Reader reader(bytes, file);
  if (!reader.run()) {
    if (message) *message = reader.message;
    return reader.status == Acad::eOk ? Acad::eBadDxfSequence : reader.status;
  }
  db = std::move(reader.db);
  if (message) message->clear();
  for (std::size_t i = 0; i < reader.notes.size(); ++i) {
    const int n = reader.noteCounts[i];
    transcriptWrite(L"\n; " + (source.empty() ? L"" : source + L": ") + reader.notes[i] +
                    (n > 1 ? format(L" (%d times)", n) : std::wstring()) + L".");
  }
  return Acad::eOk;
}
}  // namespace

Acad::ErrorStatus readDxf(std::string_view bytes, std::unique_ptr<AcDbDatabase>& db, std::wstring* message) {
  return readBytes(bytes, -1, db, message, L"");
}

Acad::ErrorStatus readDxfFile(const std::filesystem::path& path, std::unique_ptr<AcDbDatabase>& db,
                              std::wstring* message) {
  // Only a regular file is read (win/safefile.h): a folder holds no
  // drawing, and a device such as /dev/zero or a FIFO could be read until
  // memory runs out.
  FileError why;
  const int fd = openRegularFile(path.string(), O_RDONLY, why);
  if (fd < 0) {
    if (message) {
      if (why.code == ENOENT) *message = L"cannot open " + path.wstring() + L": there is no such file";
      else if (why.code == EISDIR) *message = L"it is a folder, not a drawing file";
      else if (why.code == EINVAL) *message = L"it is not a regular file";
      else *message = L"cannot read " + path.wstring();
    }
    return why.code == ENOENT ? Acad::eFileNotFound : Acad::eFileAccessErr;
  }
  auto cannotRead = [&] {
    if (message) *message = L"cannot read " + path.wstring();
    return Acad::eFileAccessErr;
  };
  // The whole file in one read into pages of its own (an anonymous
  // mapping), which the reader gives back as it goes; a file whose size is
  // not known (a pipe), or that grows while it is read, is read on into an
  // ordinary buffer.
  struct stat st {};
  std::size_t size = 0;
  void* pages = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    size = static_cast<std::size_t>(st.st_size);
    pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  std::string rest;  // what did not fit the pages
  std::size_t got = 0;
  bool failed = false;
  auto readInto = [&](char* into, std::size_t room) {
    while (room > 0) {
      const ssize_t n = ::read(fd, into, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) return false;
      into += n;
      room -= static_cast<std::size_t>(n);
      got += static_cast<std::size_t>(n);
    }
    return true;
  };
  if (pages != MAP_FAILED) readInto(static_cast<char*>(pages), size);
  const bool pagesFull = pages != MAP_FAILED && got == size;
  if (pages == MAP_FAILED || pagesFull) {
    char buf[1 << 16];
    while (!failed) {
      const std::size_t before = got;
      readInto(buf, sizeof buf);
      if (got == before) break;
      rest.append(buf, got - before);
    }
  }
  Acad::ErrorStatus es = Acad::eOk;
  if (failed) {
    es = cannotRead();
  } else if (pages != MAP_FAILED && rest.empty()) {
    es = readBytes(std::string_view(static_cast<const char*>(pages), got), fd, db, message, path.wstring());
  } else {
    std::string bytes;
    if (pages != MAP_FAILED) bytes.assign(static_cast<const char*>(pages), got < size ? got : size);
    bytes += rest;
    es = readBytes(bytes, -1, db, message, path.wstring());
  }
  if (pages != MAP_FAILED) ::munmap(pages, size);
  ::close(fd);
  if (failed) return es;
  if (es != Acad::eOk && message) *message = path.wstring() + L", " + *message;
  return es;
}

}  // namespace dv
