/*
 * Encodes what an entity draws into the binary proxy-graphics format and puts it into the entity's
 * DXF items as a 92 byte count followed by 310 binary chunks. encodeProxyGraphics walks a
 * world-draw recording and writes a colour, lineweight or linetype-scale record only when that
 * value differs from the last one written, then the geometry records for each primitive.
 * ProxyStream builds the bytes: each record gets a placeholder size, is filled and padded to four
 * bytes, and is then sized. placeProxyGraphics first strips the old 92/310 groups from the
 * AcDbEntity section, then records a fresh drawing and inserts the new groups where that section
 * now ends.
 */
#include "db/dbproxygraphics.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "db/dbentity.h"
#include "db/dbimpl.h"
#include "db/dbproxy.h"

namespace dv {

namespace {

// Record types of the format.
enum : std::uint32_t {
  kCircle = 2,
  kCircularArc = 4,
  kPolyline = 6,
  kPolygon = 7,
  kText = 10,
  kXline = 12,
  kRay = 13,
  kColor = 14,
  kFill = 20,
  kLineweight = 23,
  kLtscale = 24,
  kUnicodeText = 36,
};

// The stream of records, each sized when it ends.
class ProxyStream {
 public:
  // Reserves the eight-byte header that finish fills with the total size and then the record
  // count.
  ProxyStream() { bytes_.resize(8); }

  // Each begin needs its end before the next begin: start_ holds only one record's start, so
  // records cannot nest.
  void begin(std::uint32_t type) {
    start_ = bytes_.size();
    u32(0);
    u32(type);
  }
  // The size covers the whole record, size word and padding included; a colour record is 4 + 4 + 4
  // = 12 bytes.
  void end() {
    pad();
    put32At(start_, static_cast<std::uint32_t>(bytes_.size() - start_));
    ++count_;
  }
  void u32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  // The double's bit pattern goes out little-endian, the same byte order u32 uses.
  void real(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 8; ++k) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
  }
  void point(const AcGePoint3d& p) {
    real(p.x);
    real(p.y);
    real(p.z);
  }
  void vector(const AcGeVector3d& v) {
    real(v.x);
    real(v.y);
    real(v.z);
  }
  void byte(std::uint8_t b) { bytes_.push_back(b); }
  void pad() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }

  // With no records the answer is empty, and placeProxyGraphics then adds no groups; bytes_ is
  // moved out, so the stream is done after this.
  std::vector<std::uint8_t> finish() {
    if (count_ == 0) return {};
    put32At(0, static_cast<std::uint32_t>(bytes_.size()));
    put32At(4, count_);
    return std::move(bytes_);
  }

