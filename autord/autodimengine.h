#pragma once
// The working object of every automatic dimensioning run: it collects the
// feature points of the selected entities (which points an entity gives
// depends on its kind and the settings flags) into three lists, points for
// both axes, x-only and y-only, records the outline's 45-degree chamfers,
// and merges points sharing a coordinate into dimension records.

#include <memory>
#include <vector>

#include "ads/ads.h"
#include "dazcfg.h"
#include "db/acdb.h"
#include "idset.h"
#include "loosecurves.h"
#include "plchain.h"

// Points whose coordinates differ by no more than this share a record.
inline constexpr double kRecordMergeTol = 0.001;
// Chamfer tests: point and vector tolerance, and the angle window about
// 45 degrees.
inline constexpr double kChamferTol = 0.0001;
inline constexpr double kChamferAngleTol = 0.001;
// A polyline segment is an arc above this bulge.
inline constexpr double kArcBulgeTol = 1e-6;
// A text is moved only beyond this dead band; sides are decided beyond
// the smaller tolerance.
inline constexpr double kRowDeadBand = 0.001;
inline constexpr double kRowSideTol = 0.0001;
// Arrow size of row dimensions: DIMEXL / 10, at most this.
inline constexpr double kRowArrowMax = 3.0;
// A DORVANEMARK size above this spreads a mark into four points.
inline constexpr double kMarkSizeTol = 0.0001;
// The default levels of the rows lie this far beyond the extents of what
// is dimensioned (VDIMLEVEL above them, HDIMLEVEL to their right).
inline constexpr double kDimLevelBeyond = 10.0;

class CFeaturePoint {
 public:
  AcGePoint3d m_pt;
  int m_nEntity = 0;           // index of the item that gave the point
  unsigned char m_bMark = 0;   // insertion point of a mark block
  unsigned char m_bCentre = 0; // centre of a circle or arc
  unsigned char m_bBlock = 0;  // given by a block reference
  int m_nDimDec = -1;          // DIMDEC of the dimension that gave it
};

class CDimEntityItem {
 public:
  AcDbObjectId m_id;
  AcDbExtents m_extents;
  AcGePoint3d m_ptCentre;
  bool m_bKeep = true;   // of the drawing; false: made here, erased at the end
  bool m_bMade = false;  // a chain polyline made here
  // The entity's runtime class name: the class's own text (classes outlive
  // every run), not a copy made for each of a large selection's entities.
  const ACHAR* m_strClass = L"";
};

class CChamferEntry {
 public:
  double m_dSize = 0.0;  // leg length
  AcGePoint3d m_ptMid;
  int m_nCorner = 0;  // 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right
};

// One future ordinate dimension.
class CDimPointRecord {
 public:
  std::vector<CFeaturePoint> m_points;  // ordered along the other axis
  double m_dTextOffset = 0.0;
  unsigned char m_bLowSide = 0;
  AcDbObjectId m_idDim;
  unsigned char m_bPlaced = 0;
  double m_dShift = 0.0;
  AcDbExtents m_extents;
  int m_nReserved1 = -1;
  int m_nReserved2 = 0;
  int m_nDefPointIndex = 0;     // the point chosen as defining point (0 or the last)
  AcDbObjectId m_idPlainLeader;  // a dimension turned into plain entities:
  AcDbObjectId m_idPlainText;    // its leader and text,
  AcGePoint3d m_ptBase;          // and the text's alignment point

  // Erases the record's dimension and resets its placement; false when it
  // cannot be opened.
  bool EraseDim();
};

class CAutoDimEngine {
 public:
  // Collects the points of the set's entities, loose lines left out.
  CAutoDimEngine(const ads_name ss, const CAutoDimConfig& cfg, bool withDims);
  // The ids given as they are (no loose-line filter).
  CAutoDimEngine(const std::vector<AcDbObjectId>& ids, const CAutoDimConfig& cfg, bool withDims);
  // Erases the chain polylines made during the collection.
  ~CAutoDimEngine();
  CAutoDimEngine(const CAutoDimEngine&) = delete;
  CAutoDimEngine& operator=(const CAutoDimEngine&) = delete;

  void CollectFeaturePoints(const std::vector<AcDbObjectId>& ids, const CAutoDimConfig& cfg);
  // Appends the records of equal x (y) to out; answers the points merged.
  int BuildXRecords(std::vector<CDimPointRecord>& out);
  int BuildYRecords(std::vector<CDimPointRecord>& out);

