#include "camera/HandOver.h"

#include <chrono>
#include <thread>

void SCamHandOver::SetTarget(QOR::CFltImg* frame)
{
    std::lock_guard<std::mutex> lock(mutex);
    target = frame;
}

bool SCamHandOver::Wait(QOR::CFltImg* frame, const std::atomic<bool>& stop, int timeoutMs)
{
    error = false;
    SetTarget(frame);
    request = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!request)
            return true;
        if (error || stop || std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SetTarget(nullptr);
    request = false;
    return false;
}
