/*
 * Collects the layout of headerless image files, imports the chosen files and hands the result to
 * a window. The radio buttons are tied together by two handlers: OnRadioButton moves the selection
 * to a valid combination and OnUpdateUI greys out the choices that would break it. OnOk then turns
 * the controls into an SRawLayout, asks for files and, if needed, a folder, runs CRawImport over
 * them and swaps the outcome into the receiving frame. Its early returns leave the dialog open, so
 * the user can correct the input and press OK again.
 */
#include "VY/Dlg_Raw.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "MenuTable.h"
#include "ReadReport.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

namespace {

// Positions in the application's m_Text table; they must change together with the order of that
// table.
constexpr int kRawTextFolder = 23;
constexpr int kRawTextFailedOpen = 17;
constexpr int kRawTextImportMenu = 50;

// Each value is at once the window id of a radio button, its index in m_pRadio and its index in
// the constructor's names array. The values must therefore stay 0 to 11 without gaps, in the order
// of the groups.
enum ERawRadio {
    eRaw1 = 0, eRaw2, eRaw4, eRaw8,
    eRawInteger, eRawFloat,
    eRawSigned, eRawUnsigned,
    eRaw2D, eRaw3D,
    eRawLowHigh, eRawHighLow,
};

}  // namespace

Dlg_Raw::Dlg_Raw(CVYFrame* frame)
    : wxDialog(frame, wxID_ANY, MenuTextPlain(frame->Label(EVYCmd::FileImportRAW)), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_pFrame(frame)
{
    // The submenu's and the item's labels without their marks: "Import Raw data".
    SetTitle(MenuTextPlain(frame->m_pVYApp->m_Text[kRawTextImportMenu]) + " " + frame->Caption(EVYCmd::FileImportRAW));
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    const int border = 5;

    wxBoxSizer* size = new wxBoxSizer(wxHORIZONTAL);
    size->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Width")), 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    m_pWidth = new wxTextCtrl(this, wxID_ANY, "512", wxDefaultPosition, wxSize(50, -1));
    size->Add(m_pWidth, 0, wxALL, border);
    size->AddStretchSpacer();
    size->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Height")), 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    m_pHeight = new wxTextCtrl(this, wxID_ANY, "512", wxDefaultPosition, wxSize(50, -1));
    size->Add(m_pHeight, 0, wxALL, border);
    column->Add(size, 0, wxEXPAND | wxALL, border);

    wxBoxSizer* offset = new wxBoxSizer(wxHORIZONTAL);
    offset->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("First pixel offset (bytes)\nfrom the beginning of file")),
                0, wxALL, border);
    offset->AddStretchSpacer();
    m_pOffset = new wxTextCtrl(this, wxID_ANY, "0");
    offset->Add(m_pOffset, 0, wxALL, border);
    column->Add(offset, 0, wxEXPAND | wxALL, border);

    struct SGroup {
        const char* label;
        int first, last;
    };
    // wxTRANSLATE only marks a string for the catalogue; the translation happens in the loop
    // below. The four byte counts are plain digits and are shown untranslated.
    const char* names[12] = {"1", "2", "4", "8", wxTRANSLATE("Integer"), wxTRANSLATE("Float"), wxTRANSLATE("Signed"),
                             wxTRANSLATE("Unsigned"), wxTRANSLATE("2D"), wxTRANSLATE("3D"),
                             wxTRANSLATE("Low - high (C/C++)"), wxTRANSLATE("High - low")};
    for (const SGroup& g : {SGroup{wxTRANSLATE("Bytes per pixel"), 0, 3}, SGroup{wxTRANSLATE("Data type"), 4, 5},
                            SGroup{wxTRANSLATE("Data sign"), 6, 7}, SGroup{wxTRANSLATE("Dimension"), 8, 9},
                            SGroup{wxTRANSLATE("Byte order"), 10, 11}}) {
        wxStaticBoxSizer* box = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation(g.label));
        for (int id = g.first; id <= g.last; ++id) {
            const wxString label = id <= 3 ? wxString(names[id]) : wxGetTranslation(names[id]);
            // wxRB_GROUP on the first button of a group starts a new exclusive set, so that
            // choosing a byte count does not clear the data type or the sign.
            m_pRadio[id] = new wxRadioButton(box->GetStaticBox(), id, label, wxDefaultPosition, wxDefaultSize,
                                             id == g.first ? wxRB_GROUP : 0);
            if (id > g.first)
                box->AddStretchSpacer();
            box->Add(m_pRadio[id], 0, wxALL, border);
        }
        column->Add(box, 0, wxEXPAND | wxALL, border);
    }
    // The starting choice, one unsigned integer byte in 2D, already satisfies the rules of
    // OnRadioButton, which does not run for selections made from code.
    for (int id : {eRaw1, eRawInteger, eRawUnsigned, eRaw2D, eRawLowHigh})
        m_pRadio[id]->SetValue(true);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALL, border);
    column->Add(buttons, 0, wxALIGN_CENTER | wxALL, border);
    SetSizerAndFit(column);

    // The byte counts and 2D are left out because they can be chosen at any time.
    for (int id : {4, 5, 6, 7, 9, 10, 11})
        Bind(wxEVT_UPDATE_UI, &Dlg_Raw::OnUpdateUI, this, id);
    // Only ids 0 to 7 (bytes, type, sign) influence other groups; a change of dimension or byte
    // order needs no follow-up.
    Bind(wxEVT_RADIOBUTTON, &Dlg_Raw::OnRadioButton, this, 0, 7);
    Bind(wxEVT_BUTTON, &Dlg_Raw::OnOk, this, wxID_OK);
}

