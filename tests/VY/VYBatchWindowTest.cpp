// The Batch menu in windows: loading, the enabling rule and a run that leaves the window's own
// work alone; the file commands; arithmetic, body and colour runs; the AVI video round trip;
// conversion, data, plane fitting and the cross-sections.
#include <cmath>
#include <deque>
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/progdlg.h>

#include <gtk/gtk.h>

#include "Display/AviFile.h"
#include "Shape/CraftedAvi.h"
#include "Shape/MeasureTool.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "ShellFixture.h"
#include "VY/VYApp.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VYTestSupport.h"

namespace fs = std::filesystem;
using QOR::Test::TempFolder;

class VYBatchWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString& message, const wxString&, const wxString&) {
            m_Asked.push_back(message);
            return Next(m_Texts);
        };
        prompts.folder = [this](const wxString&) { return Next(m_Folders); };
        prompts.file = [this](const wxString&, const wxString& name, const wxString&, long) {
            m_Offered.push_back(name);
            return Next(m_Files);
        };
        prompts.number = [this](const wxString&, const wxString&, const wxString&, long, long, long) {
            return m_Number;
        };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    static wxString Next(std::deque<wxString>& answers)
    {
        if (answers.empty())
            return wxString();
        const wxString a = answers.front();
        answers.pop_front();
        return a;
    }
    CVYFrame* Run(CVYFrame* from, int id)
    {
        const int before = VY().GetFrameCount();
        MenuCommand(from, id);
        Pump();
        return VY().GetFrameCount() > before ? VY().GetFramePtr(VY().GetFrameCount() - 1) : nullptr;
    }
    // Answers the export-folder question with a separate folder.
    void ExportTo(const fs::path& folder)
    {
        m_Answers.push_back(wxYES);
        m_Folders.push_back(wxString(folder.wstring()));
    }
    bool Shown(const wxString& text) const
    {
        for (const SShownBox& box : m_Boxes)
            if (box.message.StartsWith(text))
                return true;
        return false;
    }
    // A float image file of w x h whose pixel i holds i + offset.
    static wxString Flt(const TempFolder& dir, const std::string& name, int w, int h, float offset)
    {
        QOR::CFltImg img(w, h, 0.0f);
        for (int i = 0; i < w * h; ++i)
            img.Data()[i] = float(i) + offset;
        img.Save(dir.WPath(name).c_str());
        return wxString(dir.Path(name).wstring());
    }
    static std::vector<float> ReadFlt(const fs::path& path)
    {
        QOR::CFltImg img;
        if (!img.Open(path.wstring().c_str()))
            return {};
        return std::vector<float>(img.Data(), img.Data() + img.Width() * img.Height());
    }

    std::deque<wxString> m_Texts, m_Folders, m_Files;
    std::vector<wxString> m_Asked;
    std::vector<wxString> m_Offered;  // the names the file dialogs offered
    long m_Number = -1;
    SVYPromptHandlers m_Old;
};

TEST_F(VYBatchWindow, LoadFolderExportKeepsTheWindowsWorkAndFollowsTheEnablingRule)
{
    TempFolder src("wexlo-batch"), out("wexlo-batch-out");
    fs::create_directories(src.Path("sub"));
    WritePicture(src, "sub/B.PNG", 6, 4);
    WritePicture(src, "a.png", 5, 3);
    WritePicture(src, "c.bmp", 4, 4);
    QOR::Test::WriteBytes(src.WPath("notes.txt"), "text");

    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    EXPECT_FALSE(frame->IsCommandEnabled(EVYCmd::BatchExportPNG));  // an empty batch
    EXPECT_TRUE(frame->IsCommandEnabled(EVYCmd::BatchLoadFolder));
    m_Folders.push_back(wxString(src.path.wstring()));
    m_ChoiceAnswers.push_back(0);
    EXPECT_EQ(Run(frame, EVYCmd::BatchLoadFolder), nullptr);  // the empty window takes the batch
    ASSERT_EQ(frame->m_ImgBatch.GetCount(), 3);
    EXPECT_TRUE(frame->m_ImgBatch.GetAt(0).EndsWith("B.PNG"));
    EXPECT_EQ(frame->m_FltImg.Width(), 6);
    EXPECT_TRUE(frame->IsCommandEnabled(EVYCmd::BatchExportPNG));

    // An unsaved edit of the shown entry, and entry 1 selected.
    frame->m_ImgBatch.SetSel(1);
    frame->UpdateDisp(false, 2);
    frame->m_FltImg.Data()[0] = 999;
    frame->m_FltImg.FloatDataChanged();
    ASSERT_TRUE(frame->IsModified());
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchExportPNG);
    for (const char* name : {"B.png", "a.png", "c.png"})
        EXPECT_TRUE(fs::exists(out.Path(name))) << name;
    EXPECT_EQ(frame->m_FltImg.Data()[0], 999);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 1);
    EXPECT_TRUE(frame->IsModified());

    // Load into a window that shows an image opens a new one; a file chosen twice comes once.
    m_Files.push_back(wxString(src.Path("a.png").wstring()) + "\n" + wxString(src.Path("a.png").wstring()));
    CVYFrame* second = Run(frame, EVYCmd::BatchLoad);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_ImgBatch.GetCount(), 1);

    // A selected entry whose file went away leaves the batch at the end of a run; the window
    // without unsaved work shows the next readable entry.
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(false, 2);
    fs::remove(src.Path("sub/B.PNG"));
    m_Number = 80;
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchExportJPEG);
    EXPECT_EQ(frame->m_ImgBatch.GetCount(), 2);
    EXPECT_EQ(frame->m_FltImg.Width(), 5);
    EXPECT_TRUE(fs::exists(out.Path("a.jpg")));

    // A pending shape input disables the menu; a cancelled folder question writes nothing.
    QOR::CRect<int> unused;
    EXPECT_FALSE(frame->CreateRect(EVYCmd::ToolBodyCrop, "x", &unused, true));
    EXPECT_FALSE(frame->IsCommandEnabled(EVYCmd::BatchExportPNG));
    frame->EndCreateShape();
    EXPECT_TRUE(frame->IsCommandEnabled(EVYCmd::BatchExportPNG));
    m_Answers.push_back(wxYES);  // a separate folder, but the chooser is cancelled
    Run(frame, EVYCmd::BatchExportFLT);
    EXPECT_FALSE(fs::exists(out.Path("a.flt")));
}

