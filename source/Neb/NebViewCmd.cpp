// The View menu: window states, client size, viewport, viewing and lighting angles, baking the
// view into the objects, and the clipboard.
#include <cmath>
#include <numbers>

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/settings.h>

#include "Figure/NebFile.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Neb/Dlg_Fmt2D.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebView.h"
#include "ShellDialogs.h"
#include "WindowPlace.h"

using namespace QOR;

namespace {

// Positions in the application's text table, m_Text. The handlers index it directly, so each value
// must match the entry of the same position in kNebTexts.
enum ENebViewText {
    kViewTextMaximize = 188,
    kViewTextFullScreen = 189,
    kViewTextWindowSize = 190,
    kViewTextArbitrary = 205,
    kViewTextLightingAngle = 210,
    kViewTextCopy = 217,
    kViewTextPaste = 218,
};

constexpr double kViewDegree = std::numbers::pi / 180.0;

// A value taken to a whole number, ties away from zero (0.5 added to a positive value, taken
// from a non-positive one, then truncated).
double ViewRoundAway(double v)
{
    // Traced: 2.5 gives trunc(3.0) = 3 and -2.5 gives trunc(-3.0) = -3. Zero takes the second
    // branch, and trunc(-0.5) is still zero.
    return v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
}

// Degrees as stored radians. 180 degrees rounds to a float just above pi, which the document
// would wrap to -180: the float below is taken instead, so 180 stays 180.
float ViewRadians(double degrees)
{
    float r = static_cast<float>(degrees * kViewDegree);
    // The test is made in double because pi itself is not a float: the nearest float is about
    // 3.14159274, above 3.14159265. Larger angles such as 270 degrees lose one float step too, far
    // less than a whole degree.
    if (static_cast<double>(r) > std::numbers::pi)
        r = std::nextafter(r, 0.0f);
    return r;
}

CToken ViewAnswer(const wxString& typed)
{
    CToken answer;
    answer.AddLine(typed.utf8_string());
    return answer;
}

}  // namespace

int ViewWholeDegrees(float radians)
{
    // An angle that ViewRadians stored comes back as the same whole degree: 30 degrees is held as
    // about 0.5236, and dividing and rounding gives 30 again.
    return static_cast<int>(ViewRoundAway(static_cast<double>(radians) / kViewDegree));
}

bool ParseWindowSize(const CToken& answer, int screenWidth, int screenHeight, int* width, int* height)
{
    const int w = answer.ToInt(0, 0);
    const int h = answer.ToInt(0, 1);
    // Both limits are exclusive: on a 1920 x 1080 screen "1920 1080" is refused and "1919 1079"
    // passes. A missing height was read as 0 and fails here too. The outputs are written only
    // after this test, so a refusal leaves them as they were.
    if (w <= 0 || w >= screenWidth || h <= 0 || h >= screenHeight)
        return false;
    *width = w;
    *height = h;
    return true;
}

void SetViewingAngles(CNebFile* doc, const CToken& answer)
{
    // All three angles are set each time. The answer "30" therefore puts Y and Z back to 0 instead
    // of keeping their present values.
    doc->SetXAngle(ViewRadians(answer.ToFloat(0, 0)));
    doc->SetYAngle(ViewRadians(answer.ToFloat(0, 1)));
    doc->SetZAngle(ViewRadians(answer.ToFloat(0, 2)));
}

