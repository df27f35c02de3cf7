#pragma once
// The wire-cut machines.
// - CCNCBaseVirtualMachine: the wire-cut dialect (G0 to G3, G40 to G42,
//   G90, G91, G92, A taper words), the pass counter over the reference
//   point of G92; it draws nothing and serves as pre-pass and look-ahead
//   probe of the taper machine.
// - CCNCBase3DVirtualMachine: the upper guide, h below the lower one,
//   following the taper angle (offset to the side of the pass, mitred with
//   the next move) or explicit U and V.
// - CCNCVirtualMachine: the drawing of qev_wcnc: rapids and approach moves
//   dashed, cuts as lower and upper path (2D) or as 3D faces (solid), every
//   pass in a colour of its own.

#include <array>
#include <cstdint>
#include <vector>

#include "mfc/carray.h"
#include "ncmachine.h"

// The largest difference between the centre's distances to the two ends of
// a G2/G3 before the arc is reported.
inline constexpr double kNCArcRadiusMismatch = 0.01;
// The shortest last move after which a G40 ends a pass.
inline constexpr double kNCMinG40Move = 0.2;
// The tolerance under which the projected upper path counts as the lower.
inline constexpr double kNCUpperPathTolerance = 0.005;
// Faces per radian of a tapered arc in solid mode.
inline constexpr int kNCArcFacesPerRadian = 6;
inline constexpr int kNCPassColours = 10;

class CColorIndexAndPiont {
 public:
  CGePiont m_pt;
  int m_nCount = -1;
};

// The entries are kept in order and also filed by unit cell, so that a
// program of many contours (a G92 point each) finds its point without
// walking every earlier one; points equal within the library tolerance lie
// in neighbouring cells as long as the tolerance is below a cell. The cells
// are an open-addressed table of each cell's latest entry (the cell read
// back from the entry's point), and each entry names the one filed in its
// cell before it: a few bytes a point however many there are.
class CCNCPassCounter : public CArray<CColorIndexAndPiont, CColorIndexAndPiont&> {
 public:
  INT_PTR Find(const CGePiont& p) const;
  void Count(const CGePiont& p);
  int GetCount(const CGePiont& p) const;
  void OnG40() { m_nState = 40; }
  void OnG41(const CGePiont& p);
  void OnG42(const CGePiont& p);
  void OnG92(const CGePiont& p);

  int m_nState = 0;

 private:
  using Cell = std::array<std::int64_t, 3>;
  // The cell's slot before probing: the coordinates mixed in unsigned
  // arithmetic (a far cell's product would overflow a signed one), the
  // high bits of the mix taken.
  static std::size_t CellHash(const Cell& c, std::size_t mask) {
    const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
    const std::uint64_t h = (u(c[0]) * 73856093u) ^ (u(c[1]) * 19349663u) ^ (u(c[2]) * 83492791u);
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  static constexpr double kCellSize = 1.0;
  static Cell CellOf(const CGePiont& p);
  static bool Fileable(const CGePiont& p);
  // The slot of a cell in m_Cells: the one holding its latest entry, or the
  // empty one where it would go.
  std::size_t CellSlot(const Cell& c) const;
  void FileEntry(INT_PTR entry, const Cell& c);
  std::vector<std::int32_t> m_Cells;       // entry index, or -1 for an empty slot
  std::size_t m_nCells = 0;                // slots in use
  std::vector<std::int32_t> m_PrevInCell;  // by entry: the cell's entry before it, or -1
};

class CCNCBLeft {
 public:
  int m_nFirst = 0;
  int m_nLast = 0;
  int m_nSide = 0;
};

using CCNCBLeftArray = CArray<CCNCBLeft, CCNCBLeft&>;

class CCNCSegments : public CArray<CCNCSegment, CCNCSegment&> {
 public:
  int BuildSideRanges(CCNCBLeftArray& out) const;
  static CCNCBLeft GetRunSide(const CArray<CCNCSegment, CCNCSegment&>& run);
};

// The side ranges of moves handed one at a time, appended to `out` as
// BuildSideRanges appends those of the same moves recorded: only the run
// being built is kept (its first and last move's line and ends, its area so
// far), so a pre-pass of a long program holds no copy of its moves.
class CCNCSideRanges {
 public:
  explicit CCNCSideRanges(CCNCBLeftArray& out) : m_out(out) {}
  void Add(const CCNCSegment& s);
  // Appends the range of the run being built, if any.
  void Finish();

  // A run of moves summed as they come: what GetRunSide needs of them.
  class Run {
   public:
    void Add(const CCNCSegment& s);
    bool IsEmpty() const { return m_nCount == 0; }
    CCNCBLeft GetSide() const;

   private:
    INT_PTR m_nCount = 0;
    int m_nFirstLine = 0, m_nLastLine = 0;
    CGePiont m_ptStart, m_ptEnd;
    double m_dArea = 0.0;
  };

