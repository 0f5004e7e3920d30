#pragma once
// The hand-over record between a camera thread and a back-end whose SDK delivers frames on its
// own threads: the thread points the target at its frame and raises the request; the SDK's
// callback fills the target under the record's mutex and lowers the request, or raises the
// error flag when the frame cannot be used.
#include <atomic>
#include <mutex>

#include "Display/FltImg.h"

struct SCamHandOver {
    std::atomic<bool> request{false};
    std::atomic<bool> error{false};
    // Guards target and every write into it; a callback holds it while it delivers.
    std::mutex mutex;
    QOR::CFltImg* target = nullptr;

    // Sets the target (null: none), waiting for a delivery in progress to end.
    void SetTarget(QOR::CFltImg* frame);
    // Asks for one frame into frame and polls every 10 ms until it came (true), the error flag
    // rose, stop was set or timeoutMs passed (false; the target is then withdrawn).
    bool Wait(QOR::CFltImg* frame, const std::atomic<bool>& stop, int timeoutMs);
};
