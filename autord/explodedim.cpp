/*
 * Turns an ordinate dimension into plain entities. BuildPieces reads the dimension and explodes it
 * into a polyline and a text that nothing owns yet, Append puts each into model space, and the
 * dimension is erased only after its appends succeed. ExplodeOrdinateDim keeps the text and tags
 * it with the signed, rounded measurement as TEXT0 xdata. ExplodeOrdinateDimPlain keeps only the
 * polyline and hands back where the text stood and on which side it aligns.
 */
#include "explodedim.h"

#include <memory>

#include "base/rblist.h"
#include "db/dbopened.h"
#include "dbxdata.h"
#include "ordinatedim.h"

namespace {

// The unique_ptrs own the new entities until Append gives them to the drawing; any not appended
// are deleted with the struct.
struct Pieces {
  std::unique_ptr<AcDbPolyline> leader;
  std::unique_ptr<AcDbText> text;
  AcGePoint3d textAt;
  bool left = true;
  bool hadText = false;
  double value = 0.0;
  AcDbObjectId layer;
  int color = 256;
};

// Reads the dimension and builds its plain pieces (nothing in the drawing).
bool BuildPieces(AcDbObjectId id, Pieces& out) {
  dv::Opened<AcDbOrdinateDimension> dim(id, AcDb::kForRead);
  if (!dim) return false;
  const AcGePoint3d d = dim->definingPoint(), l = dim->leaderEndPoint();
  const bool x = dim->isUsingXAxis();
  double m = dim->measurement();
  // A minus sign anywhere in the dimension's text flips the measurement's sign, so the stored
  // value follows what the text shows.
  if (std::wstring(dim->dimensionText()).find(L'-') != std::wstring::npos) m = -m;
  out.value = RoundToDecimals(m, kText0Decimals);
  out.layer = dim->layerId();
  out.color = dim->colorIndex();
  AcDbVoidPtrArray pieces;
  dim->explode(pieces);
  dim.close();

  out.leader = std::make_unique<AcDbPolyline>();
  std::unique_ptr<AcDbMText> mtext;
  unsigned n = 0;
  // Each exploded piece is owned here and deleted at the end of its iteration unless kept. Lines
  // chain into vertices, so lines A→B, B→C, C→D give A, B, C, D; only the first MText is kept.
  for (void* p : pieces) {
    std::unique_ptr<AcDbEntity> ent(static_cast<AcDbEntity*>(p));
    if (auto* line = AcDbLine::cast(ent.get())) {
      if (n == 0) out.leader->addVertexAt(n++, AcGePoint2d(line->startPoint().x, line->startPoint().y));
      out.leader->addVertexAt(n++, AcGePoint2d(line->endPoint().x, line->endPoint().y));
    } else if (!mtext && AcDbMText::cast(ent.get())) {
      mtext.reset(AcDbMText::cast(ent.release()));
    }
  }
  out.leader->setLayer(out.layer);
  out.leader->setColorIndex(static_cast<Adesk::UInt16>(out.color));
  if (!mtext) return true;
  out.hadText = true;
  // Left when the leader end lies past the defining point in +y for an X-axis dimension, or in +x
  // otherwise. For example, d (0,0) and l (0,5) on X give left.
  out.left = (x ? l.y - d.y : l.x - d.x) > 0.0;
  mtext->setAttachmentMovingLocation(out.left ? AcDbMText::kMiddleLeft : AcDbMText::kMiddleRight);
  out.textAt = mtext->location();
  AcDbVoidPtrArray lines;
  mtext->explode(lines);
  for (void* p : lines) {
    std::unique_ptr<AcDbEntity> ent(static_cast<AcDbEntity*>(p));
    // Only the first single-line text is kept; the other exploded lines are deleted.
    if (!out.text && AcDbText::cast(ent.get())) out.text.reset(AcDbText::cast(ent.release()));
  }
  if (out.text) {
    out.text->setHorizontalMode(out.left ? AcDb::kTextLeft : AcDb::kTextRight);
    out.text->setVerticalMode(AcDb::kTextVertMid);
    out.text->setAlignmentPoint(out.textAt);
  }
  return true;
}

// Appends ent; on failure deletes it and answers the null id.
AcDbObjectId Append(std::unique_ptr<AcDbEntity> ent) {
  const AcDbObjectId id = AppendToModelSpace(ent.get());
  // Ownership passes to the database only when an id comes back; otherwise ent deletes the entity
  // on return.
  if (!id.isNull()) ent.release();
  return id;
}

void Erase(AcDbObjectId id) {
  dv::Opened<AcDbEntity> ent;
  if (id.isNull() || ent.open(id, AcDb::kForWrite) != Acad::eOk) return;
  ent->erase();
  ent.close();
}

}  // namespace

bool WriteText0(AcDbObjectId id, double value) {
  dv::RbPtr list(dv::dxfItemsToList({dv::DxfItem::ofString(1002, L"{"), dv::DxfItem::ofReal(1040, value),
                                      dv::DxfItem::ofString(1002, L"}")}));
  return WriteEntXData(id, L"TEXT0", list.get(), true);
}

bool ExplodeOrdinateDim(AcDbObjectId id) {
  Pieces p;
  if (!BuildPieces(id, p)) return false;
  // Without an AcDbText nothing is appended and the dimension stays as it was.
  if (!p.hadText || !p.text) return false;
  const AcDbObjectId leader = Append(std::move(p.leader));
  if (leader.isNull()) return false;
  const AcDbObjectId text = Append(std::move(p.text));
  if (text.isNull()) {
    // Takes the leader out again so that a failed text append leaves the drawing unchanged.
    Erase(leader);
    return false;
  }
  WriteText0(text, p.value);
  Erase(id);
  return true;
}

bool ExplodeOrdinateDimPlain(AcDbObjectId id, AcGePoint3d& textPosition, int& alignedLeft) {
  Pieces p;
  if (!BuildPieces(id, p)) return false;
  // Here the dimension is erased even when it had no text, so a false result after this point
  // still means the dimension is gone.
  if (Append(std::move(p.leader)).isNull()) return false;
  Erase(id);
  if (!p.hadText) return false;
  textPosition = p.textAt;
  alignedLeft = p.left ? 1 : 0;
  return true;
}
