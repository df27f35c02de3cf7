// Reading a drawing file, second stage: sections, records and items (see
// dxfrecords.h).

#include "db/dxfrecords.h"

#include <limits>

#include "base/strutil.h"
#include "db/dxfpasses.h"

namespace dv {

// ---- the source ------------------------------------------------------------------------
std::wstring DxfSource::quote(std::string_view raw) const {
  std::wstring t = decode(raw);
  if (t.size() > 40) t = t.substr(0, 40) + L"...";
  return L"\"" + messageText(t) + L"\"";
}

bool DxfSource::fail(int line, Acad::ErrorStatus es, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  failure.failV(line, es, fmt, ap);
  va_end(ap);
  return false;
}

bool DxfSource::groupHandle(const DxfGroup& g, Adesk::UInt64& h) const {
  if (groups.handle(g, h)) return true;
  AcDbHandle parsed;
  const std::wstring text = decode(trimDxfBlanks(groups.text(g)));
  if (!parseHandle(text.c_str(), parsed)) return false;
  h = parsed.value();
  return true;
}

// ---- sections ---------------------------------------------------------------------------
bool splitDxfSections(DxfSource& src, DxfLayout& layout) {
  const DxfGroups& groups = src.groups;
  std::size_t i = 0;
  const std::size_t n = groups.size();
  while (true) {
    if (i >= n) return src.fail(groups.lastLine(), Acad::eEndOfFile, L"the file ends without 0 EOF");
    const DxfGroup& g = groups[i];
    const std::string_view what = trimDxfBlanks(groups.text(g));
    if (!(g.code == 0 && (what == "EOF" || what == "SECTION"))) {
      if (std::size_t next = i; dxfpass::strayHeaderVariables(src, i, next, layout)) {
        i = next;
        continue;
      }
    }
    if (g.code != 0)
      return src.fail(src.lineOf(g), Acad::eBadDxfSequence, L"0 SECTION expected, found group %d", g.code);
    if (what == "EOF") return true;
    if (what != "SECTION")
      return src.fail(src.lineOf(g), Acad::eBadDxfSequence, L"0 SECTION or 0 EOF expected, found 0 %s",
                      src.quote(what).c_str());
    if (i + 1 >= n || groups[i + 1].code != 2)
      return src.fail(i + 1 < n ? src.lineOf(groups[i + 1]) : groups.lastLine(), Acad::eBadDxfSequence,
                      L"group 2 with the section name expected after 0 SECTION");
    const std::string_view name = trimDxfBlanks(groups.text(groups[i + 1]));
    const std::size_t body = i + 2;
    std::size_t k = body;
    auto endsSection = [](const DxfGroup& at) {
      const DxfZero z = at.zeroValue();
      return at.code == 0 && (z == DxfZero::kEndSec || z == DxfZero::kSection || z == DxfZero::kEof);
    };
    while (k < n && !endsSection(groups[k])) ++k;
    if (k >= n)
      return src.fail(groups.lastLine(), Acad::eEndOfFile, L"the file ends inside section %s: 0 ENDSEC expected",
                      src.quote(name).c_str());
    if (groups[k].zeroValue() != DxfZero::kEndSec)
      return src.fail(src.lineOf(groups[k]), Acad::eBadDxfSequence, L"0 ENDSEC of section %s expected, found 0 %s",
                      src.quote(name).c_str(), src.quote(trimDxfBlanks(groups.text(groups[k]))).c_str());
    DxfSection* s = nullptr;
    if (name == "HEADER") s = &layout.header;
    else if (name == "CLASSES") s = &layout.classes;
    else if (name == "TABLES") s = &layout.tables;
    else if (name == "BLOCKS") s = &layout.blocks;
    else if (name == "ENTITIES") s = &layout.entities;
    else if (name == "OBJECTS") s = &layout.objects;
    else {
      // The preview picture (THUMBNAILIMAGE), a section of a newer version
      // or of another program (ACDSDATA, ...): kept as it came and written
      // back.
      layout.others.push_back({body, k, src.lineOf(groups[i + 1]), true});
    }
    if (s) {
      if (s->present)
        return src.fail(src.lineOf(groups[i + 1]), Acad::eBadDxfSequence, L"section %s comes twice",
                        src.quote(name).c_str());
      *s = {body, k, src.lineOf(groups[i + 1]), true};
    }
    i = k + 1;
  }
}

void readDxfVersion(DxfSource& src, const DxfLayout& layout) {
  src.codePage.setUtf8(src.groups.bytesAreUtf8());
  std::wstring codePage;
  auto scan = [&](const DxfSection& sec) {
    for (std::size_t i = sec.begin; i + 1 < sec.end; ++i) {
      if (src.groups[i].code != 9) continue;
      const std::string_view name = trimDxfBlanks(src.groups.text(src.groups[i]));
      if (name == "$ACADVER") src.version = src.decode(trimDxfBlanks(src.groups.text(src.groups[i + 1])));
      if (name == "$DWGCODEPAGE") codePage = src.decode(trimDxfBlanks(src.groups.text(src.groups[i + 1])));
    }
  };
  if (layout.header.present) scan(layout.header);
  for (const DxfSection& sec : layout.strayHeader) scan(sec);
  // From R2007 (AC1021) on text is UTF-8 whatever the header says (a file
  // that is not is read as Windows-1252, with a note); before, it is in the
  // declared code page unless the whole file is valid UTF-8.
  if (src.version >= L"AC1021" && src.version.size() == 6) {
    if (!src.groups.bytesAreUtf8()) dxfpass::textNotUtf8(src);
    return;
  }
  if (!codePage.empty() && !src.codePage.open(codePage)) dxfpass::unknownCodePage(src, codePage);
}

// ---- records ----------------------------------------------------------------------------
bool splitDxfRecords(DxfSource& src, std::size_t begin, std::size_t end, std::vector<DxfRecordRange>& out) {
  const DxfGroups& groups = src.groups;
  if (begin < end && groups[begin].code != 0)
    return src.fail(src.lineOf(groups[begin]), Acad::eBadDxfSequence, L"group 0 expected, found group %d",
                    groups[begin].code);
  std::size_t start = begin;
  for (std::size_t i = begin; i <= end; ++i) {
    if (i < end && groups[i].code == 0 && groups[i].zeroValue() == DxfZero::kEmpty)
      return src.fail(src.lineOf(groups[i]) + 1, Acad::eBadDxfSequence, L"a record type expected after group 0");
    if (i == begin) continue;
    if (i == end || groups[i].code == 0) {
      if (start < end) out.push_back({start, i});
      start = i;
    }
  }
  return true;
}

namespace {
// What reading one group's value made of the item.
enum class ValueRead : std::uint8_t { kItem, kLeftOut, kFailed };

// A value the repairs (dxfpasses.h) took, left out, or neither.
ValueRead afterRepair(dxfpass::ValueFix fix) {
  return fix == dxfpass::ValueFix::kTaken ? ValueRead::kItem
         : fix == dxfpass::ValueFix::kDropped ? ValueRead::kLeftOut
                                               : ValueRead::kFailed;
}

// A number (a real, or a point's coordinate).
bool readNumber(DxfSource& src, const DxfGroup& g, double& v, DxfItem& it) {
  if (src.groups.real(g, v)) return true;
  if (dxfpass::repairValue(src, g, DxfValueKind::kReal, it) == dxfpass::ValueFix::kTaken) {
    v = it.real;
    return true;
  }
  return src.fail(src.valueLineOf(g), Acad::eBadDxfSequence, L"group %d expects a number, found %s", g.code,
                  src.quote(g).c_str());
}

ValueRead readText(DxfSource& src, const DxfGroup& g, DxfItem& it) {
  it.kind = RbKind::kString;
  it.text = src.decode(g);
  // Xdata's database handle, renumbered when it names a handle of the file.
  if (g.code == 1005 && !src.renumbered.empty()) {
    AcDbHandle h;
    if (parseHandle(it.text.c_str(), h) && src.renumbered.count(h.value()))
      it.text = AcDbHandle(src.renumbered.at(h.value())).text();
  }
  return ValueRead::kItem;
}

// The record's own handle (5, 105), as text.
ValueRead readOwnHandle(DxfSource& src, const DxfGroup& g, DxfItem& it) {
  it.kind = RbKind::kString;
  Adesk::UInt64 plain = 0;
  if (src.groups.handle(g, plain) && plain != 0) {  // the usual form: no text to decode
    it.text = AcDbHandle(src.mapHandle(plain)).text();
    return ValueRead::kItem;
  }
  AcDbHandle h;
  it.text = src.decode(trimDxfBlanks(src.groups.text(g)));
  if (!parseHandle(it.text.c_str(), h) || h.isNull()) {
    const ValueRead read = afterRepair(dxfpass::repairValue(src, g, DxfValueKind::kHandle, it));
    if (read == ValueRead::kLeftOut) return read;
    if (read == ValueRead::kFailed || !parseHandle(it.text.c_str(), h)) {
      src.fail(src.valueLineOf(g), Acad::eBadDxfSequence, L"a handle (1 to 16 hexadecimal digits, not 0) expected, found %s",
               src.quote(g).c_str());
      return ValueRead::kFailed;
    }
  }
  it.text = AcDbHandle(src.mapHandle(h.value())).text();
  return ValueRead::kItem;
}

// A handle naming another object: the id it has in the new database.
ValueRead readPointer(DxfSource& src, const DxfGroup& g, std::int64_t serial, DxfItem& it) {
  Adesk::UInt64 plain = 0;
  if (src.groups.handle(g, plain)) {  // the usual form: no text to decode
    it.kind = RbKind::kName;
    it.id = AcDbObjectId::fromParts(serial, src.mapHandle(plain));
    return ValueRead::kItem;
  }
  AcDbHandle h;
  const std::wstring text = src.decode(trimDxfBlanks(src.groups.text(g)));
  if (!parseHandle(text.c_str(), h)) {
    const ValueRead read = afterRepair(dxfpass::repairValue(src, g, DxfValueKind::kPointer, it));
    if (read == ValueRead::kFailed)
      src.fail(src.valueLineOf(g), Acad::eBadDxfSequence, L"group %d expects a handle, found %s", g.code,
               src.quote(g).c_str());
    return read;
  }
  it.kind = RbKind::kName;
  it.id = AcDbObjectId::fromParts(serial, src.mapHandle(h.value()));
  return ValueRead::kItem;
}

ValueRead readBinary(DxfSource& src, const DxfGroup& g, DxfItem& it) {
  it.kind = RbKind::kBinary;
  if (src.groups.chunk(g, it.binary)) return ValueRead::kItem;
  src.fail(src.valueLineOf(g), Acad::eBadDxfSequence, L"group %d expects hexadecimal bytes, found %s", g.code,
           src.quote(g).c_str());
  return ValueRead::kFailed;
}

// A whole number within its code's range (any whole number when anyWhole).
ValueRead readWhole(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& it, bool anyWhole = false) {
  std::int64_t v = 0, low = std::numeric_limits<std::int64_t>::min(), high = std::numeric_limits<std::int64_t>::max();
  if (!anyWhole) groupCodeIntRange(g.code, low, high);
  bool ok = src.groups.whole(g, v);
  if (!ok) {
    const ValueRead read = afterRepair(dxfpass::repairValue(src, g, kind, it));
    if (read == ValueRead::kLeftOut) return read;
    ok = read == ValueRead::kItem;
    v = it.integer;
  }
  if (!ok || v < low || v > high) {
    src.fail(src.valueLineOf(g), Acad::eBadDxfSequence, L"group %d expects a whole number from %lld to %lld, found %s",
             g.code, static_cast<long long>(low), static_cast<long long>(high), src.quote(g).c_str());
    return ValueRead::kFailed;
  }
  it.kind = rbKind(g.code);
  it.integer = v;
  return ValueRead::kItem;
}

// The groups a conversion reads, in reading order: [begin, end) as the file
// has them, or the order a repair made (dxfpass::scatteredPoints).
struct GroupOrder {
  std::size_t begin = 0, end = 0;
  const std::vector<std::size_t>* order = nullptr;
  std::size_t size() const { return order ? order->size() : end - begin; }
  std::size_t operator[](std::size_t k) const { return order ? (*order)[k] : begin + k; }
};

// A point: its X at the k-th group, then its Y and (where the code has
// one) its Z, which k is moved on to. A point without them (in the order
// dxfpass::scatteredPoints made) reads them as 0.
ValueRead readPoint(DxfSource& src, const GroupOrder& seq, std::size_t& k, DxfItem& it) {
  const DxfGroups& groups = src.groups;
  const DxfGroup& g = groups[seq[k]];
  double x = 0.0, y = 0.0, z = 0.0;
  if (!readNumber(src, g, x, it)) return ValueRead::kFailed;
  it.flat = true;
  if (k + 1 < seq.size() && groups[seq[k + 1]].code == g.code + 10) {
    ++k;
    if (!readNumber(src, groups[seq[k]], y, it)) return ValueRead::kFailed;
    if (k + 1 < seq.size() && groups[seq[k + 1]].code == g.code + 20 &&
        dxfValueKind(g.code + 20) == DxfValueKind::kPointZ) {
      ++k;
      if (!readNumber(src, groups[seq[k]], z, it)) return ValueRead::kFailed;
      it.flat = false;
    }
  }
  it.kind = RbKind::kPoint;
  it.point.set(x, y, z);
  return ValueRead::kItem;
}

// The groups of seq as items.
bool convertInOrder(DxfSource& src, const GroupOrder& seq, const DxfConversion& how, DxfItems& items,
                    std::vector<int>& lines) {
  const DxfGroups& groups = src.groups;
  for (std::size_t k = 0; k < seq.size(); ++k) {
    const DxfGroup& g = groups[seq[k]];
    const int line = src.lineOf(g);
    // Made in place; a group that makes no item takes it back.
    DxfItem& it = items.emplace_back();
    it.code = g.code;
    DxfValueKind kind = dxfValueKind(g.code);
    if (kind == DxfValueKind::kHandle && !isDxfHandleGroup(g.code, how.dimstyle)) kind = DxfValueKind::kString;
    ValueRead read = ValueRead::kItem;
    switch (kind) {
      case DxfValueKind::kString: read = readText(src, g, it); break;
      case DxfValueKind::kHandle: read = readOwnHandle(src, g, it); break;
      case DxfValueKind::kPointer: read = readPointer(src, g, how.serial, it); break;
      case DxfValueKind::kBinary: read = readBinary(src, g, it); break;
      case DxfValueKind::kReal:
      case DxfValueKind::kPointY:  // a Y or Z with no X before it: a plain number
      case DxfValueKind::kPointZ: {
        double v = 0.0;
        if (!readNumber(src, g, v, it)) return false;
        it.kind = RbKind::kReal;
        it.real = v;
        break;
      }
      case DxfValueKind::kInt16:
      case DxfValueKind::kInt32:
      case DxfValueKind::kInt64: read = readWhole(src, g, kind, it, how.tableHead && g.code == 70); break;
      case DxfValueKind::kPointX: read = readPoint(src, seq, k, it); break;
      case DxfValueKind::kComment: read = ValueRead::kLeftOut; break;
      case DxfValueKind::kInvalid: return src.fail(line, Acad::eInvalidDxfCode, L"%d is not a group code", g.code);
    }
    if (read == ValueRead::kFailed) return false;
    if (read == ValueRead::kLeftOut) {
      items.pop_back();
      continue;
    }
    lines.push_back(line);
  }
  return true;
}
}  // namespace

bool convertDxfGroups(DxfSource& src, std::size_t begin, std::size_t end, const DxfConversion& how, DxfItems& items,
                      std::vector<int>& lines) {
  // A point whose Y does not follow its X: the groups in the order that
  // gives each point its coordinates by code.
  const DxfGroups& groups = src.groups;
  std::vector<std::size_t> order;
  for (std::size_t i = begin; i < end; ++i) {
    const int code = groups[i].code;
    if (dxfValueKind(code) == DxfValueKind::kPointX && (i + 1 == end || groups[i + 1].code != code + 10)) {
      dxfpass::scatteredPoints(src, begin, end, i, order);
      break;
    }
  }
  return convertInOrder(src, {begin, end, order.empty() ? nullptr : &order}, how, items, lines);
}

bool readDxfRecord(DxfSource& src, const DxfRecordRange& r, const DxfConversion& how, DxfRecord& out) {
  out.name = dxfRecordName(src, r);
  out.line = src.lineOf(src.groups[r.begin]);
  out.items.clear();
  out.lines.clear();
  out.handle = 0;
  // A DIMSTYLE record of the DIMSTYLE table (elsewhere a record of that
  // name is kept as a proxy, whose group 5 is its handle).
  DxfConversion conversion = how;
  conversion.dimstyle = how.dimstyle && out.name == L"DIMSTYLE";
  if (!convertDxfGroups(src, r.begin + 1, r.end, conversion, out.items, out.lines)) return false;
  for (std::size_t i = 0; i < out.items.size(); ++i) {
    const DxfItem& it = out.items[i];
    if (it.code == 100) break;
    if (it.code == 105 || (it.code == 5 && !conversion.dimstyle)) {
      out.handle = AcDbHandle(it.text.c_str()).value();
      out.handleLine = out.lines[i] + 1;
      break;
    }
  }
  return true;
}

}  // namespace dv
