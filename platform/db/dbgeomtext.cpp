#include "db/dbgeomtext.h"

#include <algorithm>
#include <cwctype>

#include "db/dbcurve.h"
#include "db/dbgeomsvc.h"
#include "ge/gefont.h"

namespace dv::geo {

namespace {

bool isControlSwitch(wchar_t c) { return c == L'u' || c == L'U' || c == L'o' || c == L'O' || c == L'k' || c == L'K'; }

// The text's frame: X along its direction in the plane of the normal, Y = normal x X.
void frameOf(const AcGeVector3d& normal, double rotation, AcGeVector3d& x, AcGeVector3d& y) {
  const Ocs ocs(normal);
  x = ocs.x * std::cos(rotation) + ocs.y * std::sin(rotation);
  y = ocs.z.crossProduct(x).normal();
}

// Appends the characters of one MText format code starting at contents[i]
// (a backslash) to line, breaking lines into out; answers the index after it.
std::size_t readMTextCode(const std::wstring& s, std::size_t i, std::wstring& line, std::vector<std::wstring>& out) {
  if (i + 1 >= s.size()) return s.size();  // a lone backslash at the end shows nothing
  const wchar_t c = s[i + 1];
  auto skipToSemicolon = [&](std::size_t from) {
    const std::size_t end = s.find(L';', from);
    return end == std::wstring::npos ? s.size() : end + 1;
  };
  switch (c) {
    case L'P':
    case L'X':
      out.push_back(line);
      line.clear();
      return i + 2;
    case L'~': line += L' '; return i + 2;
    case L'\\':
    case L'{':
    case L'}': line += c; return i + 2;
    case L'f': case L'F': case L'H': case L'W': case L'Q': case L'T': case L'A': case L'C': case L'c': case L'p':
      return skipToSemicolon(i + 2);
    case L'L': case L'l': case L'O': case L'o': case L'K': case L'k': case L'N':
      return i + 2;
    case L'S': {
      const std::size_t end = skipToSemicolon(i + 2);
      for (std::size_t k = i + 2; k < end && s[k] != L';'; ++k) line += (s[k] == L'^' || s[k] == L'#') ? L'/' : s[k];
      return end;
    }
    case L'U':
      if (i + 2 < s.size() && s[i + 2] == L'+') {
        std::size_t k = i + 3;
        unsigned long code = 0;
        int digits = 0;
        while (k < s.size() && digits < 4 && std::iswxdigit(s[k])) {
          code = code * 16 + static_cast<unsigned long>(std::iswdigit(s[k]) ? s[k] - L'0' : std::towlower(s[k]) - L'a' + 10);
          ++k;
          ++digits;
        }
        if (digits == 4) {
          line += static_cast<wchar_t>(code);
          return k;
        }
      }
      line += c;
      return i + 2;
    default:
      line += c;  // an unknown code shows its letter
      return i + 2;
  }
}

std::vector<std::wstring> paragraphs(const std::wstring& s) {
  std::vector<std::wstring> out;
  if (s.empty()) return out;
  std::wstring line;
  std::size_t i = 0;
  while (i < s.size()) {
    const wchar_t c = s[i];
    if (c == L'\\') {
      i = readMTextCode(s, i, line, out);
    } else if (c == L'\n') {
      out.push_back(line);
      line.clear();
      ++i;
    } else {
      if (c != L'{' && c != L'}' && c != L'\r') line += c;
      ++i;
    }
  }
  out.push_back(line);
  return out;
}

double lineWidth(const std::wstring& line, double height) { return textAdvance(line, height); }

void wrapInto(const std::wstring& para, double height, double width, std::vector<std::wstring>& out) {
  if (!(width > 0.0) || lineWidth(para, height) <= width * (1.0 + 1e-12)) {
    out.push_back(para);
    return;
  }
  std::wstring line;
  std::size_t i = 0;
  while (i <= para.size()) {
    std::size_t j = para.find(L' ', i);
    if (j == std::wstring::npos) j = para.size();
    const std::wstring word = para.substr(i, j - i);
    i = j + 1;
    if (word.empty()) continue;
    const std::wstring tentative = line.empty() ? word : line + L" " + word;
    if (!line.empty() && lineWidth(tentative, height) > width * (1.0 + 1e-12)) {
      out.push_back(line);
      line = word;
    } else {
      line = tentative;
    }
  }
  out.push_back(line);
}

TextBox boxFromFrame(const AcGePoint3d& ref, const AcGeVector3d& x, const AcGeVector3d& y, double x0, double y0,
                     double w, double h, bool flipX = false, bool flipY = false) {
  const double xs[4] = {x0, x0 + w, x0 + w, x0};
  const double ys[4] = {y0, y0, y0 + h, y0 + h};
  TextBox box;
  for (int k = 0; k < 4; ++k) box.corner[k] = ref + x * (flipX ? -xs[k] : xs[k]) + y * (flipY ? -ys[k] : ys[k]);
  return box;
}

void layoutSize(const AcDbMText* text, const std::vector<std::wstring>& lines, double& w, double& h) {
  w = h = 0.0;
  if (lines.empty()) return;
  for (const auto& l : lines) w = std::max(w, lineWidth(l, text->textHeight()));
  h = text->textHeight() * (1.0 + (static_cast<double>(lines.size()) - 1.0) * kMTextLinePitch * text->lineSpacingFactor());
}

}  // namespace

std::wstring displayedText(const std::wstring& s) {
  std::wstring out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == L'%' && i + 2 < s.size() && s[i + 1] == L'%') {
      const wchar_t c = s[i + 2];
      if (isControlSwitch(c)) {
        i += 3;
        continue;
      }
      if (i + 4 < s.size() && std::iswdigit(c) && std::iswdigit(s[i + 3]) && std::iswdigit(s[i + 4])) {
        out += static_cast<wchar_t>((c - L'0') * 100 + (s[i + 3] - L'0') * 10 + (s[i + 4] - L'0'));
        i += 5;
        continue;
      }
      const wchar_t lc = static_cast<wchar_t>(std::towlower(c));
      if (lc == L'd' || lc == L'c' || lc == L'p' || c == L'%') {
        out += lc == L'd' ? L'\u00B0' : lc == L'c' ? L'\u2300' : lc == L'p' ? L'\u00B1' : L'%';
        i += 3;
        continue;
      }
    }
    out += s[i];
    ++i;
  }
  return out;
}

