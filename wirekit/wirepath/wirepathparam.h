#pragma once
// stWirePathParam: the parameters of one wire path, filled by a LISP worker
// from its arguments and handed by pointer to the path builder and the
// lead-in calculators.
//
// A new record has both points at the origin, every text empty and every
// number 0 (the worker that fills it sets its own defaults). The option
// texts trimLeadIn, eraseSource, side, ratioCutIn and radiusLimit are
// upper-cased by the worker while it parses them; layer is used as given.
// Copying copies every field, the texts by value.

#include "ge/gevec.h"
#include "mfc/cstring.h"

struct stWirePathParam {
  // Start of the path (where the wire starts). Equal to cutInPoint: the
  // builder computes the start point itself.
  AcGePoint3d startPoint;
  // Point on the contour where the path enters it.
  AcGePoint3d cutInPoint;
  // Length of a computed lead-in; with trimLeadIn "Y" also the farthest a
  // given start point may lie from the cut-in point.
  double leadLength = 0.0;
  // Non-zero: the path gets a start hole and WIROIL.
  int startHole = 0;
  // Depth of the start-hole notch (the size written into WIROIL).
  double holeDepth = 0.0;
  // Chord of the notch along the contour.
  double holeWidth = 0.0;
  // Share of the picked segment between the cut-in point and the segment's
  // end in the cutting direction, used with ratioCutIn "Y".
  double cutInRatio = 0.0;
  CString trimLeadIn;
  CString layer;
  // "Y" or "YES": erase the source contour once the path exists.
  CString eraseSource;
  // "I" inside, "O" outside.
  CString side;
  CString ratioCutIn;
  // 0 clockwise, any other value counter-clockwise.
  double direction = 0.0;
  // "Y": on an arc segment a lead-in longer than the radius is cut to it.
  CString radiusLimit;

  AcGePoint3d GetStartPoint() const { return startPoint; }
  AcGePoint3d GetCutInPoint() const { return cutInPoint; }
};

// Whether an option text is the word, compared upper-cased ("y" is "Y").
inline bool isOption(CString text, const ACHAR* word) {
  text.MakeUpper();
  return text == word;
}
