#pragma once
// Lithophane kernels: the parameter record and its settings, the flat shell, base, hangers and
// supports, the flat lithophane, the box and prism walls with their base and cap, and the
// balloon profile.
#include "Litho/LithoParams.h"
#include "Litho/LithoBuffers.h"
#include "Litho/FlatShell.h"
#include "Litho/FlatBase.h"
#include "Litho/Hanger.h"
#include "Litho/Support.h"
#include "Litho/Flat.h"
#include "Litho/BoxPrism.h"
#include "Litho/BalloonProfile.h"
#include "Litho/ArcShell.h"
#include "Litho/Cone.h"
#include "Litho/ArcBase.h"
#include "Litho/Vase.h"
#include "Litho/Revolved.h"
#include "Litho/Sphere.h"
#include "Litho/Spiral.h"
#include "Litho/Balloon.h"
