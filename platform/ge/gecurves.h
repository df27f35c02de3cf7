#pragma once
// The whole curve kernel: linear entities and circular arcs in 2D and 3D.

#include "ge/gearc2d.h"
#include "ge/gearc3d.h"
#include "ge/gebulge.h"
#include "ge/gelinear2d.h"
#include "ge/gelinear3d.h"
