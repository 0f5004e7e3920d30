#pragma once
// Memory-failure tests: a piece of a test run in a fresh process whose address space may grow by
// only a given margin, so that allocations and thread starts beyond it fail as they do on a
// machine out of memory. The process is the test program started again for this one test
// (GoogleTest's "threadsafe" death tests): it has started no thread of the library's pool yet,
// whatever the other tests of the program did.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

namespace QOR::Test {

// AddressSanitizer's runtime ends the process when an allocation or a thread start fails, before
// the code under test sees the failure: there the limited runs are skipped.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kFailuresEndTheProcess = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kFailuresEndTheProcess = true;
#else
inline constexpr bool kFailuresEndTheProcess = false;
#endif
#else
inline constexpr bool kFailuresEndTheProcess = false;
#endif

// Lets the address space of this process grow by at most margin bytes from now on.
inline bool LimitAddressSpaceGrowth(size_t margin)
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    rlimit limit {};
    if (!(statm >> pages) || getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    const unsigned long long bytes = pages * (unsigned long long)(sysconf(_SC_PAGESIZE)) + margin;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bytes)
        return false;
    limit.rlim_cur = rlim_t(bytes);
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Runs run() in a fresh process (the test program started again, up to this point of the test)
// under an address-space margin of margin bytes; the test fails unless run returns 0 without
// throwing and the process's error output matches the extended regular expression stderrPattern.
// run writes what it must show (a text naming its outcome) to stderr itself. A run that takes
// more than a minute is killed and fails.
template <class Run>
void ExpectUnderAddressLimit(size_t margin, const Run& run, const std::string& stderrPattern)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);  // a run that hangs fails, killed, instead of holding the test up
            if (!LimitAddressSpaceGrowth(margin)) {
                std::fputs("no address-space limit\n", stderr);
                std::_Exit(3);
            }
            int code = 4;
            try {
                code = run();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "exception: %s\n", e.what());
            } catch (...) {
                std::fputs("exception\n", stderr);
            }
            std::fflush(stderr);
            std::_Exit(code);
        },
        testing::ExitedWithCode(0), stderrPattern);
}

}  // namespace QOR::Test
