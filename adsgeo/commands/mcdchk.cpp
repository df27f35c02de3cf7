/*
 * Gathers the block references of a set and runs the duplicate check of mark blocks on them.
 * LispMcdChk reads the set and answers RTNORM whatever the check returns.
 */
#include "mcdchk.h"

#include "adsbase.h"
#include "adsentarr.h"
#include "adsentities.h"
#include "ads/ads.h"
#include "entry/lispargs.h"

int CheckMarkDuplicates(const ads_name set) {
  CAdsSelectionSets members;
  // 0 when the set cannot be taken over, and no check runs.
  if (members.AddSS(CAdsName(set)) != RTNORM) return 0;
  CAdsResbufBlockInserts inserts;
  const long count = members.Length();
  for (long i = 0; i < count; ++i) {
    CAdsResbufEntity member;
    // Members that cannot be read, and those that are not block references, are passed over.
    if (member.init(members[i], 0) && member.isInsert()) inserts.Add(member);
  }
  return inserts.mcdchk();
}

int LispMcdChk() {
  // Tested by its type code alone: no message for a bad argument.
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  ads_name set;
  if (!dv::entry::ArgCursor(args.getList()).selectionSet(set)) return RTERROR;
  CheckMarkDuplicates(set);
  return RTNORM;
}