bool Dlg_Raw::Selected(int id) const
{
    return m_pRadio[id]->GetValue();
}

void Dlg_Raw::Select(int id)
{
    m_pRadio[id]->SetValue(true);
}

// Settles the groups in the order bytes, type, sign, dimension, since each step relies on the one
// before. Choosing 8 bytes from the defaults selects Float, Float then forces Signed, and that in
// turn forces 2D. Select sends no event, so the handler does not call itself.
void Dlg_Raw::OnRadioButton(wxCommandEvent&)
{
    // One and two bytes exist only as integers and eight only as float. Four bytes allow both, so
    // the current type is kept.
    if (Selected(eRaw1) || Selected(eRaw2))
        Select(eRawInteger);
    else if (Selected(eRaw8))
        Select(eRawFloat);
    if (Selected(eRawFloat))
        Select(eRawSigned);
    // 3D is kept only for unsigned single bytes, which is why the sign has to be final by now.
    if (!(Selected(eRaw1) && Selected(eRawUnsigned)))
        Select(eRaw2D);
}

void Dlg_Raw::OnUpdateUI(wxUpdateUIEvent& event)
{
    // The same rules as in OnRadioButton, expressed as which buttons may be pressed.
    switch (event.GetId()) {
    case eRawInteger: event.Enable(!Selected(eRaw8)); break;
    case eRawFloat: event.Enable(Selected(eRaw4) || Selected(eRaw8)); break;
    case eRawSigned:
    case eRawUnsigned: event.Enable(Selected(eRawInteger)); break;
    case eRaw3D: event.Enable(Selected(eRaw1) && Selected(eRawUnsigned)); break;
    // The byte order applies to every element of two bytes or more, float included.
    case eRawLowHigh:
    case eRawHighLow: event.Enable(!Selected(eRaw1)); break;
    default: break;
    }
}

