#pragma once
// The rules of the camera commands of the VY window that need no window.
#include <wx/string.h>

// The frame-rate text of a live window: "30 fps", "7.2 fps" (the decimal cut, not rounded),
// "5.0f / 10s" below one frame per second (frames per 10, 100, ... seconds).
wxString CameraRateText(float rate);
// Its font size for a frame h pixels high.
int CameraRateFontSize(int h);
// The answer of Multiple shots: a count of 1 or more and an interval of 0 to 86400 seconds.
bool CameraSeriesParams(const wxString& answer, int* count, int* intervalMs);
