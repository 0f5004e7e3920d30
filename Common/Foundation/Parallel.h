#pragma once
// Row bands on a few threads. Work split this way must give each row the same result whatever
// the band it falls in, so that the output does not depend on the thread count.
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace QOR {

// The most threads a call of ForEachRowBand may use: the processor count, capped by the
// environment variable WEXLO_THREADS (a whole number >= 1) and by SetMaxThreads.
int MaxThreads();

// Caps the threads at n (n >= 1); 0 lifts the cap set here (WEXLO_THREADS still holds).
void SetMaxThreads(int n);

// Calls band(first, last) over consecutive row ranges [first, last) covering [0, rows), each
// of at least minRows rows (but the one band of a short image), on up to MaxThreads() threads
// (a few bands per thread, each taken by the next free thread); returns when every band is
// done, or rethrows the first failure of a band. Calls made from inside a band run in the
// calling thread. The helping threads are started once and kept, so a call costs a wake-up,
// not a thread start; several threads may call at once. Helpers the system does not start are
// no failure: the bands are then shared by the threads there are, the caller's at least.
void ForEachRowBand(int rows, int minRows, const std::function<void(int, int)>& band);

// Starts a thread running body into *thread (which must not hold a running thread); false, and
// *thread left as it was, when the system does not start one (no room for its stack, a limit
// on threads) or memory for it runs out. The caller then does that work itself.
template <class Body>
bool TryStartThread(std::thread* thread, Body&& body)
{
    try {
        *thread = std::thread(std::forward<Body>(body));
        return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

}  // namespace QOR
