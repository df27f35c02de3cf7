#pragma once
// Wirekit's layer tools and the Esc lock (the workers of qev_layon ...
// qev_onlay, qev_lockesc and qev_escon are declared in workers.h).
//
// Layer lists are strings of items separated by ","; items are split as
// they stand (nothing trimmed) and compared upper-cased. An item that
// begins with "-" names a family: the item and the item followed by "1",
// "DIM" and "DASH".

#include <string>
#include <vector>

#include "mfc/cstring.h"

// Splits text at every sep into items (cleared first); answers their count.
// An empty text gives no items.
int SplitString(const CString& text, const CString& sep, std::vector<CString>& items);
// Freezes (true) or thaws (false) the layers the list names; an item ending
// in "*" names every layer that begins with the rest. Answers the number of
// layers that matched, 0 for an empty list, -1 when the layer table cannot
// be walked.
int FreezeLayerList(const CString& list, bool freeze);
// The listed layers (whole names) get the state, every other layer whose
// name begins with "-" the opposite; answers how many of those.
int SetLayersOnly(const CString& list, bool freeze);
// Makes the layer current; true when it exists and became current.
bool SetCurrentLayer(const CString& name);

// Removes the Esc filter if the lock is set: the module's unload runs it,
// since the filter is code of the module.
void ReleaseEscLock();
