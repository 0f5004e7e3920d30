// Face detection over dlib: the frontal face detector, a shape predictor and the face-recognition
// network. The only library source that includes dlib (kept out of unity batches).
#include "Display/FaceDetection.h"
#include "Display/FaceNetCheck.h"
#include "Foundation/Report.h"

#include <dlib/dnn.h>
#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string>
#include <system_error>

namespace QOR {

// The face-recognition network type that the descriptor model files hold: 150 x 150 RGB input,
// residual stages of 32, 64, 128 and 256 filters, a 128-value metric output.
namespace FaceNet {

template <template <int, template <typename> class, int, typename> class Block, int N,
          template <typename> class BN, typename Subnet>
using Residual = dlib::add_prev1<Block<N, BN, 1, dlib::tag1<Subnet>>>;

template <template <int, template <typename> class, int, typename> class Block, int N,
          template <typename> class BN, typename Subnet>
using ResidualDown = dlib::add_prev2<dlib::avg_pool<2, 2, 2, 2, dlib::skip1<dlib::tag2<Block<N, BN, 2, dlib::tag1<Subnet>>>>>>;

template <int N, template <typename> class BN, int Stride, typename Subnet>
using Block = BN<dlib::con<N, 3, 3, 1, 1, dlib::relu<BN<dlib::con<N, 3, 3, Stride, Stride, Subnet>>>>>;

template <int N, typename Subnet>
using Res = dlib::relu<Residual<Block, N, dlib::affine, Subnet>>;
template <int N, typename Subnet>
using ResDown = dlib::relu<ResidualDown<Block, N, dlib::affine, Subnet>>;

template <typename Subnet>
using Level0 = ResDown<256, Subnet>;
template <typename Subnet>
using Level1 = Res<256, Res<256, ResDown<256, Subnet>>>;
template <typename Subnet>
using Level2 = Res<128, Res<128, ResDown<128, Subnet>>>;
template <typename Subnet>
using Level3 = Res<64, Res<64, Res<64, ResDown<64, Subnet>>>>;
template <typename Subnet>
using Level4 = Res<32, Res<32, Res<32, Subnet>>>;

using Net = dlib::loss_metric<dlib::fc_no_bias<
    128, dlib::avg_pool_everything<Level0<Level1<Level2<Level3<Level4<dlib::max_pool<
             3, 3, 2, 2, dlib::relu<dlib::affine<dlib::con<32, 7, 7, 2, 2, dlib::input_rgb_image_sized<150>>>>>>>>>>>>>;

}  // namespace FaceNet

namespace {

// The largest model file read: the published landmark model is about 100 MB, the network about 22 MB.
constexpr std::uintmax_t kFaceModelMaxBytes = 512ull << 20;

// A file's identity for the model cache: path, size and modification time.
struct SFaceModelKey {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const SFaceModelKey&) const = default;
};

SFaceModelKey FaceModelKey(const char* path)
{
    SFaceModelKey key;
    key.path = path;
    std::error_code ec;
    key.size = std::filesystem::file_size(path, ec);
    if (ec)
        key.size = 0;
    key.time = std::filesystem::last_write_time(path, ec);
    return key;
}

// The model file's bytes, read whole after its size is checked.
std::vector<char> ReadFaceModel(const char* path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error(std::string("Unable to open ") + path + " for reading.");
    if (size > kFaceModelMaxBytes)
        throw std::runtime_error(std::string("The model file ") + path + " is too large.");
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(static_cast<size_t>(size));
    if (!in || !in.read(bytes.data(), std::streamsize(bytes.size())))
        throw std::runtime_error(std::string("Unable to read ") + path + ".");
    return bytes;
}

// A read-only stream over bytes held elsewhere.
class CFaceModelBuf : public std::streambuf {
public:
    explicit CFaceModelBuf(std::vector<char>& bytes)
    {
        setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
    }
};

// Walks a shape-predictor file in dlib's serialised form before dlib reads it: every count must fit
// in the bytes that remain (each element takes at least one byte), so no count from a damaged file
// makes an allocation larger than the file, and the indices the predictor follows at run time must
// point inside their tables.
class CShapeModelCheck {
public:
    explicit CShapeModelCheck(const std::vector<char>& bytes)
        : m_p(reinterpret_cast<const unsigned char*>(bytes.data())), m_end(m_p + bytes.size())
    {
    }

