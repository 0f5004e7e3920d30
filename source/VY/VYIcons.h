#pragma once
#include <wx/bitmap.h>
#include <wx/iconbndl.h>

// The pictures of the VY window: the 16 x 15 toolbar tools (the Record and Subtract tools with a
// second picture for their stop state) and the window icon.
enum class EVYTool {
    Open, Save, Record, StopRecord, Subtract, StopSubtract, Crop, Resize, RotateAnticlockwise,
    RotateClockwise, Invert, Clamp, Linear, Rect, Polygon, Freeform, Labeling, BoundingBox,
    BoundingCircle, Histogram, CrossSection, HeightMap, Volume,
};

wxBitmap VYToolBitmap(EVYTool tool);
// The window icon at 16, 24, 32 and 48 pixels.
wxIconBundle VYIconBundle();
// The 48 x 48 picture of the window icon, the logo of the about dialog.
wxBitmap VYLogoBitmap();