// A batch entry and a dropped picture offer what a window opened with File > Open offers: their
// file's name without its extension, in their file's folder, whatever folder was used last.
TEST_F(VYBatchWindow, EntriesAndDroppedPicturesOfferTheirFilesNameInTheirFolder)
{
    TempFolder pictures("wexlo-batch"), other("wexlo-batch-other");
    WritePicture(pictures, "img_000.png", 5, 3);
    WritePicture(pictures, "img_001.png", 5, 3);
    const wxString lone = WritePicture(other, "img_010.png", 4, 4);
    const wxString picturesFolder(pictures.path.wstring()), otherFolder(other.path.wstring());

    CVYFrame* batch = VY().CreateFrame("", 0, 0, 0);
    m_Folders.push_back(picturesFolder);
    m_ChoiceAnswers.push_back(0);
    Run(batch, EVYCmd::BatchLoadFolder);  // Batch > Load folder
    ASSERT_EQ(batch->m_ImgBatch.GetCount(), 2);
    EXPECT_EQ(batch->GetTitle(), "img_000.png");
    // A picture of another folder opened meanwhile: the folder used last is the other one.
    m_Files.push_back(lone);
    CVYFrame* opened = Run(batch, wxID_OPEN);
    ASSERT_NE(opened, nullptr);
    CVYFrame* dropped = VY().CreateFrame("", 0, 0, 0);
    ASSERT_TRUE(dropped->OnDropFiles(wxArrayString(1, &lone)));
    ASSERT_EQ(dropped->m_ImgBatch.GetCount(), 1);

    struct Case {
        CVYFrame* frame;
        int id;  // Save or Export > TIFF
        const char* offered;
        wxString folder;
    };
    const Case cases[] = {
        {batch, wxID_SAVE, "img_000.flt", picturesFolder},
        {batch, EVYCmd::FileExportTIFFRGB24Bit, "img_000.tif", picturesFolder},
        {opened, wxID_SAVE, "img_010.flt", otherFolder},
        {dropped, wxID_SAVE, "img_010.flt", otherFolder},
        {dropped, EVYCmd::FileExportTIFFRGB24Bit, "img_010.tif", otherFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        m_Offered.clear();
        Run(c.frame, c.id);  // cancelled: no answer
        ASSERT_EQ(m_Offered.size(), 1u);
        EXPECT_EQ(m_Offered[0], c.offered);
        EXPECT_EQ(ShellDialogFolder(), c.folder);
    }
    // The next entry offers its own name; a name the user saved under is then the window's.
    batch->m_ImgBatch.SetSel(1);
    batch->UpdateDisp(false, 2);
    m_Offered.clear();
    m_Files.push_back(wxString(other.Path("kept.flt").wstring()));
    Run(batch, wxID_SAVE);
    ASSERT_EQ(m_Offered.size(), 1u);
    EXPECT_EQ(m_Offered[0], "img_001.flt");
    EXPECT_EQ(batch->GetTitle(), "kept");
    m_Offered.clear();
    Run(batch, wxID_SAVE);
    ASSERT_EQ(m_Offered.size(), 1u);
    EXPECT_EQ(m_Offered[0], "kept.flt");
    EXPECT_EQ(ShellDialogFolder(), otherFolder);
}

// Presses and releases a key in a shown toolkit window, as the keyboard would while it has the
// focus.
void PressKey(wxWindow* window, guint keyval)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window->GetHandle())));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0)
        event->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    event->type = GDK_KEY_RELEASE;
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// The real progress dialog of a running batch: a stray Enter or space leaves the run going to its
// end; Escape stops it, and the log says after how many files.
TEST_F(VYBatchWindow, OnlyEscapeStopsARunningBatchAndTheLogSaysWhere)
{
    TempFolder dir("wexlo-batch");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    constexpr int kEntries = 9;
    for (int i = 0; i < kEntries; ++i)
        frame->m_ImgBatch.Add(Flt(dir, "f" + std::to_string(i) + ".flt", 3, 2, float(i)));
    frame->UpdateDisp(true, 2);
    const FShellProgress fixtureProgress = SetShellProgress(nullptr);

    struct Case {
        guint key;
        int processed;
        bool aborted;
    };
    const Case cases[] = {
        {GDK_KEY_Return, kEntries, false},
        {GDK_KEY_KP_Enter, kEntries, false},
        {GDK_KEY_space, kEntries, false},
        {GDK_KEY_Escape, 4, true},  // pressed while entry 3 is worked on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gdk_keyval_name(c.key));
        ASSERT_NE(m_pLog, nullptr);
        m_pLog->records.clear();
        bool pressed = false;
        const SVYBatchRun run = frame->RunBatch("Batch", wxString(), false, [&](SVYBatchEntry& entry) {
            if (entry.index == 3)
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog && dialog->IsShown()) {
                        PressKey(dialog, c.key);
                        pressed = true;
                    }
            return true;
        });
        EXPECT_TRUE(pressed);
        EXPECT_EQ(run.processed, c.processed);
        EXPECT_EQ(run.aborted, c.aborted);
        EXPECT_EQ(m_pLog->Has(wxLOG_Message, "The batch was stopped after 4 of 9 files."), c.aborted);
    }
    SetShellProgress(fixtureProgress);
}

TEST_F(VYBatchWindow, FileCommandsListRenameAndDelete)
{
    TempFolder dir("wexlo-batch");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        frame->m_ImgBatch.Add(Flt(dir, "f" + std::to_string(i) + ".flt", 3, 2, float(i)));
    QOR::Test::WriteBytes(dir.WPath("img2.flt"), "taken");
    frame->UpdateDisp(true, 2);

    // List names: a folder line at every change of folder, a "%" shown as it is.
    fs::create_directories(dir.Path("100%d"));
    CVYFrame* listed = VY().CreateFrame("", 0, 0, 0);
    listed->m_ImgBatch.Add(Flt(dir, "x0.flt", 1, 1, 0));
    listed->m_ImgBatch.Add(Flt(dir, "100%d/y%s.flt", 1, 1, 0));
    listed->m_ImgBatch.Add(Flt(dir, "x1.flt", 1, 1, 0));
    listed->m_ImgBatch.SetSel(1);
    ASSERT_NE(m_pLog, nullptr);
    Run(listed, EVYCmd::BatchFileList);
    EXPECT_EQ(listed->m_ImgBatch.GetSel(), 1);
    std::vector<wxString> lines;
    for (const auto& [level, text] : m_pLog->records) {
        // Without the time stamp "HH:MM:SS: " when the log adds one.
        const bool stamped = text.length() >= 10 && text[2] == ':' && text[5] == ':' && text[8] == ':';
        lines.push_back(stamped ? text.Mid(10) : text);
    }
    const wxString top = wxString(dir.path.wstring()) + "/";
    const std::vector<wxString> expected = {"Batch contains 3 files:", top, "x0.flt", top + "100%d/", "y%s.flt", top,
                                            "x1.flt"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<wxString>(lines.end() - long(expected.size()), lines.end()), expected);

    m_Texts.push_back("a/b");
    Run(frame, EVYCmd::BatchFileRename);
    EXPECT_TRUE(Shown("Wrong parameters"));
    EXPECT_TRUE(fs::exists(dir.Path("f0.flt")));

    m_Texts.push_back("img");
    Run(frame, EVYCmd::BatchFileRename);
    for (const char* name : {"img0.flt", "img1.flt", "img3.flt"})
        EXPECT_TRUE(fs::exists(dir.Path(name))) << name;
    EXPECT_TRUE(fs::exists(dir.Path("f2.flt")));  // its new name was taken
    EXPECT_EQ(QOR::Test::ReadBytes(dir.WPath("img2.flt")), "taken");
    EXPECT_FALSE(Shown("Source files have been renamed."));
    EXPECT_TRUE(frame->m_ImgBatch.GetAt(0).EndsWith("img0.flt"));

    const size_t boxes = m_Boxes.size();
    m_Texts.push_back("Delete");
    Run(frame, EVYCmd::BatchFileDelete);
    EXPECT_EQ(m_Boxes.size(), boxes);  // silently nothing
    EXPECT_EQ(frame->m_ImgBatch.GetCount(), 4);
    m_Texts.push_back("delete 2 2");
    Run(frame, EVYCmd::BatchFileDelete);
    EXPECT_TRUE(Shown("Source files have been deleted."));
    EXPECT_FALSE(fs::exists(dir.Path("img1.flt")));
    EXPECT_FALSE(fs::exists(dir.Path("img3.flt")));
    EXPECT_EQ(frame->m_ImgBatch.GetCount(), 2);
    m_Texts.push_back("delete 9");
    Run(frame, EVYCmd::BatchFileDelete);
    EXPECT_EQ(frame->m_ImgBatch.GetCount(), 2);
    m_Texts.push_back("delete");
    Run(frame, EVYCmd::BatchFileDelete);
    EXPECT_EQ(frame->m_ImgBatch.GetCount(), 0);
    EXPECT_FALSE(frame->m_FltImg.IsEmpty());  // the window keeps its last image
}