    void Run()
    {
        if (Int() != 1)
            Fail("unknown version");
        const uint64_t shapeValues = Matrix();
        if (shapeValues < 4 || shapeValues % 2 != 0)
            Fail("bad initial shape");
        const uint64_t forests = Count();
        std::vector<uint64_t> maxFeature(size_t(forests), 0);
        for (uint64_t f = 0; f < forests; ++f) {
            const uint64_t trees = Count();
            for (uint64_t t = 0; t < trees; ++t) {
                const uint64_t splits = Count();
                for (uint64_t s = 0; s < splits; ++s) {
                    maxFeature[size_t(f)] = std::max(maxFeature[size_t(f)], std::max(Unsigned(), Unsigned()) + 1);
                    Float();
                }
                const uint64_t leaves = Count();
                if (leaves != splits + 1 || (leaves & (leaves - 1)) != 0)
                    Fail("bad regression tree");
                for (uint64_t l = 0; l < leaves; ++l)
                    if (Matrix() != shapeValues)
                        Fail("bad leaf size");
            }
        }
        if (Count() != forests)
            Fail("bad anchor table");
        std::vector<uint64_t> features(size_t(forests), 0);
        for (uint64_t f = 0; f < forests; ++f) {
            features[size_t(f)] = Count();
            if (features[size_t(f)] < maxFeature[size_t(f)])
                Fail("bad feature index");
            for (uint64_t a = 0; a < features[size_t(f)]; ++a)
                if (Unsigned() >= shapeValues / 2)
                    Fail("bad anchor index");
        }
        if (Count() != forests)
            Fail("bad delta table");
        for (uint64_t f = 0; f < forests; ++f) {
            if (Count() != features[size_t(f)])
                Fail("bad delta table");
            for (uint64_t d = 0; d < features[size_t(f)]; ++d) {
                Float();
                Float();
            }
        }
    }

private:
    [[noreturn]] static void Fail(const char* what)
    {
        throw std::runtime_error(std::string("Not a shape-predictor model: ") + what + ".");
    }

    // dlib's integer form: a control byte (0x80 negative, low four bits the byte count 1..8,
    // 0x70 clear), then the bytes, least significant first.
    uint64_t Magnitude(bool* negative)
    {
        if (m_p == m_end)
            Fail("truncated");
        const unsigned char control = *m_p++;
        const unsigned n = control & 0x0Fu;
        if ((control & 0x70u) != 0 || n == 0 || n > 8 || size_t(m_end - m_p) < n)
            Fail("bad number");
        uint64_t v = 0;
        for (unsigned i = n; i-- > 0;)
            v = (v << 8) | m_p[i];
        m_p += n;
        *negative = (control & 0x80u) != 0;
        return v;
    }
    int64_t Int()
    {
        bool negative = false;
        const uint64_t v = Magnitude(&negative);
        if (v > uint64_t(INT64_MAX))
            Fail("bad number");
        return negative ? -int64_t(v) : int64_t(v);
    }
    uint64_t Unsigned()
    {
        bool negative = false;
        const uint64_t v = Magnitude(&negative);
        if (negative)
            Fail("bad number");
        return v;
    }
    uint64_t Count()
    {
        const uint64_t n = Unsigned();
        if (n > uint64_t(m_end - m_p))
            Fail("count beyond the end of the file");
        return n;
    }
    // A float: mantissa and exponent in integer form (the older text form is not accepted).
    void Float()
    {
        Int();
        Int();
    }
    uint64_t Matrix()
    {
        // Negative sizes mark the current form; the reader negates both when either is negative,
        // so sizes of different signs would give it a negative row count.
        const int64_t r = Int(), c = Int();
        if ((r < 0) != (c < 0) && r != 0 && c != 0)
            Fail("bad matrix");
        const uint64_t rows = uint64_t(r < 0 ? -r : r), cols = uint64_t(c < 0 ? -c : c);
        const uint64_t left = uint64_t(m_end - m_p);
        if (cols != 1 || rows > left)
            Fail("bad matrix");
        for (uint64_t i = 0; i < rows; ++i)
            Float();
        return rows;
    }