void ApplyViewingPreset(CNebFile* doc, int id)
{
    // The range test needs the four preset ids to be consecutive, with Normal first and Z last.
    // The final else below takes each id in the range that is not Normal, X or Y, so an id
    // inserted between them would act as Z.
    if (id < ENebCmd::ViewViewingAngleNormal || id > ENebCmd::ViewViewingAngleZ)
        return;
    const double x = doc->GetSharedInfo().viewAngle[0] / kViewDegree;
    const double y = doc->GetSharedInfo().viewAngle[1] / kViewDegree;
    // With a step of 90, an angle of 40 goes to 0, 50 goes to 90, and the tie at 45 goes to 90
    // (-45 to -90).
    auto nearest = [](double angle, double step) { return ViewRoundAway(angle / step) * step; };
    double nx = 0, ny = 0;
    if (id == ENebCmd::ViewViewingAngleNormal) {
        nx = nearest(x, 90);
        ny = nearest(y, 90);
    } else if (id == ENebCmd::ViewViewingAngleX) {
        // From Y = 30 this gives 0 + 180 = 180. Choosing the preset again gives 180 + 180 = 360,
        // which the document wraps to 0, so repeated choices flip between the two opposite sides.
        ny = nearest(y, 180) + 180;
    } else if (id == ENebCmd::ViewViewingAngleY) {
        // The same flip on the odd multiples of 90: from Y = 0 the sum is 180 - 90 + 180 = 270,
        // wrapped to -90, and the next choice gives 0 - 90 + 180 = 90.
        ny = nearest(y + 90, 180) - 90 + 180;
    } else {
        // The sign is taken opposite to the current X angle, so a second choice shows the figure
        // from the other end.
        nx = x >= 0 ? -90 : 90;
        ny = nearest(y, 90);
    }
    doc->SetZAngle(0);
    doc->SetXAngle(ViewRadians(nx));
    doc->SetYAngle(ViewRadians(ny));
}

void SetLightingAngles(CNebFile* doc, const CToken& answer)
{
    doc->SetLightXAngle(ViewRadians(answer.ToFloat(0, 0)));
    doc->SetLightYAngle(ViewRadians(answer.ToFloat(0, 1)));
}

void CNEBFrame::OnViewMaximize(wxCommandEvent&)
{
    Maximize(!IsMaximized());
    // Runs after the toggle, so the command also ends full screen, whichever way the maximized
    // state went.
    ShowFullScreen(false);
}

void CNEBFrame::OnUpdateViewMaximize(wxUpdateUIEvent& event)
{
    // The table text is already translated, while the literal is translated here. Both are menu
    // labels, and the part after the tab is the accelerator.
    event.SetText(IsMaximized() ? wxGetTranslation("Restore window\tAlt+Enter") : m_pNebApp->m_Text[kViewTextMaximize]);
}

void CNEBFrame::OnViewFullScreen(wxCommandEvent&)
{
    // The maximized state is dropped first, so that leaving full screen later returns to a normal
    // window.
    Maximize(false);
    ShowFullScreen(!IsFullScreen(), wxFULLSCREEN_ALL);
}

void CNEBFrame::OnUpdateViewFullScreen(wxUpdateUIEvent& event)
{
    event.SetText(IsFullScreen() ? wxGetTranslation("Restore window\tAlt+Enter")
                                 : m_pNebApp->m_Text[kViewTextFullScreen]);
}

void CNEBFrame::OnViewSize(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kViewTextWindowSize]);
    const wxSize client = GetClientSize();
    const wxString typed = ShellTextEntry(wxGetTranslation("Enter window size.\n\nExample: 500 400 (width: 500, height: 400)\n"),
                                          caption, wxString::Format("%d %d", client.x, client.y), this);
    // An empty answer ends the command silently; only text that fails the size test gets the error
    // box.
    if (typed.empty())
        return;
    int w = 0, h = 0;
    if (!ParseWindowSize(ViewAnswer(typed), wxSystemSettings::GetMetric(wxSYS_SCREEN_X),
                         wxSystemSettings::GetMetric(wxSYS_SCREEN_Y), &w, &h)) {
        ShellMessageBox(wxGetTranslation("Window size must be > 0 and < screen size."), caption, wxOK | wxICON_ERROR,
                        this);
        return;
    }
    // A maximized window is restored first, since a client size is meant for a normal window. The
    // position is corrected last, when the new size is in force.
    if (IsMaximized())
        Maximize(false);
    SetClientSize(w, h);
    KeepInsideScreen(this);
}

void CNEBFrame::OnViewViewport(wxCommandEvent& event)
{
    // The menu id's distance from ViewSize is the edge code itself, so the viewport ids must
    // follow ViewSize without gaps and in the order of the codes.
    if (m_pView)
        m_pView->ChangeROI(event.GetId() - ENebCmd::ViewSize);
}

