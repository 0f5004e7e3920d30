// The folders the file dialogs and folder choosers start in: the folder last used for the kind of
// file, the folder of the window's own file for its Save, and both again after a restart.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include "DialogFolders.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "SettingFile.h"
#include "ShellDialogs.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"

namespace {

class ShellDialogFolders : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        ForgetDialogFolders();
        wxRemoveFile(wxString(SettingFilePath()));
        InstallPictureReaders();
    }
    void TearDown() override
    {
        ForgetDialogFolders();
        wxRemoveFile(wxString(SettingFilePath()));
        CShellTest::TearDown();
    }

    // A folder of the test's own folder, made; its path without a trailing separator.
    wxString Folder(const std::string& name)
    {
        std::filesystem::create_directories(m_Root.Path(name));
        return wxString::FromUTF8(m_Root.Path(name).string());
    }
    // A 4 x 3 picture in folder.
    wxString Picture(const wxString& folder, const wxString& name)
    {
        wxImage image(4, 3);
        image.SetRGB(1, 1, 200, 10, 10);
        const wxString path = folder + "/" + name;
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }
    void Command(wxWindow* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        Pump();
    }
    static wxArrayString Answer(const wxString& path)
    {
        wxArrayString answer;
        answer.Add(path);
        return answer;
    }

    QOR::Test::TempFolder m_Root{"wexlo_dialog_folders"};
};

constexpr int kVYBatchLoadFolder = EVYCmd::BatchLoadFolder;  // Batch > Load folder

wxString Documents()
{
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    return wxFileName::DirExists(documents) ? documents : wxFileName::GetHomeDir();
}

}  // namespace

TEST(DialogFolderWords, AFolderIsOneWordOfTheSettingsFileAndComesBack)
{
    const char* const folders[] = {
        "/home/jo/Photos", "/home/jo/My Photos, 2024; raw", "/tmp/100%/a\tb", "/home/j\xc3\xb6rg/Bilder",
        "/\xe5\x86\x99\xe7\x9c\x9f",
    };
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const std::string word = FolderSettingWord(wxString::FromUTF8(folder));
        EXPECT_EQ(word.find_first_of(" ,;\t\r\n"), std::string::npos) << word;
        EXPECT_EQ(FolderFromSettingWord(word), wxString::FromUTF8(folder));
    }
    EXPECT_EQ(FolderSettingWord("/a b"), "/a%20b");
    // Damaged words give no folder.
    for (const char* word : {"/a%", "/a%4", "/a%ZZ", "/a%C3", "/a%00b"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(FolderFromSettingWord(word).empty());
    }
}

TEST(DialogFolderKinds, ADialogsKindIsThatOfTheFirstExtensionItOffers)
{
    struct Case { const char* wildcard; EFileKind kind; };
    const Case cases[] = {
        {"All supported format|*.bmp;*.BMP;*.nbs;*.stl|Figure text file (*.nbs)|*.nbs", EFileKind::Image},
        {"Figure file (*.nbs)|*.nbs|All files (*)|*", EFileKind::Figure},
        {"STL file (*.stl)|*.stl;*.STL", EFileKind::Mesh},
        {"Shape file (*.shp)|*.shp|All files (*)|*", EFileKind::Drawing},
        {"TXT  file|*.txt|All files (*)|*", EFileKind::Text},
        {"All files (*)|*", EFileKind::Other},
        {"*.PLY", EFileKind::Mesh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wildcard);
        EXPECT_EQ(FileKindOfWildcard(c.wildcard), c.kind);
    }
    EXPECT_EQ(FileKindOfPath("/a/b.OBJ"), EFileKind::Mesh);
    EXPECT_EQ(FileKindOfPath("/a/b"), EFileKind::Other);
}

