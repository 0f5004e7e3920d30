// The nesting and toolpath dialogs from the Draw menu and the collage panel from File > Create,
// in real windows; the dialogs' modal loops are answered from inside them.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#ifdef WEXLO_TEST_LIBJPEG
#include <cstdio>
#include <jpeglib.h>
#endif

#include "Foundation/TempFiles.h"
#include "Shape/ArcDisp.h"
#include "Shape/ImgDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "SettingFile.h"
#include "ShellFixture.h"
#include "VY/Dlg_Nest.h"
#include "VY/Dlg_Toolpath.h"
#include "VY/Panel_CL.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VYTestSupport.h"

namespace {

// Runs fill on the modal dialog of type D once its loop runs, then presses its OK button.
template <class D>
void AnswerDialog(CVYFrame* frame, std::function<void(D*)> fill)
{
    frame->CallAfter([fill]() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<D*>(w)) {
                fill(dialog);
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(ok);
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);  // a refused OK must not leave the test waiting
                return;
            }
    });
}

QOR::CPolyDisp* NestWindowBox(double l, double t, double r, double b)
{
    return new QOR::CPolyDisp(std::vector<QOR::CPt2D<double>>{{l, t}, {r, t}, {r, b}, {l, b}}, true,
                              QOR::SColor(255, 0, 0), true);
}

#ifdef WEXLO_TEST_LIBJPEG
// The size of a JPEG file as libjpeg reads it; false when it does not decode.
bool NestJpegSize(const std::string& path, int* w, int* h)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    const bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    *w = int(info.image_width);
    *h = int(info.image_height);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return ok;
}
#endif

}  // namespace

class VYNestWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.folder = [this](const wxString&) {
            if (m_Folders.empty())
                return wxString();
            const wxString f = m_Folders.front();
            m_Folders.pop_front();
            return f;
        };
        prompts.file = [this](const wxString&, const wxString&, const wxString&, long) { return m_Files; };
        m_Old = SetVYPromptHandlers(prompts);
        // The dialogs and the panel start from their defaults, whatever an earlier run stored.
        SaveNestSettings(SettingFilePath(), SNestSettings());
        SaveToolpathSettings(SettingFilePath(), SToolpathSettings());
        SaveCollageSettings(SettingFilePath(), SCollageSettings());
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    CVYFrame* Newest() { return VY().m_lpFrame.back(); }

    std::deque<wxString> m_Folders;
    wxString m_Files;
    QOR::Test::TempFolder m_Dir;
    SVYPromptHandlers m_Old;
};

TEST_F(VYNestWindow, NestingDialogWritesPlatesAndOpensThem)
{
    CVYFrame* frame = VY().CreateFrame("parts", 0, 0, 0);
    frame->m_DispMgr.SetCanvSize(800, 600);
    frame->m_DispMgr.AddRect(QOR::CRect<double>(0, 0, 100, 60), QOR::SColor(255, 0, 0), true);
    frame->m_DispMgr.AddRect(QOR::CRect<double>(200, 0, 260, 90), QOR::SColor(255, 0, 0), true);
    frame->m_DispMgr.AddRect(QOR::CRect<double>(0, 200, 150, 240), QOR::SColor(255, 0, 0), true);
    frame->m_DispMgr.AddCircle(QOR::CCircle<double>(400, 400, 50), QOR::SColor(0, 255, 0), true);
    frame->UpdateDisp(true, 0);
    ASSERT_TRUE(frame->IsCommandEnabled(EVYCmd::DrawNesting));
    const std::filesystem::path out = m_Dir.Path("plates");
    std::filesystem::create_directory(out);

    // A refused plate size keeps the dialog open; the second answer is taken.
    int refused = 0;
    AnswerDialog<Dlg_Nest>(frame, [&](Dlg_Nest* d) {
        d->m_pBinW->SetValue("0");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        d->GetEventHandler()->ProcessEvent(ok);
        refused = d->IsModal() ? 1 : 0;
        d->m_pBinW->SetValue("600");
        d->m_pBinH->SetValue("450");
        d->m_pInfo->SetValue(true);
        d->m_pBoundary->SetValue(true);
    });
    m_Folders.push_back(wxString(out.string()));
    const int windows = VY().GetFrameCount();
    MenuCommand(frame, EVYCmd::DrawNesting);
    Pump();
    EXPECT_EQ(refused, 1);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.front().message, "Wrong parameters");
    ASSERT_EQ(VY().GetFrameCount(), windows + 1);
    CVYFrame* result = Newest();
    ASSERT_EQ(result->m_ImgBatch.GetCount(), 1);
    EXPECT_EQ(wxFileName(result->m_ImgBatch.GetAt(0)).GetFullName(), "Nest_1.shp");
    // The new window shows the plate: four parts, the outline and the texts below the plate.
    EXPECT_EQ(result->m_DispMgr.GetCount(), 4 + 1 + 1 + 4);
    EXPECT_GT(result->m_DispMgr.GetCanvHeight(), 450);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 4);  // the source drawing is as it was
    SNestSettings saved;
    ASSERT_TRUE(ReadNestSettings(SettingFilePath(), &saved));
    EXPECT_TRUE(saved.m_bInfo);
    EXPECT_EQ(saved.m_nBinW, 600);

    // From a batch: its shape files give the parts, the window's own unsaved shape stays.
    CVYFrame* batchFrame = VY().CreateFrame("batch", 0, 0, 0);
    batchFrame->m_ImgBatch.Add(result->m_ImgBatch.GetAt(0));
    batchFrame->UpdateDisp(true, 2);
    batchFrame->m_DispMgr.AddRect(QOR::CRect<double>(1, 1, 5, 5), QOR::SColor(), true);
    const int drawn = batchFrame->m_DispMgr.GetCount();
    const std::filesystem::path again = m_Dir.Path("again");
    std::filesystem::create_directory(again);
    m_Folders.push_back(wxString(again.string()));
    AnswerDialog<Dlg_Nest>(batchFrame, [](Dlg_Nest* d) { d->m_pInfo->SetValue(false); });
    MenuCommand(batchFrame, EVYCmd::DrawNesting);
    Pump();
    EXPECT_EQ(batchFrame->m_DispMgr.GetCount(), drawn);
    EXPECT_TRUE(std::filesystem::exists(again / "Nest_1.shp"));
}