void CNEBFrame::OnViewViewingAngle(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ENebCmd::ViewViewingAngleArbitrary) {
        const float* a = m_NebFile.GetSharedInfo().viewAngle;
        const wxString typed = ShellTextEntry(
            wxGetTranslation("Enter viewing angle (degree).\n\nExample 1: 30 (X angle: 30, Y: 0, Z: 0)\nExample 2: 30 "
                             "-15 (X: 30, Y: -15, Z: 0)\nExample 3: 30 0 40 (X: 30, Y: 0, Z: 40)\n"),
            MenuTextPlain(m_pNebApp->m_Text[kViewTextArbitrary]),
            wxString::Format("%d %d %d", ViewWholeDegrees(a[0]), ViewWholeDegrees(a[1]), ViewWholeDegrees(a[2])), this);
        if (typed.empty())
            return;
        SetViewingAngles(&m_NebFile, ViewAnswer(typed));
    } else {
        // Only the presets reset the scale; typed angles keep the current zoom.
        if (m_pView)
            m_pView->ChangeScale(0);
        ApplyViewingPreset(&m_NebFile, id);
    }
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateViewViewingAngle(wxUpdateUIEvent& event)
{
    // Enabled in an empty window too, so the angles can be chosen before a figure is there. It is
    // disabled only when there are figures and Has3DNeb is false.
    event.Enable(m_NebFile.NebCount() == 0 || m_NebFile.Has3DNeb());
}

void CNEBFrame::OnViewLightingAngle(wxCommandEvent&)
{
    const float* a = m_NebFile.GetSharedInfo().lightAngle;
    const wxString typed = ShellTextEntry(
        wxGetTranslation("Enter lighting angle (degree).\n\nX angle is between [0, 180]. Y angle is between [-180, "
                         "180].\n\nExample 1: 30 (X angle: 30, Y angle: 0)\nExample 2: 30 20 (X angle: 30, Y angle: 20)\n"),
        MenuTextPlain(m_pNebApp->m_Text[kViewTextLightingAngle]),
        wxString::Format("%d %d", ViewWholeDegrees(a[0]), ViewWholeDegrees(a[1])), this);
    if (typed.empty())
        return;
    // The ranges named in the prompt are not tested here; the numbers go to the document's setters
    // as typed. An answer with one number sets the Y angle to 0.
    SetLightingAngles(&m_NebFile, ViewAnswer(typed));
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateViewLightingAngle(wxUpdateUIEvent& event)
{
    event.Enable(m_NebFile.GetSharedInfo().bLighting);
}

void CNEBFrame::OnViewResetCoord(wxCommandEvent&)
{
    // The canvas context is made current before ResetCoord, so that GL calls made there reach this
    // window. The angles may be zeroed only after it, because the reset works from the view they
    // describe.
    if (m_pView)
        m_pView->MakeCurrent();
    m_Axis.ResetCoord(&m_NebFile);
    m_NebFile.SetXAngle(0);
    m_NebFile.SetYAngle(0);
    m_NebFile.SetZAngle(0);
    SetModified(true);
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateViewResetCoord(wxUpdateUIEvent& event)
{
    event.Enable(m_NebFile.GetNebType() == NebBasicShape);
}

void CNEBFrame::OnViewCopy(wxCommandEvent&)
{
    wxImage picture;
    CopyColorBuffer(&picture);
    bool copied = false;
    if (picture.IsOk() && wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here. An invalid
        // picture, a clipboard that will not open and a refused SetData all leave copied false and
        // share one message.
        copied = wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(picture)));
        // GTK keeps the data only while the program runs unless a clipboard manager takes it;
        // a flush it cannot do is no failure of the copy.
        if (copied)
            wxTheClipboard->Flush();
        wxTheClipboard->Close();
    }
    if (!copied)
        ShellMessageBox(wxGetTranslation("Failed to copy image."), MenuTextPlain(m_pNebApp->m_Text[kViewTextCopy]),
                        wxOK | wxICON_ERROR, this);
}

