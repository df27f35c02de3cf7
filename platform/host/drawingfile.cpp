#include "host/drawingfile.h"

#include <fstream>

#include "base/strutil.h"
#include "db/dbdatabase.h"

namespace dv {

std::unique_ptr<AcDbDatabase> readDrawingFile(const std::filesystem::path& path, std::wstring& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fromUtf8(path.string()) + L": cannot open the file.";
    return nullptr;
  }
  error = fromUtf8(path.string()) + L": reading DXF files is not available yet.";
  return nullptr;
}

bool writeDrawingFile(AcDbDatabase*, const std::filesystem::path& path, std::wstring& error) {
  error = fromUtf8(path.string()) + L": writing DXF files is not available yet.";
  return false;
}

}  // namespace dv
