#include "Foundation/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

namespace QOR {

namespace {

std::atomic<int> g_cap{0};
thread_local bool t_inBand = false;

int EnvironmentCap()
{
    static const int cap = [] {
        const char* text = std::getenv("WEXLO_THREADS");
        if (!text || !*text)
            return 0;
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        return (*end == '\0' && n >= 1) ? int(std::min(n, 1024L)) : 0;
    }();
    return cap;
}

}  // namespace

int MaxThreads()
{
    int n = std::max(1, int(std::thread::hardware_concurrency()));
    if (const int env = EnvironmentCap(); env > 0)
        n = std::min(n, env);
    if (const int cap = g_cap.load(std::memory_order_relaxed); cap > 0)
        n = std::min(n, cap);
    return n;
}

void SetMaxThreads(int n) { g_cap.store(std::max(n, 0), std::memory_order_relaxed); }

void ForEachRowBand(int rows, int minRows, const std::function<void(int, int)>& band)
{
    if (rows <= 0)
        return;
    minRows = std::max(minRows, 1);
    const int threads = t_inBand ? 1 : std::min(MaxThreads(), std::max(1, rows / minRows));
    if (threads <= 1) {
        band(0, rows);
        return;
    }
    // A few bands per thread, taken in turn by whichever thread is free: a thread the system
    // holds back delays the call by one band, not by a whole share.
    const int bands = std::min(4 * threads, std::max(1, rows / minRows));
    const auto bound = [&](int k) { return int((long long)rows * k / bands); };
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    std::vector<std::exception_ptr> failures{std::size_t(threads)};
    workers.reserve(std::size_t(threads - 1));
    const auto run = [&](int worker) {
        t_inBand = true;
        try {
            for (int k = next++; k < bands; k = next++)
                band(bound(k), bound(k + 1));
        } catch (...) {
            failures[std::size_t(worker)] = std::current_exception();
            next = bands;  // the others stop after their current band
        }
        t_inBand = false;
    };
    for (int k = 1; k < threads; ++k)
        workers.emplace_back(run, k);
    run(0);
    for (std::thread& t : workers)
        t.join();
    for (const std::exception_ptr& e : failures)
        if (e)
            std::rethrow_exception(e);
}

}  // namespace QOR
