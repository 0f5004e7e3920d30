// Batch > Morphology, Batch > Threshold > Halftone and Batch > Transform: dilation, erosion,
// opening and closing with a five-point element, halftone pictures, and the spectrum of every
// entry and its inverse over pairs of entries.
#include <cmath>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>

#include "Display/FFTRecon.h"
#include "Filter/HalftoneAngled.h"
#include "Filter/Morphology.h"
#include "Image/Halftone.h"
#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "VY/VYToolThre.h"

// Runs morphology, halftone and Fourier commands over the batch, writing results to files. Each
// handler settles its parameters and the export folder first, so leaving a prompt ends the command
// before any entry is processed. It then passes RunBatch a lambda that works on the entry's
// scratch image, takes its path from OutPath and records each save through Wrote, and
// FinishBatchRun closes the command. The lambdas return true even for a skipped entry or failed
// save, so one bad entry does not stop the rest. VYBatchMorphImage and VYBatchIfftBase hold the
// steps that need no window.
bool VYBatchMorphImage(int id, QOR::CFltImg& image, int distance)
{
    const int w = image.Width(), h = image.Height();
    // The range test relies on the four morphology ids being consecutive, dilation lowest and
    // closing highest; the default case below then stands for closing.
    if (w <= 0 || h <= 0 || id < EVYCmd::BatchMorphologyDilation || id > EVYCmd::BatchMorphologyClose)
        return false;
    // Only the tips of a cross and its centre are sampled, not the pixels between: distance 3
    // combines a pixel with those exactly 3 to the left, right, above and below, and with itself.
    const QOR::CPt2D<int> element[5] = {{distance, 0}, {-distance, 0}, {0, distance}, {0, -distance}, {0, 0}};
    const QOR::CRect<int> all(0, 0, w, h);
    // The result needs its own buffer, because writing into f during a pass would feed changed
    // neighbours to later pixels.
    std::vector<float> t(size_t(w) * size_t(h));
    float* f = image.Data();
    switch (id) {
    case EVYCmd::BatchMorphologyDilation:
        QOR::ImgDilation<float>(f, w, h, all, t.data(), w, h, all, element, 5);
        image.Swap(t, w, h);
        break;
    case EVYCmd::BatchMorphologyErosion:
        QOR::ImgErosion<float>(f, w, h, all, t.data(), w, h, all, element, 5);
        image.Swap(t, w, h);
        break;
    case EVYCmd::BatchMorphologyOpen:  // opening and closing write back into the image: its colour planes stay
        // The first pass leaves its result in t, so the second may read t and overwrite f without
        // a third buffer. The order of the passes is what tells opening from closing.
        QOR::ImgErosion<float>(f, w, h, all, t.data(), w, h, all, element, 5);
        QOR::ImgDilation<float>(t.data(), w, h, all, f, w, h, all, element, 5);
        break;
    default:
        QOR::ImgDilation<float>(f, w, h, all, t.data(), w, h, all, element, 5);
        QOR::ImgErosion<float>(t.data(), w, h, all, f, w, h, all, element, 5);
        break;
    }
    image.FloatDataChanged();
    return true;
}

wxString VYBatchIfftBase(const wxString& outPath)
{
    wxFileName name(outPath);
    wxString base = name.GetName();
    // The search runs from the end, so only the last part goes: "scan_01_real" becomes "scan_01".
    const int cut = base.Find('_', true);
    // A name without "_" keeps all of it, so that different pairs never write the same files.
    if (cut != wxNOT_FOUND)
        base = base.Left(size_t(cut));
    name.SetName(base);
    // The caller appends endings such as "_real.flt" directly to this path, so no extension may
    // remain.
    name.ClearExt();
    return name.GetFullPath();
}

void CVYFrame::OnBatchMorphology(wxCommandEvent& event)
{
    const int id = event.GetId();
    const long distance = VYGetNumber(wxGetTranslation("Enter morphology distance  (1 ~ 30)."),
                                      wxGetTranslation("Morphology distance"), Caption(id), 1, 1, 30, this);
    if (distance < 1)
        return;
    const wxString caption = MenuTextPlain(wxGetTranslation("&Morphology"));
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        if (!VYBatchMorphImage(id, *e.image, int(distance)))
            return true;
        // With prefix, suffix and extension all empty, the result keeps the entry's file name and
        // extension.
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
        e.Wrote(e.image->Save(out.wc_str()), out);
        return true;
    });
    FinishBatchRun();
}

