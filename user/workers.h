#pragma once
// The workers behind VIDA's four LISP functions and the argument records
// three of them fill. Each worker reads the argument list in order, prints
// its fixed message on the command line for a bad argument and then changes
// nothing; a worker with a result stores the head of the list it built in
// *result (left null for nil).
//
// The first argument of every worker is a selection set, used as it is, or
// an entity name, which becomes a one-entity set of the worker's own that is
// freed when the worker is done (the working set of entry/lispargs.h).

#include "ads/adscodes.h"
#include "mfc/cstring.h"

// qev_scm99 (drillnc.h): the NC drilling program of the holes on the layers
// that the style file names; the tally list of holes per layer and diameter.
void WriteDrillProgram(const resbuf* args, resbuf** result);
// qev_autolay (striplayout.h): the strip layout at the angle of the smallest
// feed pitch; the list (angle pitch width utilisation set).
void StripLayout(const resbuf* args, resbuf** result);
// qev_movesp (wireedit.h): vertex 0 of open paths reflected through vertex 1.
void MoveStartPoint(const resbuf* args);
// qev_wbreak (wireedit.h): a vertex put into polylines at a point, or at the
// middle of the longest segment of closed ones, which open there.
void BreakWirePolyline(const resbuf* args);

class CMyCmd_SCM99 {
 public:
  CMyCmd_SCM99() = default;
  virtual ~CMyCmd_SCM99() = default;

  ads_name m_ssHoles = {0, 0};
  double m_dBaseX = 0.0, m_dBaseY = 0.0, m_dBaseZ = 0.0;
  CString m_strOrder;       // "UD" orders by columns, anything else by rows
  double m_dRowTol = 0.0;   // always set from the fourth argument
  CString m_strOutPath;
  CString m_strHeaderPath;  // empty: no header file
};

class CMyCmd_MoveSP {
 public:
  CMyCmd_MoveSP() = default;
  virtual ~CMyCmd_MoveSP() = default;

  ads_name m_ss = {0, 0};
};

class CMyCmd_WBreak {
 public:
  CMyCmd_WBreak() = default;
  virtual ~CMyCmd_WBreak() = default;

  ads_name m_ss = {0, 0};
  CString m_strMode = L"A";  // upper-cased after reading
  double m_dX = 0.0, m_dY = 0.0, m_dZ = 0.0;
};
