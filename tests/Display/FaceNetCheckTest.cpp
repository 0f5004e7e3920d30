// The face-recognition network check on a network file of the model type with random weights
// (written once per test process), and on damaged copies of it.
#include "Display/FaceDetection.h"
#include "Display/FaceNetCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace QOR;

namespace {

// An integer in the serialised form.
std::string FaceNetInt(int64_t v)
{
    uint64_t m = uint64_t(v < 0 ? -v : v);
    std::string bytes;
    do {
        bytes += char(m & 0xFF);
        m >>= 8;
    } while (m != 0);
    return char((v < 0 ? 0x80 : 0) | int(bytes.size())) + bytes;
}

// Replaces the first occurrence of what (which must be there) with by.
std::string FaceNetReplace(std::string bytes, const std::string& what, const std::string& by)
{
    const size_t at = bytes.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        bytes.replace(at, what.size(), by);
    return bytes;
}

class FaceNetCheck : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // ctest runs each test in a process of its own, side by side: one file per process.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("wexlo_facenet_check_" + std::to_string(::getpid()) + ".dat");
        ASSERT_TRUE(SaveRandomFaceNetwork(file.c_str()));
        std::ifstream in(file, std::ios::binary);
        s_net.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(file);
    }
    static void TearDownTestSuite() { s_net.clear(); }

    static std::string Why(const std::string& bytes)
    {
        std::string why;
        if (CheckFaceNetModel(bytes.data(), bytes.size(), &why))
            return "";
        return why;
    }
    // Where the first tensor of the first convolution starts (its version), found after the
    // layer's version name.
    static size_t FirstConTensor()
    {
        const size_t at = s_net.find("\x05" "con_5");
        return at == std::string::npos ? at : at + 6;
    }
    // The length of the integer at pos (control byte and value bytes).
    static size_t IntLength(size_t pos) { return 1 + (static_cast<unsigned char>(s_net[pos]) & 0x0F); }

    // The network with its first affine layer stored as a batch-normalisation layer, the form of
    // a network saved while training (read as its affine form): same parameters and views, empty
    // batch statistics, running means 0 and variances 1 (or empty ones), zero counters and factors.
    static std::string WithNormLayer(bool runningStats)
    {
        const size_t at = s_net.find("\x08" "affine_2");
        if (at == std::string::npos)
            return "";
        size_t p = at + 9;
        const auto SkipInt = [&] { p += IntLength(p); };
        SkipInt();  // tensor version
        uint64_t count = 1;
        for (int i = 0; i < 4; ++i) {
            uint64_t v = 0;
            for (size_t b = IntLength(p) - 1; b >= 1; --b)
                v = (v << 8) | static_cast<unsigned char>(s_net[p + b]);
            count *= v;
            SkipInt();
        }
        p += count * 4;
        for (int i = 0; i < 10; ++i)  // two views: version and four sizes each
            SkipInt();
        const std::string views = s_net.substr(at + 9, p - at - 9);
        SkipInt();  // mode
        ++p;        // disabled flag
        std::string norm = std::string("\x07") + "bn_con2" + views;
        const std::string zero("\x01\x00", 2);
        for (int i = 0; i < 2; ++i)
            norm += "\x01\x02" + zero + zero + zero + zero;
        const int64_t scales = runningStats ? int64_t(count / 2) : 0;
        for (const char* value : {"\0\0\0\0", "\0\0\x80\x3f"}) {
            norm += "\x01\x02" + FaceNetInt(1) + FaceNetInt(scales) + FaceNetInt(1) + FaceNetInt(1);
            for (int64_t i = 0; i < scales; ++i)
                norm.append(value, 4);
        }
        norm += zero + zero;
        for (int i = 0; i < 5; ++i)
            norm += zero + zero;
        return s_net.substr(0, at) + norm + s_net.substr(p);
    }

    static std::string s_net;
};

std::string FaceNetCheck::s_net;

}  // namespace

TEST_F(FaceNetCheck, WrittenNetworkPassesAndEveryTruncationIsRefused)
{
    ASSERT_GT(s_net.size(), 1000000u);
    EXPECT_EQ(Why(s_net), "");
    EXPECT_FALSE(CheckFaceNetModel(nullptr, 0, nullptr));
    // Every cut in the first and last 4 KB, and 500 spread over the whole file.
    std::vector<size_t> cuts;
    for (size_t n = 0; n < 4096; ++n) {
        cuts.push_back(n);
        cuts.push_back(s_net.size() - 1 - n);
    }
    for (size_t k = 1; k < 500; ++k)
        cuts.push_back(s_net.size() / 500 * k + k);
    for (const size_t n : cuts) {
        // Short prefixes are copied, so the address checker sees any read past the cut; long ones
        // are checked in place (a copy of each would take minutes).
        std::string why;
        if (n < (1u << 20))
            why = Why(s_net.substr(0, n));
        else if (CheckFaceNetModel(s_net.data(), n, &why))
            why.clear();
        ASSERT_NE(why, "") << n;
        ASSERT_EQ(why.rfind("Not a face-recognition network: ", 0), 0u) << n << ": " << why;
    }
}

