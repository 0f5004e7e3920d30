#pragma once
#include <cstddef>

#include "MenuTable.h"

// The menu bar of every NEB window and the pop-up menu of its selected overlay shapes, which
// repeats Draw > Current selection.
extern const SMenuRow kNebMenuRows[];
extern const size_t kNebMenuRowCount;
// Title of the submenu that the pop-up menu of the selected shapes repeats.
inline constexpr int kNebShapeSubmenuText = 273;
