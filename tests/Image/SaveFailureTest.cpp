#include "Image/Img2D.h"
#include "Image/Img3D.h"
#include "Image/RawFile.h"

#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QOR;

// Every image file writer on a full disk and killed halfway keeps the file that was there.
TEST(SaveFailure, ImageWritersKeepTheOldFile)
{
    const int w = 64, h = 32, d = 4;
    std::vector<float> img(size_t(w) * h);
    for (size_t i = 0; i < img.size(); ++i)
        img[i] = float(i % 251) * 0.37f;
    std::vector<unsigned char> vol(size_t(w) * h * d);
    for (size_t i = 0; i < vol.size(); ++i)
        vol[i] = static_cast<unsigned char>(i * 7);
    CImg2D<float> plane(w, h);
    std::copy(img.begin(), img.end(), plane.Ptr());
    CImg3D<unsigned char> volume(w, h, d);
    std::copy(vol.begin(), vol.end(), volume.Ptr());
    const CRect<int> all(0, 0, w, h), part(3, 2, 60, 30);
    QOR::Test::ExpectSavesKeepTheOldFile({
        {"raw image", "a.flt", "ImgSaveRaw",
         [&](const std::wstring& p) { return ImgSaveRaw(img.data(), w, h, all, p.c_str()); }, true},
        {"raw image region, row by row", "b.flt", "ImgSaveRaw",
         [&](const std::wstring& p) { return ImgSaveRaw(img.data(), w, h, part, p.c_str()); }},
        {"image with header", "c.vi3", "ImgSaveVi3",
         [&](const std::wstring& p) { return ImgSaveVi3(img.data(), w, h, all, p.c_str()); }},
        {"raw volume", "d.raw", "ImgSaveRaw3D",
         [&](const std::wstring& p) {
             return ImgSaveRaw3D(vol.data(), w, h, d, CCube<int>(0, 0, 0, w, h, d), p.c_str());
         }, true},
        {"ASCII matrix", "e.asc", "ImgSaveASCII",
         [&](const std::wstring& p) { return ImgSaveASCII(img.data(), w, h, all, p.c_str()); }, true},
        {"typed image file", "f.flt", "CImg2D::Save", [&](const std::wstring& p) { return plane.Save(p.c_str()); }},
        {"3D image file", "g.im3", "CImg3D::Save", [&](const std::wstring& p) { return volume.Save(p.c_str()); }, true},
    });
}
