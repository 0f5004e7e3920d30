#pragma once
#include <wx/bitmap.h>
#include <wx/iconbndl.h>

// The pictures of the NEB window: the 16 x 15 toolbar tools and the window icon.
enum class ENebTool {
    Open, Save, Receiver, PlainReceiver, Axis, Lighting, Point, Edge, Surface, SchemeDefault,
    SchemeGray, Sampling, Normal, ViewX, ViewY, ViewZ, Shift, Rotate, Clip, MoveLight,
};

wxBitmap NebToolBitmap(ENebTool tool);
// The window icon at 16, 24, 32 and 48 pixels.
wxIconBundle NebIconBundle();
// The 48 x 48 picture of the window icon, the logo of the about dialog.
wxBitmap NebLogoBitmap();
