/*
 * Builds, finishes and appends ordinate dimensions. FinishOrdinateDim must follow
 * CreateOrdinateDim because its sign test reads the axis fixed at creation. AppendOrdinateDim then
 * passes ownership to model space.
 */
#include "ordinatedim.h"

#include "commonrules.h"
#include "dbnames.h"
#include "dbxdata.h"
#include "geomutil.h"

AcDbOrdinateDimension* CreateOrdinateDim(AcDbOrdinateDimension** out, const CDimTextConfig& text, bool useXAxis,
                                         bool isMarkPoint, const AcGePoint3d& definingPoint,
                                         const AcGePoint3d& leaderEnd) {
  auto* dim = new AcDbOrdinateDimension(useXAxis, definingPoint, leaderEnd, nullptr, AcDbObjectId::kNull);
  dim->setDimtoh(false);
  dim->setDimtih(false);
  dim->setDimtad(0);
  dim->setDimjust(0);
  dim->setDimtxt(text.m_dTextHeight);
  dim->setDimdec(isMarkPoint ? text.m_nBlockDec : text.m_nDimPrec);
  dim->setDimlfac(text.m_dDrawScale);
  dim->setDimexo(text.m_dDimExo1);
  dim->setDimgap(text.m_dDimExo2);
  dim->setDimtxsty(GetTextStyleId(text.m_strDimStyle));
  dim->setDimclrt(static_cast<Adesk::UInt16>(text.m_nDimTextColor));
  dim->setDimscale(text.m_dDbDimScale);
  dim->setDimzin(text.m_nDim0Erase != 0 ? 11 : 3);
  if (out) *out = dim;
  return dim;
}

double RoundToDecimals(double x, int decimals) { return RoundTo(x, decimals); }

const ACHAR* OrdinateDimText(const CAutoDimConfig& cfg, double signedCoordinate) {
  // The sign is decided on the rounded value: -0.0004 with DIMPREC 3 rounds to zero, which is not
  // below 0, so it gets no minus. When ADIM_PLUS is not 1, the text is always "<>".
  const bool minus = cfg.m_layout.m_nAdimPlus == 1 && RoundToDecimals(signedCoordinate, cfg.m_text.m_nDimPrec) < 0.0;
  return minus ? L"-<>" : L"<>";
}

void FinishOrdinateDim(AcDbOrdinateDimension* dim, const CAutoDimConfig& cfg, const AcGePoint3d& origin,
                       const AcGePoint3d& point) {
  dim->setOrigin(origin);
  dim->setLayer(cfg.m_layout.m_strDimLayer, true, false);
  const auto lineColor = static_cast<Adesk::UInt16>(cfg.m_layout.m_nDimLineColor);
  dim->setColorIndex(lineColor);
  // Example: on the x axis with origin x 10 and point x 4, the coordinate is -6, so ADIM_PLUS 1
  // gives "-<>".
  const double coordinate = dim->isUsingXAxis() ? point.x - origin.x : point.y - origin.y;
  dim->setDimensionText(OrdinateDimText(cfg, coordinate));
  dim->setDimclrd(lineColor);
  dim->setDimclre(lineColor);
}

AcDbObjectId AppendOrdinateDim(AcDbOrdinateDimension* dim) {
  const AcDbObjectId id = AppendToModelSpace(dim);
  // After a null return the caller's pointer refers to deleted memory.
  if (id.isNull()) delete dim;
  return id;
}
