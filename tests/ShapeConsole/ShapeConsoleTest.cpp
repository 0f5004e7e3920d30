// The batch helpers called from a console program: the application object is set but is no GUI
// application, and there is no display, so no progress window may be opened.
#include "Display/AviFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Shape/ImgBatch.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/string.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

using namespace QOR;
using QOR::Test::TempFolder;

TEST(ImgBatchConsole, VolumeVideoAndImportWithoutAProgressWindow)
{
    // (wxTheApp would cast the console object to the GUI class.)
    ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
    ASSERT_FALSE(wxAppConsole::GetInstance()->IsGUI());
    SColorTable::Initialize();
    TempFolder folder("wexlo-console");
    ASSERT_TRUE(folder.Ok());
    // Three 4 x 3 images; pixel j of image i holds j + 10 i.
    CImgBatch batch;
    for (int i = 0; i < 3; ++i) {
        CFltImg img(4, 3, 0.0f);
        for (int j = 0; j < 12; ++j)
            img.Data()[j] = float(j + 10 * i);
        const std::string name = "f" + std::to_string(i) + ".flt";
        ASSERT_TRUE(img.Save(folder.WPath(name).c_str()));
        batch.Add(wxString(folder.Path(name).wstring()));
    }

    CImg3D<unsigned char> volume;
    ASSERT_TRUE(batch.Create3DImg(0.0f, 40.0f, &volume));
    EXPECT_EQ(volume.Depth(), 3);

    CFltImg image;
    ASSERT_TRUE(batch.CreateAVI(folder.WPath("v.avi").c_str(), &image, 5, false));

    std::filesystem::create_directory(folder.Path("frames"));
    CImgBatch frames;
    ASSERT_TRUE(frames.ImportAVI(wxString(folder.WPath("v.avi")), wxString(folder.Path("frames").wstring())));
    EXPECT_EQ(frames.GetCount(), 3);
}

int main(int argc, char** argv)
{
    // As a console program runs on a machine without a display.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::cerr << "The toolkit did not start.\n";
        return 1;
    }
    return RUN_ALL_TESTS();
}
