#pragma once
#include <cstddef>

#include "MenuTable.h"

// The menu bar of every VY window and the shape pop-up menu, which repeats Draw > Current
// selection.
extern const SMenuRow kVYMenuRows[];
extern const size_t kVYMenuRowCount;
// Title of the submenu that the pop-up menu of the selected shapes repeats.
inline constexpr int kVYShapeSubmenuText = 524;
