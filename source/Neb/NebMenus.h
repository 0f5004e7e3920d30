#pragma once
#include <cstddef>

#include "MenuTable.h"

// The menu bar of every NEB window and the pop-up menu of its selected overlay shapes, which
// repeats Draw > Current selection.
extern const SMenuRow kNebMenuRows[];
extern const size_t kNebMenuRowCount;
extern const SMenuRow kNebShapeMenuRows[];
extern const size_t kNebShapeMenuRowCount;
