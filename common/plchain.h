#pragma once
// Building a polyline by chaining lines, arcs and polylines of model space
// that meet end to end. The polyline being built is outside any database
// and belongs to the caller; the pieces are found with PickEntityAtPoint at
// the chain's ends, or, in a run that chains many curves, from a table of
// model space's lines and arcs read once (dv::ChainEndTable). Which pieces
// a chain takes in is a rule (dv::ChainPieces); each module names its forms
// (ChainCurvesToPline, ChainPickedCurves) in <module>/commonrules.h.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "db/dbpl.h"
#include "idset.h"
#include "picks.h"

namespace dv {

// The pieces already taken into chains, in the order they were taken, with
// a set that answers whether a piece was taken in constant time: a caller
// that chains every curve of a large drawing asks that for every piece it
// meets.
class ChainedPieces {
 public:
  ChainedPieces() = default;
  ChainedPieces(std::initializer_list<AcDbObjectId> ids) {
    for (const AcDbObjectId& id : ids) add(id);
  }
  bool contains(const AcDbObjectId& id) const { return set_.contains(id); }
  // Adds the piece at the end; one already taken stays where it is.
  void add(const AcDbObjectId& id);
  // Takes back every piece after the first n.
  void truncate(std::size_t n);
  const std::vector<AcDbObjectId>& ids() const { return ids_; }
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  const AcDbObjectId& operator[](std::size_t i) const { return ids_[i]; }
  std::vector<AcDbObjectId>::const_iterator begin() const { return ids_.begin(); }
  std::vector<AcDbObjectId>::const_iterator end() const { return ids_.end(); }

 private:
  std::vector<AcDbObjectId> ids_;
  IdSet set_;
};

enum class ChainPieces {
  kCurvesAndPolylines,  // lines and arcs first, else a polyline
  kCurvesOnly,          // lines and arcs alone
};

// The lines and arcs of the working database's model space that picks can
// find, by their end points, read once for a run that chains many curves.
// A chain step asks it, in place of a pick at the chain's end, for the
// lines and arcs with an end there: under kCurvesOnly those are all the
// pick's entities the step can take, in the pick's (database) order. The
// lines and arcs of model space must stay as they are while the table is
// used (the run may add other entities). A point the table cannot answer
// for (dv::picksAnswerableFromTable false, a point far out or not finite,
// a curve near it too large to be sure of the pick's hit test) is picked.
class ChainEndTable {
 public:
  // An empty table: add() model space's entities that picks can find
  // (dv::forEachPickableInModelSpace) in database order, then seal().
  ChainEndTable();
  // Files a line or arc; anything else is passed over.
  void add(AcDbObjectId id, const AcDbEntity* ent);
  // Done adding: the table answers from now on.
  void seal();
  // A line or arc as filed: its ends and, for an arc, its bulge from start
  // to end (0 for a line), read when it was added.
  static constexpr std::uint32_t kNotFiled = ~std::uint32_t{0};
  struct Piece {
    AcDbObjectId id;
    AcGePoint3d start, end;
    double bulge;
    bool sure;  // small enough that a pick at its ends certainly finds it
    bool line;  // a line itself (no class of its own), read without opening
    // The next end in the cell of its start and of its end, round the
    // cell's ends (kNotFiled: an end beyond the reach), as the piece's index
    // times two plus one for its end: a step from a piece's end reads the
    // ends beside it from the pieces alone.
    std::uint32_t nextInCell[2] = {kNotFiled, kNotFiled};
  };
  // The lines and arcs with an end equal to p (global tolerance), in
  // database order, into out as the filed pieces themselves (valid until
  // the table goes); false when the step must pick instead. A step that
  // knows a filed piece ending where it asks (from, at its end when atEnd,
  // else at its start) names it: the ends there are then read round from
  // that one instead of being looked for.
  bool endsAt(const AcGePoint3d& p, std::vector<const Piece*>& out, const Piece* from = nullptr,
              bool atEnd = false) const;
  // endsAt for a step of a chain whose caller found the picks answerable
  // from the table (dv::picksAnswerableFromTable) when the chain began:
  // nothing a chain's steps do changes the UCS or the tolerance, so that is
  // not asked again at every step.
  bool endsAtInChain(const AcGePoint3d& p, std::vector<const Piece*>& out, const Piece* from, bool atEnd) const;
  // The filed line or arc id, or null. Looked for a short way on from the
  // last one found, as a run asks for the curves in database order.
  const Piece* filed(const AcDbObjectId& id) const;

 private:
  struct End {
    std::int64_t ix, iy;  // the cell of the end
    std::uint32_t piece;  // index into pieces_, in database order
    bool atEnd;           // the piece's end (else its start)
  };
  bool usable_ = false;
  const AcRxClass* lineClass_;  // the classes filed, read once
  const AcRxClass* arcClass_;
  // How each class add() met is filed.
  enum class Filed : unsigned char { kNot, kLine, kArc };
  ClassMemo<Filed> classes_;
  std::vector<Piece> pieces_;
  mutable std::size_t nextFiled_ = 0;  // where filed() looks first
  // The ends after sealing, by square blocks of cells (2^blockShift_ cells
  // a side, about eight ends each where they are spread evenly), each
  // block's by cell, a cell's in database order: block (bx, by) holds
  // ends_[first_[b]] up to ends_[first_[b + 1]] with b = (bx - bx0_) *
  // rows_ + (by - by0_). A run's questions follow its chains through the
  // drawing, so the ends one question reads lie beside those the last one
  // read (a hash of the cell sent every question to another page of a large
  // table, which cost most of a lookup's time).
  std::vector<End> ends_;
  std::vector<std::uint32_t> first_;
  int blockShift_ = 0;
  std::int64_t bx0_ = 0, by0_ = 0, columns_ = 0, rows_ = 0;
};

// Adds to pl the one piece of drawing that continues the chain at its end p
// (its last vertex, or its vertex 0 when p equals that): a line or arc that
// starts or ends at p, else (when the rule takes them) a polyline that
// starts or ends at p. Pieces in used, and pieces that already lie on pl,
// are passed over. On success the piece's id goes into used and newEnd is
// the chain's new end there.
// With a table (kCurvesOnly only; under kCurvesAndPolylines the table is
// not asked), the step asks it for the pieces at p and picks only where it
// cannot answer; the result is the pick's.
bool chainCurves(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd, ChainedPieces& used,
                 ChainPieces pieces, const ChainEndTable* table = nullptr);
// A new polyline (out) from a line or arc and everything that chains to it
// at both ends by the rule. True when it has at least 3 vertices (the
// pieces are then added to used); otherwise no polyline is left (out null)
// and used is unchanged. The polyline is neither closed nor in a database.
bool chainPickedCurves(AcDbObjectId id, AcDbPolyline*& out, ChainedPieces& used, ChainPieces pieces,
                       const ChainEndTable* table = nullptr);

}  // namespace dv
