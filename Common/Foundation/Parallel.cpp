#include "Foundation/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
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

int ProcessorCount()
{
    static const int n = std::max(1, int(std::thread::hardware_concurrency()));
    return n;
}

// One call of ForEachRowBand: its bands, taken in turn by the calling thread and the pool's
// threads that joined it.
struct SBandJob {
    const std::function<void(int, int)>* band = nullptr;
    int rows = 0, bands = 0;
    std::atomic<int> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    int helpers = 0;  // pool threads inside Run (guarded by the pool's lock)

    void Run()
    {
        t_inBand = true;
        try {
            for (int k = next++; k < bands; k = next++)
                (*band)(Bound(k), Bound(k + 1));
        } catch (...) {
            {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
            next = bands;  // the others stop after their current band
        }
        t_inBand = false;
    }
    int Bound(int k) const { return int((long long)rows * k / bands); }
};

// The threads that help the callers of ForEachRowBand, started when first needed and kept
// for the life of the process (waiting, they cost nothing). A call puts one ticket per helper
// it wants in the queue; an idle thread takes a ticket and joins that call's bands. The caller
// works its own bands meanwhile, withdraws the tickets nobody took and waits for the helpers
// that did, so a call never waits for a thread to start or for another call's work.
class CBandPool {
public:
    void Run(SBandJob& job, int helpers)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Threads beyond the processors never help; grow up to what this call asks. Threads
            // the system does not start leave the call fewer helpers (a later call tries again),
            // and so does a ticket that finds no memory: the caller's own thread works every
            // band nobody else takes.
            while (int(m_threads.size()) < helpers && StartThread())
                ;
            helpers = std::min(helpers, int(m_threads.size()));
            int queued = 0;
            try {
                for (; queued < helpers; ++queued)
                    m_tickets.push_back(&job);
            } catch (const std::bad_alloc&) {
            }
            helpers = queued;
        }
        if (helpers == 1)
            m_wake.notify_one();
        else if (helpers > 1)
            m_wake.notify_all();
        job.Run();
        std::unique_lock<std::mutex> lock(m_lock);
        m_tickets.erase(std::remove(m_tickets.begin(), m_tickets.end(), &job), m_tickets.end());
        m_done.wait(lock, [&] { return job.helpers == 0; });
    }

private:
    // One more thread in the pool (the caller holds the lock); false when none could be had.
    bool StartThread()
    {
        try {
            m_threads.reserve(m_threads.size() + 1);
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::thread thread;
        if (!TryStartThread(&thread, [this] { Work(); }))
            return false;
        m_threads.push_back(std::move(thread));
        return true;
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_tickets.empty(); });
            SBandJob* job = m_tickets.front();
            m_tickets.pop_front();
            ++job->helpers;
            lock.unlock();
            job->Run();
            lock.lock();
            if (--job->helpers == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    std::deque<SBandJob*> m_tickets;
    std::vector<std::thread> m_threads;
};

// Never destroyed: its threads wait until the process ends, and a call made while static
// objects are being torn down still finds it.
CBandPool& BandPool()
{
    static CBandPool* pool = new CBandPool;
    return *pool;
}

}  // namespace

int MaxThreads()
{
    int n = ProcessorCount();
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
    SBandJob job;
    job.band = &band;
    job.rows = rows;
    job.bands = std::min(4 * threads, std::max(1, rows / minRows));
    BandPool().Run(job, threads - 1);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

}  // namespace QOR