TEST_F(VYNestWindow, ToolpathDialogWorksOnACopyAndNeverOverTheSources)
{
    CVYFrame* frame = VY().CreateFrame("plate", 0, 0, 0);
    frame->m_DispMgr.SetCanvSize(300, 200);
    frame->m_DispMgr.Add(NestWindowBox(10, 10, 100, 60));
    frame->m_DispMgr.Add(NestWindowBox(104, 10, 200, 60));
    frame->m_DispMgr.AddText("label");
    frame->UpdateDisp(true, 0);
    AnswerDialog<Dlg_Toolpath>(frame, [](Dlg_Toolpath* d) {
        d->m_pText[1]->SetValue("2");   // part-to-part width
        d->m_pText[0]->SetValue("3");   // part-to-plate width
        d->m_pText[2]->SetValue("10");  // gap
    });
    MenuCommand(frame, EVYCmd::DrawToolpath);
    Pump();
    CVYFrame* result = Newest();
    ASSERT_NE(result, frame);
    int paths = 0, texts = 0;
    for (int i = 0; i < result->m_DispMgr.GetCount(); ++i) {
        const auto* p = dynamic_cast<const QOR::CPolyDisp*>(result->m_DispMgr.GetPtr(i));
        paths += p && !p->IsClosed();
        texts += dynamic_cast<const QOR::CTextDisp*>(result->m_DispMgr.GetPtr(i)) != nullptr;
    }
    EXPECT_GT(paths, 4);
    EXPECT_EQ(texts, 1);
    ASSERT_EQ(frame->m_DispMgr.GetCount(), 3);  // the source overlay is unchanged
    EXPECT_NE(dynamic_cast<const QOR::CPolyDisp*>(frame->m_DispMgr.GetPtr(0)), nullptr);
    SToolpathSettings saved;
    ASSERT_TRUE(ReadToolpathSettings(SettingFilePath(), &saved));
    EXPECT_EQ(saved.m_dGap, 10);

    // A batch whose shape files lie in the chosen folder: refused, nothing written.
    const std::filesystem::path src = m_Dir.Path("src");
    std::filesystem::create_directory(src);
    ASSERT_TRUE(QOR::SaveSHP((src / "p.shp").wstring().c_str(), &frame->m_DispMgr));
    const auto stamp = std::filesystem::last_write_time(src / "p.shp");
    CVYFrame* batchFrame = VY().CreateFrame("batch", 0, 0, 0);
    batchFrame->m_ImgBatch.Add(wxString((src / "p.shp").string()));
    batchFrame->UpdateDisp(true, 2);
    m_Folders.push_back(wxString(src.string()));
    m_Boxes.clear();
    const int windows = VY().GetFrameCount();
    AnswerDialog<Dlg_Toolpath>(batchFrame, [](Dlg_Toolpath*) {});
    MenuCommand(batchFrame, EVYCmd::DrawToolpath);
    Pump();
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Select an export folder that holds none of the source files.");
    EXPECT_EQ(VY().GetFrameCount(), windows);
    EXPECT_EQ(std::filesystem::last_write_time(src / "p.shp"), stamp);
}

