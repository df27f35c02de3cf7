// Drawing files as the host and INSERT open and save them: the reader and
// writer with the file named in their failure.

#include "db/dxffile.h"

#include "base/pathtext.h"
#include "base/strutil.h"
#include "db/dbdatabase.h"
#include "db/dbdim.h"

namespace dv {

namespace {
std::wstring describe(const std::filesystem::path& path, Acad::ErrorStatus es, const std::wstring& message) {
  std::wstring text = pathForMessage(path) + L": ";
  if (es == Acad::eFileNotFound) return text + L"no such file.";
  return text + (message.empty() ? std::wstring(acadErrorStatusText(es)) : message);
}
}  // namespace

std::unique_ptr<AcDbDatabase> readDrawingFile(const std::filesystem::path& path, std::wstring& error) {
  std::unique_ptr<AcDbDatabase> db;
  std::wstring message;
  const Acad::ErrorStatus es = readDxfFile(path, db, &message);
  if (es != Acad::eOk || !db) {
    error = describe(path, es == Acad::eOk ? Acad::eDwgNeedsRecovery : es, message);
    return nullptr;
  }
  return db;
}

bool writeDrawingFile(AcDbDatabase* db, const std::filesystem::path& path, std::wstring& error) {
  updateDimensionBlocks(db);
  std::wstring message;
  const Acad::ErrorStatus es = writeDxfFile(db, path, &message);
  if (es == Acad::eOk) return true;
  error = describe(path, es, message);
  return false;
}

}  // namespace dv
