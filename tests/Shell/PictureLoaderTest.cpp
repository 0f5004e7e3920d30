#include "Foundation/TempFiles.h"
#include "Mesh/Picture.h"
#include "PictureLoader.h"
#include "ShellFixture.h"

#include <wx/image.h>

using QOR::Test::TempFolder;

// The toolkit's decoder for the mesh library's texture pictures (installed at start-up).
TEST_F(CShellTest, PictureLoaderDecodesTexturesThroughTheToolkit)
{
    wxInitAllImageHandlers();
    InstallPictureLoader();
    ASSERT_NE(QOR::GetPictureLoader(), nullptr);
    TempFolder folder("wexlo_picture");

    wxImage image(3, 2);
    const unsigned char rgb[3 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::copy(rgb, rgb + sizeof(rgb), image.GetData());
    const std::wstring png = folder.Wide(L"Donn\u00e9es.png");
    ASSERT_TRUE(image.SaveFile(wxString(png), wxBITMAP_TYPE_PNG));

    QOR::SPicture picture;
    ASSERT_TRUE(QOR::LoadPicture(png.c_str(), &picture));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.rgb, std::vector<unsigned char>(rgb, rgb + sizeof(rgb)));

    // Not a picture, and not a file at all: refused, picture cleared.
    const std::wstring text = folder.Wide(L"notes.png");
    QOR::Test::WriteBytes(text, "not a picture");
    EXPECT_FALSE(QOR::LoadPicture(text.c_str(), &picture));
    EXPECT_FALSE(picture.IsOk());
    EXPECT_FALSE(QOR::LoadPicture(folder.Wide(L"missing.png").c_str(), &picture));
}
