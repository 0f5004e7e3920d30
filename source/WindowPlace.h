#pragma once
// Where the NEB and VY windows lie on the screen: every window opens inside the work area of its
// display (the screen less the desktop's panels), and a window that sizes itself to its picture
// or figure stays inside it, its status bar in sight.
#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

// The outer rectangle of a window brought inside area: shrunk where it is wider or taller, then
// moved by as little as brings it inside.
wxRect RectInsideArea(const wxRect& window, const wxRect& area);

// The work area of the display that shows window, of the first display when none does.
wxRect WorkAreaOf(const wxWindow* window);

// Moves window, and shrinks it where it is larger, so that it lies inside the work area.
void KeepInsideScreen(wxTopLevelWindow* window);

// Places a new window at the top left corner of the work area, moved down and right by a step
// for each of the windows open before it (a cascade of ten), and inside the work area.
void PlaceNewWindow(wxTopLevelWindow* window, int windowsBefore);
