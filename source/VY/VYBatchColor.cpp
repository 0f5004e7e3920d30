// Batch > Color: the red, green and blue components of every entry as 8-bit files, and a weighted
// sum of the components of every true-colour entry as a float image.
#include <wx/intl.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

namespace {

// Index into m_Text for the caption shared by both colour commands.
constexpr int kBatchColorTextCaption = 133;  // "Co&lor"

}  // namespace

// Writes three files per entry, taking the values from its display picture rather than from the
// float data.
void CVYFrame::OnBatchColorSepRGB(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchColorTextCaption]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        QOR::CFltImg& f = *e.image;
        const QOR::SDispPicture* shown = f.GetwxImage();
        // An entry without a picture is passed over and the run goes on.
        if (!shown)
            return true;
        // A copy: the three components all come from the picture of the loaded entry.
        const std::vector<unsigned char> rgb = shown->rgb;
        const size_t n = size_t(f.Width()) * size_t(f.Height());
        static const char* const kPrefix[3] = {"R_", "G_", "B_"};
        for (int c = 0; c < 3; ++c) {
            QOR::CFltImg component;
            component.Alloc(f.Width(), f.Height());
            // The picture stores red, green and blue side by side for each pixel, so component c
            // of pixel i is at 3 * i + c: green of pixel 2 is byte 7.
            for (size_t i = 0; i < n; ++i)
                component.Data()[i] = rgb[3 * i + size_t(c)];
            component.FloatDataChanged();
            // The prefix keeps the three outputs of one entry apart: cell.tif gives R_cell.u8,
            // G_cell.u8 and B_cell.u8.
            const wxString out = e.OutPath(kPrefix[c], wxEmptyString, "u8", false);
            e.Wrote(component.Save(out.wc_str()), out);
        }
        return true;
    });
    FinishBatchRun();
}

void CVYFrame::OnBatchColorRGBToInt(wxCommandEvent&)
{
    const wxString answer = VYGetText(
        wxGetTranslation("Enter coefficients of RGB components.\n\nExample 1: 0.299 0.587 0.114 (standard\ncolor to "
                         "gray scale coefficients)\n\nExample 2: -1 1 0 (Intensity is green minus red component.)\n"),
        wxGetTranslation("Color to intensity"), "0.299 0.587 0.114", this);
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    // Read once, before the run, so every entry gets the same weights.
    const float cR = t.ToFloat(0, 0), cG = t.ToFloat(0, 1), cB = t.ToFloat(0, 2);
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchColorTextCaption]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        QOR::CFltImg& f = *e.image;
        // The picture is asked for only if the entry has true colour; both a missing picture and a
        // gray entry end in the same message.
        const QOR::SDispPicture* shown = f.HasTrueColor() ? f.GetwxImage() : nullptr;
        if (!shown) {
            e.Error(wxGetTranslation("Image without true color skipped."));
            return true;
        }
        const std::vector<unsigned char> rgb = shown->rgb;
        QOR::CFltImg out;
        out.Alloc(f.Width(), f.Height());
        const size_t n = size_t(f.Width()) * size_t(f.Height());
        // With weights -1 1 0, a pixel of 120, 50, 30 gives -70. Such negative results are the
        // reason for the float image and the flt file.
        for (size_t i = 0; i < n; ++i)
            out.Data()[i] = VYIntensity(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], cR, cG, cB);
        // The pixels were set through Data(), so the image is told of the change before Save.
        out.FloatDataChanged();
        const wxString path = e.OutPath(wxEmptyString, wxEmptyString, "flt", false);
        e.Wrote(out.Save(path.wc_str()), path);
        return true;
    });
    FinishBatchRun();
}
