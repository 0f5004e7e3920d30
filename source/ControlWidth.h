#pragma once
#include <algorithm>

#include <wx/window.h>

// Gives a control at least `width` pixels and at least the width its text needs in the language
// the catalogue gives: a choice's longest entry, the label of a button made with wxBU_EXACTFIT,
// a spin control's digits and buttons. A control made narrower than that shows "..." or a cut
// label, and GTK refuses a spin control narrower than its buttons. Call once the entries are in;
// returns the control.
template <class TControl>
TControl* WideEnough(TControl* control, int width)
{
    control->SetMinSize(wxSize(std::max(width, control->GetBestSize().GetWidth()), control->GetMinSize().GetHeight()));
    return control;
}
