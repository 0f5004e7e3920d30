#include "WindowPlace.h"

#include <algorithm>

#include <wx/display.h>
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
    const wxRect area = WorkAreaOf(nullptr);
    const int step = kStep * (std::max(windowsBefore, 0) % 10);
    window->SetSize(RectInsideArea(wxRect(area.x + step, area.y + step, window->GetSize().x, window->GetSize().y), area));
}
