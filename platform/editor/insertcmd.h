#pragma once
// INSERT: a block of the drawing, or a drawing file, placed in the current
// drawing (editor/insertcmd.cpp).
//
// Input, as acedCommand sends it: the name, the insertion point (UCS), one
// scale factor (used for X, Y and Z; not 0) and the rotation angle (a number
// is in degrees, as the command line reads angles; an RTANG item is in
// radians). Any other item where one of these is expected fails the command
// with a transcript line and changes nothing; a list that stops early leaves
// INSERT waiting for the rest (editor/command.h).
//
// The name:
// - "*NAME" inserts exploded: the entities are copied into model space one
//   by one. "NAME" appends one INSERT entity (block reference) on the
//   current layer.
// - NAME is a block of the drawing when the drawing has a block of that name
//   (ignoring case) and NAME has no ".dwg" or ".dxf" ending. Otherwise it
//   names a drawing file: "NAME.dwg" and "NAME" open "NAME.dxf" ("NAME.dxf"
//   opens as it is). A name holding a folder ("\", "/" or ":") is opened
//   there; a bare name is looked for in the install folder first (the
//   environment variable DORVANE, trailing " ", "\" and "/" removed), then in
//   the current drawing's folder (DWGPREFIX).
// - A drawing file is inserted exploded only ("*NAME.dwg"): a named insert of
//   a drawing, like a name that is neither a block nor a file found, fails
//   with a transcript line.
//
// What an exploded drawing brings: the records of its linetype, layer, text
// style and application tables and its named blocks that the current
// drawing lacks (compared by name, ignoring case), each with its own
// properties; a record the current drawing has keeps its own properties.
// Then its model-space entities, in order, each copied through its DXF
// filing (so names of layers, linetypes, styles and blocks resolve in the
// current drawing) and transformed by the insert: the drawing's base point
// (INSBASE) goes to the insertion point, scaled and rotated about it. An
// exploded block copies the block's entities the same way, its origin going
// to the insertion point.
//
// The command is all or nothing: it works inside a transaction of the
// drawing and aborts it when anything cannot be copied (an entity class
// that cannot be filed or transformed, a record refused, a reference that
// does not resolve, such as a dimension style the drawing lacks), so a
// failed INSERT leaves the drawing as it was. Dimension styles are not
// brought in.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class AcDbDatabase;

namespace dv {

// Reads a drawing file (a machine path) into a new database; null with
// `error` set when it cannot.
using DrawingReader = std::function<std::unique_ptr<AcDbDatabase>(const std::filesystem::path&, std::wstring& error)>;

// The reader INSERT opens drawing files with, for tests that need a drawing
// built in code; answers the reader it replaces. An empty reader restores
// the default, the drawing-file reader (dv::readDrawingFile, db/dxffile.h).
DrawingReader setInsertDrawingReader(DrawingReader reader);

}  // namespace dv
