// File > Import: figures from numbers in text files, and rasterised STL meshes.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Neb/Dlg_Fmt2D.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebCommands.h"
#include "Neb/NebTextIds.h"
#include "ReadReport.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// NEB texts of the Import commands.
enum ENebImportText {
    kImportTextSelectFolder = 24,
    kImportTextMenu = 43,
    // Text of the first import kind. The others follow in the order of the command ids, so an id
    // two above the first uses text 46.
    kImportTextFirstItem = 44,
    kImportTextRasterize = 51,
};

// The handler checks the id against the first and last of these and uses the distance from the
// first as a text index. New kinds must therefore keep the ids consecutive and in menu order.
enum EImportKind {
    kImportHisto1V = ENebCmd::FileImport1ValueHistogram,
    kImportHisto2V = ENebCmd::FileImport2ValueHistogram,
    kImportCurve2D = ENebCmd::FileImport2DCurve,
    kImportShapes = ENebCmd::FileImportBasicShapes,
    kImportStatistics = ENebCmd::FileImportProgressiveStatistics,
    kImportPtc = ENebCmd::FileImportPointCloud,
    kImportPtcNormals = ENebCmd::FileImportPointsAndNormals,
};

// Upper limit for the longest side of a rasterised mesh. A larger entry is cut down, not refused:
// 600 gives 300.
constexpr int kRasterMaxSize = 300;

// wxTRANSLATE only marks the text for the catalogue. The translation is looked up when the prompt
// is shown, as the language is not yet chosen when these constants are initialised.
const char kImportPromptHisto1V[] = wxTRANSLATE(
    "Enter the number of levels (2 ~ 3000) and range.\n\nExample 1: 100 (100 levels, default to the data "
    "range)\n\nExample 2: 23 -17 18 (23 levels, from -17 to 18)\n");
const char kImportPromptHisto2V[] = wxTRANSLATE(
    "Enter the number of levels (2 ~ 3000) and range.\n\nExample 1: 100 20 (1st value 100 and 2nd value 20 "
    "levels,\ndefault to the data range)\n\nExample 2: 23 30 -17 18 0 32 (1st value 23 and 2nd value\n30 levels, "
    "histogram of 1st value [-17, 18] and\nof 2nd value [0, 32])\n");
const char kImportPromptPtc[] = wxTRANSLATE(
    "Enter the number of neighbours in each\npoint's vicinity and a hole-filling strength.\n\nMore neighbours "
    "produce smoother surface\nbut need longer processing time.\n\nSuggested hole-filling strength: 1 ~ 5.\n");

}  // namespace

// Reads the table row by row as one sequence and gives the mean and the sample deviation after
// each value. For 2, 4, 9 the means are 2, 3, 5; the squares reach 2 and then 26, so the
// deviations are sqrt(2 / 1) = 1.41 and sqrt(26 / 2) = 3.61. The deviations are one shorter than
// the means, and an empty table leaves both empty.
void ProgressiveStatistics(const CToken& table, std::vector<float>* means, std::vector<float>* deviations)
{
    means->clear();
    deviations->clear();
    // Welford's update: the mean and the sum of squared differences from it.
    double mean = 0, squares = 0;
    int64_t n = 0;
    for (int row = 0; row < table.LineCount(); ++row)
        for (int col = 0; col < table.TokenCount(row); ++col) {
            const double v = table.ToDouble(row, col);
            ++n;
            const double delta = v - mean;
            mean += delta / double(n);
            // Uses the distance from the old mean times the distance from the new one, so the mean
            // must be updated between the two lines.
            squares += delta * (v - mean);
            means->push_back(static_cast<float>(mean));
            // A single value has no sample deviation, as n - 1 would be zero. The max keeps a sum
            // slightly below zero from reaching the square root.
            if (n >= 2)
                deviations->push_back(static_cast<float>(std::sqrt(std::max(0.0, squares / double(n - 1)))));
        }
}

// The insertion both tests and reserves the name. Three calls with \"a\" give a, a_2 and a_3; if
// a_2 was already taken by another input, the count goes on to the next free one.
std::string UniqueOutputName(const std::string& name, std::set<std::string>* used)
{
    std::string unique = name;
    for (int k = 2; !used->insert(unique).second; ++k)
        unique = name + "_" + std::to_string(k);
    return unique;
}

