#include <wx/wx.h>

// Until the suite shell is in place the program opens one empty top-level window.
class CWexloStartApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Wexlo", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(CWexloStartApp);
