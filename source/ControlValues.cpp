/*
 * Carries user input across a rebuild of a window's controls, with the numeric control id as the
 * link between old and new. Taking walks the window tree and stores one record per id; giving
 * walks the new tree and looks each id up. The rebuilt controls therefore need the same ids and
 * have to exist, with choices filled, before the values go back.
 */
#include "ControlValues.h"

#include <functional>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace {

// Every window under root, root left out, parents before their children.
void EachControlUnder(wxWindow* root, const std::function<void(wxWindow*)>& visit)
{
    for (wxWindow* child : root->GetChildren()) {
        visit(child);
        EachControlUnder(child, visit);
    }
}

// Ids the toolkit hands out for wxID_ANY are negative.
bool HasOwnId(const wxWindow* w)
{
    return w->GetId() >= 0;
}

}  // namespace

void CControlValues::Take(wxWindow* root)
{
    m_values.clear();
    EachControlUnder(root, [this](wxWindow* w) {
        if (!HasOwnId(w))
            return;
        SValue v;
        // The control's own flag; IsEnabled is also false under a disabled parent and would leave
        // the control disabled once that parent is enabled again.
        v.enabled = w->IsThisEnabled();
        if (auto* text = dynamic_cast<wxTextCtrl*>(w))
            v.text = text->GetValue();
        else if (auto* spin = dynamic_cast<wxSpinCtrl*>(w))
            v.number = spin->GetValue();
        else if (auto* slider = dynamic_cast<wxSlider*>(w))
            v.number = slider->GetValue();
        else if (auto* choice = dynamic_cast<wxChoice*>(w))
            v.number = choice->GetSelection();
        else if (auto* radio = dynamic_cast<wxRadioButton*>(w))
            v.number = radio->GetValue() ? 1 : 0;
        else if (auto* check = dynamic_cast<wxCheckBox*>(w))
            v.number = check->GetValue() ? 1 : 0;
        // Controls that share an id share one record, and the one visited last wins.
        m_values[w->GetId()] = v;
    });
}

void CControlValues::Give(wxWindow* root) const
{
    EachControlUnder(root, [this](wxWindow* w) {
        if (!HasOwnId(w))
            return;
        const auto found = m_values.find(w->GetId());
        if (found == m_values.end())
            return;
        const SValue& v = found->second;
        // ChangeValue, unlike SetValue, sends no text event, so handlers do not run on
        // half-restored controls.
        if (auto* text = dynamic_cast<wxTextCtrl*>(w))
            text->ChangeValue(v.text);
        else if (auto* spin = dynamic_cast<wxSpinCtrl*>(w))
            spin->SetValue(v.number);
        else if (auto* slider = dynamic_cast<wxSlider*>(w))
            slider->SetValue(v.number);
        else if (auto* choice = dynamic_cast<wxChoice*>(w))
            choice->SetSelection(v.number);
        else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
            // Selecting one button clears the others of its group, so a button that was off needs
            // no call.
            if (v.number)
                radio->SetValue(true);
        } else if (auto* check = dynamic_cast<wxCheckBox*>(w))
            check->SetValue(v.number != 0);
        w->Enable(v.enabled);
    });
}

void RemakeControls(wxWindow* holder, const std::function<void()>& build)
{
    CControlValues values;
    values.Take(holder);
    // SetSizer deletes the old sizer; done first, it leaves no sizer item pointing at a destroyed
    // control.
    holder->SetSizer(nullptr);
    holder->DestroyChildren();
    build();
    values.Give(holder);
}
