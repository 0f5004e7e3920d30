#include "Filter/FftwPlanner.h"

#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace QOR;
namespace fs = std::filesystem;

namespace {

constexpr int kWisdomSize = 60;

// The cache folder of the process pointed at a temporary folder, keeping on, and FFTW's wisdom
// forgotten before and after: no test touches the user's cache or leaves wisdom behind.
class FftwWisdom : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.Ok());
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            m_oldCache = old;
        PointCacheAt(m_folder.path / "cache");
        FftwfForgetWisdom();
        FftwfKeepWisdom(true);
    }
    void TearDown() override
    {
        FftwfKeepWisdom(false);
        FftwfForgetWisdom();
        if (m_oldCache)
            setenv("XDG_CACHE_HOME", m_oldCache->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    static void PointCacheAt(const fs::path& folder) { setenv("XDG_CACHE_HOME", folder.c_str(), 1); }
    fs::path WisdomFile() const { return m_folder.path / "cache" / "wexlo" / "fftwf.wisdom"; }

    QOR::Test::TempFolder m_folder{"wexlo-fftw-wisdom"};

private:
    std::optional<std::string> m_oldCache;
};

// A measured forward transform of kWisdomSize complex samples through the planner, run on a
// ramp and checked against the plain sum; true when the plan ran and matched.
bool MeasuredTransformIsRight()
{
    const int n = kWisdomSize;
    fftwf_complex* data = fftwf_alloc_complex(size_t(n));
    std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
    fftwf_plan plan = FftwfMeasuredPlan(0, [&](unsigned flags) {
        return fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, flags);
    });
    bool right = plan != nullptr;
    if (plan) {
        for (int k = 0; k < n; ++k) {
            data[k][0] = float(k % 7) - 3.0f;
            data[k][1] = float(k % 3);
        }
        fftwf_execute(plan);
        for (int u = 0; u < n; ++u) {
            std::complex<double> sum = 0;
            for (int k = 0; k < n; ++k)
                sum += std::complex<double>(k % 7 - 3.0, k % 3) * std::polar(1.0, -2.0 * M_PI * u * k / n);
            right &= std::abs(sum.real() - data[u][0]) < 1e-3 && std::abs(sum.imag() - data[u][1]) < 1e-3;
        }
        fftwf_destroy_plan(plan);
    }
    fftwf_free(data);
    return right;
}

// True when FFTW's wisdom of the process knows the measured transform of MeasuredTransformIsRight.
bool WisdomKnowsTheTransform()
{
    fftwf_complex* data = fftwf_alloc_complex(size_t(kWisdomSize));
    std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
    fftwf_plan plan =
        fftwf_plan_dft_1d(kWisdomSize, data, data, FFTW_FORWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    const bool known = plan != nullptr;
    if (plan)
        fftwf_destroy_plan(plan);
    fftwf_free(data);
    return known;
}

std::string ReadFile(const fs::path& path)
{
    return QOR::Test::ReadBytes(Utf8ToWide(path.string()));
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    QOR::Test::WriteBytes(Utf8ToWide(path.string()), bytes);
}

// Every entry of folder other than the wisdom file: a failed or finished save leaves no
// temporary file behind.
std::vector<std::string> Strays(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != "fftwf.wisdom")
            names.push_back(it->path().filename().string());
    return names;
}

}  // namespace

TEST(FftwPlanner, WisdomPathFollowsTheCacheFolder)
{
    struct Case { const char* xdg; const char* home; const char* path; };
    const Case cases[] = {
        {"/x/cache", "/home/u", "/x/cache/wexlo/fftwf.wisdom"},
        {nullptr, "/home/u", "/home/u/.cache/wexlo/fftwf.wisdom"},
        {"", "/home/u", "/home/u/.cache/wexlo/fftwf.wisdom"},
        {"relative/cache", "/home/u", "/home/u/.cache/wexlo/fftwf.wisdom"},
        {"/x/cache", nullptr, "/x/cache/wexlo/fftwf.wisdom"},
        {nullptr, nullptr, ""},
        {"relative", "also/relative", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xdg ? c.xdg : "(unset)") << ", " << (c.home ? c.home : "(unset)"));
        EXPECT_EQ(FftwfWisdomPathFor(c.xdg, c.home), fs::path(c.path));
    }
}

