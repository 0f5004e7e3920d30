// The face commands of Tool > Feature on the library's detector, with the astronaut portrait of
// Debian's python3-skimage and the 68-point model of libdlib-data (skipped where either is missing).
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "Display/FaceDetection.h"
#include "Display/FltImg.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellFixture.h"
#include "VY/VYAdjust.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VYTestSupport.h"

namespace {

const char* const kVYFacePortrait = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
const char* const kVYFaceModelDir = "/usr/share/dlib";
const char* const kVYFaceModel68 = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

class VYFaceWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        if (!std::filesystem::exists(kVYFacePortrait) || !std::filesystem::exists(kVYFaceModel68))
            GTEST_SKIP() << "the portrait (python3-skimage) or the landmark model (libdlib-data) is not installed";
        SetVYFaceDetector(nullptr);
    }
    bool Shown(const wxString& text, const wxString& caption) const
    {
        for (const SShownBox& box : m_Boxes)
            if (box.message == text && box.caption == caption)
                return true;
        return false;
    }
};

}  // namespace

// Detection marks the face with one red rectangle and "1 faces"; landmarks from the Debian folder
// (no question) draw the nine green outlines; recognition over three copies of the portrait, with
// the 68-point model under the 5-point model's name and a random-weight network, numbers one
// person 1 in three shape files.
TEST_F(VYFaceWindow, PortraitDetectionLandmarksAndRecognition)
{
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(kVYFacePortrait));
    const int W = picture.GetWidth(), H = picture.GetHeight();
    CVYFrame* f = VY().CreateFrame("portrait", W, H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            f->m_FltImg.Data()[y * W + x] =
                0.299f * picture.GetRed(x, y) + 0.587f * picture.GetGreen(x, y) + 0.114f * picture.GetBlue(x, y);
    f->m_FltImg.FloatDataChanged();
    f->UpdateDisp(true, 1);
    Pump();

    MenuCommand(f, EVYCmd::ToolFeatFaceDetect);
    ASSERT_EQ(f->m_DispMgr.GetCount(), 2);
    EXPECT_EQ(f->m_DispMgr.GetPtr(0)->GetColor(), QOR::SColor(255, 0, 0));
    wxString text;
    EXPECT_TRUE(f->m_DispMgr.GetText(1, &text));
    EXPECT_EQ(text, "1 faces");

    VY().m_strFaceDir = kVYFaceModelDir;
    MenuCommand(f, EVYCmd::ToolFeatFaceLandmark);
    ASSERT_EQ(f->m_DispMgr.GetCount(), 9 + 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(f->m_DispMgr.GetPtr(i)->GetColor(), QOR::SColor(0, 255, 0));
    EXPECT_TRUE(f->m_DispMgr.GetText(9, &text));
    EXPECT_EQ(text, "1 faces");
    EXPECT_EQ(VY().m_strFaceDir, kVYFaceModelDir);

    QOR::Test::TempFolder models, pictures;
    std::filesystem::create_symlink(kVYFaceModel68, models.Path("shape_predictor_5_face_landmarks.dat"));
    ASSERT_TRUE(QOR::SaveRandomFaceNetwork(models.Path("dlib_face_recognition_resnet_model_v1.dat").c_str()));
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        std::filesystem::copy_file(kVYFacePortrait, pictures.Path(name));
        f->m_ImgBatch.Add(wxString(pictures.Path(name).string()));
    }
    f->m_ImgBatch.SetSel(0);
    VY().m_strFaceDir = wxString(models.path.string());
    m_Answers = {wxNO, wxYES};  // beside the sources, overwrite
    MenuCommand(f, EVYCmd::ToolFeatFaceRecog);
    Pump();
    EXPECT_FALSE(Shown("Trained face model not found.", "Face recognition"));
    ASSERT_EQ(f->m_ImgBatch.GetCount(), 3);
    for (const char* name : {"a.shp", "b.shp", "c.shp"}) {
        QOR::CFltImg image;
        QOR::CDispMgr shapes;
        ASSERT_TRUE(QOR::OpenSHP(pictures.WPath(name).c_str(), &image, &shapes, false, nullptr)) << name;
        ASSERT_EQ(shapes.GetCount(), 2) << name;
        EXPECT_EQ(shapes.GetPtr(0)->GetColor(), QOR::SColor(255, 0, 0));
        EXPECT_TRUE(shapes.GetText(1, &text));
        EXPECT_EQ(text, "1") << name;
    }
    // The window shows the entry selected before, now with its marks.
    EXPECT_EQ(f->m_ImgBatch.GetSel(), 0);
    EXPECT_EQ(f->m_FltImg.Width(), W);
    EXPECT_EQ(f->m_DispMgr.GetCount(), 2);
}