TEST_F(VYBatchWindow, ArithmeticBodyAndColourRuns)
{
    TempFolder dir("wexlo-batch"), out("wexlo-batch-out");
    CVYFrame* one = VY().CreateFrame("", 0, 0, 0);
    CVYFrame* two = VY().CreateFrame("", 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        one->m_ImgBatch.Add(Flt(dir, "a" + std::to_string(i) + ".flt", 3, 2, float(i)));
    for (int i = 0; i < 2; ++i)
        two->m_ImgBatch.Add(Flt(dir, "b" + std::to_string(i) + ".flt", 3, 2, float(10 * i)));
    one->UpdateDisp(true, 2);
    two->UpdateDisp(true, 2);

    // Batch1 * Batch2: two pairs, each the per-pixel product.
    MenuCommand(one, EVYCmd::BatchArithTwoBatchesBatch1TimesBatch2);
    VY().SelectFrame(one);
    VY().SelectFrame(two);
    ExportTo(out.path);
    Pump();
    ASSERT_TRUE(fs::exists(out.Path("a1.flt")));
    EXPECT_FALSE(fs::exists(out.Path("a2.flt")));
    const std::vector<float> product = ReadFlt(out.Path("a1.flt"));
    ASSERT_EQ(product.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(product[size_t(i)], float(i + 1) * float(i + 10));

    // Batch1 / Img2 with a zero in Img2: only the box, no folder question; Batch1 - Img2 writes.
    CVYFrame* img2 = VY().CreateFrame("", 3, 2, 0);
    for (int i = 0; i < 6; ++i)
        img2->m_FltImg.Data()[i] = float(i);
    img2->UpdateDisp(true, 1);
    const size_t boxes = m_Boxes.size();
    MenuCommand(one, EVYCmd::BatchArithBatchImageBatch1OverImg2);
    VY().SelectFrame(img2);
    Pump();
    bool zeroBox = false, folderQuestion = false;
    for (size_t b = boxes; b < m_Boxes.size(); ++b) {
        zeroBox = zeroBox || m_Boxes[b].message.StartsWith("The denominator image has pixel value = 0.");
        folderQuestion = folderQuestion || m_Boxes[b].message.StartsWith("Export images to a separate folder");
    }
    EXPECT_TRUE(zeroBox);
    EXPECT_FALSE(folderQuestion);
    fs::remove(out.Path("a0.flt"));
    MenuCommand(one, EVYCmd::BatchArithBatchImageBatch1MinusImg2);
    VY().SelectFrame(img2);
    ExportTo(out.path);
    Pump();
    EXPECT_EQ(ReadFlt(out.Path("a0.flt")), std::vector<float>(6, 0.0f));
    EXPECT_EQ(ReadFlt(out.Path("a2.flt")), std::vector<float>(6, 2.0f));

    // Average of the batch into a new window.
    CVYFrame* ave = Run(one, EVYCmd::BatchArithAveMinMaxAverageOfBatch);
    ASSERT_NE(ave, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(ave->m_FltImg.Data()[i], float(i) + 1.0f);

    // Crop and resize: results named after the entries; an empty crop writes nothing and logs.
    m_Texts.push_back("1 0 3 2");
    ExportTo(out.path);
    Run(one, EVYCmd::BatchBodyCrop);
    std::vector<float> cropped = ReadFlt(out.Path("a2.flt"));
    EXPECT_EQ(cropped, (std::vector<float>{3, 4, 6, 7}));
    fs::remove(out.Path("a0.flt"));
    m_Texts.push_back("5 5 9 9");
    ExportTo(out.path);
    Run(one, EVYCmd::BatchBodyCrop);
    EXPECT_FALSE(fs::exists(out.Path("a0.flt")));
    ASSERT_NE(m_pLog, nullptr);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Crop region empty: a0.flt"));

    // Flip left-right twice in place gives the sources back.
    m_Answers.push_back(wxNO);
    m_Answers.push_back(wxYES);
    Run(two, EVYCmd::BatchBodyFlipLeftRight);
    EXPECT_EQ(ReadFlt(dir.Path("b1.flt")), (std::vector<float>{12, 11, 10, 15, 14, 13}));
    m_Answers.push_back(wxNO);
    m_Answers.push_back(wxYES);
    Run(two, EVYCmd::BatchBodyFlipLeftRight);
    EXPECT_EQ(ReadFlt(dir.Path("b1.flt")), (std::vector<float>{10, 11, 12, 13, 14, 15}));

    // Separate RGB writes the components of the picture as R_, G_ and B_ files.
    CVYFrame* colour = VY().CreateFrame("", 0, 0, 0);
    colour->m_ImgBatch.Add(WritePicture(dir, "p.png", 4, 3));
    colour->UpdateDisp(true, 2);
    ExportTo(out.path);
    Run(colour, EVYCmd::BatchColorSepRGB);
    for (const char* name : {"R_p.u8", "G_p.u8", "B_p.u8"}) {
        SCOPED_TRACE(name);
        QOR::CFltImg component;
        ASSERT_TRUE(component.Open(out.WPath(name).c_str()));
        const float expected = name[0] == 'R' ? 30.0f : name[0] == 'G' ? 20.0f : 50.0f;  // pixel (3, 2)
        EXPECT_EQ(component.Data()[2 * 4 + 3], expected);
    }
    // Colour to intensity skips an entry without true colour and logs it.
    m_Texts.push_back("0 1 0");
    ExportTo(out.path);
    Run(one, EVYCmd::BatchColorRGBToInt);
    EXPECT_FALSE(fs::exists(out.Path("a0.flt")));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Image without true color skipped."));
}

TEST_F(VYBatchWindow, AviVideoOfABatchImportsBackAsFrames)
{
    TempFolder dir("wexlo-batch"), frames("wexlo-batch-frames");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        frame->m_ImgBatch.Add(WritePicture(dir, "p" + std::to_string(i) + ".png", 8, 6));
    frame->UpdateDisp(true, 2);
    const fs::path video = dir.Path("movie.avi");
    m_Files.push_back(wxString(video.wstring()));
    m_Texts.push_back("abc 0");  // not a number: one frame per second
    Run(frame, EVYCmd::BatchCreateAVI);
    ASSERT_TRUE(fs::exists(video));
    QOR::CAviReader reader;
    ASSERT_TRUE(reader.Open(video.wstring().c_str()));
    EXPECT_EQ(reader.FrameCount(), 3);
    int num = 0, den = 0;
    reader.FrameRate(&num, &den);
    EXPECT_EQ(num, den);

    m_Files.push_back(wxString(video.wstring()));
    m_Folders.push_back(wxString(frames.path.wstring()));
    CVYFrame* imported = Run(frame, EVYCmd::FileImportAVI);
    ASSERT_NE(imported, nullptr);  // the window shows an image: a new one takes the frames
    ASSERT_EQ(imported->m_ImgBatch.GetCount(), 3);
    EXPECT_TRUE(imported->m_ImgBatch.GetAt(0).EndsWith("movie_1.bmp"));
    EXPECT_EQ(imported->m_FltImg.Width(), 8);
    EXPECT_TRUE(imported->m_FltImg.HasTrueColor());
    unsigned char r = 0, g = 0, b = 0;
    float v = 0;
    ASSERT_TRUE(imported->m_FltImg.GetPixelInfo(3, 2, &v, &r, &g, &b));
    EXPECT_EQ(r, 30);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 50);

    // A crafted video whose frames would pass the import's budget (1,200 black 2048 x 2048 frames
    // in 32 KB, 5 GB of frame files) is refused before any frame is written, with its reason in
    // the log window.
    const fs::path crafted = dir.Path("crafted.avi");
    QOR::Test::WriteBytes(crafted.wstring(), QOR::Test::EmptyRleAvi(2048, 2048, 1200));
    TempFolder refused("wexlo-batch-refused");
    m_Files.push_back(wxString(crafted.wstring()));
    m_Folders.push_back(wxString(refused.path.wstring()));
    App().CreateLogWindow();
    EXPECT_EQ(Run(frame, EVYCmd::FileImportAVI), nullptr);
    EXPECT_TRUE(fs::is_empty(refused.path));
    EXPECT_TRUE(App().m_pLogWindow->GetFrame()->IsShown());
    const wxString log = LogWindowText();
    EXPECT_TRUE(log.Contains("crafted.avi: 1200 frames of 4.2 MB each would take 5.0 GB")) << log;

    // A file that cannot become a video: the box and the log window.
    m_Files.push_back(wxString(dir.Path("no-such-folder/x.avi").wstring()));
    m_Texts.push_back("10 0");
    Run(frame, EVYCmd::BatchCreateAVI);
    EXPECT_TRUE(Shown("Failed to create AVI video file."));
}

TEST_F(VYBatchWindow, BodyGeometryJoinsAndTheThreeDImage)
{
    TempFolder dir("wexlo-batch"), out("wexlo-batch-out");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_ImgBatch.Add(Flt(dir, "a.flt", 4, 3, 0));
    // A shape-file entry whose image is photo.flt: written back as a shape file with its image.
    {
        QOR::CFltImg photo(4, 2, 5.0f);
        QOR::CDispMgr shapes;
        shapes.SetCanvSize(4, 2);
        shapes.Add(new QOR::CRectDisp(QOR::CRect<double>(0, 0, 4, 2), QOR::SColor(1, 2, 3), false));
        ASSERT_TRUE(QOR::SaveSHP(dir.WPath("s.shp").c_str(), L"photo.flt", &photo, &shapes));
    }
    frame->m_ImgBatch.Add(wxString(dir.Path("s.shp").wstring()));
    frame->UpdateDisp(true, 2);

    // The frame selection pending in this window disables the Batch menu.
    CVYFrame* small = VY().CreateFrame("", 2, 1, 0);
    small->m_FltImg.Data()[0] = 100;
    small->m_FltImg.Data()[1] = 200;
    small->UpdateDisp(true, 1);
    MenuCommand(frame, EVYCmd::BatchBodyInsert);
    Pump();
    EXPECT_FALSE(frame->IsCommandEnabled(EVYCmd::BatchExportPNG));
    VY().SelectFrame(small);
    m_Texts.push_back("8 0 0");  // right-bottom
    ExportTo(out.path);
    Pump();
    EXPECT_TRUE(frame->IsCommandEnabled(EVYCmd::BatchExportPNG));
    EXPECT_EQ(ReadFlt(out.Path("a.flt")), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 200}));

    // Resize by half scales a shape entry's shapes with its image.
    m_Texts.push_back("0.5 0.5 0");
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchBodyResize);
    QOR::CFltImg back;
    QOR::CDispMgr shapes;
    wxString name;
    ASSERT_TRUE(QOR::OpenSHP(out.WPath("s.shp").c_str(), &back, &shapes, true, &name));
    EXPECT_EQ(name, "photo.flt");
    EXPECT_EQ(back.Width(), 2);
    EXPECT_EQ(back.Height(), 1);
    ASSERT_EQ(shapes.GetCount(), 1);
    EXPECT_DOUBLE_EQ(shapes.GetPtr(0)->BoundingRect().right, 2.0);

    // Rotate by -90 turns 4 x 3 into 3 x 4.
    m_Texts.push_back("-90 0");
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchBodyRotate);
    QOR::CFltImg turned;
    ASSERT_TRUE(turned.Open(out.WPath("a.flt").c_str()));
    EXPECT_EQ(turned.Width(), 3);
    EXPECT_EQ(turned.Height(), 4);
    // The identity warp copies the whole image, the last row and column included.
    m_Texts.push_back("1 0 0, 0 1 0, 0 0 1");
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchBodyProjectiveDeformation);
    EXPECT_EQ(ReadFlt(out.Path("a.flt")), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Radial distortion needs three numbers.
    m_Texts.push_back("100 100");
    Run(frame, EVYCmd::BatchBodyRadialDistortion);
    EXPECT_TRUE(Shown("Wrong parameters"));

    // Join <left, right> of two batches into a new window of a_b files.
    CVYFrame* other = VY().CreateFrame("", 0, 0, 0);
    other->m_ImgBatch.Add(Flt(dir, "b.flt", 2, 3, 50));
    other->UpdateDisp(true, 2);
    MenuCommand(frame, EVYCmd::BatchBodyJoinLeftRight);
    VY().SelectFrame(frame);
    VY().SelectFrame(other);
    m_Answers.push_back(wxYES);  // float data
    m_Folders.push_back(wxString(out.path.wstring()));
    const int before = VY().GetFrameCount();
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), before + 1);
    CVYFrame* joined = VY().GetFramePtr(VY().GetFrameCount() - 1);
    ASSERT_EQ(joined->m_ImgBatch.GetCount(), 1);
    EXPECT_TRUE(joined->m_ImgBatch.GetAt(0).EndsWith("a_b.flt"));
    EXPECT_EQ(joined->m_FltImg.Width(), 6);

    // Create 3D image: the [0, 255] notice, then a volume in a new window; a batch without a
    // readable image names its first entry.
    CVYFrame* volume = Run(other, EVYCmd::BatchCreateI3D);
    EXPECT_TRUE(Shown("When display is not in normalized mode"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->m_Img3D.Depth(), 1);
    CVYFrame* junk = VY().CreateFrame("", 0, 0, 0);
    QOR::Test::WriteBytes(dir.WPath("junk.flt"), "no image");
    junk->m_ImgBatch.Add(wxString(dir.Path("junk.flt").wstring()));
    EXPECT_EQ(Run(junk, EVYCmd::BatchCreateI3D), nullptr);
    EXPECT_TRUE(Shown("Failed to open: junk.flt"));
}

