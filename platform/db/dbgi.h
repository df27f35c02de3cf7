#pragma once
// The drawable side of database objects: what every object answers to the
// display. The world-draw interfaces themselves (AcGiWorldDraw and friends)
// belong to the renderer; objects only hand them on.

#include "base/acdefs.h"
#include "db/rxobject.h"

class AcGiWorldDraw;
class AcGiViewportDraw;
class AcGiDrawableTraits;

class AcGiDrawable : public AcRxObject {
  DV_RX_DECLARE(AcGiDrawable)
 public:
  enum DrawableType {
    kGeometry = 0,
    kDistantLight,
    kPointLight,
    kSpotLight,
    kAmbientLight,
    kSolidBackground,
    kGradientBackground,
    kImageBackground,
    kGroundPlaneBackground,
    kViewport,
    kWebLight,
    kSkyBackground,
    kImageBasedLightingBackground,
  };
  virtual DrawableType drawableType() const { return kGeometry; }
  virtual bool RolloverHit(Adesk::ULongPtr nSubentId, Adesk::ULongPtr nMouseFlags, bool bReset) { return false; }
};