 private:
  CCNCBLeftArray& m_out;
  Run m_run;
  int m_nPrev = 0;
};

// The side the upper guide leans to (1 left, 0 right), kept from range to
// range; qev_wcnc sets it to 0 at the start of every run.
extern int g_nTaperSide;

class CCNCBaseVirtualMachine : public CCNCAllBaseVirtualMachine {
 public:
  CCNCBaseVirtualMachine() { m_nAbsolute = 1; }

  int GetPointCount() override;
  void EndSegment() override;
  int ExecuteLine(const CCNCCommand& command) override;
  virtual CGePiont GetStartPoint() const { return m_ptOrigin; }
  virtual void MoveTo(int isLine, const CGePiont& end, const CGePiont& centre, int clockwise);
  virtual int OnG00UV(double, double, double, double) { return 1; }
  virtual int OnG01UV(double, double, double, double) { return 1; }
  virtual int OnG00(double x, double y) { return LineTo(x, y); }
  virtual int OnG01(double x, double y) { return LineTo(x, y); }
  virtual int OnG02(double x, double y, double i, double j) { return ArcTo(x, y, i, j, 1); }
  virtual int OnG03(double x, double y, double i, double j) { return ArcTo(x, y, i, j, 0); }
  virtual int OnG40();
  virtual int OnG41();
  virtual int OnG42();
  virtual int OnG90() { m_nAbsolute = 1; return 1; }
  virtual int OnG91() { m_nAbsolute = 0; return 1; }
  virtual int OnG92(double x, double y);
  virtual int ArcTo(double x, double y, double i, double j, int clockwise);
  virtual int LineTo(double x, double y);
  virtual int OnACode(double degrees);

  void CopyStateFrom(const CCNCBaseVirtualMachine& source);
  int PeekNextMove(CCNCBaseVirtualMachine& probe);
  void SetTrace(int on) { m_nTrace = on; }

  int m_nSingleMove = 0;
  // Where the moves go as they end (the pre-pass that finds the side of
  // each taper run); none when null.
  CCNCSideRanges* m_pSideRanges = nullptr;
  int m_nFirstG92 = 1;
  CCNCPassCounter m_PassCounter;
  CGePiont m_ptReference;
  int m_nCompensation = 0;
  double m_dTaperAngle = 0.0;
};

class CCNCBase3DVirtualMachine : public CCNCBaseVirtualMachine {
 public:
  void SetHeight(double h) override;
  void SetStartPoint(const CGePiont& p) override;
  int OnG00UV(double x, double y, double u, double v) override { return OnG01UV(x, y, u, v); }
  int OnG01UV(double x, double y, double u, double v) override;
  int OnG92(double x, double y) override;
  int ArcTo(double x, double y, double i, double j, int clockwise) override;
  int LineTo(double x, double y) override;
  virtual int Run(const CCNCCommands& program);

  void SetUpperPoint(const CGePiont& p);
  void SetUpperMove(int isLine, const CGePiont& end, const CGePiont& centre, int clockwise);
  CGePiont GetUpperCurrentPoint() const { return m_UpperMove.getEndPoint(); }
  const CPLineSegment& GetUpperSegment() const { return m_UpperMove; }
  CGePiont GetUpperOffset() const { return GetUpperCurrentPoint() - GetCurrentPoint(); }
  CGePiont GetHeightVector() const { return {0.0, 0.0, -m_dHeight}; }
  CGePiont UpperPointFromUV(double x, double y, double u, double v) const;
  int ComputeUpperPoint(CGePiont& out);
  static int JoinOffsetSegments(const CPLineSegment& first, const CPLineSegment& second, const CGePiont& near,
                                CGePiont& out);
  int GetSideForLine();

  int m_nUVAbsolute = 1;
  CCNCBLeftArray m_Sides;
  CPLineSegment m_UpperMove;

 private:
  // For every line, the first side range that covers it (-1 for none),
  // made from the side ranges when first asked: a lookup per move then
  // costs nothing however many contours the program has.
  std::vector<int> m_SideOwner;
  bool m_bSideOwnerBuilt = false;
};

class CCNCVirtualMachine : public CCNCBase3DVirtualMachine {
 public:
  CCNCVirtualMachine();

  int OnG01UV(double x, double y, double u, double v) override;
  int OnG00(double x, double y) override;
  int OnG01(double x, double y) override;
  int ArcTo(double x, double y, double i, double j, int clockwise) override;

  int GetPassColor() const;
  void SetColorTable(const int (&colours)[kNCPassColours]);
  void DrawTaperMoveLine(int solid);
  void DrawTaperMoveArc();
  int DrawTaperLine(const CGeLine& lower, const CGeLine& upper, int solid);
  int DrawTaperArc(const CGeArc& lower, const CGeArc& upper);
  int DrawArc(const CGeArc& arc, int colour);

  int m_nRapidColor = 255;
  int m_nUpperColor = 255;
  int m_nPassColors[kNCPassColours] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
};
