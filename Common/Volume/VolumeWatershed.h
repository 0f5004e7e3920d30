#pragma once
// Watershed of a 64-bit volume (normally a signed distance map) into 16-bit basin labels.
// Regions follow the volume rules of VolumeLabeling.h.
#include "Mesh/Cube.h"

namespace QOR {

// Splits the objects (voxels >= 0) of the source region into basins flooded downhill from their
// local maxima. Maxima of one object are grouped into seeds with the labelling connectivity
// (<= 0 faces, 1 all 26 neighbours, >= 2 a Euclidean distance); seeds whose first-pass basin
// holds fewer than minVolume voxels are dropped, each object keeping at least its largest, and
// a second flooding from the survivors gives the labels 1 .. K, K being the result. Voxels between
// two basins join the one whose seed lies nearer the direction in which the source rises.
// Background voxels get 0. -1, with a message and nothing written, when the objects need more
// than 65535 labels or the seeds number 65535 or more.
int ImgWatershed3D(const long* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst, int dw, int dh,
                   int dd, const CCube<int>& dregion, int connectivity, int minVolume);

}  // namespace QOR
