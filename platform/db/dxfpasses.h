#pragma once
// The repairs the reader makes to files of other programs and older
// versions, as a forgiving host reads them: each is one named pass with the
// transcript note it makes (one line per kind of repair, repeats counted),
// and each has its own test (db/tests/dxfpasses_test.cpp). Adding a repair
// is adding a pass here, at the stage where what it repairs is seen:
//
// - file passes run once, over the lexed groups and the file's sections,
//   before anything is read (called by the stages of dxfrecords.h and the
//   driver, in this order: textAfterEof, strayHeaderVariables,
//   unknownCodePage or textNotUtf8, renumberHandles; scatteredPoints is
//   asked by the conversion of a record's groups when a point's Y does not
//   follow its X);
// - value repairs are tried in turn on a group whose value does not read
//   as its code's kind (kDxfValueRepairs); one that takes the value sets
//   the item or leaves the group out, else the reading fails with the line;
// - record passes run in turn on each record's items once the class it is
//   read as is known, before its object is added and files them in
//   (kDxfRecordPasses);
// - drawing passes run in turn once every section is read, over the
//   objects of the drawing being built (kDxfDrawingPasses).
//
// The loader (dxfloader.h) makes the repairs that need the drawing being
// built, with their notes: a record without a handle, or with one another
// object has, gets a new one; a layer, linetype, text or dimension style an
// entity names and the file lacks is made; a CLASS without a record name
// is left out; a header variable that does not fit keeps its usual value,
// one given twice is read as the last; a STYLE without a name and a second VPORT of one name are kept; a BLOCK
// record's 70 or 1 given twice is read as the last; a POLYLINE without
// markers is 2D unless its flags say 3D or mesh; the tables and records a
// drawing needs are made; an object without an owner belongs to the object
// its reactors name.

#include <cstdint>
#include <string>
#include <vector>

#include "db/dxfrecords.h"

class AcDbDatabase;
class AcDbObject;
class AcRxClass;

