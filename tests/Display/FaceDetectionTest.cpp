// Face detection on a public-domain portrait (the astronaut picture of Debian's python3-skimage)
// with Debian's 68-point landmark model (libdlib-data); skipped where either is missing.
#include "Display/FaceDetection.h"

#include <dlib/image_io.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

using namespace QOR;

namespace {

const char* const kFacePortrait = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
const char* const kFaceLandmarks68 = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

struct SFaceTestImage {
    int w = 0, h = 0;
    std::vector<float> pixels;
};

// The portrait as grey values 0..255.
SFaceTestImage FaceTestPortrait()
{
    dlib::array2d<dlib::rgb_pixel> rgb;
    dlib::load_image(rgb, kFacePortrait);
    SFaceTestImage out;
    out.w = int(rgb.nc());
    out.h = int(rgb.nr());
    out.pixels.resize(size_t(out.w) * size_t(out.h));
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const dlib::rgb_pixel& p = rgb[y][x];
            out.pixels[size_t(y) * size_t(out.w) + size_t(x)] = 0.299f * p.red + 0.587f * p.green + 0.114f * p.blue;
        }
    return out;
}

// A canvas of w x h filled with fill, the portrait put at (x0, y0), mirrored left-right on request.
SFaceTestImage FaceTestCanvas(const SFaceTestImage& portrait, int w, int h, int x0, int y0, float fill,
                              bool mirrored = false, SFaceTestImage* into = nullptr)
{
    SFaceTestImage out;
    if (into)
        out = *into;
    else {
        out.w = w;
        out.h = h;
        out.pixels.assign(size_t(w) * size_t(h), fill);
    }
    for (int y = 0; y < portrait.h; ++y)
        for (int x = 0; x < portrait.w; ++x)
            out.pixels[size_t(y + y0) * size_t(out.w) + size_t(x + x0)] =
                portrait.pixels[size_t(y) * size_t(portrait.w) + size_t(mirrored ? portrait.w - 1 - x : x)];
    return out;
}

// The portrait's upper rows (the head and shoulders; the detector, run at the picture's own scale,
// also takes a shape lower down for a face).
SFaceTestImage FaceTestTop(const SFaceTestImage& portrait, int rows)
{
    SFaceTestImage out;
    out.w = portrait.w;
    out.h = rows;
    out.pixels.assign(portrait.pixels.begin(), portrait.pixels.begin() + ptrdiff_t(rows) * portrait.w);
    return out;
}

double FaceCodeDistance(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return std::sqrt(sum);
}

double FaceOverlap(const CRect<int>& a, const CRect<int>& b)
{
    const CRect<int> both = a & b;
    if (both.IsEmpty())
        return 0.0;
    return double(both.Area()) / double(a.Area() + b.Area() - both.Area());
}

class FaceDetection : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kFacePortrait) || !std::filesystem::exists(kFaceLandmarks68))
            GTEST_SKIP() << "the portrait (python3-skimage) or the landmark model (libdlib-data) is not installed";
        m_portrait = FaceTestPortrait();
    }
    SFaceTestImage m_portrait;
};

}  // namespace

