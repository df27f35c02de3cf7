#pragma once
// qev_mcdchk (ss): the duplicate check of mark blocks on the block
// references of a set: every "AUTOMARK" reference sharing its insertion
// point with another gets its own handle written into its mark data.

#include "ads/adscodes.h"

int LispMcdChk();
// 0 when the set cannot be taken over.
int CheckMarkDuplicates(const ads_name set);
