#pragma once
// The value rules every DXF reader of this area shares: numbers as the entity readers take them
// from a value line, the parameter span of a whole turn, and the copies of an insertion's grid.
#include <string>

namespace QOR {

constexpr double kDxfRadPerDeg = 3.14159265358979323846 / 180.0;

// The leading integer of a value (blanks and a sign allowed, the rest ignored). False, v
// unchanged, when there is no number or it does not fit an int.
bool DxfParseInt(const std::string& text, int* v);
// The leading number of a value. False, v unchanged, when there is none or it is not finite.
bool DxfParseDouble(const std::string& text, double* v);
// An arc or ellipse parameter span that goes round a whole number of times (not none), to the
// precision drawings are written with.
bool DxfFullTurn(double start, double end);
// Grid copies of an insertion: a count below 1 counts 1, and without spacing the copies of a
// row or column coincide, so one stands for them.
long long DxfGridCopies(int count, double spacing);

}  // namespace QOR
