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

// The header size is read without decoding; a small file declaring a huge picture is refused
// before the toolkit allocates its pixels.
TEST_F(CShellTest, PictureHeadersAreCheckedBeforeDecoding)
{
    wxInitAllImageHandlers();
    InstallPictureLoader();
    TempFolder folder("wexlo_picture_peek");

    wxImage image(5, 7);
    image.Clear(128);
    struct Case { const wchar_t* name; wxBitmapType type; };
    const Case cases[] = {{L"a.png", wxBITMAP_TYPE_PNG}, {L"a.jpg", wxBITMAP_TYPE_JPEG},
                          {L"a.bmp", wxBITMAP_TYPE_BMP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QOR::WideToUtf8(c.name));
        const std::wstring path = folder.Wide(c.name);
        ASSERT_TRUE(image.SaveFile(wxString(path), c.type));
        long long w = 0, h = 0;
        ASSERT_TRUE(PeekPictureSize(path.c_str(), &w, &h));
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 7);
    }

    // A PNG whose header claims 100000 x 100000 pixels: refused by its header alone.
    std::string png = QOR::Test::ReadBytes(folder.Wide(L"a.png"));
    const unsigned char huge[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
    png.replace(16, 8, reinterpret_cast<const char*>(huge), 8);
    const std::wstring bomb = folder.Wide(L"bomb.png");
    QOR::Test::WriteBytes(bomb, png);
    long long w = 0, h = 0;
    ASSERT_TRUE(PeekPictureSize(bomb.c_str(), &w, &h));
    EXPECT_EQ(w, 100000);
    QOR::SPicture picture;
    EXPECT_FALSE(QOR::LoadPicture(bomb.c_str(), &picture));

    // Truncated and unknown headers give no size.
    QOR::Test::WriteBytes(bomb, png.substr(0, 20));
    EXPECT_FALSE(PeekPictureSize(bomb.c_str(), &w, &h));
    QOR::Test::WriteBytes(bomb, std::string("\xFF\xD8\xFF\xE0\x00", 5));
    EXPECT_FALSE(PeekPictureSize(bomb.c_str(), &w, &h));
}
