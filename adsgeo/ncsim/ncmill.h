#pragma once
// The milling machines of qev_mcnc.
// - CCNCMBaseVirtualMachine: the milling dialect (X Y Z moves, G2/G3 by end
//   point and radius R, G81/G80 drilling cycle, tool words T1 (D10) giving a
//   tool letter and a diameter).
// - CCNCMVirtualMachine: draws, for every feed move below the stock top
//   (program Z 0), what the tool occupies: swept along the move for end
//   mills (E, M, C), a plunge at the end point for drills.
// - CCNCTool: the tool drawer, a cylinder of the tool radius above a cone
//   of the tool's point angle, built by the swept-solid builder.

#include "ncmachine.h"
#include "plsegment.h"

inline constexpr int kNCToolLetters = 10;
// The tool letters in the order of their colours (and of qev_mcnc's
// arguments 7 to 16).
inline constexpr wchar_t kNCToolLetterOrder[kNCToolLetters + 1] = L"RPDQSTBEMC";
// Point angles in degrees: a drill's tip, a pointed cutter's, a flat end.
inline constexpr double kNCDrillPointAngle = 118.0;
inline constexpr double kNCDefaultPointAngle = 90.0;
inline constexpr double kNCFlatPointAngle = 180.0;

double DegToRad(double degrees);

class CCNCMBaseVirtualMachine : public CCNCAllBaseVirtualMachine {
 public:
  CCNCMBaseVirtualMachine() { m_dWidth = 0.0; }

  int ExecuteLine(const CCNCCommand& command) override;
  virtual int LineTo3D(double x, double y, double z);
  virtual int OnG01(double x, double y, double z) { return LineTo3D(x, y, z); }
  virtual int OnG00(double x, double y, double z) { return LineTo3D(x, y, z); }
  virtual int OnACode(const CString& letter, double radius);
  virtual int OnG100(double x, double y, double z) { return LineTo3D(x, y, z); }
  virtual int OnG80() { m_nDrillCycle = 0; return 1; }
  virtual int OnG81() { m_nDrillCycle = 1; return 1; }
  virtual int OnG02(double x, double y, double z, double r) { return ArcTo(x, y, z, r, 1); }
  virtual int OnG03(double x, double y, double z, double r) { return ArcTo(x, y, z, r, 0); }
  // 0 (no move) when no arc of radius r joins the current point to the end.
  virtual int ArcTo(double x, double y, double z, double r, int clockwise);

  CString m_strToolLetter;
  double m_dToolRadius = 0.0;
  int m_nDrillCycle = 0;
};

class CCNCMVirtualMachine : public CCNCMBaseVirtualMachine {
 public:
  int OnG01(double x, double y, double z) override;
  int OnG00(double x, double y, double z) override;
  int OnG100(double x, double y, double z) override;
  int ArcTo(double x, double y, double z, double r, int clockwise) override;

  int DrawToolPath(double depth);
  int GetToolShape(double& angle, int& colour) const;
  int IsSweptMove() const;

  int m_nColors[kNCToolLetters] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

class CCNCTool {
 public:
  double GetTipLength() const;
  int DrawSweptMove(const CPLineSegment& move, double depth) const;
  int DrawPlunge(const CGePiont& point, double depth) const;
  int DrawBodySwept(const CPLineSegment& move, double height) const;
  int DrawBodyColumn(const CGePiont& point, double height) const;
  int DrawTipSwept(const CPLineSegment& move, double depth) const;
  int DrawTipAtPoint(const CGePiont& point, double depth) const;

  double m_dRadius = 10.0;
  int m_nColor = 1;
  double m_dPointAngle = kNCDefaultPointAngle;
  CString m_strLayer = L"0";
  int m_nSolid = 1;

 private:
  // The tip's height and its top radius for a cut of that depth.
  void TipFor(double depth, double& height, double& topRadius) const;
};