// Asks all questions first, then picks a window and reads the files one after another with the
// same parameters. One file ends up shown in the window; several are each saved to a folder and
// listed as a batch.
void CNEBFrame::OnFileImport(wxCommandEvent& event)
{
    const int kind = event.GetId();
    if (kind < kImportHisto1V || kind > kImportPtcNormals)
        return;
    const wxString* texts = m_pNebApp->m_Text;
    const wxString item = MenuTextPlain(texts[kImportTextFirstItem + kind - kImportHisto1V]);
    const wxString title = MenuTextPlain(texts[kImportTextMenu]) + " " + item;
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxArrayString paths =
        ShellFileDialog(title, wxEmptyString, wxGetTranslation("Text file (*.txt)|*.txt|All files (*)|*"),
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, this);
    if (paths.empty())
        return;

    CToken params;
    SFmt2D format;
    // Shows a prompt and parses the answer into params, whose row 0 the readers below use. False
    // means cancelled or left empty, and the import then stops before any window has been opened.
    auto ask = [&](const char* message, const char* answer) {
        const wxString typed = ShellTextEntry(wxGetTranslation(message), title, answer, this);
        params.SetString(typed.utf8_string());
        return !typed.empty();
    };
    switch (kind) {
    case kImportHisto1V:
        if (!ask(kImportPromptHisto1V, "11"))
            return;
        break;
    case kImportHisto2V:
        if (!ask(kImportPromptHisto2V, "11 11"))
            return;
        break;
    case kImportPtc:
    case kImportPtcNormals:
        if (!ask(kImportPromptPtc, "20 1"))
            return;
        break;
    case kImportCurve2D: {
        Dlg_Fmt2D dialog(this);
        if (dialog.ShowModal() != wxID_OK)
            return;
        format = dialog.GetFormat();
        break;
    }
    // Basic shapes and progressive statistics need no parameters.
    default: break;
    }

    const size_t n = paths.size();
    wxString folder;
    // Several results cannot share the window, so a folder is asked for. One file needs none, and
    // folder stays empty.
    if (n >= 2) {
        folder = ShellDirSelector(texts[kImportTextSelectFolder], this);
        if (folder.empty())
            return;
    }
    // Chosen after the last question, so cancelling a dialog leaves no empty window behind.
    CNEBFrame* target = ReceivingFrame();
    if (!target)
        return;

    // Lives through the whole batch: a.txt and a.dat share the stem a, and the second is saved as
    // a_2 and does not replace the first.
    std::set<std::string> usedNames;
    // A built document: titled, shown (one file) or saved into the folder and listed in the batch.
    auto finish = [&](const wxString& name) {
        target->SetTitle(name);
        target->SynScene();
        if (target->m_NebFile.GetSharedInfo().bLegend)
            target->EnableLegend(true);
        if (n == 1) {
            target->m_bModified = true;
            target->UpdateDisp(0);
            return true;
        }
        const wxString unique = wxString::FromUTF8(UniqueOutputName(name.utf8_string(), &usedNames));
        const wxString file = wxFileName(folder, unique, "nbs").GetFullPath();
        // A failed save makes the whole file count as failed in the loop below, and it is not
        // listed in the batch.
        if (!target->SaveFile(file))
            return false;
        target->AddToBatch(file);
        return true;
    };
    // Reads one table into the target's document and finishes it. Both lambdas hold target by
    // reference, because the statistics case may switch to another window partway through.
    auto build = [&](const CToken& table, const wxString& stem) {
        CNebFile& doc = target->m_NebFile;
        switch (kind) {
        case kImportHisto1V:
            // Fewer than three numbers means no range was given, so the reader is told to take it
            // from the data: \"100\" sets only the levels, \"23 -17 18\" sets the range too.
            return doc.ReadHisto1V(table, params.ToInt(0, 0), params.ToFloat(0, 1), params.ToFloat(0, 2),
                                   params.TokenCount(0) < 3) &&
                   finish(stem);
        case kImportHisto2V:
            // The level counts stand first in the answer and the ranges after them, so the indices
            // jump: in \"23 30 -17 18 0 32\" the first value uses tokens 0, 2, 3 and the second 1,
            // 4, 5. All six are needed for the ranges to count.
            return doc.ReadHisto2V(table, params.ToInt(0, 0), params.ToFloat(0, 2), params.ToFloat(0, 3),
                                   params.ToInt(0, 1), params.ToFloat(0, 4), params.ToFloat(0, 5),
                                   params.TokenCount(0) < 6) &&
                   finish(stem);
        case kImportCurve2D: {
            wxString error;
            const int result = ::Read2Ddata(table, &doc, format, &error);
            if (result == kFmt2DNoData || result == kFmt2DNotNumber) {
                wxLogError("%s", result == kFmt2DNoData ? wxGetTranslation("No data available.")
                                                        : wxGetTranslation("Some datum is not a number."));
                m_pApp->ShowLogWindow();
                return false;
            }
            // Mismatching sizes are only a warning: the data that fit are still shown or saved.
            // The two errors above end this file.
            if (result == kFmt2DPartial) {
                wxLogWarning("%s", wxGetTranslation("Some data are ignored due to mismatching size."));
                m_pApp->ShowLogWindow();
            }
            return result >= kFmt2DPartial && finish(stem);
        }
        case kImportShapes: return doc.ReadShape(table) && finish(stem);
        case kImportPtc:
        case kImportPtcNormals:
            return doc.ReadPtc(table, params.ToInt(0, 0), params.ToFloat(0, 1), kind == kImportPtcNormals) &&
                   finish(stem);
        // One input gives two documents, so finish runs twice, with the suffixes _Mean and
        // _StdDev. A table with a single number has no deviations and succeeds with the mean
        // alone.
        case kImportStatistics: {
            std::vector<float> means, deviations;
            ProgressiveStatistics(table, &means, &deviations);
            if (!doc.ReadCurve(nullptr, means.data(), nullptr, static_cast<int>(means.size()), false) ||
                !finish(stem + "_Mean"))
                return false;
            if (deviations.empty())
                return true;
            // A single import shows both curves, so the deviations need a window of their own or
            // they would replace the mean. In a batch the mean is already saved and the window can
            // be reused.
            if (n == 1) {
                target = m_pNebApp->CreateFrame();
                if (!target)
                    return false;
            }
            return target->m_NebFile.ReadCurve(nullptr, deviations.data(), nullptr,
                                               static_cast<int>(deviations.size()), false) &&
                   finish(stem + "_StdDev");
        }
        default: return false;
        }
    };

    CShellProgress progress(title, wxGetTranslation("Progress"), static_cast<int>(n), target);
    for (size_t i = 0; i < n; ++i) {
        const wxFileName name(paths[i]);
        // A false result ends the loop early. Files already finished stay saved and listed.
        if (!progress.Update(static_cast<int>(i), wxGetTranslation("Working on: ") + name.GetName()))
            break;
        // The table and the report are new for each file, so nothing carries over. A file that
        // fails is logged and the loop goes on with the next.
        CToken table;
        CReadReport report;
        const bool read = table.Open(paths[i].ToStdWstring().c_str()) && build(table, name.GetName());
        if (report.Log(read, wxGetTranslation("Failed to import: "), name.GetFullName()))
            m_pApp->ShowLogWindow();
    }
    // After a batch the window still holds the last result built, so the first listed file is read
    // back and becomes the current entry.
    if (!target->m_vBatch.empty())
        target->m_nBatchIdx = target->ReadBatchFile(0, false);
}

