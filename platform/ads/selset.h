#pragma once
// Selection sets.
//
// A set lives in a per-process table under its name until acedSSFree.
// Names are never reused: a freed name, a name that was never a set's, and a
// cleared name answer RTERROR from every call, never a crash. The first half
// of a set's name is its serial number (printed as <Selection set: 3>).
//
// Members are entity names, each once. A set a selection makes (and
// dv::newSelectionSet) holds them in database order (a block's entities in
// the order they were appended, model space first; a polyline's vertices
// right after it); acedSSAdd puts a new member at the end, so a set built
// by adding keeps the order it was built in. An entity erased after it was
// added stays a member.
//
// acedSSAdd(ename, sname, result):
//   (NULL, NULL, result)    a new empty set
//   (ename, NULL, result)   a new set holding ename
//   (ename, ss, result)     adds ename at the end of ss (a member already
//                           there keeps its place); result names ss
//   (NULL, ss, result)      a new set holding the members of ss, so that
//                           freeing either leaves the other alone
// The entity must be a live entity; RTERROR otherwise, nothing changed.
// acedSSDel removes a member (RTERROR when it is none); acedSSMemb answers
// RTNORM for a member and RTERROR otherwise; acedSSName(ss, i, out) answers
// member i (from 0), RTERROR outside the set; acedSSLength answers RTNORM
// and the count (0 for an empty set).
//
// acedSSGet, declared here with the set calls, is the editor's
// (editor/ssget.h, which describes its modes): selecting reads the view, the
// UCS and the answer script.

#include <cstdint>
#include <vector>

#include "ads/adscodes.h"
#include "db/dbid.h"

// The editor's (editor/ssget.h).
int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
int acedSSDel(const ads_name ename, const ads_name ss);
int acedSSFree(const ads_name sname);
int acedSSLength(const ads_name sname, Adesk::Int32* len);
int acedSSLength(const ads_name sname, long* len);
int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres);
int acedSSMemb(const ads_name ename, const ads_name ss);

namespace dv {

// A new set holding ids (put in database order); its name goes to `name`.
void newSelectionSet(const std::vector<AcDbObjectId>& ids, ads_name name);
// The same for ids that are in database order already, each once (what a
// selection finds): taken over as they are, with no order worked out.
void newSelectionSetInOrder(std::vector<AcDbObjectId>&& ids, ads_name name);
// The members of a live set, or null.
const std::vector<AcDbObjectId>* selectionSetMembers(const ads_name name);
// How many sets are live (tests check that callers free theirs).
std::size_t selectionSetCount();
// Frees every set (a test's fresh start). Names stay unused afterwards.
void resetSelectionSets();
// ids in database order (see above).
void sortInDatabaseOrder(std::vector<AcDbObjectId>& ids);

}  // namespace dv
