#include "db/dbpreview.h"

#include <mutex>

namespace {

std::mutex gPreviewMutex;
std::vector<std::wstring> gPreviewRequests;

}  // namespace

bool acdbGetPreviewBitmapFromDwg(const ACHAR* pathName, HBITMAP* bitmap, HPALETTE* palette) {
  {
    std::lock_guard<std::mutex> lock(gPreviewMutex);
    gPreviewRequests.emplace_back(pathName ? pathName : L"");
  }
  if (bitmap) *bitmap = nullptr;
  if (palette) *palette = nullptr;
  return false;
}

namespace dv {

std::vector<std::wstring> previewRequests() {
  std::lock_guard<std::mutex> lock(gPreviewMutex);
  return gPreviewRequests;
}

void clearPreviewRequests() {
  std::lock_guard<std::mutex> lock(gPreviewMutex);
  gPreviewRequests.clear();
}

}  // namespace dv
