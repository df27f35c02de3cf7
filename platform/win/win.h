#pragma once
// Everything the platform offers of the operating system.

#include "win/codepage.h"
#include "win/crtfile.h"
#include "win/registry.h"
#include "win/winenv.h"
#include "win/winfile.h"
#include "win/winmsg.h"
#include "win/winpath.h"
#include "win/winsync.h"
#include "win/winsys.h"
#include "win/wintypes.h"
