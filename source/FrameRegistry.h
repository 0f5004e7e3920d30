#pragma once
#include <iterator>
#include <list>

#include <wx/event.h>

// What the NEB and VY window registries share: windows kept oldest first, not owned.

// The window at position index, counted from the oldest; null outside 0 .. count-1.
template <class TFrame>
TFrame* FrameAt(const std::list<TFrame*>& frames, int index)
{
    if (index < 0 || index >= static_cast<int>(frames.size()))
        return nullptr;
    return *std::next(frames.begin(), index);
}

// Queues a menu command with this id to every window, oldest first; nothing runs before the
// event loop takes the copies.
template <class TFrame>
void PostToAll(const std::list<TFrame*>& frames, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    for (TFrame* frame : frames)
        frame->GetEventHandler()->AddPendingEvent(event);
}
