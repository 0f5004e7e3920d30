// Row bands: every row exactly once, whatever the thread cap; the cap and its environment
// variable; nested calls; the forced baseline of the vector kernels.
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
