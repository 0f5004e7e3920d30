#pragma once
#include <cstddef>

#include "MenuTable.h"

// The menu bar of every VY window and the shape pop-up menu, which repeats Draw > Current
// selection.
extern const SMenuRow kVYMenuRows[];
extern const size_t kVYMenuRowCount;
extern const SMenuRow kVYShapeMenuRows[];
extern const size_t kVYShapeMenuRowCount;
