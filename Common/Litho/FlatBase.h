#pragma once
// The foot of a flat lithophane: a slab of m_baseThick behind the lower middle of the plate,
// m_baseLength deep, tilted by m_slant, ending in a light socket ("O": a round end with a hole
// and an optional collar; "U": an open slot) when m_socketDiameter > 0.
#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

// Appends the plate's bottom face, its flat face with the notch where the foot joins, and the
// foot, all white, for the plate m_modelX wide and m_modelZ high whose rim lies at z = BL (< 0).
// Nothing unless m_baseLength > 0 and the shape is not the spiral.
void DrawFlatBase(const SLithoParams& p, float BL, SLithoBuffers* out);

}  // namespace QOR
