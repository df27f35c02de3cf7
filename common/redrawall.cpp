#include "redrawall.h"

#include "dbservices.h"

Acad::ErrorStatus RedrawModelSpaceAll() { return dv::RelayerModelSpace(false, false); }
