// Row bands: every row exactly once, whatever the thread cap; the cap and its environment
// variable; nested calls; helpers the system does not start; the forced baseline of the vector
// kernels.
#include "Foundation/AddressLimit.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace QOR;

namespace {

struct ThreadCap {
    explicit ThreadCap(int n) { SetMaxThreads(n); }
    ~ThreadCap() { SetMaxThreads(0); }
};

}  // namespace

TEST(Parallel, BandsCoverEveryRowOnce)
{
    const struct {
        int rows, minRows, cap;
    } cases[] = {{0, 1, 4}, {1, 1, 4}, {7, 1, 3}, {100, 16, 8}, {100, 200, 8}, {1000, 1, 1}, {37, 2, 5}};
    for (const auto& c : cases) {
        ThreadCap cap(c.cap);
        std::vector<std::atomic<int>> hits(std::size_t(c.rows));
        std::mutex m;
        int bands = 0;
        ForEachRowBand(c.rows, c.minRows, [&](int first, int last) {
            ASSERT_LE(0, first);
            ASSERT_LT(first, last);
            ASSERT_LE(last, c.rows);
            for (int r = first; r < last; ++r)
                ++hits[std::size_t(r)];
            std::lock_guard<std::mutex> lock(m);
            ++bands;
        });
        for (int r = 0; r < c.rows; ++r)
            EXPECT_EQ(hits[std::size_t(r)], 1) << "rows " << c.rows << " row " << r;
        EXPECT_LE(bands, 4 * std::max(1, c.cap));
        if (c.rows > 0 && c.rows / c.minRows <= 1) {
            EXPECT_EQ(bands, 1);
        }
    }
}

TEST(Parallel, CapAndNestedCalls)
{
    ThreadCap cap(3);
    EXPECT_LE(MaxThreads(), 3);
    EXPECT_GE(MaxThreads(), 1);
    SetMaxThreads(1);
    EXPECT_EQ(MaxThreads(), 1);
    SetMaxThreads(4);
    std::atomic<int> inner{0};
    ForEachRowBand(64, 1, [&](int first, int last) {
        int calls = 0;
        ForEachRowBand(last - first, 1, [&](int a, int b) {
            ++calls;
            inner += b - a;
        });
        EXPECT_EQ(calls, 1);  // inside a band: one band in the calling thread
    });
    EXPECT_EQ(inner, 64);
}

TEST(Parallel, ExceptionOfABandReachesTheCaller)
{
    ThreadCap cap(4);
    EXPECT_THROW(ForEachRowBand(64, 1,
                                [](int first, int) {
                                    if (first > 0)
                                        throw std::runtime_error("band");
                                }),
                 std::runtime_error);
}

// Helpers the system does not start are no failure: with no room left for a thread's stack, or
// for two stacks only, every row is still done once, on the threads that did start (the caller's
// at least). The same holds for a thread of one's own through TryStartThread.
TEST(Parallel, BandsRunOnTheThreadsThatStart)
{
    if (QOR::Test::kFailuresEndTheProcess)
        GTEST_SKIP() << "the sanitizer runtime ends the process when a thread cannot start";
    if (MaxThreads() < 4)
        GTEST_SKIP() << "fewer than four threads to start";
    pthread_attr_t attr;
    size_t stack = 0;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_getstacksize(&attr, &stack), 0);
    pthread_attr_destroy(&attr);
    const struct {
        size_t margin;
        const char* pattern;
    } cases[] = {
        {size_t(1) << 20, "^every row once on 1 thread\nno thread of its own\n$"},
        {2 * stack + stack / 2, "^every row once on [123] threads?\n(no )?thread of its own\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.margin);
        QOR::Test::ExpectUnderAddressLimit(
            c.margin,
            [] {
                // Bands long enough for every started helper to join in.
                std::vector<int> hits(64, 0);
                std::mutex lock;
                std::vector<std::thread::id> threads;
                ForEachRowBand(int(hits.size()), 1, [&](int first, int last) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    for (int r = first; r < last; ++r)
                        ++hits[std::size_t(r)];
                    std::lock_guard<std::mutex> guard(lock);
                    if (std::find(threads.begin(), threads.end(), std::this_thread::get_id()) == threads.end())
                        threads.push_back(std::this_thread::get_id());
                });
                const bool once = std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; });
                std::fprintf(stderr, "%s on %zu thread%s\n", once ? "every row once" : "rows missed", threads.size(),
                             threads.size() == 1 ? "" : "s");
                std::thread own;
                bool ran = false;
                if (TryStartThread(&own, [&ran] { ran = true; })) {
                    own.join();
                    std::fputs(ran ? "thread of its own\n" : "thread of its own did not run\n", stderr);
                } else {
                    std::fputs(own.joinable() ? "a thread left behind\n" : "no thread of its own\n", stderr);
                }
                return once ? 0 : 1;
            },
            c.pattern);
    }
}

TEST(Simd, BaselineCanBeForced)
{
    ForceSimdBaseline(true);
    EXPECT_FALSE(UseAvx2());
    ForceSimdBaseline(false);
#if QOR_HAVE_AVX2_CLONES
    EXPECT_EQ(UseAvx2(), bool(__builtin_cpu_supports("avx2")));
#endif
}

// The helping threads are kept from call to call (a short call does not start threads of its
// own), and callers on several threads at once each get all their rows, with failures kept
// to their own call.
TEST(Parallel, PoolThreadsAreKeptAndSharedByConcurrentCallers)
{
    ThreadCap cap(4);
    // Each thread that runs a band for the first time counts itself once.
    static thread_local bool t_parallelTestCounted = false;
    std::atomic<int> threadsSeen{0};
    for (int call = 0; call < 200; ++call) {
        ForEachRowBand(64, 1, [&](int, int) {
            if (!t_parallelTestCounted) {
                t_parallelTestCounted = true;
                ++threadsSeen;
            }
        });
    }
    EXPECT_LE(threadsSeen, std::max(4, int(std::thread::hardware_concurrency())));

    std::atomic<long long> total{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c) {
        callers.emplace_back([&, c] {
            for (int call = 0; call < 50; ++call) {
                std::vector<int> hits(std::size_t(97 + c));
                ForEachRowBand(int(hits.size()), 1, [&](int first, int last) {
                    for (int r = first; r < last; ++r)
                        ++hits[std::size_t(r)];
                });
                for (int h : hits)
                    total += h;
                try {
                    ForEachRowBand(40, 1, [&](int first, int) {
                        if (first == 0 && c % 2 == 0)
                            throw std::runtime_error("band");
                    });
                } catch (const std::runtime_error&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(total, 50LL * (97 + 98 + 99 + 100));
    EXPECT_EQ(failures, 2 * 50);
}