TEST_F(VYBatchWindow, ReportStatisticsLogsImagesOnlyAndKeepsTheWindowsTools)
{
    TempFolder dir("wexlo-batch");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_ImgBatch.Add(Flt(dir, "a.flt", 3, 2, 0));
    QOR::CDispMgr canvasShapes;
    canvasShapes.SetCanvSize(10, 10);
    canvasShapes.Add(new QOR::CRectDisp(QOR::CRect<double>(1, 1, 5, 5), QOR::SColor(9, 9, 9), false));
    ASSERT_TRUE(QOR::SaveSHP(dir.WPath("canvas.shp").c_str(), &canvasShapes));
    frame->m_ImgBatch.Add(wxString(dir.Path("canvas.shp").wstring()));
    frame->m_ImgBatch.Add(Flt(dir, "100%d.flt", 2, 2, 5));
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);
    frame->m_DispMgr.Add(new QOR::CRectStat(&frame->m_FltImg, QOR::CRect<int>(0, 0, 2, 2), QOR::SColor(1, 1, 1),
                                            QOR::CRectStat::ERectStatMode(0)));
    const int shapesBefore = frame->m_DispMgr.GetCount();

    ASSERT_NE(m_pLog, nullptr);
    const size_t before = m_pLog->records.size();
    Run(frame, EVYCmd::BatchReportStat);
    std::vector<wxString> lines;
    for (size_t i = before; i < m_pLog->records.size(); ++i) {
        const wxString& text = m_pLog->records[i].second;
        const bool stamped = text.length() >= 10 && text[2] == ':' && text[5] == ':' && text[8] == ':';
        lines.push_back(stamped ? text.Mid(10) : text);
    }
    // a.flt holds 0..5; 100%d.flt holds 5..8.
    const std::vector<wxString> expected = {
        "Name\tW\tH\tMin\tMax\tMean\tStdDev\tRMS",
        wxString::Format("a.flt\t3\t2\t0\t5\t2.5\t%g\t%g", std::sqrt(3.5), std::sqrt(55.0 / 6)),
        wxString::Format("100%%d.flt\t2\t2\t5\t8\t6.5\t%g\t%g", std::sqrt(5.0 / 3), std::sqrt(174.0 / 4))};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 0);
    EXPECT_EQ(frame->m_FltImg.Width(), 3);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), shapesBefore);
}

