#pragma once
// The property, extended-data and file functions: their entry functions
// (argument checks) and workers.
//
// qev_delxdata   (ss pattern)  removes the xdata of every application whose
//                name matches the pattern ("?" and "*") from each member
// qev_partlts    (ss scale)    sets each member's linetype scale (group 48)
// qev_ipolyline  (ss)          turns each flat old-style POLYLINE into an
//                LWPOLYLINE, erasing the POLYLINE once the new one is written
// qev_dimension  (ename)       makes a DIMENSION's style current, then its
//                own style overrides
// qev_dorvane_atol (in out)    writes the lines of a text file as one LISP
//                setq form; answers the number of lines

#include "ads/adscodes.h"
#include "mfc/cstring.h"

// Entry functions of the table.
int LispDelXData();
int LispPartLts();
int LispIPolyline();
int LispDimension();
int LispDorvaneAtol();

// Workers. The set walks take the set over first: RTERROR, nothing changed,
// when that fails; otherwise RTNORM (members that cannot be read or written
// are passed over).
int RemoveXDataInSet(const ads_name set, const CString& pattern);
int SetLinetypeScaleInSet(const ads_name set, double scale);
int ConvertOldPolylines(const ads_name set);
// 1 when the entity is a DIMENSION (and its style and overrides were set).
int ApplyDimensionStyle(const ads_name entity);
// The number of lines of the input (a line feed ends a line; a last line
// without one counts), or -1 when the input cannot be read or the output
// cannot be written; the output is then left as it was.
int TextToSetqFile(const CString& inputPath, const CString& outputPath);
// The LISP source TextToSetqFile writes for a text (LF line ends, which
// WriteTextFile writes as CR LF): "(setq \n", one line per input line, ")\n".
// A line whose first word is a plain symbol becomes that symbol and its
// value: the rest as a number when it reads wholly as one, else as a
// string; any other line becomes a comment. Nothing of the text can run
// when the file is loaded.
CString SetqSourceOf(const CString& text);
