#include "WindowPlace.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/time.h>
#include <wx/toplevel.h>

wxRect RectInsideArea(const wxRect& window, const wxRect& area)
{
    wxRect inside = window;
    inside.width = std::min(inside.width, area.width);
    inside.height = std::min(inside.height, area.height);
    inside.x = std::clamp(inside.x, area.x, area.GetRight() + 1 - inside.width);
    inside.y = std::clamp(inside.y, area.y, area.GetBottom() + 1 - inside.height);
    return inside;
}

wxRect WorkAreaOf(const wxWindow* window)
{
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    return area.IsEmpty() ? wxDisplay(0u).GetGeometry() : area;
}

void KeepInsideScreen(wxTopLevelWindow* window)
{
    if (!window || window->IsMaximized() || window->IsFullScreen() || window->IsIconized())
        return;
    const wxRect now = window->GetRect();
    const wxRect inside = RectInsideArea(now, WorkAreaOf(window));
    if (inside != now)
        window->SetSize(inside);
}

void PlaceNewWindow(wxTopLevelWindow* window, int windowsBefore)
{
    constexpr int kStep = 24;
    // How long after it is made a window that the window manager moves is brought back inside:
    // long enough for the manager to place it, too short to fight a drag by the user.
    constexpr long kPlacingMillis = 3000;
    const wxRect area = WorkAreaOf(nullptr);
    const int step = kStep * (std::max(windowsBefore, 0) % 10);
    const wxRect place =
        RectInsideArea(wxRect(area.x + step, area.y + step, window->GetSize().x, window->GetSize().y), area);
    // The toolkit hands a position to the window manager only when it differs from the one the
    // window holds, which a new window holds as the corner: the first window, asked for the
    // corner, would go wherever the manager likes (under the pointer, partly below the screen).
    window->SetSize(wxRect(place.x + 1, place.y + 1, place.width, place.height));
    window->SetSize(place);
    // A manager may still place it elsewhere: once it has, the window is brought inside.
    const wxLongLong until = wxGetLocalTimeMillis() + kPlacingMillis;
    window->Bind(wxEVT_MOVE, [window, until](wxMoveEvent& event) {
        event.Skip();
        if (wxGetLocalTimeMillis() < until)
            window->CallAfter([window] { KeepInsideScreen(window); });
    });
}