TEST_F(VYBatchWindow, FilterRunsWriteEveryEntryAndRefuseWrongSizes)
{
    TempFolder dir("wexlo-batch"), out("wexlo-batch-out");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_ImgBatch.Add(Flt(dir, "a.flt", 3, 2, 0));
    frame->m_ImgBatch.Add(WritePicture(dir, "p.png", 5, 3));
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);

    // A size out of range: the box, and no folder question.
    const size_t boxes = m_Boxes.size();
    m_Texts.push_back("0 3");
    Run(frame, EVYCmd::BatchFilterMean);
    ASSERT_EQ(m_Boxes.size(), boxes + 1);
    EXPECT_TRUE(Shown("Wrong parameters"));

    // Mean 1 x 3 (along y only) keeps the entries' own formats; Variance writes float files.
    // The window is cut to the image's two rows: the top row averages both, the bottom itself.
    m_Texts.push_back("1 3");
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchFilterMean);
    EXPECT_EQ(ReadFlt(out.Path("a.flt")), (std::vector<float>{1.5f, 2.5f, 3.5f, 3, 4, 5}));
    EXPECT_TRUE(fs::exists(out.Path("p.png")));
    m_Texts.push_back("3 1");
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchFilterVariance);
    EXPECT_EQ(ReadFlt(out.Path("a.flt")), (std::vector<float>{0.5f, 1, 0.5f, 0.5f, 1, 0.5f}));
    EXPECT_TRUE(fs::exists(out.Path("p.flt")));

    // Mean with weight, one weight image of the first entry's size, two passes: the other entry
    // is skipped and logged.
    fs::remove(out.Path("a.flt"));
    fs::remove(out.Path("p.png"));
    CVYFrame* weight = VY().CreateFrame("", 3, 2, 0);
    for (int i = 0; i < 6; ++i)
        weight->m_FltImg.Data()[i] = 1.0f;
    weight->UpdateDisp(true, 1);
    MenuCommand(frame, EVYCmd::BatchFilterMeanWei);
    VY().SelectFrame(weight);
    m_Texts.push_back("3 1 2");
    ExportTo(out.path);
    Pump();
    const std::vector<float> twice = ReadFlt(out.Path("a.flt"));
    ASSERT_EQ(twice.size(), 6u);
    EXPECT_FLOAT_EQ(twice[0], 0.75f);  // (0.5 + 1) / 2 after (0 + 1) / 2 and (0 + 1 + 2) / 3
    EXPECT_FLOAT_EQ(twice[1], 1.0f);
    EXPECT_FALSE(fs::exists(out.Path("p.png")));
    ASSERT_NE(m_pLog, nullptr);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Different-sized image skipped."));

    // Per-entry weights from a batch of the same length: entry 0 weighted by a spot, entry 1 by
    // a weight of its own size. The weight window keeps its selection.
    std::vector<float> spot(6, 0.0f);
    spot[4] = 1.0f;
    QOR::CFltImg w0(3, 2, 0.0f), w1(5, 3, 1.0f);
    std::copy(spot.begin(), spot.end(), w0.Data());
    w0.Save(dir.WPath("w0.flt").c_str());
    w1.Save(dir.WPath("w1.flt").c_str());
    CVYFrame* weights = VY().CreateFrame("", 0, 0, 0);
    weights->m_ImgBatch.Add(wxString(dir.Path("w0.flt").wstring()));
    weights->m_ImgBatch.Add(wxString(dir.Path("w1.flt").wstring()));
    weights->m_ImgBatch.SetSel(1);
    weights->UpdateDisp(true, 2);
    MenuCommand(frame, EVYCmd::BatchFilterMeanWei);
    VY().SelectFrame(weights);
    m_Answers.push_back(wxYES);
    m_Texts.push_back("3 3");
    ExportTo(out.path);
    Pump();
    EXPECT_EQ(ReadFlt(out.Path("a.flt")), std::vector<float>(6, 4.0f));
    EXPECT_TRUE(fs::exists(out.Path("p.png")));
    EXPECT_EQ(weights->m_ImgBatch.GetSel(), 1);

    // sin/cos: a cancelled number does nothing; one pass writes every entry.
    fs::remove(out.Path("a.flt"));
    m_Number = -1;
    Run(frame, EVYCmd::BatchFilterSinCos);
    EXPECT_FALSE(fs::exists(out.Path("a.flt")));
    m_Number = 1;
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchFilterSinCos);
    EXPECT_EQ(ReadFlt(out.Path("a.flt")).size(), 6u);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 0);
    EXPECT_EQ(frame->m_FltImg.Width(), 3);
    EXPECT_EQ(frame->m_FltImg.Data()[5], 5.0f);
}

