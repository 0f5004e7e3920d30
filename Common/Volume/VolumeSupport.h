#pragma once
// Helpers shared by the volume sources; not part of the umbrella header.
#include "Mesh/Cube.h"

#include <cstddef>
#include <cstdint>

namespace QOR {

// Element offset of voxel (x, y, z) in a w x h volume, in 64 bits.
inline ptrdiff_t VoxelOffset(int w, int h, int x, int y, int z)
{
    return ptrdiff_t(x) + ptrdiff_t(w) * (ptrdiff_t(y) + ptrdiff_t(h) * ptrdiff_t(z));
}

// True when the memory spans of two clipped, non-empty boxes (from their first to their last
// voxel) share a byte. Boxes of distinct arrays never do.
template <class A, class B>
bool VoxelsOverlap(const A* a, int aw, int ah, const CCube<int>& ra, const B* b, int bw, int bh, const CCube<int>& rb)
{
    const auto first = [](const void* p, ptrdiff_t offset, size_t size) {
        return reinterpret_cast<uintptr_t>(p) + uintptr_t(offset) * size;
    };
    const uintptr_t a0 = first(a, VoxelOffset(aw, ah, ra.x0, ra.y0, ra.z0), sizeof(A));
    const uintptr_t a1 = first(a, VoxelOffset(aw, ah, ra.x1 - 1, ra.y1 - 1, ra.z1 - 1) + 1, sizeof(A));
    const uintptr_t b0 = first(b, VoxelOffset(bw, bh, rb.x0, rb.y0, rb.z0), sizeof(B));
    const uintptr_t b1 = first(b, VoxelOffset(bw, bh, rb.x1 - 1, rb.y1 - 1, rb.z1 - 1) + 1, sizeof(B));
    return a0 < b1 && b0 < a1;
}

}  // namespace QOR
