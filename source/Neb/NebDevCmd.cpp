// The window's development tools, reached only through its event table.
#include <vector>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "Foundation/Records.h"
#include "Mesh/StlFile.h"
#include "Neb/NEBFrame.h"
#include "ShellDialogs.h"

using namespace QOR;

namespace {

const char kDevStlWildcard[] = "STL file (*.stl)|*.stl;*.STL";

void DevMessage(const char* text)
{
    ShellMessageBox(text, "Message", wxOK | wxCENTRE, nullptr);
}

}  // namespace

// Clears the lowest byte of every coordinate of an STL and writes the result.
void CNEBFrame::OnDevTime(wxCommandEvent&)
{
    const wxArrayString chosen = ShellFileDialog("Open STL", wxEmptyString, kDevStlWildcard, wxFD_OPEN, this);
    if (chosen.empty())
        return;
    std::vector<float> soup;
    if (!ReadSTL(chosen[0].ToStdWstring().c_str(), &soup)) {
        DevMessage("Fail to read STL file.");
        return;
    }
    ClearLowMantissa(soup.data(), soup.size());
    const wxArrayString target = ShellFileDialog("Save STL", "Mask_stack.stl", kDevStlWildcard,
                                                 wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (target.empty())
        return;
    SaveSTL(target[0].ToStdWstring().c_str(), soup.data(), int(soup.size()));
}