 private:
  void put32At(std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes_[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t start_ = 0;
  std::uint32_t count_ = 0;
};

void points(ProxyStream& s, std::uint32_t type, const AcGePoint3d* first, std::size_t n) {
  s.begin(type);
  s.u32(static_cast<std::uint32_t>(n));
  for (std::size_t k = 0; k < n; ++k) s.point(first[k]);
  s.end();
}

// Text whose characters all lie in 1..0x7F is written as bytes ending in a zero byte; any other
// text is written as UTF-16 little-endian units ending in a zero unit.
void text(ProxyStream& s, const GiPrimitive& p) {
  bool ascii = true;
  for (const wchar_t c : p.text) ascii = ascii && c > 0 && c < 0x80;
  s.begin(ascii ? kText : kUnicodeText);
  s.point(p.centre);
  s.vector(p.normal);
  s.vector(p.startVector);
  s.real(p.height);
  s.real(p.widthFactor);
  s.real(p.oblique);
  if (ascii) {
    for (const wchar_t c : p.text) s.byte(static_cast<std::uint8_t>(c));
    s.byte(0);
  } else {
    auto unit = [&](std::uint32_t u) {
      s.byte(static_cast<std::uint8_t>(u));
      s.byte(static_cast<std::uint8_t>(u >> 8));
    };
    for (const wchar_t c : p.text) {
      const auto cp = static_cast<std::uint32_t>(c);
      if (cp == 0) continue;
      // A character outside the basic plane becomes a surrogate pair: 0x1F600 minus 0x10000 is
      // 0xF600, which gives 0xD83D then 0xDE00.
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        unit(cp > 0x10FFFF ? 0xFFFD : cp);
      }
    }
    unit(0);
  }
  s.end();
}

// The section of items that holds the common entity groups: [begin, end)
// after its marker; false when there is none.
bool entitySection(const DxfItems& items, std::size_t& begin, std::size_t& end) {
  // Only the first AcDbEntity marker counts; its section runs to the next 100 group or to the end
  // of the items.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].code != 100 || items[i].kind != RbKind::kString || items[i].text != L"AcDbEntity") continue;
    begin = i + 1;
    end = begin;
    while (end < items.size() && items[end].code != 100) ++end;
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> encodeProxyGraphics(const WorldDrawRecording& drawing) {
  ProxyStream s;
  // The starting state: a primitive with colour 256, a by-layer lineweight and scale 1 writes no
  // state records before its geometry.
  Adesk::UInt16 color = 256;
  AcDb::LineWeight weight = AcDb::kLnWtByLayer;
  double ltscale = 1.0;
  for (const GiPrimitive& p : drawing.primitives) {
    if (p.color != color) {
      s.begin(kColor);
      s.u32(color = p.color);
      s.end();
    }
    if (p.lineWeight != weight) {
      s.begin(kLineweight);
      // The cast through int32 keeps the bit pattern of negative lineweight values.
      s.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(weight = p.lineWeight)));
      s.end();
    }
    if (p.linetypeScale != ltscale) {
      s.begin(kLtscale);
      s.real(ltscale = p.linetypeScale);
      s.end();
    }
    switch (p.kind) {
      case GiPrimitive::Kind::kPolyline:
        points(s, kPolyline, p.points.data(), p.points.size());
        break;
      case GiPrimitive::Kind::kPolygon: {
        // Only a single-loop polygon is marked filled. Each loop gets its own kFill record, and a
        // loop whose count runs past the points ends the rest.
        const bool filled = p.filled && p.counts.size() == 1;
        std::size_t at = 0;
        for (const Adesk::UInt32 n : p.counts) {
          if (at + n > p.points.size()) break;
          s.begin(kFill);
          s.u32(filled ? 1 : 0);
          s.end();
          points(s, kPolygon, p.points.data() + at, n);
          at += n;
        }
        break;
      }
      case GiPrimitive::Kind::kCircle:
        s.begin(kCircle);
        s.point(p.centre);
        s.real(p.radius);
        s.vector(p.normal);
        s.end();
        break;
      case GiPrimitive::Kind::kArc: {
        AcGeVector3d start = p.startVector;
        double sweep = p.sweep;
        // With normal z, a start along x and a sweep of -90 degrees becomes a start along -y and a
        // sweep of +90 degrees.
        if (sweep < 0.0) {
          // The same arc from its other end, turning the usual way.
          start.rotateBy(sweep, p.normal);
          sweep = -sweep;
        }
        s.begin(kCircularArc);
        s.point(p.centre);
        s.real(p.radius);
        s.vector(p.normal);
        s.vector(start);
        s.real(sweep);
        s.u32(0);
        s.end();
        break;
      }
      case GiPrimitive::Kind::kRay:
      case GiPrimitive::Kind::kXline:
        // A ray or xline needs two points; with fewer, nothing is written.
        if (p.points.size() < 2) break;
        s.begin(p.kind == GiPrimitive::Kind::kRay ? kRay : kXline);
        s.point(p.points[0]);
        s.point(p.points[1]);
        s.end();
        break;
      case GiPrimitive::Kind::kText:
        text(s, p);
        break;
    }
  }
  return s.finish();
}

// Null, proxies and entities of built-in classes get no proxy graphics.
bool drawsProxyGraphics(const AcDbEntity* ent) {
  if (ent == nullptr || AcDbProxyEntity::cast(ent) != nullptr) return false;
  const AcRxClass* cls = ent->isA();
  return cls != nullptr && !cls->isBuiltIn();
}

namespace {
// dropProxyGraphics; answers where the AcDbEntity section now ends, or
// npos for items without one.
std::size_t dropGraphicsGroups(DxfItems& items) {
  // Compacts the section in place, keeping order: a section [3, 8) that holds two graphics groups
  // ends at 6 afterwards.
  std::size_t begin = 0, end = 0;
  if (!entitySection(items, begin, end)) return std::string_view::npos;
  std::size_t kept = begin;
  for (std::size_t i = begin; i < end; ++i) {
    if (items[i].code == 92 || items[i].code == 310) continue;
    if (kept != i) items[kept] = std::move(items[i]);
    ++kept;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.begin() + static_cast<std::ptrdiff_t>(end));
  return kept;
}
}  // namespace

void dropProxyGraphics(DxfItems& items) { dropGraphicsGroups(items); }

void placeProxyGraphics(AcDbEntity* ent, DxfItems& items, bool write) {
  if (ent == nullptr) return;
  // Graphics the entity kept (from a proxy it was) drew what it was then.
  const std::size_t end = dropGraphicsGroups(items);
  // With write false, the call only strips the old graphics.
  if (end == std::string_view::npos || !write) return;
  // Drawn as the database draws it to file it: a class's draw may ask that
  // it be open.
  ObjectAccess::beginFiling(ent);
  const WorldDrawRecording drawing = recordWorldDraw(ent);
  ObjectAccess::endFiling(ent);
  const std::vector<std::uint8_t> bytes = encodeProxyGraphics(drawing);
  if (bytes.empty()) return;
  DxfItems groups;
  groups.push_back(DxfItem::ofInt(92, static_cast<std::int64_t>(bytes.size())));
  // Splits the bytes into 310 groups of kProxyGraphicsChunk bytes; the last group holds whatever
  // is left over.
  for (std::size_t at = 0; at < bytes.size(); at += kProxyGraphicsChunk) {
    DxfItem chunk;
    chunk.code = 310;
    chunk.kind = RbKind::kBinary;
    chunk.binary.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + kProxyGraphicsChunk)));
    groups.push_back(std::move(chunk));
  }
  // The new groups go at the end of the AcDbEntity section, after the entity groups that were
  // kept.
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(end), groups.begin(), groups.end());
}

}  // namespace dv