TEST_F(FaceNetCheck, DamagedHeadersAreRefused)
{
    const size_t tensor = FirstConTensor();
    ASSERT_NE(tensor, std::string::npos);
    ASSERT_EQ(s_net.substr(tensor, 2), FaceNetInt(2));  // tensor version 2
    size_t dims = tensor + 2, end = dims;
    for (int i = 0; i < 4; ++i)
        end += IntLength(end);
    const size_t after = s_net.size() - end;
    const auto WithDims = [&](int64_t n, int64_t k, int64_t r, int64_t c) {
        return s_net.substr(0, dims) + FaceNetInt(n) + FaceNetInt(k) + FaceNetInt(r) + FaceNetInt(c) + s_net.substr(end);
    };
    struct SCase {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const SCase cases[] = {
        {"huge tensor", WithDims(int64_t(1) << 40, 1, 1, 1), "tensor larger than the file"},
        {"one float more than remains", WithDims(int64_t(after / 4 + 1), 1, 1, 1), "tensor larger than the file"},
        {"overflowing product", WithDims(int64_t(1) << 20, int64_t(1) << 20, int64_t(1) << 20, int64_t(1) << 20),
         "tensor larger than the file"},
        {"negative size", WithDims(-1, 1, 1, 1), "negative tensor size"},
        {"loss version", FaceNetInt(2) + s_net.substr(2), "unknown version of the loss layer"},
        {"tensor version", s_net.substr(0, tensor) + FaceNetInt(3) + s_net.substr(tensor + 2), "unknown tensor version"},
        {"loss name", FaceNetReplace(s_net, std::string("\x0d") + "loss_metric_2", std::string("\x0d") + "loss_metric_3"),
         "unexpected loss layer 'loss_metric_3'"},
        {"convolution name", FaceNetReplace(s_net, "con_5", "con_9"), "unexpected convolution layer 'con_9'"},
        {"relu name", FaceNetReplace(s_net, "relu_", "relx_"), "unexpected relu layer 'relx_'"},
        {"input name", FaceNetReplace(s_net, "input_rgb_image_sized", "input_rgb_image_sizes"), "unexpected input layer 'input_rgb_image_sizes'"},
        {"pooling name", FaceNetReplace(s_net, "max_pool_2", "avg_pool_2"), "unexpected pooling layer 'avg_pool_2'"},
        {"trailing byte", s_net + '\0', "bytes after the network"},
        {"training form without running statistics", WithNormLayer(false), "running statistics of the wrong size"},
        {"empty", "", "truncated"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Why(c.bytes), std::string("Not a face-recognition network: ") + c.why + ".") << c.name;
    }
}

// Through the face detector: a damaged network gives the message and no faces; a sound one loads,
// also with a layer in its training form.
TEST_F(FaceNetCheck, DetectorRefusesDamagedNetworkBeforeReadingIt)
{
    const size_t tensor = FirstConTensor();
    ASSERT_NE(tensor, std::string::npos);
    const std::string huge = s_net.substr(0, tensor + 2) + FaceNetInt(int64_t(1) << 40) + s_net.substr(tensor + 2 + IntLength(tensor + 2));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wexlo_facenet_detector_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string norm = WithNormLayer(true);
    ASSERT_NE(norm, "");
    EXPECT_EQ(Why(norm), "");
    std::vector<float> image(64 * 48, 100.0f);
    for (const int kind : {0, 1, 2}) {
        const bool sound = kind != 0;
        const std::filesystem::path file = dir / (kind == 0 ? "huge.dat" : kind == 1 ? "sound.dat" : "norm.dat");
        const std::string& bytes = kind == 0 ? huge : kind == 1 ? s_net : norm;
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::vector<CRect<int>> faces;
        testing::internal::CaptureStderr();
        const int n = ImgFaceDetection<float>(image.data(), 64, 48, CRect<int>(0, 0, 64, 48), &faces, nullptr,
                                              file.c_str(), nullptr, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(n, 0);
        if (sound)
            EXPECT_EQ(err, "") << kind;
        else
            EXPECT_NE(err.find("Exception: Not a face-recognition network: tensor larger than the file."), std::string::npos)
                << err;
    }
    std::filesystem::remove_all(dir);
}