TEST_F(VYNestWindow, CollagePanelLaysOutPhotosAndSavesTheCanvas)
{
    // A window holding a drawing keeps it: the panel opens in a new window.
    CVYFrame* frame = VY().CreateFrame("drawing", 0, 0, 0);
    frame->m_DispMgr.SetCanvSize(100, 100);
    frame->m_DispMgr.AddRect(QOR::CRect<double>(1, 1, 50, 50), QOR::SColor(), true);
    frame->UpdateDisp(true, 0);
    MenuCommand(frame, EVYCmd::FileCreateCollage);
    Pump();
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 1);
    EXPECT_EQ(frame->m_pPanelCL, nullptr);
    CVYFrame* host = Newest();
    ASSERT_NE(host, frame);
    Panel_CL* panel = host->m_pPanelCL;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(host->m_pSplitter->IsSplit());
    panel->m_Random = [n = 0u]() mutable { return n++ * 2654435761u; };

    // Fields: canvas 600 x 400, then a critical factor of 2.5 is refused and put back.
    panel->m_pText[1]->SetValue("600");
    panel->m_pText[2]->SetValue("400");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, 3);
    panel->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(panel->m_Set.m_nW, 600);
    EXPECT_EQ(host->m_DispMgr.GetCanvWidth(), 600);
    m_Boxes.clear();
    panel->m_pText[0]->SetValue("2.5");
    panel->m_pText[3]->SetValue("7");
    panel->GetEventHandler()->ProcessEvent(enter);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Critical factor must be an integer >= 1.");
    EXPECT_EQ(panel->m_pText[0]->GetValue(), "3");
    EXPECT_EQ(panel->m_Set.m_nPBC, 20);  // later fields are not read
    // Rotation 46: refused after the five fields before it are stored.
    panel->m_pText[0]->SetValue("2");
    panel->m_pText[5]->SetValue("46");
    panel->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(m_Boxes.back().message, "Rotation must be an integer in [0, 45].");
    EXPECT_EQ(panel->m_Set.m_nCF, 2);
    EXPECT_EQ(panel->m_Set.m_nPBC, 7);
    EXPECT_EQ(panel->m_Set.m_nAR, 0);

    // Photos: one critical, two typical (one of them unreadable), then a new layout.
    const wxString a = WritePicture(m_Dir, "a.png", 40, 30);
    const wxString b = WritePicture(m_Dir, "b.png", 30, 40);
    m_Files = a;
    wxCommandEvent critical(wxEVT_BUTTON, 0);
    panel->GetEventHandler()->ProcessEvent(critical);
    m_Files = b + "\n" + wxString(m_Dir.Path("missing.png").string());
    wxCommandEvent typical(wxEVT_BUTTON, 1);
    panel->GetEventHandler()->ProcessEvent(typical);
    EXPECT_EQ(panel->m_nCritical, 1);
    ASSERT_EQ(panel->m_vPhotos.size(), 2u);
    EXPECT_EQ(panel->m_pTypical->GetLabel(), "Typical photo: 1");
    wxCommandEvent next(wxEVT_BUTTON, 10);
    panel->GetEventHandler()->ProcessEvent(next);
    ASSERT_EQ(host->m_DispMgr.GetCount(), 2);
    EXPECT_NE(dynamic_cast<QOR::CImgDisp*>(host->m_DispMgr.GetPtr(0)), nullptr);
    SCollageSettings stored;
    ASSERT_TRUE(ReadCollageSettings(SettingFilePath(), &stored));
    EXPECT_EQ(stored.m_nW, 600);
    EXPECT_EQ(stored.m_nCF, 2);

    // Save: a JPEG of the canvas size and the report in a folder of its own.
    m_Folders.push_back(wxString(m_Dir.path.string()));
    wxCommandEvent save(wxEVT_BUTTON, wxID_OK);
    panel->GetEventHandler()->ProcessEvent(save);
    std::filesystem::path written;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.path))
        if (entry.path().filename().string().rfind("Collage_", 0) == 0)
            written = entry.path();
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(std::filesystem::exists(written / "Collage_setting.txt"));
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(wxString((written / "Collage.jpg").string()), wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(picture.GetWidth(), 600);
    EXPECT_EQ(picture.GetHeight(), 400);
    // The canvas as shown: black around the photos, the photos' blue 50 where they lie.
    const QOR::CRect<double> first = host->m_DispMgr.GetPtr(0)->BoundingRect();
    EXPECT_LT(picture.GetBlue(2, 2), 15);
    EXPECT_GT(picture.GetBlue(int(first.Center().x), int(first.Center().y)), 35);
#ifdef WEXLO_TEST_LIBJPEG
    int w = 0, h = 0;
    ASSERT_TRUE(NestJpegSize((written / "Collage.jpg").string(), &w, &h));
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 400);
#endif

    // Close: the panel goes, the collage stays in the overlay.
    wxCommandEvent close(wxEVT_BUTTON, wxID_CANCEL);
    panel->GetEventHandler()->ProcessEvent(close);
    Pump();
    EXPECT_EQ(host->m_pPanelCL, nullptr);
    EXPECT_FALSE(host->m_pSplitter->IsSplit());
    EXPECT_EQ(host->m_DispMgr.GetCount(), 2);
}
