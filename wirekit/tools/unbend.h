#pragma once
// qev_key_unbend: both faces of a bent sheet (two lightweight polylines with
// matching segments) flattened bend by bend outwards from a base straight;
// each step is a stage drawn as one polyline per face, placed beside the
// source (or in place), the last stage being the flat blank.

#include <vector>

#include "ads/adscodes.h"
#include "profile.h"

// The call's parameters.
class CMyCmd_UnBend {
 public:
  CMyCmd_UnBend() = default;
  virtual ~CMyCmd_UnBend() = default;

  ads_name m_ss = {0, 0};
  double m_dBaseX = 0.0, m_dBaseY = 0.0, m_dBaseZ = 0.0;
  CString m_strDirection, m_strTablePath, m_strBendTablePath, m_strMode;
  double m_dGap = 10.0;  // between placed stages
};

// One row of the bend table: a bend of this angle (degrees) or more is
// split at the first further value (degrees).
struct stBendTableRow {
  double angle = 0.0;
  double value = 0.0;
  std::vector<double> further;
};

// Reads the bend table file; false when it cannot be read or holds a
// number that is not finite (as ReadUnfoldTable).
bool ReadBendTable(const CString& path, std::vector<stBendTableRow>& rows);

// One flattening step of one side: the first record pair of face1/face2 is
// the bend to flatten; extra[i] is the neutral-axis surplus of record i and
// is consumed as the records are. Appends one stage to stages1/stages2
// (nothing when fewer than two records remain or the first is a straight).
void BuildFlatPattern(UnfoldTable& table, const std::vector<stBendTableRow>& bends, double t, const ProfileList& face1,
                      const ProfileList& face2, std::vector<double>& extra, const AcGeVector2d& direction,
                      std::vector<ProfileList>& stages1, std::vector<ProfileList>& stages2, const CString& mode,
                      bool allowSplit);