namespace dv {

class CommonGroupPlacer;

namespace dxfpass {

// ---- file passes ------------------------------------------------------------------------
// Something after 0 EOF (another program's trailer, a second copy,
// rubbish) is no part of the drawing: "what follows 0 EOF (from line N)
// is ignored".
void textAfterEof(DxfSource& src);
// Header variables before the first section or between sections (as some
// programs write them) are read with the header's, in file order: "header
// variables outside the HEADER section (line N) are read as header
// variables". Asked by the section splitter at group i, which is not 0
// SECTION or 0 EOF: true when it took groups [i, next) as such variables
// (or the ENDSEC that closes a section of nothing but them).
bool strayHeaderVariables(DxfSource& src, std::size_t i, std::size_t& next, DxfLayout& layout);
// A declared code page iconv lacks: "code page NAME is not known: text is
// read as Windows-1252".
void unknownCodePage(DxfSource& src, const std::wstring& name);
// A file of R2007 or later (UTF-8 by the format) whose bytes are not UTF-8
// throughout: its text is read as Windows-1252, as a file that declares no
// code page is, "the file is of R2007 or later but not UTF-8 (first at line
// N): its text is read as Windows-1252".
void textNotUtf8(DxfSource& src);
// A file whose handles (of objects and pointers, the largest maxHandle)
// leave fewer than dv::kHandleRoom free above them: every handle it names,
// in increasing order, becomes 1, 2, ... (src.renumbered; pointers and
// xdata handles follow): "the drawing's handles reach H, leaving no room for
// new objects: they are renumbered from 1". Answers the seed that follows.
Adesk::UInt64 renumberHandles(DxfSource& src, const DxfLayout& layout, Adesk::UInt64 maxHandle);

// The groups [begin, end) of a record in which the X of a point (its group
// at `at`) is not followed by its Y, as very old files write them (10, 11,
// 20, 21) or without Y or Z: the order to read them in, each X followed by
// the first Y and Z of its codes not yet taken, wherever they stand before
// the extended data; a point with none reads as 0 there. "point groups out
// of their order or without Y (first group C at line N) are read by their
// codes".
void scatteredPoints(DxfSource& src, std::size_t begin, std::size_t end, std::size_t at,
                     std::vector<std::size_t>& order);

// ---- value repairs --------------------------------------------------------------------------
enum class ValueFix : std::uint8_t {
  kNone,     // not this repair's: the next one is asked
  kTaken,    // the item holds the value (a whole number: `integer`, checked against its range after)
  kDropped,  // the group is left out
};
struct ValueRepair {
  const char* name;
  ValueFix (*fix)(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item);
};
// An empty handle (5, 105): the object gets a new one ("records with an
// empty handle get new handles").
ValueFix emptyHandle(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item);
// A handle of 0 (5, 105), as some writers give every object: no object can
// have it, so the object gets a new one ("records with handle 0 get new
// handles").
ValueFix zeroHandle(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item);
// A number written with a decimal comma ("-6,63671875"), as a program in a
// European locale writes it: read with the comma as the decimal point,
// "numbers written with a decimal comma (first "-6,63671875" at line N) are
// read as decimal numbers" (one line for the file).
ValueFix decimalComma(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item);
// A pointer group that holds no handle (340 "Standard", as one program
// writes): it points to nothing and is left out ("pointer groups that hold
// no handle (first group C "TEXT" at line N) are left out").
ValueFix pointerWithoutHandle(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item);
// A whole number written as a real ("1.0"): "whole numbers written as
// reals (first "TEXT" at line N) are read as whole numbers".
ValueFix wholeNumberAsReal(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item);

inline constexpr ValueRepair kDxfValueRepairs[] = {
    {"empty handle", &emptyHandle},
    {"handle 0", &zeroHandle},
    {"decimal comma", &decimalComma},
    {"pointer without handle", &pointerWithoutHandle},
    {"whole number as real", &wholeNumberAsReal},
};
// The first repair that takes the value, or kNone.
ValueFix repairValue(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item);

// ---- record passes ------------------------------------------------------------------------------
// What a record pass sees besides the record.
struct RecordContext {
  DxfSource& src;
  const AcRxClass* cls;       // the class the record is read as (a proxy's for one no class takes)
  CommonGroupPlacer& common;  // the reading's placer of common groups
};
struct RecordPass {
  const char* name;
  void (*run)(DxfRecord& rec, RecordContext& ctx);
};
// A subclass marker without a name (a group 100 holding nothing) names no
// section: it is left out, and the groups after it are read with the
// section before it, as other readers take them: "subclass markers without
// a name (first at line N) are left out". A record no class takes keeps its
// groups as they came.
void emptyMarkers(DxfRecord& rec, RecordContext& ctx);
// The multiple insert's marker (AcDbMInsertBlock) reads as the block
// reference's: its rows and columns stay with it (no note).
void minsertMarker(DxfRecord& rec, RecordContext& ctx);
// An INSERT scale (41, 42, 43) of 0, as some programs write an unused Z
// scale, cannot place the block: it reads as 1 ("INSERT scale factors of 0
// (first group C at line N) are read as 1").
void insertScaleZero(DxfRecord& rec, RecordContext& ctx);
// Common entity groups written after the class's marker go back to the
// entity (db/dbcommongroups.h, as from a file): "common entity groups
// written after the class's subclass marker (first group C of TYPE at line
// N) are read as the entity's".
void commonEntityGroups(DxfRecord& rec, RecordContext& ctx);
// A record that has subclass markers but lacks one its class writes (a
// TEXT without AcDbEntity, an ELLIPSE without AcDbEllipse, a VPORT without
// AcDbViewportTableRecord, as some writers leave them out): the marker is
// added where its section's groups begin, after the head (handle, owner,
// 102 groups) for the first, else after the groups of the section before
// it, so that the groups are read by code as the class's sections would:
// "subclass markers missing from records (first AcDbEntity of TEXT at line
// N) are added". A record without any markers is read by code already; one
// with a marker its class does not know is left as it is.
void missingMarkers(DxfRecord& rec, RecordContext& ctx);
// A DIMSTYLE record without markers (before R2000): its group 5 is its arrow
// block's name, which its markers keep in the record's own section; they are
// added (no note).
void dimstyleMarkers(DxfRecord& rec, RecordContext& ctx);

// A DIMENSION record without markers that is kept as it came (a kind
// other than ordinate, in a file before R13): its groups are put in the
// sections a save writes them in, with their markers (AcDbEntity,
// AcDbDimension, then its kind's: AcDbAlignedDimension and
// AcDbRotatedDimension for a linear one, AcDbAlignedDimension,
// AcDb2LineAngularDimension, AcDbDiametricDimension, AcDbRadialDimension,
// AcDb3PointAngularDimension), so that a save of it is one other readers
// take; groups of no section stay after the last (no note).
void dimensionMarkers(DxfRecord& rec, RecordContext& ctx);
// An ATTRIB or ATTDEF record without markers (a file before R13) is kept
// as it came: its groups are put in the sections a save writes them in,
// with their markers (AcDbEntity, AcDbText, then AcDbAttribute or
// AcDbAttributeDefinition with the tag, flags, field length, vertical
// alignment and a definition's prompt), so that other readers of a save
// find its tag and prompt; groups of no section stay after the last (no
// note).
void attributeMarkers(DxfRecord& rec, RecordContext& ctx);

// A SPLINE's normal (210) of zero length or not of unit length (some
// writers put any vector there): its points are in world coordinates and
// the normal only names a planar spline's plane, so it reads as +Z:
// "SPLINE normals that are zero or not of unit length (first at line N) are
// read as +Z".
void splineNormal(DxfRecord& rec, RecordContext& ctx);

// An MTEXT's rotation given as group 50 without a direction (11): the
// writers that give it so (the reference has the direction written, and
// the angle in radians) write it in degrees, as ezdxf reads it too, so it
// reads in degrees: "MTEXT rotations given in group 50 without a direction
// (first at line N) are read in degrees". A rotation of 0, the same in
// either unit, makes no note; only the AcDbMText section's 50 counts (the
// column heights that follow the column groups (75, 76), embedded
// objects' groups and other sections' are no rotations).
void mtextRotationDegrees(DxfRecord& rec, RecordContext& ctx);

inline constexpr RecordPass kDxfRecordPasses[] = {
    {"empty subclass markers", &emptyMarkers},
    {"multiple insert marker", &minsertMarker},
    {"insert scale of 0", &insertScaleZero},
    {"missing subclass markers", &missingMarkers},
    {"common entity groups", &commonEntityGroups},
    {"dimstyle markers", &dimstyleMarkers},
    {"dimension markers", &dimensionMarkers},
    {"attribute markers", &attributeMarkers},
    {"spline normal", &splineNormal},
    {"mtext rotation in degrees", &mtextRotationDegrees},
};
inline void runRecordPasses(DxfRecord& rec, RecordContext& ctx) {
  for (const RecordPass& pass : kDxfRecordPasses) pass.run(rec, ctx);
}

// ---- drawing passes ------------------------------------------------------------------------------
// What a drawing pass sees: the drawing being built, whose objects are open
// for write; an object a pass adds goes into `made`, which the loader
// closes with its own.
struct DrawingContext {
  DxfSource& src;
  AcDbDatabase* db;
  std::vector<AcDbObject*>& made;
};
struct DrawingPass {
  const char* name;
  void (*run)(DrawingContext& ctx);
};
// A layout and the block record of its space name each other (the layout's
// 330 in its AcDbLayout section, the record's 340); a program that writes
// one side only (an R12-headed file with R2000 objects, or links to
// objects the file lacks) leaves a drawing whose layouts other readers
// cannot place. Each side missing is taken from the other: "layouts and
// their block records are linked where the file names only one side (first
// layout NAME)". The model layout without either side is model space's; any
// other layout without a block record gets an empty paper space of its own,
// "*Paper_SpaceN": "layout NAME names no block record: an empty paper space
// is made for it".
void layoutBlockLinks(DrawingContext& ctx);

inline constexpr DrawingPass kDxfDrawingPasses[] = {
    {"layout block links", &layoutBlockLinks},
};
inline void runDrawingPasses(DrawingContext& ctx) {
  for (const DrawingPass& pass : kDxfDrawingPasses) pass.run(ctx);
}

}  // namespace dxfpass
}  // namespace dv
