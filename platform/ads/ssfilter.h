#pragma once
// Selection filters: the filter list of acedSSGet tested against an
// entity's list.
//
// A filter is a list of tests, all of which must hold:
// - a group (code . value) holds when the entity has a group of that code
//   with that value: strings by wildcard pattern (ads/wcmatch.h, case
//   ignored), integers exactly, reals and points within 1e-10 per
//   coordinate, entity names exactly. Groups an entity list leaves out at
//   their default are tested at that default (each class's field table
//   names them: 6 "ByLayer", 62 256, 48 1.0, 370 -1, 60 0, 67 0, 39 0, 210
//   +Z, ...). Where the entity has several groups of the code (the
//   vertices of an LWPOLYLINE), one of them must match.
// - (-4 . "op") before a group compares instead of testing equality: "=",
//   "!=", "/=", "<>", "<", "<=", ">", ">=", "*" (anything, also a missing
//   group), and for integers "&" (some bit of the value set) and "&="
//   (every bit of the value set). For points the operator may be given per
//   coordinate, "op,op,op" (a missing third is "*"); one operator applies
//   to every coordinate. Strings take "=", "*" and the three forms of "not
//   equal" (the pattern does not match).
// - (-4 . "<AND") tests... (-4 . "AND>"): all hold (at least one test);
//   "<OR" ... "OR>": at least one holds; "<XOR" a b "XOR>": exactly one of
//   the two holds; "<NOT" a "NOT>": the one test does not hold. They nest.
//   Operator names ignore case.
// A malformed filter (an unknown operator, an unbalanced or wrongly filled
// group, an operator with no group after it, a group that carries no value,
// extended data) is refused: acedSSGet answers RTERROR.

#include <memory>
#include <string>
#include <vector>

#include "ads/adscodes.h"
#include "db/dbfiler.h"

namespace dv {

class SelectionFilter {
 public:
  SelectionFilter();
  ~SelectionFilter();
  SelectionFilter(const SelectionFilter&) = delete;
  SelectionFilter& operator=(const SelectionFilter&) = delete;

  // What one selection keeps from entity to entity, for one filter and the
  // entities of one drawing: the items of the groups tested (made into the
  // same vector each time), the answers of the type tests for each class
  // met and those of the layer-name tests for each layer met. The type
  // name depends on the class alone and the layer's name on the layer
  // alone, so each is tested once a selection.
  class Scratch {
   public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    struct Memo;

   private:
    friend class SelectionFilter;
    std::unique_ptr<Memo> memo_;
  };

  // Reads a filter list; false (and why) when it is malformed. A null list
  // is the empty filter, which every entity passes.
  bool parse(const resbuf* filter, std::wstring* why = nullptr);
  // Whether an entity's list passes: the list as acdbEntGet gives it but
  // with the optional groups at their defaults too (entityListItems with
  // withDefaults), so that (62 . 256) matches an entity of colour BYLAYER.
  bool matches(const DxfItems& entityItems) const;
  // Whether entity obj (id's object) passes, its list made only as far as
  // the filter's groups need: the groups its fields give alone (its type,
  // its layer) are read from them, else the whole list is made into
  // scratch. The same answer as matches on the whole list.
  bool matches(const AcDbObject* obj, const AcDbObjectId& id, Scratch& scratch) const;
  bool empty() const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
  std::vector<int> codes_;           // the groups the tests compare, each once
  std::vector<int> itemCodes_;       // of those, the ones read item by item (not 0 or 8)
  std::vector<const Node*> typeTests_, layerTests_;  // the tests of groups 0 and 8
};

}  // namespace dv