// Through the real windows: a picture opened from one folder makes the next Open start there,
// Save of a window offers the folder of its own file, and the folders come back after a restart.
TEST_F(ShellDialogFolders, DialogsStartInTheFolderLastUsedForTheirKindAlsoAfterARestart)
{
    const wxString photos = Folder("My Photos");
    const wxString scans = Folder("scans");
    const wxString first = Picture(photos, "first.png");
    const wxString second = Picture(scans, "second.png");

    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    ASSERT_TRUE(vy);
    // A first run knows no folder: the documents folder, never the program's working folder.
    m_FileAnswers = {Answer(first)};
    Command(vy, wxID_OPEN);
    EXPECT_EQ(ShellDialogFolder(), Documents());
    ASSERT_EQ(vy->GetTitle(), "first");
    m_FileAnswers = {Answer(second)};
    Command(vy, wxID_OPEN);
    EXPECT_EQ(ShellDialogFolder(), photos);
    ASSERT_EQ(VY().GetFrameCount(), 2);
    CVYFrame* other = VY().GetFramePtr(1);
    // Ctrl+S on each picture offers the folder it came from; the next Open the folder last used.
    Command(vy, wxID_SAVE);
    EXPECT_EQ(ShellDialogFolder(), photos);
    Command(other, wxID_SAVE);
    EXPECT_EQ(ShellDialogFolder(), scans);
    Command(vy, wxID_OPEN);
    EXPECT_EQ(ShellDialogFolder(), scans);

    // A mesh chosen in NEB's File > Open is where the next mesh dialog starts; the export of the
    // window's figures starts beside its file.
    const wxString meshes = Folder("meshes");
    const wxString part = meshes + "/part.stl";
    {
        std::ofstream stl(part.fn_str());
        stl << "solid p\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
               "endfacet\nendsolid p\n";
    }
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(neb);
    m_FileAnswers = {Answer(part)};
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    neb->OnFileOpen(open);
    Pump();
    EXPECT_EQ(ShellDialogFolder(), scans);  // pictures were chosen last of what it offers
    EXPECT_EQ(DialogStartFolder(EFileKind::Mesh), meshes);
    // NEB's Open offers the mesh's folder now, VY's Open, which offers no meshes, the pictures'.
    neb->OnFileOpen(open);
    EXPECT_EQ(ShellDialogFolder(), meshes);
    Command(vy, wxID_OPEN);
    EXPECT_EQ(ShellDialogFolder(), scans);
    CNEBFrame* shown = Neb().GetFramePtr(Neb().GetFrameCount() - 1);
    ASSERT_EQ(shown->GetTitle(), "part");
    wxCommandEvent stl(wxEVT_MENU, ENebCmd::FileExportSTL);
    shown->OnFileExport(stl);
    EXPECT_EQ(ShellDialogFolder(), meshes);

    // Folder choosers: Batch > Load folder opens on the folder of pictures, an output folder on
    // the output folder last chosen.
    m_DirAnswers = {scans};
    Command(vy, kVYBatchLoadFolder);
    EXPECT_EQ(ShellDialogFolder(), scans);
    EXPECT_TRUE(ShellDirSelector("Select an exporting folder", vy).empty());
    EXPECT_EQ(ShellDialogFolder(), Documents());
    m_DirAnswers = {photos};
    ShellDirSelector("Select an exporting folder", vy);
    ShellDirSelector("Select an exporting folder", vy);
    EXPECT_EQ(ShellDialogFolder(), photos);

    // A restart: the folders come back from the settings file; a folder gone meanwhile gives
    // the documents folder.
    ForgetDialogFolders();
    EXPECT_EQ(DialogStartFolder(EFileKind::Image), Documents());
    App().ReadSetting();
    EXPECT_EQ(DialogStartFolder(EFileKind::Image), scans);
    EXPECT_EQ(DialogStartFolder(EFileKind::Mesh), meshes);
    EXPECT_EQ(DialogStartFolder(EFileKind::Output), photos);
    CloseAll();
    std::filesystem::remove_all(m_Root.Path("meshes"));
    ForgetDialogFolders();
    App().ReadSetting();
    EXPECT_EQ(DialogStartFolder(EFileKind::Mesh), Documents());
    EXPECT_EQ(DialogStartFolder(EFileKind::Image), scans);
}

// The toolkit's own folder chooser, opened as an export opens it on the output folder last chosen,
// which holds the folders of earlier exports: it shows that folder with nothing in it selected,
// a selection it makes by itself is undone, and a plain Open takes the folder shown, never the
// earlier export.
TEST_F(ShellDialogFolders, TheFolderChooserOpensOnItsFolderAndOpenTakesThatFolder)
{
    const wxString wo = Folder("wo");
    const wxString earlier = Folder("wo/torus40k_Stack_1");
    Folder("wo/torus40k_Stack_2");
    KeepDialogFolder(EFileKind::Output, wo);
    const FShellDirSelector fixtureAnswers = SetShellDirSelector(nullptr);

    auto text = [](gchar* owned) {
        const wxString result = owned ? wxString::FromUTF8(owned) : wxString();
        g_free(owned);
        return result;
    };
    wxString shownFolder, takenAtStart, takenAfterSelection;
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The toolkit's folder chooser is a window of GTK's own, not one of the program's list.
        GtkWidget* dialog = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                dialog = GTK_WIDGET(w->data);
        g_list_free(windows);
        if (!dialog)
            return;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // Its list has loaded after a few ticks; a selection nobody clicked is what GTK makes of
        // the first row.
        if (++ticks == 4) {
            shownFolder = text(gtk_file_chooser_get_current_folder(chooser));
            takenAtStart = text(gtk_file_chooser_get_filename(chooser));
            gtk_file_chooser_select_filename(chooser, earlier.utf8_str());
        } else if (ticks == 7) {
            takenAfterSelection = text(gtk_file_chooser_get_filename(chooser));
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        } else if (ticks > 50) {
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        }
    });
    timer.Start(150);
    const wxString chosen = ShellDirSelector("Export parts to ...", nullptr);
    timer.Stop();
    SetShellDirSelector(fixtureAnswers);

    EXPECT_EQ(ShellDialogFolder(), wo);
    EXPECT_EQ(shownFolder, wo);
    EXPECT_EQ(takenAtStart, wo);
    EXPECT_EQ(takenAfterSelection, wo);
    EXPECT_EQ(chosen, wo);
    EXPECT_EQ(DialogStartFolder(EFileKind::Output), wo);
}

