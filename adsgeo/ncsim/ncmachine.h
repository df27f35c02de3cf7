#pragma once
// The root of the NC machines: the run state, the current move, the origin
// and modal coordinates, the three run modes (single step, slow,
// continuous) and the shared LINE drawing primitive. What a command means
// is the derived machines' business (ncwire.h, ncmill.h).
//
// The program is shared, not copied: a machine keeps a pointer to the lines
// it runs, and its pre-pass and look-ahead probes read the same lines, so a
// probe per move costs the lines it runs and not the program's length. The
// program must outlive the run.

#include "geline.h"
#include "gepoint.h"
#include "mfc/cstring.h"
#include "nccommand.h"
#include "plsegment.h"

// Run modes.
inline constexpr int kNCRunSingleStep = 1;
inline constexpr int kNCRunSlow = 2;
inline constexpr int kNCRunContinuous = 3;
// The pause of slow mode after each line, in milliseconds.
inline constexpr unsigned kNCSlowPauseMs = 100;
// Single-step highlight width, and the shortest move highlighted, by default.
inline constexpr double kNCDefaultWidth = 0.2;
// Linetype scale of every LINE the machines draw.
inline constexpr double kNCLineTypeScale = 0.05;
// The pass count of a rapid move.
inline constexpr int kNCRapidPass = -1;

class CAdsResbufEntity;

// Makes the entity of a list that holds its geometry and its properties with
// one acdbEntMake; 0, nothing made, when the drawing refuses the list. The
// machines draw each entity so, and only when that is refused make it in
// the steps of the class library (made, placed, then given its properties),
// which give the same entity, or the bare one when a property is refused,
// or nothing when the drawing refuses the geometry itself (an arc or circle
// of radius 0).
int NCMakeInOneStep(const CAdsResbufEntity& ent);

class CCNCSegment {
 public:
  CPLineSegment m_Segment;
  int m_nPassCount = 0;
  int m_nLineIndex = 0;
  int m_nTaper = 0;
};

class CCNCAllBaseVirtualMachine {
 public:
  CCNCAllBaseVirtualMachine() = default;
  CCNCAllBaseVirtualMachine(const CCNCAllBaseVirtualMachine&) = delete;
  CCNCAllBaseVirtualMachine& operator=(const CCNCAllBaseVirtualMachine&) = delete;
  virtual ~CCNCAllBaseVirtualMachine() = default;

  virtual void SetHeight(double h);
  virtual void SetStartPoint(const CGePiont& p);
  virtual int GetPointCount() { return 1; }
  virtual int DrawLine(const CGeLine& line, int colour, const CString& linetype);
  virtual void EndSegment() {}
  virtual void BeginSegment() {}
  virtual int ExecuteLine(const CCNCCommand& command) = 0;

  int RunCommands(const CCNCCommands& program);
  int RunLine(const CCNCCommandOneLine& line);
  int AfterLine();
  int WaitStep();
  int IsHighlightable() const;
  CCNCSegment GetCurrentSegment() const { return m_CurrentMove; }
  CGePiont GetCurrentPoint() const { return m_CurrentMove.m_Segment.getEndPoint(); }
  CGePiont ToDrawingPoint(double x, double y, double z) const;
  void RecordMove(int isLine, const CGePiont& end, const CGePiont& centre, int clockwise);

  int m_nRunMode = kNCRunContinuous;
  CString m_strLayer;
  int m_nSolid = 0;
  double m_dWidth = kNCDefaultWidth;
  const CCNCCommands* m_pProgram = nullptr;  // the lines being run (shared)
  int m_nLineIndex = 0;
  int m_nCommandIndex = 0;
  int m_nStop = 0;
  int m_nTrace = 1;
  int m_nLastGNumber = 0;
  CCNCSegment m_CurrentMove;
  int m_nAbsolute = 1;
  CGePiont m_ptOrigin;
  double m_dX = 0.0, m_dY = 0.0, m_dZ = 0.0;
  double m_dHeight = 1.0;
  // The program scale the coordinates are multiplied by: the machine's own
  // program keeps its initial 1.0.
  double m_dProgramScale = 1.0;
};