double textAdvance(const std::wstring& text, double height) {
  if (!font::available()) return displayedCharCount(text) * kCharWidthFactor * height;
  return font::advance(displayedText(text), height);
}

int displayedCharCount(const std::wstring& s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == L'%' && i + 2 < s.size() && s[i + 1] == L'%') {
      const wchar_t c = s[i + 2];
      if (isControlSwitch(c)) {
        i += 3;
        continue;
      }
      if (i + 4 < s.size() && std::iswdigit(c) && std::iswdigit(s[i + 3]) && std::iswdigit(s[i + 4])) {
        ++n;
        i += 5;
        continue;
      }
      const wchar_t lc = static_cast<wchar_t>(std::towlower(c));
      if (lc == L'd' || lc == L'c' || lc == L'p' || c == L'%') {
        ++n;
        i += 3;
        continue;
      }
    }
    ++n;
    ++i;
  }
  return n;
}

TextBox textBox(const AcDbText* text) {
  AcGeVector3d x, y;
  frameOf(text->normal(), text->rotation(), x, y);
  const std::wstring shown = text->textStringConst();
  double h = text->height();
  double w = textAdvance(shown, h) * text->widthFactor();
  const AcDb::TextHorzMode hm = text->horizontalMode();
  const AcDb::TextVertMode vm = text->verticalMode();
  const bool flipX = text->isMirroredInX(), flipY = text->isMirroredInY();

  if (hm == AcDb::kTextAlign || hm == AcDb::kTextFit) {
    // The baseline runs from the position to the alignment point.
    const AcGePoint3d p = text->position();
    AcGeVector3d along = text->alignmentPoint() - p;
    along -= text->normal().normal() * along.dotProduct(text->normal().normal());
    if (!along.isZeroLength()) {
      w = along.length();
      x = along / w;
      y = text->normal().normal().crossProduct(x).normal();
      const double unit = textAdvance(shown, 1.0) * text->widthFactor();
      if (hm == AcDb::kTextAlign && unit > 0.0) h = w / unit;
    }
    return boxFromFrame(p, x, y, 0.0, 0.0, w, h, flipX, flipY);
  }
  if (hm == AcDb::kTextLeft && vm == AcDb::kTextBase) return boxFromFrame(text->position(), x, y, 0.0, 0.0, w, h, flipX, flipY);

  double x0 = 0.0, y0 = 0.0;
  if (hm == AcDb::kTextCenter || hm == AcDb::kTextMid) x0 = -w / 2.0;
  else if (hm == AcDb::kTextRight) x0 = -w;
  if (hm == AcDb::kTextMid || vm == AcDb::kTextVertMid) y0 = -h / 2.0;
  else if (vm == AcDb::kTextTop) y0 = -h;
  return boxFromFrame(text->alignmentPoint(), x, y, x0, y0, w, h, flipX, flipY);
}

std::vector<std::wstring> mtextLines(const AcDbMText* text) {
  std::vector<std::wstring> lines;
  for (const auto& p : paragraphs(text->contents())) wrapInto(p, text->textHeight(), text->width(), lines);
  return lines;
}