void CNEBFrame::OnViewPaste(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kViewTextPaste]);
    // File names are tried before text, because a source that copies files may offer their names
    // as text as well.
    if (wxTheClipboard->IsSupported(wxDF_FILENAME)) {
        wxFileDataObject files;
        if (!wxTheClipboard->Open()) {
            ShellMessageBox(wxGetTranslation("Failed to load files."), caption, wxOK | wxICON_ERROR, this);
            return;
        }
        const bool got = wxTheClipboard->GetData(files);
        // Closed before the result is looked at, so the clipboard is not held open while a message
        // box or the loading of files runs.
        wxTheClipboard->Close();
        if (!got) {
            ShellMessageBox(wxGetTranslation("Failed to load files."), caption, wxOK | wxICON_ERROR, this);
            return;
        }
        PasteFileNames(files.GetFilenames());
        return;
    }
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT))
        return;
    wxTextDataObject text;
    if (!wxTheClipboard->Open()) {
        ShellMessageBox(wxGetTranslation("Failed to import data."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    const bool got = wxTheClipboard->GetData(text);
    wxTheClipboard->Close();
    if (!got) {
        ShellMessageBox(wxGetTranslation("Failed to import data."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    PasteText(text.GetText());
}

void CNEBFrame::PasteFileNames(const wxArrayString& names)
{
    // A window that already holds something keeps it, and the files go to a new frame.
    CNEBFrame* target = IsEmpty() ? this : m_pNebApp->CreateFrame();
    if (!target)
        return;
    for (const wxString& name : names)
        target->AddToBatch(name);
    // An index of -1 with a filled list means no entry is current yet. The first one is made
    // current before the read, whose return value then becomes the index.
    if (target->m_nBatchIdx == -1 && !target->m_vBatch.empty())
        target->m_nBatchIdx = 0;
    target->m_nBatchIdx = target->ReadBatchFile(0, true);
}

void CNEBFrame::PasteText(const wxString& text)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kViewTextPaste]);
    Dlg_Fmt2D dialog(this);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    CToken table;
    table.AddString(text.utf8_string());
    // The data is read into a local document, so the window stays untouched until the result is
    // known to be usable.
    CNebFile doc;
    const int code = dialog.Read2Ddata(table, &doc);
    static const char* const kMessages[3] = {wxTRANSLATE("No data available."),
                                             wxTRANSLATE("Some datum is not a number."),
                                             wxTRANSLATE("Some data are ignored due to mismatching size.")};
    // Codes 0 and 1 show their message and stop, code 2 shows its message and still goes on, and
    // code 3 goes on without one.
    if (code >= 0 && code <= 2)
        ShellMessageBox(wxGetTranslation(kMessages[code]), caption, wxOK | wxICON_INFORMATION, this);
    if (code != 2 && code != 3)
        return;
    CNEBFrame* target = IsEmpty() ? this : m_pNebApp->CreateFrame();
    if (!target)
        return;
    if (target->m_pView)
        target->m_pView->ChangeScale(0);
    // Swap exchanges the settings along with the figures. The target's window size is therefore
    // copied into the new document first, or it would be lost with the old one.
    doc.GetSharedInfo().winSize = target->m_NebFile.GetSharedInfo().winSize;
    target->m_NebFile.Swap(doc);
    target->SetTitle("Clipboard");
    target->SynScene();
    if (target->m_NebFile.GetSharedInfo().bLegend)
        target->EnableLegend(true);
    target->SetModified(true);
    target->UpdateDisp(0);
}

void CNEBFrame::OnUpdateViewPaste(wxUpdateUIEvent& event)
{
    // Tests the same three formats as OnViewPaste and must be kept in step with it.
    event.Enable(wxTheClipboard->IsSupported(wxDF_FILENAME) || wxTheClipboard->IsSupported(wxDF_UNICODETEXT) ||
                 wxTheClipboard->IsSupported(wxDF_TEXT));
}