// Turns an STL mesh into a figure on a grid. The mesh is rasterised into a local document, and a
// window is chosen only once that has worked, so a failure leaves the open documents unchanged.
void CNEBFrame::OnFileImportSTL(wxCommandEvent&)
{
    const wxArrayString paths =
        ShellFileDialog(wxGetTranslation("Import STL mesh"), wxEmptyString,
                        wxGetTranslation("STL file (*.stl)|*.stl|All files (*)|*"), wxFD_OPEN, this);
    if (paths.empty())
        return;
    const wxString& path = paths[0];
    const wxString answer = ShellTextEntry(
        wxGetTranslation("Enter size of the longest side (1 ~ 300),\nwhether to fill the interior of the mesh, "
                         "and\nshape of a pixel (0: point, 1: box, 2: cylinder)\n\nExample 1: 256 1 1 (Max size: "
                         "256, fill interior, box pixel)\n\nExample 2: 600 0 2 (Max size: 600, no filling, cylinder "
                         "pixel)\n\nIf the mesh is not closed, the entire image will be filled.\n"),
        MenuTextPlain(m_pNebApp->m_Text[kImportTextRasterize]), "50 0 2", this);
    if (answer.empty())
        return;
    CToken params;
    params.SetString(answer.utf8_string());
    // Only the upper limit is applied here; small and negative sizes go on to RasterizeSTL as
    // typed.
    const int size = std::min(params.ToInt(0, 0), kRasterMaxSize);
    const bool fill = params.ToInt(0, 1) > 0;
    const int pixelShape = params.ToInt(0, 2);
    CNebFile doc;
    {
        CReadReport report;
        const bool read = doc.RasterizeSTL(path.ToStdWstring().c_str(), size, fill, pixelShape);
        // Two separate decisions: the answer of Log opens the log window, while read alone decides
        // whether to continue.
        if (report.Log(read, m_pNebApp->m_Text[kNebTextFailedToOpen], path))
            m_pApp->ShowLogWindow();
        if (!read)
            return;
    }
    CNEBFrame* target = ReceivingFrame();
    if (!target)
        return;
    // The scale is reset, the dialog closed and the highlight ended before the swap, while the
    // receiving window still has its old document.
    if (target->m_pView)
        target->m_pView->ChangeScale(0);
    target->CloseDlg_Volume();
    target->EndHighlight();
    target->m_NebFile.Swap(doc);
    CNebFile& opened = target->m_NebFile;
    // Equal scales on the axes keep the mesh's proportions.
    opened.GetSharedInfo().bFixedAspect = true;
    // Points (0) keep the default look. Boxes and cylinders have surfaces, so they get light and a
    // colour table, and their edges are hidden.
    if (pixelShape > 0) {
        opened.GetSharedInfo().bLighting = true;
        opened.EnableEdge(false);
        opened.SetSurfColorTable(11);
    }
    target->m_bModified = true;
    target->SynScene();
    target->SetTitle(wxFileName(path).GetName());
    target->UpdateDisp(0);
}
