/*
 * Shared argument checks and the table of LISP functions. Checked joins CheckArgType to one of the
 * cursor's typed readers, so every Checked reader shows the same two message boxes and steps the
 * cursor only on success. YesFlag reads an option without any box. FormatBuildStamp builds the
 * line that C:tes prints, and the module-wide state is defined here.
 */
#include "lisptable.h"

#include <cwchar>

#include "adsbase.h"
#include "cleanup.h"
#include "cornerfix.h"
#include "ads/ads.h"
#include "mfc/afxmsgbox.h"
#include "mfc/cstring.h"
#include "mcdchk.h"
#include "ncentries.h"
#include "bridge.h"
#include "chkside.h"
#include "propcmds.h"
#include "qcircle.h"
#include "sortwcarea.h"
#include "wcselect.h"
#include "textexp.h"

ads_name g_qcircleSet = {0, 0};
const wchar_t* const kPartAngApp = L"QEV_PARTANG";
const wchar_t* const kMarkApp = L"AUTOMARK";

namespace {

// The box of a missing argument (missing) or of one of a wrong type.
void ShowArgBox(int argNo, bool missing) {
  CString text;
  // The missing argument's number is one past the last one passed: reading argument 3 when only 2
  // came shows 2.
  if (missing) text.Format(L"只传入了%d个参数,参数个数不够", argNo - 1);
  else text.Format(L"第%d个参数类型不对!", argNo);
  AfxMessageBox(text, MB_OK, 0);
}

// CheckArgType on the cursor's item, then `read` (the cursor's reader of
// that type), whose refusal can only be a value that is not finite.
template <typename Read>
bool Checked(dv::entry::ArgCursor& args, int type, Read read) {
  // The number is taken before reading, because a successful read steps the cursor past the item
  // and the box must name the argument that failed.
  int argNo = args.position();
  if (!CheckArgType(&argNo, args.item(), type)) return false;
  // The type already matched, so a refusal here can only be a value that is not finite; it gets
  // the wrong-type box, not the missing one.
  if (read()) return true;
  ShowArgBox(argNo, false);
  return false;
}

}  // namespace

int CheckArgType(int* argNo, const resbuf* item, int type) {
  // Both codes are compared as short values, the width of a resbuf's restype.
  if (item && static_cast<short>(item->restype) == static_cast<short>(type)) return 1;
  ShowArgBox(*argNo, item == nullptr);
  return 0;
}

int GetYesFlag(const resbuf* item, int* flag) {
  if (!item || item->restype != RTSTR) return RTERROR;
  // A null string pointer, or any text other than exactly "Y", still answers RTNORM and leaves
  // *flag untouched, so the caller must set the flag's default before calling.
  if (item->resval.rstring && std::wcscmp(item->resval.rstring, L"Y") == 0) *flag = 1;
  return RTNORM;
}

bool CheckedText(dv::entry::ArgCursor& args, CString& out) {
  return Checked(args, RTSTR, [&] { return args.text(out); });
}
bool CheckedReal(dv::entry::ArgCursor& args, double& out) {
  return Checked(args, RTREAL, [&] { return args.number(out); });
}
bool CheckedPoint(dv::entry::ArgCursor& args, AcGePoint3d& out) {
  return Checked(args, RT3DPOINT, [&] { return args.point(out); });
}
bool CheckedSet(dv::entry::ArgCursor& args, ads_name out) {
  return Checked(args, RTPICKS, [&] { return args.selectionSet(out); });
}
bool CheckedEntity(dv::entry::ArgCursor& args, ads_name out) {
  return Checked(args, RTENAME, [&] { return args.entity(out); });
}
bool CheckedShort(dv::entry::ArgCursor& args, int& out) {
  return Checked(args, RTSHORT, [&] { return args.integer(out, dv::entry::IntForm::whole); });
}

bool YesFlag(dv::entry::ArgCursor& args, int& flag) {
  if (GetYesFlag(args.item(), &flag) != RTNORM) return false;
  // The cursor steps only once a string was found; a missing or non-string flag leaves it on that
  // item.
  args.skip();
  return true;
}

CString FormatBuildStamp(const COleDateTime& built) {
  // The build name, then the date with its fields lettered.
  return built.Format(L"Adsgeo ver %YY%mM%dD %H:%M:%S");
}

namespace {

// c:settoldisc: nothing to do.
int SetTolDisc() { return RTNORM; }

// C:tes: one line with the module's build stamp.
int Tes() {
  COleDateTime built;
  CAdsBase::getBuildDateTime(built);
  const CString stamp = FormatBuildStamp(built);
  acutPrintf(L"\n%s", static_cast<const wchar_t*>(stamp));
  return RTNORM;
}

}  // namespace

// An entry's position is its function code, so inserting or reordering entries renumbers every
// later function.
const LispFuncEntry g_lispFuncs[kLispFuncCount + 1] = {
    {L"", nullptr, 0, 0},
    {L"qev_iddup", QevIddup, 0, 0},
    {L"qev_ipartang", LispIPartAng, 0, 0},
    {L"qev_ijoin", QevIjoin, 0, 0},
    {L"c:settoldisc", SetTolDisc, 0, 0},
    {L"C:tes", Tes, 0, 0},
    {L"qev_ifixp", QevIfixp, 0, 0},
    {L"qev_mcdchk", LispMcdChk, 0, 0},
    {L"qev_delxdata", LispDelXData, 0, 0},
    {L"qev_textexp", LispTextExp, 0, 0},
    {L"qev_wcnc", QevWcnc, 0, 0},
    {L"qev_ipolyline", LispIPolyline, 0, 0},
    {L"qev_partlts", LispPartLts, 0, 0},
    {L"qev_parthat", LispPartHat, 0, 0},
    {L"qev_linepline_del", QevLineplineDel, 0, 0},
    {L"qev_qcircle", LispQCircle, 0, 0},
    {L"qev_dorvane_atol", LispDorvaneAtol, 0, 0},
    {L"qev_mcnc", QevMcnc, 0, 0},
    {L"qev_chkside", LispChkSide, 0, 0},
    {L"qev_dimension", LispDimension, 0, 0},
    {L"qev_sortwcarea", LispSortWcArea, 0, 0},
    {L"qev_wcselect", LispWcSelect, 0, 0},
    {L"qev_wcfillet", QevWcfillet, 0, 0},
    {L"qev_sortwcarea_ss", LispSortWcAreaSS, 0, 0},
};
