/*
 * Gathers into one table each module's own forms of the 2D angle, included angle, polyline
 * direction, wire-path marking and curve chaining, together with that module's direction vote. A
 * test walks kModuleForms and calls every pointer with the same inputs, checking each answer
 * against the rule of the module tagged in that row; the geometry test, for example, expects only
 * Cutshape to leave angles unsnapped. Since the table is an inline variable in a header, every
 * test file that includes it shares one definition.
 */
#pragma once
// Every module's forms of the routines whose answer follows the module's
// rules (<module>/commonrules.h), so that one test runs them all.

#include <vector>

#include "autord/commonrules.h"
#include "cutshape/commonrules.h"
#include "user/commonrules.h"
#include "wirekit/commonrules.h"

namespace ctest {

// The tag lets a test choose the expected answer for each module.
enum class Module { kWirekit, kAutord, kVida, kCutshape };

struct ModuleForms {
  Module module;
  const char* name;
  // The four arguments are two points, start x and y, then end x and y, as the geometry test calls
  // it.
  double (*angle2d)(double, double, double, double);
  double (*includedAngle)(double, double, double, double, double, double);
  int (*plineDirection)(const AcDbObject*);
  bool (*markWirePathDir)(AcDbObjectId);
  bool (*chainPickedCurves)(AcDbObjectId, AcDbPolyline*&, dv::ChainedPieces&);
  dv::DirectionVote vote;
};

// Holds one row per Module value, each naming the module for SCOPED_TRACE messages.
inline const ModuleForms kModuleForms[] = {
    {Module::kWirekit, "Wirekit", wirekit::Forms::GetAngle2d, wirekit::Forms::GetIncludedAngle, wirekit::Forms::GetPlineDirection,
     wirekit::Forms::MarkWirePathDir, wirekit::Forms::ChainPickedCurves, wirekit::Rules::kDirectionVote},
    {Module::kAutord, "Autord", autord::Forms::GetAngle2d, autord::Forms::GetIncludedAngle, autord::Forms::GetPlineDirection,
     autord::Forms::MarkWirePathDir, autord::Forms::ChainPickedCurves, autord::Rules::kDirectionVote},
    {Module::kVida, "VIDA", vida::Forms::GetAngle2d, vida::Forms::GetIncludedAngle, vida::Forms::GetPlineDirection,
     vida::Forms::MarkWirePathDir, vida::Forms::ChainPickedCurves, vida::Rules::kDirectionVote},
    {Module::kCutshape, "Cutshape", cutshape::Forms::GetAngle2d, cutshape::Forms::GetIncludedAngle, cutshape::Forms::GetPlineDirection,
     cutshape::Forms::MarkWirePathDir, cutshape::Forms::ChainPickedCurves, cutshape::Rules::kDirectionVote},
};

}  // namespace ctest