    const unsigned char* m_p;
    const unsigned char* m_end;
};

// What one thread keeps between calls: a 100 MB model must not load per frame.
struct SFaceCache {
    std::optional<dlib::frontal_face_detector> detector;
    SFaceModelKey shapeKey;
    std::unique_ptr<dlib::shape_predictor> shape;
    SFaceModelKey netKey;
    std::unique_ptr<FaceNet::Net> net;
};

SFaceCache& FaceCache()
{
    thread_local SFaceCache cache;
    return cache;
}

const dlib::shape_predictor& LoadShapeModel(SFaceCache& cache, const char* path)
{
    const SFaceModelKey key = FaceModelKey(path);
    if (cache.shape && cache.shapeKey == key)
        return *cache.shape;
    cache.shape.reset();
    std::vector<char> bytes = ReadFaceModel(path);
    CShapeModelCheck(bytes).Run();
    CFaceModelBuf buf(bytes);
    std::istream in(&buf);
    auto model = std::make_unique<dlib::shape_predictor>();
    dlib::deserialize(*model, in);
    cache.shape = std::move(model);
    cache.shapeKey = key;
    return *cache.shape;
}

FaceNet::Net& LoadNetModel(SFaceCache& cache, const char* path)
{
    const SFaceModelKey key = FaceModelKey(path);
    if (cache.net && cache.netKey == key)
        return *cache.net;
    cache.net.reset();
    std::vector<char> bytes = ReadFaceModel(path);
    // The network's tensor sizes come from the file: walk it first, so none is larger than the file.
    if (std::string why; !CheckFaceNetModel(bytes.data(), bytes.size(), &why))
        throw std::runtime_error(why);
    CFaceModelBuf buf(bytes);
    std::istream in(&buf);
    auto net = std::make_unique<FaceNet::Net>();
    dlib::deserialize(*net, in);
    cache.net = std::move(net);
    cache.netKey = key;
    return *cache.net;
}

unsigned char FaceChipByte(float v)
{
    if (!(v > 0.0f))  // also NaN
        return 0;
    return v >= 255.0f ? 255 : static_cast<unsigned char>(v);
}

}  // namespace

