// The module's build stamp, kept apart so that only this file changes with
// every build.

#include "adsbase.h"

void CAdsBase::getBuildDateTime(COleDateTime& when) { parseBuildDateTime(L"" __DATE__, L"" __TIME__, when); }