  // Rows on fixed levels: leader ends of x dimensions on y = VDIMLEVEL, of
  // y dimensions on x = HDIMLEVEL; only axes whose letter DIMTYPE holds.
  void CreateDimRowsAlongLevel(bool useXAxis, std::vector<CDimPointRecord>& records, const AcDbExtents& ext);
  // Rows on both sides, DIMEXL beyond the extents, the side chosen from the
  // extents' centre lines; only with DIMTYPE holding "A" and OABS177 1.
  void CreateDimRowsTwoSided(bool useXAxis, std::vector<CDimPointRecord>& records, const AcDbExtents& ext);
  // The distance between neighbouring texts of a row.
  double RowSpacing() const;

  // Free placement of records[index] (DIMTYPE exactly "A"; freeplace.cpp):
  // its leader end beyond the extents near their edges, else just outside
  // the point's own outline, and then a free text position is searched. A
  // record spanning more than TOWP gets a new record with its other end
  // inserted after it, so callers re-read the vector's size every turn.
  // With datumFirst the datum point of a record on the datum's coordinate
  // defines it. Answers the new dimension (null: none made).
  AcDbObjectId CreateDimForRecordFree(bool useXAxis, std::vector<CDimPointRecord>& records, int index,
                                      const AcDbExtents& ext, bool datumFirst);
  // Moves the record's leader end DIMEXL beyond the extents on its side and
  // marks it placed; answers its dimension (null when it does not open).
  // The flag changes nothing.
  AcDbObjectId UpdateLeaderEnd(std::vector<CDimPointRecord>& records, int index, const AcDbExtents& ext, bool flag);
  // The final pass over one axis's placed records: restaggered as rows are,
  // and with DIMTYPE "A" a text that would need a jogged leader tries
  // straight leaders on the other side or from the record's other end.
  void ArrangeLeaders(std::vector<CDimPointRecord>& records, const AcDbExtents& ext);

  std::vector<CDimEntityItem> m_items;
  std::vector<CFeaturePoint> m_pointsXY, m_pointsX, m_pointsY;
  std::vector<CFeaturePoint> m_dropX, m_dropY;
  CAutoDimConfig m_config;
  int m_nPointCount = 0;
  int m_nItemCount = 0;
  bool m_bWithDims = false;
  AcDbExtents m_extents;
  std::vector<CChamferEntry> m_chamfers;

 private:
  enum class Mode { kOrdinary, kBoundary };
  enum class Layout { kLevels, kTwoSided };
  void CreateRows(bool useXAxis, std::vector<CDimPointRecord>& records, const AcDbExtents& ext, Layout layout);
  AcDbObjectId MakeRecordDim(bool useXAxis, const CDimPointRecord& rec, const AcGePoint3d& leaderEnd);
  int BuildRecords(std::vector<CDimPointRecord>& out, bool byX);
  void CentreLineRule(const AcGePoint3d& p, const CFeaturePoint& tmpl, bool block, double markSize);
  // Takes the chamfer corners' points, which belong to one axis each
  // (m_dropX, m_dropY), out of the points for both axes.
  void DropChamferPoints();
  void ChainCurve(AcDbObjectId id, bool outline, const dv::IdSet& outlineIds);
  // Reads m_chainEnds and m_centreLines, in one pass over model space.
  void ReadModelSpaceTables();
  // Files an entity of model space that picks find in both tables.
  void FileInTables(AcDbObjectId id, const AcDbEntity* ent);
  // The points of a polyline from its path (its vertices, bulges and
  // closed flag). The rules that read the whole polyline (the extreme
  // points of an outline or, under HOLEPLINE_BSIDE, of a hole) get source;
  // it may be null where none of them applies.
  void CollectPlinePoints(const dv::PlinePath& path, const AcDbPolyline* source, const CFeaturePoint& tmpl,
                          Mode mode, bool outline, bool plineOn, bool oplineOn);
  bool ChamferCorner(const dv::PlinePath& pl, int v, const CFeaturePoint& tmpl);
  bool FindPlineChamfers(const AcDbPolyline* pl);
  void ExtremePoints(const AcDbPolyline* pl, const CFeaturePoint& tmpl);

  dv::ChainedPieces m_chained;  // curves already taken into chains
  // Model space's chain ends and straight segments, read at the first
  // chain or centre-line question of a collection and dropped at its end:
  // they answer the picks at chain ends and centres (the collection adds
  // only chain polylines, which neither holds).
  std::unique_ptr<dv::ChainEndTable> m_chainEnds;
  std::unique_ptr<CCenterLineTable> m_centreLines;
  // The indices in m_items of the chain polylines made here, for the
  // destructor (which need not read every item of a large selection).
  std::vector<std::size_t> m_madeItems;
};