// Lines of the settings file that are no folder are left alone and change nothing.
TEST_F(ShellDialogFolders, DamagedFolderLinesChangeNothing)
{
    const wxString kept = Folder("kept");
    KeepDialogFolder(EFileKind::Text, kept);
    std::ofstream(wxString(SettingFilePath()).fn_str(), std::ios::app)
        << "XA_FOLDER_TEXT relative/folder\nXA_FOLDER_TEXT /a%ZZ\nXA_FOLDER_MESH\n";
    ForgetDialogFolders();
    App().ReadSetting();
    EXPECT_EQ(DialogStartFolder(EFileKind::Text), kept);
    EXPECT_EQ(DialogStartFolder(EFileKind::Mesh), Documents());
}

// Two copies of the program with one settings file, each saving at every choice: neither loses
// the other's folders, a kind keeps the choice saved last, and a fresh start reads the folders in
// the order they were chosen over both copies. The lines of other owners stay.
TEST(DialogFolderWriters, TwoCopiesWithOneSettingsFileKeepEachOthersFolders)
{
    QOR::Test::TempFolder root("wexlo_folder_writers");
    auto folder = [&root](const std::string& name) {
        std::filesystem::create_directories(root.Path(name));
        return wxString::FromUTF8(root.Path(name).string());
    };
    const std::wstring settings = root.WPath("wexlo.ini");
    std::ofstream(root.Path("wexlo.ini")) << "XA_LANGUAGE 7\n";
    CDialogFolders first, second;
    ASSERT_TRUE(first.Read(settings));
    ASSERT_TRUE(second.Read(settings));

    struct Step {
        CDialogFolders* copy;
        EFileKind kind;
        const char* folder;
    };
    const Step steps[] = {
        {&first, EFileKind::Image, "photos"},   {&second, EFileKind::Output, "wo"},
        {&first, EFileKind::Mesh, "meshes"},    {&second, EFileKind::Image, "scans"},
        {&first, EFileKind::Text, "tables"},    {&second, EFileKind::Output, "split"},
    };
    for (const Step& s : steps) {
        s.copy->Keep(s.kind, folder(s.folder));
        ASSERT_TRUE(s.copy->Save(settings)) << s.folder;
    }
    // What the file holds, and what each copy holds after its last save.
    const std::pair<EFileKind, const char*> expected[] = {
        {EFileKind::Mesh, "meshes"}, {EFileKind::Image, "scans"}, {EFileKind::Text, "tables"},
        {EFileKind::Output, "split"},
    };
    CDialogFolders restarted;
    ASSERT_TRUE(restarted.Read(settings));
    for (const auto& [kind, name] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(restarted.Folder(kind), folder(name));
        EXPECT_EQ(second.Folder(kind), folder(name));
    }
    // The first copy saved before the second's last two choices: it holds the others' choices of
    // its own last save and its own, and takes the second's at its next save.
    EXPECT_EQ(first.Folder(EFileKind::Image), folder("scans"));
    EXPECT_EQ(first.Folder(EFileKind::Output), folder("wo"));
    first.Keep(EFileKind::Video, folder("videos"));
    ASSERT_TRUE(first.Save(settings));
    EXPECT_EQ(first.Folder(EFileKind::Output), folder("split"));
    ASSERT_TRUE(restarted.Read(settings));
    EXPECT_EQ(restarted.Folder(EFileKind::Video), folder("videos"));
    EXPECT_EQ(restarted.Folder(EFileKind::Output), folder("split"));
    // The order of the choices over both copies: videos, split, tables, scans, meshes.
    EXPECT_GT(restarted.Use(EFileKind::Video), restarted.Use(EFileKind::Output));
    EXPECT_GT(restarted.Use(EFileKind::Output), restarted.Use(EFileKind::Text));
    EXPECT_GT(restarted.Use(EFileKind::Text), restarted.Use(EFileKind::Image));
    EXPECT_GT(restarted.Use(EFileKind::Image), restarted.Use(EFileKind::Mesh));

    std::ifstream in(root.Path("wexlo.ini"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("XA_LANGUAGE 7"), std::string::npos);
    size_t folderLines = 0;
    for (size_t at = text.find("XA_FOLDER_"); at != std::string::npos; at = text.find("XA_FOLDER_", at + 1))
        ++folderLines;
    EXPECT_EQ(folderLines, 5u);
}
