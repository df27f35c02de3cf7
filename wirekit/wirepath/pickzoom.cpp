#include "pickzoom.h"

#include "editor/editor.h"

namespace {

void zoom(const ACHAR* option) {
  acedCommand(RTSTR, L"ZOOM", RTSTR, option, RTNONE);
  if (AcApDocument* doc = acDocManager->curDocument())
    if (AcTransactionManager* tm = doc->transactionManager()) tm->flushGraphics();
  acedRedraw(nullptr, 1);
}

}  // namespace

void ZoomExtents() { zoom(L"E"); }

void ZoomPrevious() { zoom(L"P"); }
