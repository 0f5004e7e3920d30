#include "Filter/FftwPlanner.h"

#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace QOR {

namespace {

std::atomic<bool> g_keepWisdom{false};
bool g_wisdomRead = false;  // under the planner lock

// Wisdom of every size this program plans fits in a few hundred kilobytes; a larger file is
// not one of ours.
constexpr std::uintmax_t kMaxWisdomBytes = std::uintmax_t(4) << 20;

// An absolute folder from an environment value; empty for an unset, empty or relative one.
std::filesystem::path AbsoluteFolder(const char* value)
{
    if (!value || !*value)
        return {};
    std::filesystem::path folder(value);
    return folder.is_absolute() ? folder : std::filesystem::path();
}

}  // namespace

std::recursive_mutex& FftwfPlannerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void FftwfKeepWisdom(bool keep)
{
    g_keepWisdom = keep;
}

bool FftwfKeepsWisdom()
{
    return g_keepWisdom;
}

std::filesystem::path FftwfWisdomPathFor(const char* xdgCacheHome, const char* home)
{
    std::filesystem::path cache = AbsoluteFolder(xdgCacheHome);
    if (cache.empty()) {
        const std::filesystem::path homeFolder = AbsoluteFolder(home);
        if (homeFolder.empty())
            return {};
        cache = homeFolder / ".cache";
    }
    return cache / "wexlo" / "fftwf.wisdom";
}

std::filesystem::path FftwfWisdomPath()
{
    return FftwfWisdomPathFor(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

bool FftwfLoadWisdom()
{
    const std::filesystem::path path = FftwfWisdomPath();
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxWisdomBytes)
        return false;
    std::string text(size_t(size), '\0');
    std::ifstream in(path, std::ios::binary);
    if (!in.read(text.data(), std::streamsize(text.size())))
        return false;
    // FFTW stops at the first zero byte; a file holding one is damaged anyway.
    if (text.find('\0') != std::string::npos)
        return false;
    std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
    // FFTW keeps its old wisdom when the text does not parse or was written by another build.
    return fftwf_import_wisdom_from_string(text.c_str()) != 0;
}

bool FftwfSaveWisdom()
{
    const std::filesystem::path path = FftwfWisdomPath();
    if (path.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return false;
    // The process's wisdom alone, not merged with the file's: wisdom FFTW found inconsistent and
    // dropped does not come back from a damaged file. Sessions running at once may drop each
    // other's sizes, which are then measured once more.
    std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
    const std::unique_ptr<char, void (*)(void*)> text(fftwf_export_wisdom_to_string(), std::free);
    if (!text)
        return false;
    CToken lines;
    lines.SetString(text.get());
    return lines.Save(WideFromPath(path).c_str());
}

void FftwfForgetWisdom()
{
    std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
    fftwf_forget_wisdom();
    g_wisdomRead = false;
}

fftwf_plan FftwfMeasuredPlan(unsigned extra, const std::function<fftwf_plan(unsigned flags)>& make)
{
    std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
    const bool keep = g_keepWisdom;
    if (keep && !g_wisdomRead) {
        g_wisdomRead = true;
        FftwfLoadWisdom();
    }
    if (fftwf_plan known = make(FFTW_MEASURE | FFTW_WISDOM_ONLY | extra))
        return known;
    fftwf_plan measured = make(FFTW_MEASURE | extra);
    if (measured && keep)
        FftwfSaveWisdom();
    return measured;
}

}  // namespace QOR