template <class T>
int ImgFaceDetection(const T* img, int w, int h, const CRect<int>& roi, std::vector<CRect<int>>* faces,
                     const char* shapeModel, const char* netModel, std::vector<std::vector<CPt2D<int>>>* landmarks,
                     std::vector<std::vector<float>>* descriptors)
{
    const CRect<int> r = roi & CRect<int>(0, 0, std::max(w, 0), std::max(h, 0));
    std::vector<CRect<int>> found;
    if (faces)
        faces->clear();
    if (landmarks)
        landmarks->clear();
    if (descriptors)
        descriptors->clear();
    if (!img || r.IsEmpty())
        return 0;

    const bool wantShapes = shapeModel && (landmarks || (netModel && descriptors));
    const bool wantDescriptors = shapeModel && netModel && descriptors;
    SFaceCache& cache = FaceCache();
    try {
        if (!cache.detector)
            cache.detector = dlib::get_frontal_face_detector();
        // Every model given is loaded (a bad file is reported even where its results are not asked for).
        const dlib::shape_predictor* shape = shapeModel ? &LoadShapeModel(cache, shapeModel) : nullptr;
        FaceNet::Net* network = netModel ? &LoadNetModel(cache, netModel) : nullptr;
        const dlib::shape_predictor* predictor = wantShapes ? shape : nullptr;
        FaceNet::Net* net = wantDescriptors ? network : nullptr;

        dlib::array2d<float> image(r.Height(), r.Width());
        for (int y = r.top; y < r.bottom; ++y) {
            const T* src = img + size_t(y) * size_t(w);
            for (int x = r.left; x < r.right; ++x) {
                const float v = static_cast<float>(src[x]);
                image[y - r.top][x - r.left] = std::isfinite(v) ? v : 0.0f;
            }
        }
        const bool doubled = r.MaxDim() < 1000;
        if (doubled)
            dlib::pyramid_up(image);
        const auto Back = [doubled](long v) { return static_cast<int>(doubled ? v / 2 : v); };

        const std::vector<dlib::rectangle> boxes = (*cache.detector)(image, 0.0);
        for (const dlib::rectangle& b : boxes)
            found.emplace_back(Back(b.left()) + r.left, Back(b.top()) + r.top, Back(b.right()) + r.left,
                               Back(b.bottom()) + r.top);
        if (faces)
            *faces = found;

        if (predictor) {
            std::vector<dlib::matrix<dlib::rgb_pixel>> chips;
            for (const dlib::rectangle& b : boxes) {
                const dlib::full_object_detection shape = (*predictor)(image, b);
                if (landmarks) {
                    std::vector<CPt2D<int>> points;
                    points.reserve(shape.num_parts());
                    for (unsigned long i = 0; i < shape.num_parts(); ++i)
                        points.emplace_back(Back(shape.part(i).x()) + r.left, Back(shape.part(i).y()) + r.top);
                    landmarks->push_back(std::move(points));
                }
                if (net) {
                    if (shape.num_parts() != 5 && shape.num_parts() != 68)
                        throw std::runtime_error("The shape model gives " + std::to_string(shape.num_parts()) +
                                                 " landmarks; face chips need 5 or 68.");
                    dlib::matrix<float> chip;
                    dlib::extract_image_chip(image, dlib::get_face_chip_details(shape, 150, 0.25), chip);
                    dlib::matrix<dlib::rgb_pixel> rgb(chip.nr(), chip.nc());
                    for (long y = 0; y < chip.nr(); ++y)
                        for (long x = 0; x < chip.nc(); ++x) {
                            const unsigned char v = FaceChipByte(chip(y, x));
                            rgb(y, x) = dlib::rgb_pixel(v, v, v);
                        }
                    chips.push_back(std::move(rgb));
                }
            }
            if (net && !chips.empty()) {
                const std::vector<dlib::matrix<float, 0, 1>> codes = (*net)(chips);
                for (const dlib::matrix<float, 0, 1>& code : codes)
                    descriptors->emplace_back(code.begin(), code.end());
            }
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        ReportError("ImgFaceDetection", std::string("Exception: ") + e.what());
    }
    return static_cast<int>(found.size());
}

bool SaveRandomFaceNetwork(const char* path)
{
    try {
        FaceNet::Net net;
        dlib::matrix<dlib::rgb_pixel> chip(150, 150);
        for (long y = 0; y < 150; ++y)
            for (long x = 0; x < 150; ++x)
                chip(y, x) = dlib::rgb_pixel(static_cast<unsigned char>(x + y), static_cast<unsigned char>(x),
                                             static_cast<unsigned char>(y));
        net(chip);  // sets every layer up, with random weights
        dlib::serialize(path) << net;
        return true;
    } catch (const std::exception& e) {
        ReportError("SaveRandomFaceNetwork", e.what());
        return false;
    }
}

template int ImgFaceDetection<float>(const float*, int, int, const CRect<int>&, std::vector<CRect<int>>*, const char*,
                                     const char*, std::vector<std::vector<CPt2D<int>>>*,
                                     std::vector<std::vector<float>>*);

}  // namespace QOR
