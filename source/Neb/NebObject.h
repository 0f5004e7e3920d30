#pragma once
// The rules behind the NEB window's Object menu, free of the toolkit so tests call them without
// a window.
#include <vector>

#include "Mesh/Pt3D.h"

namespace QOR {
class CToken;
}  // namespace QOR

// Rescale answer (line 0): with more than two tokens the first three are the X, Y and Z factors
// and the fourth may be "all"; with one or two the first is the factor of all three and the
// second may be "all" (exactly, case counts). False when a factor is 0 or below.
bool ParseRescaleAnswer(const QOR::CToken& answer, float* factors, bool* all);
// Rotate answer: the first token in degrees as radians at position axis (0 X, 1 Y, 2 Z) of
// angles, the others 0; the second token may be "all".
void ParseRotateAnswer(const QOR::CToken& answer, int axis, double* angles, bool* all);
// Translate answer: the first three tokens as the offset (0 when missing or no number); the
// fourth may be "all".
void ParseTranslateAnswer(const QOR::CToken& answer, float* offset, bool* all);

// Explode (restore false) is enabled for two or more figures with a 3-D one while the factor is
// below 2.99; Restore (restore true) under the same conditions while it is above 1.01.
bool ExplodeEnabled(int count, bool has3D, double factor, bool restore);

// Keeps points 0, gap, 2 gap, ... in order; nothing for a gap under 2.
void ThinCloud(std::vector<QOR::CPt3D<float>>* cloud, int gap);
