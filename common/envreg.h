#pragma once
// A text value of the system environment key in the registry
// (HKEY_LOCAL_MACHINE\SYSTEM\ControlSet001\Control\Session Manager\Environment),
// through the narrow-character registry calls. They work on the platform's
// registry store, never on the machine's registry.
//
// The writer stores a REG_SZ with its terminating NUL. The reader takes at
// most 255 bytes of text; a longer value is not read (false). Each answers
// true only when both the key opens and the value is set or read; the key is
// closed on every path.

#include "mfc/cstring.h"

bool WriteEnvRegValue(const char* name, const char* value);
bool ReadEnvRegValue(const char* name, CStringA& value);