void Dlg_Raw::OnOk(wxCommandEvent&)
{
    SRawLayout layout;
    // Parsing comes first and stops OnOk before any file is asked for; the fields taken from the
    // radio buttons are filled in afterwards.
    if (!ParseRawLayout(std::string(m_pWidth->GetValue().utf8_str()), std::string(m_pHeight->GetValue().utf8_str()),
                        std::string(m_pOffset->GetValue().utf8_str()), &layout)) {
        ShellMessageBox(wxGetTranslation("Wrong parameters in width, height or offset."), GetTitle(),
                        wxOK | wxICON_ERROR, this);
        return;
    }
    layout.bytes = Selected(eRaw1) ? 1 : Selected(eRaw2) ? 2 : Selected(eRaw4) ? 4 : 8;
    layout.integer = Selected(eRawInteger);
    layout.isSigned = Selected(eRawSigned);
    layout.is3D = Selected(eRaw3D);
    // Going back to one byte disables the byte order buttons but does not reset them, so High -
    // low can still be selected and must be ignored here.
    layout.highLow = Selected(eRawHighLow) && layout.bytes > 1;

    const wxArrayString paths = VYGetFiles(wxGetTranslation("Import raw data"), wxEmptyString,
                                           wxGetTranslation("All files (*)|*|Raw data (*.raw)|*.raw"),
                                           wxFD_OPEN | wxFD_MULTIPLE, this);
    if (paths.empty())
        return;
    CRawImport import(layout);
    // A folder is needed as soon as there can be more than one image. Two files need one without
    // being examined; a single file is measured first and needs one only if it holds several
    // frames.
    bool needFolder = paths.size() > 1;
    if (!needFolder) {
        const int64_t depth = import.FrameCount(paths[0].ToStdWstring());
        // FrameCount reports a file it cannot open as negative and a length that does not fit the
        // layout as zero.
        if (depth < 0) {
            ShellMessageBox(wxGetTranslation("Failed to open: ") + paths[0], GetTitle(), wxOK | wxICON_ERROR, this);
            return;
        }
        if (depth == 0) {
            ShellMessageBox(wxGetTranslation("File length error: ") + paths[0], GetTitle(), wxOK | wxICON_ERROR, this);
            return;
        }
        needFolder = depth > 1;
    }
    wxString folder;
    if (needFolder) {
        folder = VYGetFolder(m_pFrame->m_pVYApp->m_Text[kRawTextFolder], this);
        if (folder.empty())
            return;
    }
    bool failed = false;
    {
        // The inner block destroys the progress window before failures are reported and the log
        // window is shown.
        CShellProgress progress(GetTitle(), wxGetTranslation("Progress"), int(paths.size()), this);
        for (size_t i = 0; i < paths.size(); ++i) {
            const wxString base = wxFileName(paths[i]).GetName();
            // Stopping only ends the loop: the files imported so far are still handed to the
            // window below.
            if (!progress.Update(int(i), wxGetTranslation("Working on: ") + base))
                break;
            CReadReport report;
            const bool read = import.ImportFile(paths[i].ToStdWstring(), folder.ToStdWstring());
            // Log stands on the left of the || so that it is called for every file, even after an
            // earlier one has failed.
            failed = report.Log(read, m_pFrame->m_pVYApp->m_Text[kRawTextFailedOpen], paths[i]) || failed;
        }
    }
    for (const std::wstring& path : import.Failed()) {
        wxLogError("%s", wxGetTranslation("Failed to save: ") + wxString(path));
        failed = true;
    }
    if (failed)
        m_pFrame->m_pApp->ShowLogWindow();
    // With nothing imported the dialog stays open and no window is touched; a partial success
    // carries on.
    if (import.Image().IsEmpty() && import.Volume().IsEmpty() && import.Written().empty())
        return;
    CVYFrame* target = m_pFrame->ReceivingFrame();
    if (!target)
        return;
    const wxString base(import.BaseName());
    target->m_bSliceTitle = false;
    // One kind of result is shown, in the order volume, saved files, single image. Swap exchanges
    // the contents, so what the window held ends up in the local objects and is released when OnOk
    // returns.
    if (!import.Volume().IsEmpty()) {
        target->m_Img3D.Swap(import.Volume());
        target->m_nSlice = 0;
        // 3D can be chosen only for unsigned single bytes, so 0 to 255 covers every possible voxel
        // value.
        target->SetNormalizedDisplay(0, 255);
        target->SetTitle(base);
        target->UpdateDisp(true, 3);
    } else if (!import.Written().empty()) {
        // Several images are shown as a batch of the files just written, so this branch lists
        // paths and leaves the pixels in the files.
        QOR::CImgBatch batch;
        for (const std::wstring& path : import.Written())
            batch.Add(wxString(path));
        target->m_ImgBatch.Swap(batch);
        target->UpdateDisp(true, 2);
    } else {
        target->m_Input.Reset();
        target->m_FltImg.Swap(import.Image());
        target->SetTitle(base);
        target->UpdateDisp(true, 0);
    }
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