TEST_F(VYBatchWindow, MorphologyHalftoneAndTransformRoundTrip)
{
    TempFolder dir("wexlo-batch"), out("wexlo-batch-out"), back("wexlo-batch-back");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_ImgBatch.Add(Flt(dir, "a.flt", 4, 3, 0));
    frame->m_ImgBatch.Add(WritePicture(dir, "p.png", 5, 3));
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);

    // Dilation by 1: every pixel takes the largest of itself and its four neighbours.
    m_Number = 1;
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchMorphologyDilation);
    EXPECT_EQ(ReadFlt(out.Path("a.flt")), (std::vector<float>{4, 5, 6, 7, 8, 9, 10, 11, 9, 10, 11, 11}));
    EXPECT_TRUE(fs::exists(out.Path("p.png")));

    // Halftone: a line or gap below 1 is refused before the run; dot screens write PNG files.
    m_Texts.push_back("0 0 7 0");
    const size_t boxes = m_Boxes.size();
    Run(frame, EVYCmd::BatchThreHalftoneLine);
    ASSERT_EQ(m_Boxes.size(), boxes + 1);
    EXPECT_TRUE(Shown("Wrong parameters"));
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchThreHalftoneDot);
    EXPECT_TRUE(fs::exists(out.Path("a.png")));

    // FFT writes the two spectrum planes; Inverse FFT of the pair (imaginary first) gives the
    // image back in the real part and zero in the imaginary part.
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchTransformFFT);
    ASSERT_TRUE(fs::exists(out.Path("a_real.flt")));
    ASSERT_TRUE(fs::exists(out.Path("a_imaginary.flt")));
    EXPECT_TRUE(fs::exists(out.Path("p_real.flt")));
    CVYFrame* spectra = VY().CreateFrame("", 0, 0, 0);
    spectra->m_ImgBatch.Add(wxString(out.Path("a_imaginary.flt").wstring()));
    spectra->m_ImgBatch.Add(wxString(out.Path("a_real.flt").wstring()));
    spectra->m_ImgBatch.Add(wxString(out.Path("p_real.flt").wstring()));  // no partner: ignored
    spectra->m_ImgBatch.SetSel(0);
    spectra->UpdateDisp(true, 2);
    ExportTo(back.path);
    Run(spectra, EVYCmd::BatchTransformIFFT);
    const std::vector<float> re = ReadFlt(back.Path("a_real.flt")), im = ReadFlt(back.Path("a_imaginary.flt"));
    ASSERT_EQ(re.size(), 12u);
    ASSERT_EQ(im.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(re[i], float(i), 1e-4f) << i;
        EXPECT_NEAR(im[i], 0.0f, 1e-4f) << i;
    }
    EXPECT_EQ(ReadFlt(back.Path("a_phase.flt")).size(), 12u);
    EXPECT_FALSE(fs::exists(back.Path("p_real.flt")));
    EXPECT_EQ(spectra->m_ImgBatch.GetSel(), 0);
    EXPECT_EQ(frame->m_FltImg.Data()[5], 5.0f);
}

