#pragma once
// The two kinds of xdata every wire path carries.
//
// WIRDIR (on every wire path), items as stored:
//   1001 "WIRDIR", 1002 "{", 1000 direction ("0" clockwise, "1"
//   counter-clockwise), 1042 diameter of a round contour (else 0.0),
//   1000 "0", 1002 "}"                                   (short form)
// The long form has a 1000 "CUTOPEN" or "NOCUTOPEN" before the closing
// brace; its diameter is always 0.0.
//
// WIROIL (on a path with a start hole):
//   1001 "WIROIL", 1002 "{", 1003 direction text (as WIRDIR's), 1040 size of
//   the start hole (its depth), 1042 0.0, 1002 "}"
// A path has a start hole when it has WIROIL and |size| is not below 0.0001.
// Writing WIROIL with no items removes it.
//
// Writers replace whatever the entity held for that application; they
// register the application and answer whether the xdata was set.

#include "db/dbid.h"

inline constexpr const ACHAR* kWirDirApp = L"WIRDIR";
inline constexpr const ACHAR* kWirOilApp = L"WIROIL";

// "0" for a clockwise direction value (0), "1" for any other value.
const ACHAR* WirDirText(double direction);

bool WriteWirDir(AcDbObjectId pathId, double direction, double diameter);
bool WriteWirDirLong(AcDbObjectId pathId, const ACHAR* directionText, bool cutOpen);
bool WriteWirOil(AcDbObjectId pathId, const ACHAR* directionText, double holeSize);
bool RemoveWirOil(AcDbObjectId pathId);

// Readers. The direction is WIRDIR item 3 read as a real and truncated.
bool ReadWirDirDirection(AcDbObjectId pathId, int& direction);
// The WIROIL size (item 4).
bool ReadWirOilSize(AcDbObjectId pathId, double& holeSize);
bool HasStartHole(AcDbObjectId pathId);
