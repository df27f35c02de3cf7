#pragma once
// Everything the platform offers of the application framework.

#include "mfc/afxdll.h"
#include "mfc/afxmsgbox.h"
#include "mfc/afxsync.h"
#include "mfc/afxthread.h"
#include "mfc/carray.h"
#include "mfc/cfile.h"
#include "mfc/cfileexception.h"
#include "mfc/cfilefind.h"
#include "mfc/cobject.h"
#include "mfc/coledatetime.h"
#include "mfc/cstdiofile.h"
#include "mfc/cstring.h"
#include "mfc/cstringarray.h"
#include "win/win.h"
