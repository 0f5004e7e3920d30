#pragma once
#include <functional>
#include <map>

#include <wx/string.h>

class wxWindow;

// What the user set in the controls under a window, by control id: texts (typed ones too, before
// Enter), spin and slider values, choices, radio buttons, check boxes and whether each control
// is enabled. A panel that makes its controls anew in another language takes them before and gives
// them back after; controls without an id of their own (wxID_ANY) are left out.
class CControlValues {
public:
    void Take(wxWindow* root);
    // Sets each control of the same id and kind back without sending its events.
    void Give(wxWindow* root) const;
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    struct SValue {
        wxString text;
        int number = 0;
        bool enabled = true;
    };
    std::map<int, SValue> m_values;
};

// Makes the controls under holder anew in the current language: takes their values, removes them
// and its sizer, lets build make them again and gives the values back.
void RemakeControls(wxWindow* holder, const std::function<void()>& build);
