#pragma once
// A fake system video device for the camera-thread and camera-window tests: it makes frames at
// a set rate and converts one into the thread's picture only when asked, as the V4L2 layer does.
// Delivered frame k is grey 20 + 3 x (k mod 70) everywhere, so a test knows every frame it gets,
// unless the bus holds a picture: then every frame is that picture, at its size.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VY/CamDevice.h"

struct SFakeCamBus {
    std::vector<std::string> names {"Fake camera"};
    std::atomic<int> width {64};
    std::atomic<int> height {48};
    std::atomic<int> fps {60};
    std::atomic<bool> startFails {false};
    std::atomic<bool> fail {false};       // the device vanishes
    std::atomic<int> delivered {0};       // frames converted so far
    std::atomic<int> started {0};
    std::atomic<int> running {0};
    QOR::SDispPicture picture;  // set before the device starts

    static unsigned char Grey(int k) { return static_cast<unsigned char>(20 + 3 * (k % 70)); }
};

// A picture of width x height grey levels (row by row) for the bus.
inline QOR::SDispPicture FakeCamGreyPicture(int width, int height, const std::vector<unsigned char>& grey)
{
    QOR::SDispPicture picture(width, height);
    for (size_t i = 0; i < grey.size() && 3 * i + 2 < picture.rgb.size(); ++i)
        std::fill_n(picture.rgb.begin() + std::ptrdiff_t(3 * i), 3, grey[i]);
    return picture;
}

class CFakeCamVideo : public ICamVideo {
public:
    explicit CFakeCamVideo(std::shared_ptr<SFakeCamBus> bus) : m_pBus(std::move(bus)) {}
    ~CFakeCamVideo() override { Stop(); }
    bool Start(int indexInKind) override
    {
        if (m_pBus->startFails || indexInKind < 0 || indexInKind >= int(m_pBus->names.size()))
            return false;
        ++m_pBus->started;
        ++m_pBus->running;
        m_bQuit = false;
        m_Thread = std::thread([this] { Produce(); });
        return true;
    }
    void Stop() override
    {
        m_bQuit = true;
        if (m_Thread.joinable()) {
            m_Thread.join();
            --m_pBus->running;
        }
    }
    void SetTarget(QOR::SDispPicture* target) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_pTarget = target;
    }
    std::atomic<bool>& Request() override { return m_bRequest; }
    std::atomic<bool>& Error() override { return m_bError; }

private:
    void Produce()
    {
        auto next = std::chrono::steady_clock::now();
        while (!m_bQuit) {
            next += std::chrono::microseconds(1000000 / std::max(1, m_pBus->fps.load()));
            std::this_thread::sleep_until(next);
            if (m_pBus->fail) {
                m_bError = true;
                return;
            }
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_pTarget || !m_bRequest)
                continue;
            if (m_pBus->picture.IsOk()) {
                *m_pTarget = m_pBus->picture;
                ++m_pBus->delivered;
                m_pTarget = nullptr;
                m_bRequest = false;
                continue;
            }
            const int w = m_pBus->width, h = m_pBus->height;
            if (m_pTarget->width != w || m_pTarget->height != h)
                *m_pTarget = QOR::SDispPicture(w, h);
            std::fill(m_pTarget->rgb.begin(), m_pTarget->rgb.end(), SFakeCamBus::Grey(m_pBus->delivered));
            ++m_pBus->delivered;
            m_pTarget = nullptr;
            m_bRequest = false;
        }
    }

    std::shared_ptr<SFakeCamBus> m_pBus;
    std::thread m_Thread;
    std::atomic<bool> m_bQuit {false};
    std::atomic<bool> m_bRequest {false};
    std::atomic<bool> m_bError {false};
    std::mutex m_Mutex;
    QOR::SDispPicture* m_pTarget = nullptr;
};

// Puts the fake in place of the system video capture for its lifetime.
class CFakeCamInstall {
public:
    explicit CFakeCamInstall(std::shared_ptr<SFakeCamBus> bus = std::make_shared<SFakeCamBus>()) : m_pBus(bus)
    {
        m_Old = SetCamVideo({[bus](std::vector<std::string>* names) {
                                 names->insert(names->end(), bus->names.begin(), bus->names.end());
                                 return int(bus->names.size());
                             },
                             [bus] { return std::unique_ptr<ICamVideo>(new CFakeCamVideo(bus)); }});
    }
    ~CFakeCamInstall() { SetCamVideo(m_Old); }
    SFakeCamBus& Bus() { return *m_pBus; }

private:
    std::shared_ptr<SFakeCamBus> m_pBus;
    SCamVideoKind m_Old;
};
