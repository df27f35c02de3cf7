#pragma once
// Adsgeo's LISP functions and commands: the table of 24 slots (slot 0 an
// empty placeholder; the index of an entry is its function code, 1 to 23),
// the two argument checks the entry functions share, and the module-wide
// state of the commands.
//
// An entry function reads its arguments with acedGetArgs, checks them in
// order (with CheckArgType, or by their type codes alone), and on the first
// bad one answers RTERROR without calling its worker; LISP then receives
// nil. A worker with a result hands it to LISP itself (acedRetName,
// acedRetList, acedRetInt). Integers come as strings read with _wtoi;
// options switch on only for an exact "Y". The arguments are walked with
// the entry's cursor (entry/lispargs.h), so that a real or a point that is
// not finite is a bad argument as well: the Checked readers below give it
// the message box of a wrong type, the checks by type code alone refuse
// it as silently as another type.

#include "ads/adscodes.h"
#include "entry/lispargs.h"
#include "mfc/coledatetime.h"
#include "mfc/cstring.h"

struct LispFuncEntry {
  const wchar_t* name;  // the name given to acedDefun ("c:" makes a command)
  int (*function)();    // the entry function; answers an ADS status
  int regFunc;          // non-zero: also acedRegFunc (set in no entry)
  int reserved;
};

inline constexpr int kLispFuncCount = 23;  // codes 1..23
// The table; entry 0 is the placeholder.
extern const LispFuncEntry g_lispFuncs[kLispFuncCount + 1];

// 1 when `item` is present and of type `type`. Otherwise 0 after a modal
// message box: for a missing item "只传入了%d个参数,参数个数不够" with the
// number of arguments passed (*argNo - 1), for a wrong type
// "第%d个参数类型不对!" with *argNo. *argNo is the 1-based number of the
// argument being read; the caller steps it.
int CheckArgType(int* argNo, const resbuf* item, int type);
// RTERROR when item is missing or not a string; otherwise RTNORM, with
// *flag set to 1 for exactly "Y" and left as it is for any other string.
int GetYesFlag(const resbuf* item, int* flag);

// The argument under the cursor checked as CheckArgType checks it, its
// number the cursor's position: taken (and the cursor stepped past it) when
// it is of exactly the type named, a real or a point finite as well;
// otherwise false after the message box.
bool CheckedText(dv::entry::ArgCursor& args, CString& out);
bool CheckedReal(dv::entry::ArgCursor& args, double& out);
bool CheckedPoint(dv::entry::ArgCursor& args, AcGePoint3d& out);  // RT3DPOINT
bool CheckedSet(dv::entry::ArgCursor& args, ads_name out);
bool CheckedEntity(dv::entry::ArgCursor& args, ads_name out);
bool CheckedShort(dv::entry::ArgCursor& args, int& out);
// A "Y" flag as GetYesFlag reads it (no message box), the cursor stepped
// past it; false for a missing argument or one that is no string.
bool YesFlag(dv::entry::ArgCursor& args, int& flag);

// The line C:tes prints: a one-word build name, " ver " and the build date
// as 2011Y05M12D 10:11:12; the framework's invalid-date text for a date
// that is not valid.
CString FormatBuildStamp(const COleDateTime& built);

// The selection set last handed to LISP by qev_qcircle (null at start).
extern ads_name g_qcircleSet;
// The xdata applications of the bridge records and of mark blocks.
extern const wchar_t* const kPartAngApp;  // "QEV_PARTANG"
extern const wchar_t* const kMarkApp;     // "AUTOMARK"