TEST_F(VYBatchWindow, ConvertAndDataRunsWriteTheirFiles)
{
    TempFolder dir("wexlo-batch"), out("wexlo-batch-out");
    // A disc of 200 on 0, and a shape file without image on a canvas of 99.5 x 50.2.
    QOR::CFltImg disc(40, 30, 0.0f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 15) * (y - 15) <= 64)
                disc.Data()[y * 40 + x] = 200.0f;
    disc.Save(dir.WPath("d.flt").c_str());
    QOR::CDispMgr drawing;
    drawing.SetCanvSize(99.5, 50.2);
    drawing.SetCanvColor(10, 20, 30);
    drawing.Add(new QOR::CRectDisp(QOR::CRect<double>(20, 10, 60, 40), QOR::SColor(250, 0, 0), false));
    ASSERT_TRUE(QOR::SaveSHP(dir.WPath("s.shp").c_str(), &drawing));
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_ImgBatch.Add(wxString(dir.Path("d.flt").wstring()));
    frame->m_ImgBatch.Add(wxString(dir.Path("s.shp").wstring()));
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);

    // Bitmap -> Vector: one closed outline in d.shp; the shape file without image gives nothing.
    m_Texts.push_back("127");
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector);
    {
        QOR::CImgBatch traced;
        traced.Add(wxString(out.Path("d.shp").wstring()));
        traced.SetSel(0);
        QOR::CFltImg none;
        QOR::CDispMgr shapes;
        ASSERT_EQ(traced.GetFltImg(&none, &shapes, nullptr), 2);
        ASSERT_EQ(shapes.GetCount(), 1);
        const auto* poly = dynamic_cast<const QOR::CPolyDisp*>(shapes.GetPtr(0));
        ASSERT_NE(poly, nullptr);
        EXPECT_TRUE(poly->IsClosed());
        EXPECT_EQ(shapes.GetCanvWidth(), 40);
    }
    EXPECT_FALSE(fs::exists(out.Path("s.shp")));

    // Vector -> Bitmap: the shape file drawn on its canvas colour at 100 x 50; no picture for d.
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchConvertVecBmp);
    wxImage drawn;
    ASSERT_TRUE(drawn.LoadFile(wxString(out.Path("s.png").wstring())));
    EXPECT_EQ(drawn.GetWidth(), 100);
    EXPECT_EQ(drawn.GetHeight(), 50);
    EXPECT_EQ(drawn.GetRed(2, 2), 10);
    EXPECT_EQ(drawn.GetBlue(2, 2), 30);
    EXPECT_FALSE(fs::exists(out.Path("d.png")));
    // A shape file with an image: the shapes drawn over the image's picture at its size.
    QOR::CDispMgr over;
    over.SetCanvSize(40, 30);
    over.Add(new QOR::CRectDisp(QOR::CRect<double>(2, 2, 12, 12), QOR::SColor(250, 0, 0), false));
    ASSERT_TRUE(QOR::SaveSHP(dir.WPath("i.shp").c_str(), L"i.flt", &disc, &over));
    CVYFrame* withImage = VY().CreateFrame("", 0, 0, 0);
    withImage->m_ImgBatch.Add(wxString(dir.Path("i.shp").wstring()));
    withImage->m_ImgBatch.SetSel(0);
    withImage->UpdateDisp(true, 2);
    ExportTo(out.path);
    Run(withImage, EVYCmd::BatchConvertVecBmp);
    wxImage overImage;
    ASSERT_TRUE(overImage.LoadFile(wxString(out.Path("i.png").wstring())));
    ASSERT_EQ(overImage.GetWidth(), 40);
    EXPECT_EQ(overImage.GetRed(20, 15), 255);  // the disc, white in the picture
    EXPECT_EQ(overImage.GetRed(30, 2), 0);
    int red = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
            red += overImage.GetRed(x, y) > 200 && overImage.GetGreen(x, y) < 50;
    EXPECT_GT(red, 10);

    // Invert: 0 and 200 swap.
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchDataInvert);
    std::vector<float> inverted = ReadFlt(out.Path("d.flt"));
    ASSERT_EQ(inverted.size(), 1200u);
    EXPECT_EQ(inverted[0], 200.0f);
    EXPECT_EQ(inverted[15 * 40 + 20], 0.0f);

    // Set mask value with one mask window (no question: the batches differ in length): a value
    // writes .flt, a colour .png with exactly that colour under the mask.
    CVYFrame* mask = VY().CreateFrame("", 40, 30, 0);
    for (int i = 0; i < 1200; ++i)
        mask->m_FltImg.Data()[i] = i < 40 ? 0.0f : 1.0f;
    mask->UpdateDisp(true, 1);
    MenuCommand(frame, EVYCmd::BatchDataSetMaskValue);
    VY().SelectFrame(mask);
    m_Texts.push_back("27.7");
    ExportTo(out.path);
    Pump();
    std::vector<float> set = ReadFlt(out.Path("d.flt"));
    ASSERT_EQ(set.size(), 1200u);
    EXPECT_FLOAT_EQ(set[5], 27.7f);
    EXPECT_EQ(set[15 * 40 + 20], 200.0f);
    MenuCommand(frame, EVYCmd::BatchDataSetMaskValue);
    VY().SelectFrame(mask);
    m_Texts.push_back("0 200 100");
    ExportTo(out.path);
    Pump();
    wxImage coloured;
    ASSERT_TRUE(coloured.LoadFile(wxString(out.Path("d.png").wstring())));
    EXPECT_EQ(coloured.GetGreen(5, 0), 200);
    EXPECT_EQ(coloured.GetBlue(5, 0), 100);
    EXPECT_EQ(coloured.GetGreen(5, 1), coloured.GetRed(5, 1));  // grey outside the mask

    // Per-entry masks (Yes): entry 0 masked by its own mask; the mask window keeps its entry.
    QOR::CFltImg m0(40, 30, 1.0f);
    m0.Data()[15 * 40 + 20] = 0.0f;
    m0.Save(dir.WPath("m0.flt").c_str());
    m0.Save(dir.WPath("m1.flt").c_str());
    CVYFrame* masks = VY().CreateFrame("", 0, 0, 0);
    masks->m_ImgBatch.Add(wxString(dir.Path("m0.flt").wstring()));
    masks->m_ImgBatch.Add(wxString(dir.Path("m1.flt").wstring()));
    masks->m_ImgBatch.SetSel(1);
    masks->UpdateDisp(true, 2);
    MenuCommand(frame, EVYCmd::BatchDataSetMaskValue);
    VY().SelectFrame(masks);
    m_Answers.push_back(wxYES);
    m_Texts.push_back("-5");
    ExportTo(out.path);
    Pump();
    set = ReadFlt(out.Path("d.flt"));
    ASSERT_EQ(set.size(), 1200u);
    EXPECT_EQ(set[15 * 40 + 20], -5.0f);
    EXPECT_EQ(set[5], 0.0f);
    EXPECT_EQ(masks->m_ImgBatch.GetSel(), 1);

    // Threshold band: the disc's 200 lies inside [100, 250].
    m_Texts.push_back("100 250");
    ExportTo(out.path);
    Run(frame, EVYCmd::BatchDataThreshold);
    set = ReadFlt(out.Path("d.flt"));
    ASSERT_EQ(set.size(), 1200u);
    EXPECT_EQ(set[0], 0.0f);
    EXPECT_EQ(set[15 * 40 + 20], 255.0f);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 0);
    EXPECT_EQ(frame->m_FltImg.Data()[15 * 40 + 20], 200.0f);
}

namespace {

// Records the curves handed to the figure window.
class CBatchCurveRecorder : public QOR::CNebPlotter {
public:
    std::vector<std::vector<float>> xs, ys;
    bool ShowNeb(QOR::ENebType, const float* x, int nx, const float* y, int ny, const int*, int, const QOR::SColor*,
                 int, bool) override
    {
        xs.emplace_back(x, x + nx);
        ys.emplace_back(y, y + ny);
        return true;
    }
    bool ShowNeb(QOR::ENebType, const int*, int, const float* y, int ny, const int*, int, const QOR::SColor*, int,
                 bool) override
    {
        xs.emplace_back();
        ys.emplace_back(y, y + ny);
        return true;
    }
    bool ShowNeb(QOR::SNebHeader*, void**, int, bool) override { return true; }
    bool CmdNeb(const std::string&, bool) override { return true; }
};

}  // namespace