TextBox mtextBox(const AcDbMText* text) {
  double w = 0.0, h = 0.0;
  layoutSize(text, mtextLines(text), w, h);
  AcGeVector3d x, y;
  frameOf(text->normal(), text->rotation(), x, y);
  const int col = (text->attachment() - 1) % 3, row = (text->attachment() - 1) / 3;
  return boxFromFrame(text->location(), x, y, -col * w / 2.0, -h + row * h / 2.0, w, h);
}

// ---- the services the text classes call -------------------------------------------------------

Acad::ErrorStatus textExtents(const AcDbText* text, AcDbExtents& extents) {
  const TextBox box = textBox(text);
  extents = AcDbExtents();
  for (const AcGePoint3d& p : box.corner) extents.addPoint(p);
  return Acad::eOk;
}

Acad::ErrorStatus mtextExtents(const AcDbMText* text, AcDbExtents& extents) {
  const TextBox box = mtextBox(text);
  extents = AcDbExtents();
  for (const AcGePoint3d& p : box.corner) extents.addPoint(p);
  return Acad::eOk;
}

Acad::ErrorStatus mtextActualSize(const AcDbMText* text, double& width, double& height) {
  layoutSize(text, mtextLines(text), width, height);
  return Acad::eOk;
}

Acad::ErrorStatus explodeMText(const AcDbMText* text, AcDbVoidPtrArray& pieces) {
  const std::vector<std::wstring> lines = mtextLines(text);
  double w = 0.0, h = 0.0;
  layoutSize(text, lines, w, h);
  const TextBox box = mtextBox(text);
  AcGeVector3d x, y;
  frameOf(text->normal(), text->rotation(), x, y);
  const AcGePoint3d topLeft = box.corner[3];
  const int col = (text->attachment() - 1) % 3;
  const double th = text->textHeight();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].empty()) continue;
    const double lw = lineWidth(lines[k], th);
    const double dx = col == 0 ? 0.0 : (col == 1 ? (w - lw) / 2.0 : w - lw);
    const double dy = th + static_cast<double>(k) * kMTextLinePitch * th * text->lineSpacingFactor();
    auto* piece = new AcDbText(topLeft + x * dx - y * dy, lines[k].c_str(), text->textStyle(), th, text->rotation());
    piece->setNormal(text->normal());
    piece->setPropertiesFrom(text);
    pieces.append(piece);
  }
  return Acad::eOk;
}

std::vector<OutlineLoop> textOutlines(const AcDbText* text) {
  std::vector<OutlineLoop> loops;
  const std::wstring shown = displayedText(text->textStringConst());
  const double h = text->height();
  if (shown.empty() || !(h > 0.0)) return loops;
  const std::vector<std::vector<AcGePoint2d>> glyphs = dv::font::outlines(shown, h);
  if (glyphs.empty()) return loops;
  // The run's frame: the advance and the baseline to the cap height, widened
  // by whatever the glyphs reach beyond them.
  double u0 = 0.0, u1 = dv::font::advance(shown, h), v0 = 0.0, v1 = h;
  for (const auto& loop : glyphs) {
    for (const AcGePoint2d& p : loop) {
      u0 = std::min(u0, p.x);
      u1 = std::max(u1, p.x);
      v0 = std::min(v0, p.y);
      v1 = std::max(v1, p.y);
    }
  }
  if (!(u1 > u0) || !(v1 > v0)) return loops;
  const TextBox box = textBox(text);
  const AcGeVector3d along = box.corner[1] - box.corner[0], up = box.corner[3] - box.corner[0];
  for (const auto& glyphLoop : glyphs) {
    OutlineLoop loop;
    for (const AcGePoint2d& p : glyphLoop) {
      const AcGePoint3d q = box.corner[0] + along * ((p.x - u0) / (u1 - u0)) + up * ((p.y - v0) / (v1 - v0));
      if (loop.empty() || !loop.back().isEqualTo(q)) loop.push_back(q);
    }
    while (loop.size() > 1 && loop.back().isEqualTo(loop.front())) loop.pop_back();
    if (loop.size() >= 3) loops.push_back(std::move(loop));
  }
  return loops;
}

std::vector<OutlineLoop> mtextOutlines(const AcDbMText* text) {
  std::vector<OutlineLoop> loops;
  AcDbVoidPtrArray pieces;
  explodeMText(text, pieces);
  for (int k = 0; k < pieces.length(); ++k) {
    auto* line = static_cast<AcDbText*>(pieces[k]);
    for (OutlineLoop& loop : textOutlines(line)) loops.push_back(std::move(loop));
    delete line;
  }
  return loops;
}

}  // namespace dv::geo
