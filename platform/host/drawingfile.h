#pragma once
// Reading and writing drawing files for the host.
//
// readDrawingFile reads a DXF file into a new database that it hands over
// only when the whole file was read; writeDrawingFile writes a database as
// DXF through a temporary file beside the target that replaces the target
// only once it is complete, so a failed save leaves the old file as it was.
// Both name the file and the reason in `error` when they fail.

#include <filesystem>
#include <memory>
#include <string>

class AcDbDatabase;

namespace dv {

std::unique_ptr<AcDbDatabase> readDrawingFile(const std::filesystem::path& path, std::wstring& error);
bool writeDrawingFile(AcDbDatabase* db, const std::filesystem::path& path, std::wstring& error);

}  // namespace dv
