#pragma once
// Every module's forms of the routines whose answer follows the module's
// rules (<module>/commonrules.h), so that one test runs them all.

#include <vector>

#include "autord/commonrules.h"
#include "cutshape/commonrules.h"
#include "user/commonrules.h"
#include "wirekit/commonrules.h"

namespace ctest {

enum class Module { kWirekit, kAutord, kVida, kCutshape };

struct ModuleForms {
  Module module;
  const char* name;
  double (*angle2d)(double, double, double, double);
  double (*includedAngle)(double, double, double, double, double, double);
  int (*plineDirection)(const AcDbObject*);
  bool (*markWirePathDir)(AcDbObjectId);
  bool (*chainPickedCurves)(AcDbObjectId, AcDbPolyline*&, std::vector<AcDbObjectId>&);
  dv::DirectionVote vote;
};

inline const ModuleForms kModuleForms[] = {
    {Module::kWirekit, "Wirekit", wirekit::GetAngle2d, wirekit::GetIncludedAngle, wirekit::GetPlineDirection,
     wirekit::MarkWirePathDir, wirekit::ChainPickedCurves, wirekit::kDirectionVote},
    {Module::kAutord, "Autord", autord::GetAngle2d, autord::GetIncludedAngle, autord::GetPlineDirection,
     autord::MarkWirePathDir, autord::ChainPickedCurves, autord::kDirectionVote},
    {Module::kVida, "VIDA", vida::GetAngle2d, vida::GetIncludedAngle, vida::GetPlineDirection,
     vida::MarkWirePathDir, vida::ChainPickedCurves, vida::kDirectionVote},
    {Module::kCutshape, "Cutshape", cutshape::GetAngle2d, cutshape::GetIncludedAngle, cutshape::GetPlineDirection,
     cutshape::MarkWirePathDir, cutshape::ChainPickedCurves, cutshape::kDirectionVote},
};

}  // namespace ctest