// A size measured in one session is known from the file in the next, which then measures
// nothing and leaves the file as it was.
TEST_F(FftwWisdom, AMeasuredSizeIsKnownInTheNextSession)
{
    ASSERT_FALSE(WisdomKnowsTheTransform());
    ASSERT_TRUE(MeasuredTransformIsRight());
    ASSERT_TRUE(fs::is_regular_file(WisdomFile()));
    const std::string saved = ReadFile(WisdomFile());
    EXPECT_EQ(saved.rfind("(fftw-3", 0), 0u) << saved;
    EXPECT_TRUE(Strays(WisdomFile().parent_path()).empty());

    FftwfForgetWisdom();
    ASSERT_FALSE(WisdomKnowsTheTransform());
    const auto written = fs::last_write_time(WisdomFile());
    ASSERT_TRUE(MeasuredTransformIsRight());
    EXPECT_TRUE(WisdomKnowsTheTransform());
    EXPECT_EQ(ReadFile(WisdomFile()), saved);
    EXPECT_EQ(fs::last_write_time(WisdomFile()), written);
}

// Without keeping (libraries, tests, tools) the cache folder is never touched.
TEST_F(FftwWisdom, NothingIsWrittenUnlessKeepingIsOn)
{
    FftwfKeepWisdom(false);
    ASSERT_TRUE(MeasuredTransformIsRight());
    EXPECT_FALSE(fs::exists(m_folder.path / "cache"));
}

// Whatever lies where the file should be, the transform is planned and right, and a file that
// was not wisdom is replaced by the wisdom of this session.
TEST_F(FftwWisdom, DamagedOrMissingWisdomIsHarmless)
{
    // Real wisdom of another size, to damage.
    std::string real;
    {
        fftwf_complex* data = fftwf_alloc_complex(48);
        std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
        fftwf_plan plan = fftwf_plan_dft_1d(48, data, data, FFTW_BACKWARD, FFTW_MEASURE);
        char* text = fftwf_export_wisdom_to_string();
        real = text;
        std::free(text);
        fftwf_destroy_plan(plan);
        fftwf_free(data);
    }
    ASSERT_GT(real.size(), 40u);
    std::string flipped = real;
    for (size_t i = 20; i < flipped.size(); i += 37)
        flipped[i] = char(flipped[i] ^ 0x15);
    std::string zeroInside = real;
    zeroInside[real.size() / 2] = '\0';
    enum EKind { Missing, Bytes, Folder };
    struct Case { const char* name; EKind kind; std::string bytes; };
    const Case cases[] = {
        {"missing", Missing, ""},
        {"empty", Bytes, ""},
        {"text", Bytes, "not wisdom at all\n"},
        {"binary", Bytes, std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
        {"cut short", Bytes, real.substr(0, real.size() / 2)},
        {"bytes flipped", Bytes, flipped},
        {"zero byte inside", Bytes, zeroInside},
        {"far too long", Bytes, real + std::string(size_t(5) << 20, ' ')},
        {"folder in its place", Folder, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FftwfForgetWisdom();
        std::error_code ec;
        fs::remove_all(m_folder.path / "cache", ec);
        if (c.kind == Bytes)
            WriteFile(WisdomFile(), c.bytes);
        else if (c.kind == Folder)
            fs::create_directories(WisdomFile());
        ASSERT_TRUE(MeasuredTransformIsRight());
        if (c.kind == Folder) {
            EXPECT_TRUE(fs::is_directory(WisdomFile()));
        } else {
            FftwfForgetWisdom();
            EXPECT_TRUE(FftwfLoadWisdom());
            EXPECT_TRUE(WisdomKnowsTheTransform());
        }
        EXPECT_TRUE(Strays(WisdomFile().parent_path()).empty());
    }
}

// A cache folder that cannot be made (a file stands in its way) costs only the measuring; a
// missing one is made with its parents.
TEST_F(FftwWisdom, CacheFolderMadeWhenMissingAndHarmlessWhenItCannotBe)
{
    const fs::path blocker = m_folder.path / "blocker";
    WriteFile(blocker, "a file, not a folder");
    PointCacheAt(blocker);
    ASSERT_TRUE(MeasuredTransformIsRight());
    EXPECT_FALSE(FftwfSaveWisdom());
    EXPECT_EQ(ReadFile(blocker), "a file, not a folder");

    FftwfForgetWisdom();
    const fs::path deep = m_folder.path / "not" / "yet" / "there";
    PointCacheAt(deep);
    ASSERT_TRUE(MeasuredTransformIsRight());
    EXPECT_TRUE(fs::is_regular_file(deep / "wexlo" / "fftwf.wisdom"));
}