void CVYFrame::OnBatchThreHalftone(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Filled only for the line command; the dot command never reads it.
    SVYHalftoneLine line;
    if (id == EVYCmd::BatchThreHalftoneLine) {
        const wxString caption = wxGetTranslation("Halftone line");
        const wxString answer = VYGetText(
            wxGetTranslation("Enter (1) black or white base line, (2) line width,\n(3) gap between lines, and (4) line "
                             "angle.\n\nExample 1: 0 3 7 0 (Black base line,\nwidth: 3, gap: 7 pixels, angle: "
                             "0-deg)\n\nExample 2: 1 5 2 30 (White base line,\nwidth: 5, gap: 2 pixels, angle: 30-deg)\n"),
            caption, "0 5 7 0", this);
        if (answer.empty())
            return;
        // A line or gap narrower than a pixel draws no screen: refused before the run, so no
        // entry is written with a stale picture.
        if (!VYHalftoneLineAnswer(VYAnswerTokens(answer), &line)) {
            ShellMessageBox(wxGetTranslation("Wrong parameters"), caption, wxOK | wxICON_ERROR, this);
            return;
        }
    }
    const wxString caption = MenuTextPlain(wxGetTranslation("&Threshold"));
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    // One image serves the whole run, so each entry must size it again before drawing.
    QOR::CFltImg halftone;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        const QOR::CFltImg& f = *e.image;
        const int w = f.Width(), h = f.Height();
        if (w <= 0 || h <= 0)
            return true;
        halftone.Alloc(w, h, 0.0f);
        const QOR::CRect<int> all(0, 0, w, h);
        if (id == EVYCmd::BatchThreHalftoneDot)
            QOR::ImgHalftoneDot<float>(f.Data(), w, h, all, halftone.Data(), w, h, all);
        else
            QOR::ImgHalftoneLine<float>(f.Data(), w, h, all, halftone.Data(), w, h, all, line.blackBase, line.width,
                                        line.gap, line.angle);
        halftone.FloatDataChanged();
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, "png", false);
        e.Wrote(halftone.Save(out.wc_str()), out);
        return true;
    });
    FinishBatchRun();
}

void CVYFrame::OnBatchTransformFFT(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(wxGetTranslation("Tran&sform"));
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        const int w = e.image->Width(), h = e.image->Height();
        if (w <= 0 || h <= 0)
            return true;
        // The complex spectrum is kept as two float images of the entry's size, one per part.
        QOR::CFltImg re(w, h), im(w, h);
        QOR::FFT2D(e.image->Data(), w, h, re.Data(), im.Data());
        re.FloatDataChanged();
        im.FloatDataChanged();
        // "scan.tif" yields "scan_real.flt" and "scan_imaginary.flt". Sorted by name, the
        // imaginary file comes first, which is the pair order the inverse command expects.
        const wxString realPath = e.OutPath(wxEmptyString, "_real", "flt", false);
        e.Wrote(re.Save(realPath.wc_str()), realPath);
        const wxString imagPath = e.OutPath(wxEmptyString, "_imaginary", "flt", false);
        e.Wrote(im.Save(imagPath.wc_str()), imagPath);
        return true;
    });
    FinishBatchRun();
}

void CVYFrame::OnBatchTransformIFFT(wxCommandEvent&)
{
    // The inverse needs at least one pair. With an odd count the last entry is only stored and
    // produces no file.
    if (m_ImgBatch.GetCount() < 2)
        return;
    const wxString caption = MenuTextPlain(wxGetTranslation("Tran&sform"));
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    // Pairs (0, 1), (2, 3), ...: the first entry of a pair is the imaginary part, the second the
    // real part; a pair with an unreadable entry or parts of different sizes is skipped.
    QOR::CFltImg imaginary;
    // Kept outside the lambda so that it survives from one entry to the next; -1 matches no pair,
    // since the first odd index looks for 0.
    int imaginaryIndex = -1;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        QOR::CFltImg& f = *e.image;
        const int w = f.Width(), h = f.Height();
        if (e.index % 2 == 0) {
            // A copy is needed because the next entry loads into the same scratch image.
            imaginary = f;
            imaginaryIndex = e.index;
            return true;
        }
        // An unreadable entry never reaches this work: if entry 2 fails, entry 3 still finds index
        // 0 here instead of 2 and is skipped, not paired with the wrong part.
        if (imaginaryIndex != e.index - 1 || w <= 0 || h <= 0 || imaginary.Width() != w || imaginary.Height() != h)
            return true;
        QOR::CFltImg re(w, h), im(w, h);
        // The real part goes first, so the current entry precedes the stored one, the reverse of
        // their batch order.
        QOR::IFFT2D(f.Data(), imaginary.Data(), w, h, re.Data(), im.Data());
        // The name comes from the pair's second entry: "scan_real.flt" gives the base "scan".
        const wxString base = VYBatchIfftBase(e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false));
        re.FloatDataChanged();
        im.FloatDataChanged();
        // Both parts must be saved before the loop below, which overwrites re with the phase.
        e.Wrote(re.Save((base + "_real.flt").wc_str()), base + "_real.flt");
        e.Wrote(im.Save((base + "_imaginary.flt").wc_str()), base + "_imaginary.flt");
        const size_t n = size_t(w) * size_t(h);
        // The phase is in radians from -pi to pi; a real part of 0 with an imaginary part of 2
        // gives about 1.571. Each pixel reads both parts before its real value is replaced, so no
        // extra image is needed.
        for (size_t i = 0; i < n; ++i)
            re.Data()[i] = std::atan2(im.Data()[i], re.Data()[i]);
        re.FloatDataChanged();
        e.Wrote(re.Save((base + "_phase.flt").wc_str()), base + "_phase.flt");
        return true;
    });
    FinishBatchRun();
}
