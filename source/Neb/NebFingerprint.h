#pragma once
// What a NEB window's figure file would keep, as one value: the unsaved-changes question compares
// it with the value of the last read or save.
#include <cstdint>

namespace QOR {
class CDispMgr;
class CNebFile;
}  // namespace QOR

// The figures (headers, data, styles, textures), the axes and the shared settings as the figure
// text file writes them, and the 2D shapes the file appends. Left out is what the window's own
// place and camera decide: its size and maximised state, the zoomed viewport and the viewing
// angles, which follow every resize and turn of the view. The shapes count by their place
// relative to the canvas, since a resize moves them so; left out are shape skip (a shape still
// being drawn for a command, -1 none) and the colour bar and legend, which the file rebuilds from
// its settings.
uint64_t NebDocumentFingerprint(const QOR::CNebFile& doc, const QOR::CDispMgr& shapes, int skip);