TEST_F(VYBatchWindow, PlaneFittingAndCrossSections)
{
    TempFolder dir("wexlo-batch"), out("wexlo-batch-out");
    // Five ramps r<k> of 6 x 4 holding i + 10 k (a plane each), and one image of another size.
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    for (int k = 0; k < 5; ++k)
        frame->m_ImgBatch.Add(Flt(dir, "r" + std::to_string(k) + ".flt", 6, 4, float(10 * k)));
    frame->m_ImgBatch.Add(Flt(dir, "o.flt", 3, 3, 0));
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);

    // Plane over the inner rectangle (4, 0)-(6, 4), removed: every ramp becomes 0; the small image
    // lies wholly outside the rectangle and is logged.
    MenuCommand(frame, EVYCmd::BatchFitPlane);
    ASSERT_TRUE(frame->m_Input.IsPending());
    SetRect(frame->m_DispMgr, frame->m_Input.Index(), QOR::CRect<double>(4, 0, 6, 4));
    m_Answers.push_back(wxYES);  // inner
    m_Answers.push_back(wxYES);  // remove
    ExportTo(out.path);
    MenuCommand(frame, EVYCmd::BatchFitPlane);
    Pump();
    const std::vector<float> flat = ReadFlt(out.Path("r3.flt"));
    ASSERT_EQ(flat.size(), 24u);
    for (float v : flat)
        EXPECT_NEAR(v, 0.0f, 1e-3f);
    EXPECT_FALSE(fs::exists(out.Path("o.flt")));
    ASSERT_NE(m_pLog, nullptr);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Plane fitting failed: o.flt"));

    // Plane with one weight image, output: the plane itself; the other size is skipped.
    CVYFrame* weight = VY().CreateFrame("", 6, 4, 0);
    for (int i = 0; i < 24; ++i)
        weight->m_FltImg.Data()[i] = 1.0f;
    weight->UpdateDisp(true, 1);
    MenuCommand(frame, EVYCmd::BatchFitPlaneWithWeight);
    VY().SelectFrame(weight);
    m_Answers.push_back(wxNO);  // output the plane
    ExportTo(out.path);
    Pump();
    const std::vector<float> plane = ReadFlt(out.Path("r1.flt"));
    ASSERT_EQ(plane.size(), 24u);
    EXPECT_NEAR(plane[23], 33.0f, 1e-3f);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Different-sized image skipped."));

    // Z axis cross-section at (2, 1): five slices (the small image left out), the curve handed
    // over, and the window's own image untouched.
    CBatchCurveRecorder recorder;
    QOR::CNebPlotter* before = QOR::GetNebPlotter();
    QOR::SetNebPlotter(&recorder);
    const int shapes = frame->m_DispMgr.GetCount();
    MenuCommand(frame, EVYCmd::BatchReportZCS);
    ASSERT_TRUE(frame->m_Input.IsPending());
    SetPoint(frame->m_DispMgr, frame->m_Input.Index(), QOR::CPt2D<double>(2, 1));
    MenuCommand(frame, EVYCmd::BatchReportZCS);
    Pump();
    ASSERT_EQ(frame->m_DispMgr.GetCount(), shapes + 1);
    const auto* tool = dynamic_cast<const QOR::CPtLnStat*>(frame->m_DispMgr.GetPtr(shapes));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->GetInfo().StartsWith("(2, 1)\nRange = [8, 48]"));
    ASSERT_FALSE(recorder.ys.empty());
    EXPECT_EQ(recorder.ys.back(), (std::vector<float>{8, 18, 28, 38, 48}));
    EXPECT_EQ(frame->m_FltImg.Data()[8], 8.0f);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 0);

    // A stack that may not grow: "Insufficient memory." and no tool.
    VYSetBatchStackLimit(100);
    MenuCommand(frame, EVYCmd::BatchReportZCS);
    SetPoint(frame->m_DispMgr, frame->m_Input.Index(), QOR::CPt2D<double>(1, 1));
    MenuCommand(frame, EVYCmd::BatchReportZCS);
    Pump();
    VYSetBatchStackLimit(0);
    EXPECT_TRUE(Shown("Insufficient memory."));
    EXPECT_EQ(frame->m_DispMgr.GetCount(), shapes + 1);

    // Dual batch cross-section over 6 and 3 entries: three pairs, the X curve from batch 1, the
    // tool at the centre of the window picked second.
    CVYFrame* second = VY().CreateFrame("", 0, 0, 0);
    for (int k = 0; k < 3; ++k)
        second->m_ImgBatch.Add(Flt(dir, "q" + std::to_string(k) + ".flt", 6, 4, float(100 * k)));
    second->m_ImgBatch.SetSel(0);
    second->UpdateDisp(true, 2);
    const int secondShapes = second->m_DispMgr.GetCount();
    MenuCommand(frame, EVYCmd::BatchReportDBCS);
    VY().SelectFrame(frame);
    VY().SelectFrame(second);
    Pump();
    ASSERT_EQ(second->m_DispMgr.GetCount(), secondShapes + 1);
    EXPECT_NE(dynamic_cast<const QOR::CPtLnStat*>(second->m_DispMgr.GetPtr(secondShapes)), nullptr);
    EXPECT_EQ(recorder.xs.back(), (std::vector<float>{15, 25, 35}));  // (3, 2) of r0 .. r2
    EXPECT_EQ(recorder.ys.back(), (std::vector<float>{15, 115, 215}));
    QOR::SetNebPlotter(before);
}

// An entry that cannot be read is named in the log with the reader's reason, and the log window
// comes up; the entries after it are still done.
TEST_F(VYBatchWindow, RunNamesEachUnreadableEntryWithItsReason)
{
    TempFolder src("wexlo-batch"), out("wexlo-batch-out");
    WritePicture(src, "a.png", 5, 3);
    WritePicture(src, "c.png", 4, 4);
    const std::string whole = QOR::Test::ReadBytes(WritePicture(src, "b.png", 8, 8).ToStdWstring());
    QOR::Test::WriteBytes(src.WPath("b.png"), whole.substr(0, whole.size() / 2));  // cut short
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    for (const char* name : {"a.png", "b.png", "c.png"})
        frame->m_ImgBatch.Add(wxString(src.Path(name).wstring()));
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);
    App().CreateLogWindow();
    ASSERT_FALSE(App().m_pLogWindow->GetFrame()->IsShown());

    ExportTo(out.path);
    Run(frame, EVYCmd::BatchExportPNG);  // Batch > Export > PNG
    EXPECT_TRUE(fs::exists(out.Path("a.png")));
    EXPECT_TRUE(fs::exists(out.Path("c.png")));
    EXPECT_FALSE(fs::exists(out.Path("b.png")));
    EXPECT_TRUE(App().m_pLogWindow->GetFrame()->IsShown());
    const wxString log = LogWindowText();
    EXPECT_NE(log.Find("Failed to open: " + wxString(src.Path("b.png").wstring())), wxNOT_FOUND) << log;
    EXPECT_NE(log.Find("b.png: "), wxNOT_FOUND) << log;
    EXPECT_EQ(log.Find("a.png"), wxNOT_FOUND) << log;
}