// One face on the portrait, its 68 landmarks around it; the same face in a copy padded past 1000
// pixels (not doubled); every output shifted by the region's corner; an empty region clears all.
TEST_F(FaceDetection, PortraitRegionsAndLandmarks)
{
    const SFaceTestImage& p = m_portrait;
    std::vector<CRect<int>> faces;
    std::vector<std::vector<CPt2D<int>>> marks;
    ASSERT_EQ(ImgFaceDetection<float>(p.pixels.data(), p.w, p.h, CRect<int>(0, 0, p.w, p.h), &faces,
                                      kFaceLandmarks68, nullptr, &marks, nullptr),
              1);
    ASSERT_EQ(faces.size(), 1u);
    const CRect<int> face = faces[0];
    EXPECT_GT(face.Width(), 40);
    EXPECT_LT(face.Width(), 250);
    EXPECT_GE(face.left, 0);
    EXPECT_LE(face.right, p.w);
    EXPECT_LT(face.bottom, p.h / 2);  // the head is in the upper half
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_EQ(marks[0].size(), 68u);
    const int mx = face.Width() / 3, my = face.Height() / 3;
    for (const CPt2D<int>& q : marks[0]) {
        EXPECT_GE(q.x, face.left - mx);
        EXPECT_LE(q.x, face.right + mx);
        EXPECT_GE(q.y, face.top - my);
        EXPECT_LE(q.y, face.bottom + my);
    }

    // A shape model without landmark or descriptor output: rectangles only.
    std::vector<CRect<int>> plain;
    EXPECT_EQ(ImgFaceDetection<float>(p.pixels.data(), p.w, p.h, CRect<int>(-5, -5, p.w + 9, p.h + 9), &plain,
                                      kFaceLandmarks68, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(plain, faces);

    // The upper rows padded to 1100 x 1000: detected at their own size, the same face.
    const SFaceTestImage big = FaceTestCanvas(FaceTestTop(p, 300), 1100, 1000, 0, 0, 128.0f);
    std::vector<CRect<int>> bigFaces;
    ASSERT_EQ(ImgFaceDetection<float>(big.pixels.data(), big.w, big.h, CRect<int>(0, 0, big.w, big.h), &bigFaces,
                                      nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_GT(FaceOverlap(bigFaces[0], face), 0.6) << bigFaces[0].left << "," << bigFaces[0].top;

    // The portrait at (100, 50) inside values that must not be read (NaN, huge): the region's
    // results are the portrait's own, shifted by (100, 50).
    SFaceTestImage shifted = FaceTestCanvas(p, p.w + 300, p.h + 200, 100, 50, 0.0f);
    for (size_t i = 0; i < shifted.pixels.size(); ++i)
        if ((i / size_t(shifted.w)) < 50 || (i % size_t(shifted.w)) < 100 || (i % size_t(shifted.w)) >= size_t(100 + p.w) ||
            (i / size_t(shifted.w)) >= size_t(50 + p.h))
            shifted.pixels[i] = (i % 2) ? std::numeric_limits<float>::quiet_NaN() : 1e30f;
    std::vector<CRect<int>> sFaces = {CRect<int>(1, 1, 2, 2)};
    std::vector<std::vector<CPt2D<int>>> sMarks(3);
    ASSERT_EQ(ImgFaceDetection<float>(shifted.pixels.data(), shifted.w, shifted.h, CRect<int>(100, 50, 100 + p.w, 50 + p.h),
                                      &sFaces, kFaceLandmarks68, nullptr, &sMarks, nullptr),
              1);
    EXPECT_EQ(sFaces[0], CRect<int>(face.left + 100, face.top + 50, face.right + 100, face.bottom + 50));
    ASSERT_EQ(sMarks.size(), 1u);
    ASSERT_EQ(sMarks[0].size(), 68u);
    for (size_t i = 0; i < 68; ++i)
        EXPECT_EQ(sMarks[0][i], CPt2D<int>(marks[0][i].x + 100, marks[0][i].y + 50)) << i;

    // Empty regions (also after clipping) give 0 and empty outputs.
    std::vector<std::vector<float>> codes(2);
    for (const CRect<int>& empty : {CRect<int>(10, 10, 10, 40), CRect<int>(p.w, 0, p.w + 50, 50), CRect<int>(30, 30, 5, 5)}) {
        sFaces.assign(1, CRect<int>(1, 1, 2, 2));
        sMarks.assign(1, {});
        EXPECT_EQ(ImgFaceDetection<float>(p.pixels.data(), p.w, p.h, empty, &sFaces, kFaceLandmarks68, "none", &sMarks,
                                          &codes),
                  0);
        EXPECT_TRUE(sFaces.empty());
        EXPECT_TRUE(sMarks.empty());
        EXPECT_TRUE(codes.empty());
    }
}

// Model files that cannot be read: "Exception: " and no faces, never a crash; a later call with the
// good model works (no broken model is kept).
TEST_F(FaceDetection, UnreadableModels)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wexlo_face_models_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<char> head(4096);
    {
        std::ifstream in(kFaceLandmarks68, std::ios::binary);
        in.read(head.data(), std::streamsize(head.size()));
    }
    struct SCase {
        const char* name;
        std::string bytes;
    };
    const SCase cases[] = {
        {"empty", ""},
        {"text", "this is no model at all\n"},
        // version 1, a 4 x 1 initial shape, then a forest count of 2^56
        {"huge_count", std::string("\x01\x01\x81\x04\x81\x01", 6) + std::string("\x01\x00\x01\x00\x01\x00\x01\x00", 8) +
                           std::string("\x01\x00\x01\x00\x01\x00\x01\x00", 8) +
                           std::string("\x08\x00\x00\x00\x00\x00\x00\x00\x01", 9)},
        {"truncated", std::string(head.data(), head.size())},
        // version 1, an initial shape of 4 rows and -1 columns (read as -4 rows), four zeros, no forests
        {"mixed_signs", std::string("\x01\x01\x01\x04\x81\x01", 6) + std::string("\x01\x00\x01\x00\x01\x00\x01\x00", 8) +
                            std::string("\x01\x00\x01\x00\x01\x00\x01\x00", 8) + std::string("\x01\x00\x01\x00\x01\x00", 6)},
    };
    const SFaceTestImage& p = m_portrait;
    for (const SCase& c : cases) {
        const std::filesystem::path file = dir / (std::string(c.name) + ".dat");
        std::ofstream(file, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
        for (const bool asNet : {false, true}) {
            std::vector<CRect<int>> faces;
            std::vector<std::vector<CPt2D<int>>> marks;
            std::vector<std::vector<float>> codes;
            testing::internal::CaptureStderr();
            const int n = ImgFaceDetection<float>(p.pixels.data(), p.w, p.h, CRect<int>(0, 0, p.w, p.h), &faces,
                                                  asNet ? kFaceLandmarks68 : file.c_str(), asNet ? file.c_str() : nullptr,
                                                  &marks, &codes);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(n, 0) << c.name << " " << asNet;
            EXPECT_TRUE(faces.empty()) << c.name;
            EXPECT_NE(err.find("Exception: "), std::string::npos) << c.name << ": " << err;
        }
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(ImgFaceDetection<float>(p.pixels.data(), p.w, p.h, CRect<int>(0, 0, p.w, p.h), nullptr,
                                      (dir / "missing.dat").c_str(), nullptr, nullptr, nullptr),
              0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Exception: "), std::string::npos);
    std::vector<std::vector<CPt2D<int>>> marks;
    EXPECT_EQ(ImgFaceDetection<float>(p.pixels.data(), p.w, p.h, CRect<int>(0, 0, p.w, p.h), nullptr,
                                      kFaceLandmarks68, nullptr, &marks, nullptr),
              1);
    EXPECT_EQ(marks.size(), 1u);
    std::filesystem::remove_all(dir);
}

// Descriptors from a network of the model type with random weights, serialised here: 128 floats
// per face, in face order (two faces, the second mirrored, each matching its own region's result).
TEST_F(FaceDetection, DescriptorsInFaceOrder)
{
    // A file of this process's own: ctest runs the tests of several programs and builds side by
    // side, and a shared name let one process read another's half-written network.
    const std::filesystem::path net =
        std::filesystem::temp_directory_path() / ("wexlo_face_net_" + std::to_string(::getpid()) + ".dat");
    ASSERT_TRUE(SaveRandomFaceNetwork(net.c_str()));
    const SFaceTestImage top = FaceTestTop(m_portrait, 300);
    SFaceTestImage two = FaceTestCanvas(top, 2000, 1000, 100, 100, 128.0f);
    two = FaceTestCanvas(top, 0, 0, 1300, 200, 0.0f, true, &two);
    std::vector<CRect<int>> faces;
    std::vector<std::vector<float>> codes;
    ASSERT_EQ(ImgFaceDetection<float>(two.pixels.data(), two.w, two.h, CRect<int>(0, 0, two.w, two.h), &faces,
                                      kFaceLandmarks68, net.c_str(), nullptr, &codes),
              2);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].size(), 128u);
    EXPECT_EQ(codes[1].size(), 128u);
    // Each face alone, through a region of the same scale (both halves stay above 1000 pixels).
    for (size_t k = 0; k < 2; ++k) {
        const CRect<int> half = faces[k].left < 1000 ? CRect<int>(0, 0, 1000, 1000) : CRect<int>(1000, 0, 2000, 1000);
        std::vector<CRect<int>> one;
        std::vector<std::vector<float>> code;
        ASSERT_EQ(ImgFaceDetection<float>(two.pixels.data(), two.w, two.h, half, &one, kFaceLandmarks68, net.c_str(),
                                          nullptr, &code),
                  1);
        EXPECT_GT(FaceOverlap(one[0], faces[k]), 0.8) << k;  // the pyramid of another width puts the box a pixel or two off
        ASSERT_EQ(code.size(), 1u);
        ASSERT_EQ(code[0].size(), 128u);
        // Batches of one and of two sum in another order: equal up to rounding, carried through
        // the random layers; the other face's descriptor lies much farther.
        EXPECT_LT(FaceCodeDistance(code[0], codes[k]) * 4.0, FaceCodeDistance(code[0], codes[1 - k])) << k;
    }
    // A network without a shape model: rectangles only.
    EXPECT_EQ(ImgFaceDetection<float>(two.pixels.data(), two.w, two.h, CRect<int>(0, 0, two.w, two.h), &faces, nullptr,
                                      net.c_str(), nullptr, &codes),
              2);
    EXPECT_TRUE(codes.empty());
    std::filesystem::remove(net);
}
