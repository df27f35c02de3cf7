#pragma once
// Drawing files: a whole database saved as and opened from ASCII DXF R2000
// (AC1015), built on each class's dxfOutFields/dxfInFields.
//
// Saving writes, in this order:
// - HEADER: $ACADVER AC1015, $DWGCODEPAGE (the drawing's code page, texts
//   in it), $HANDSEED, $INSUNITS and the other variables the database keeps
//   (dxfheader.h);
// - CLASSES: one CLASS record for each class of a module that has objects
//   in the file, and for each proxy that came with a class name;
// - TABLES: VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE (whose
//   records carry their handle under 105), BLOCK_RECORD;
// - BLOCKS: BLOCK ... ENDBLK for every block, the layouts' blocks empty;
// - ENTITIES: model space, then paper space (67 1);
// - OBJECTS: the named-object dictionary first, then every other object in
//   handle order;
// - the sections a file brought that the platform does not read (ACDSDATA,
//   ...), as they came.
// Every record carries its handle (5), its owner (330: "0" only for the
// tables and the named-object dictionary) and its subclass markers, then its
// xdata. An entity that owns parts (a POLYLINE's VERTEX records and SEQEND,
// an INSERT's ATTRIB records) is followed by them; an INSERT with parts gets
// 66 1. What is written: live objects whose owner is written (the
// database's tables, records and dictionaries, the entities of the blocks);
// an erased record is written (as live) only while a live entity's layer or a
// live object's xdata still names it and no live record has its name.
// Pointer groups that name an object the file does not hold are left out.
// A real that is not finite makes the save fail. Saving a file replaces it
// as win/safefile.h does: through a temporary file beside the target and a
// rename, so the target is never half written; a symbolic link is followed
// to the file it names, a replaced file keeps its mode (and owner where the
// process may), and only a regular file is replaced (a folder, device,
// FIFO, socket or a file with other hard links is refused).
//
// Opening reads the whole file into a new database and hands it over only
// when everything read; otherwise it answers an error status and a message
// naming the line and what was expected ("line 7: group 20 (the Y of group
// 10) expected, found group 30"). Records of a type the database does not
// know become proxies that keep their items and are written back unchanged.
// Handles, owners, xdata, table order and entity order are kept, so a file
// this writer made reopens to the same database; only a file whose handles
// leave no room for new objects (within dv::kHandleRoom of the top) is
// renumbered from 1 in the order of its handles, with a transcript note. The reader
// - requires SECTION ... ENDSEC pairs and EOF; knows the sections HEADER,
//   CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS and keeps any other section
//   (the preview picture THUMBNAILIMAGE, db/dbpreview.h; ACDSDATA; another
//   program's) with its groups, which a save writes back after OBJECTS in
//   the order they came;
// - knows the version it reads and forgives what other programs and older
//   versions write (records without markers or handles, and the rest
//   listed in dxfpasses.h), one transcript line per repair;
// - checks every value against its group code, every point's Y after its
//   X, every handle, LWPOLYLINE vertex counts (90), and
//   that no block inserts itself, directly or through other blocks;
// - adds what a drawing cannot do without when the file lacks it (the nine
//   tables, layer "0", the three standard linetypes, "Standard" text and
//   dimension style, APPID "ACAD", "*Active", the two layout blocks, a
//   block record for a BLOCK without one, the named-object dictionary with
//   ACAD_GROUP) and registers every application that xdata names;
// - places an entity of the ENTITIES section in paper space when its owner
//   (330) is the paper-space block or it carries 67 1, else in model space.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/acdefs.h"

class AcDbDatabase;

namespace dv {

// The file's text (the bytes a file would hold).
Acad::ErrorStatus writeDxf(const AcDbDatabase* db, std::string& out, std::wstring* message = nullptr);
// Saves to path (through a temporary file and a rename).
Acad::ErrorStatus writeDxfFile(const AcDbDatabase* db, const std::filesystem::path& path,
                               std::wstring* message = nullptr);

// Reads a file's bytes into a new database (db is set only on success).
Acad::ErrorStatus readDxf(std::string_view bytes, std::unique_ptr<AcDbDatabase>& db, std::wstring* message = nullptr);
// Opens a file: eFileNotFound when there is none, eFileAccessErr when it
// cannot be read or is not a regular file (a folder, a device such as
// /dev/zero, a FIFO), each with its own message.
Acad::ErrorStatus readDxfFile(const std::filesystem::path& path, std::unique_ptr<AcDbDatabase>& db,
                              std::wstring* message = nullptr);

// The same for the host's open and save and for INSERT: a failure sets
// `error` to the file and the reason ("PATH: no such file.", "PATH: line 7:
// ..."). readDrawingFile answers the new database or null.
std::unique_ptr<AcDbDatabase> readDrawingFile(const std::filesystem::path& path, std::wstring& error);
bool writeDrawingFile(AcDbDatabase* db, const std::filesystem::path& path, std::wstring& error);

}  // namespace dv
