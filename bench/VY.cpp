// The VY window's computations that live in the program's library.
#include "VY/VYImportLogic.h"

#include <benchmark/benchmark.h>
#include <linux/videodev2.h>
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "../tests/VY/CamTestSupport.h"
#include "VY/CamMeasure.h"
#include "VY/CamThread.h"
#include "video/VideoCap.h"

namespace {

// A closed UV sphere of one million triangles.
std::vector<float> BenchSphere()
{
    const int nu = 1000, nv = 500;
    std::vector<float> t;
    t.reserve(size_t(nu) * nv * 18);
    auto at = [&](int i, int j, float* o) {
        const double th = M_PI * j / nv, ph = 2 * M_PI * i / nu;
        o[0] = float(std::sin(th) * std::cos(ph));
        o[1] = float(std::sin(th) * std::sin(ph));
        o[2] = float(std::cos(th));
    };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            float a[3], b[3], c[3], d[3];
            at(i, j, a);
            at(i + 1, j, b);
            at(i + 1, j + 1, c);
            at(i, j + 1, d);
            t.insert(t.end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
            t.insert(t.end(), {a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
        }
    return t;
}

// File > Import > Rasterize STL mesh with filling, longest side N.
void BM_RasterizeStl(benchmark::State& state)
{
    static const std::vector<float> sphere = BenchSphere();
    SStlRaster size;
    StlRasterSize(sphere, int(state.range(0)), &size);
    for (auto _ : state) {
        QOR::CImg3D<unsigned char> volume;
        RasterizeStl(sphere, size, true, &volume);
        benchmark::DoNotOptimize(volume.Ptr());
    }
}
BENCHMARK(BM_RasterizeStl)->Arg(256)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// One 1920 x 1080 camera buffer into the device picture and the frame's float plane, as the
// camera thread takes a frame: YUYV, NV12 and BGR24.
void BM_CamConvertFrame(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    const uint32_t format = uint32_t(state.range(0));
    const int stride = format == V4L2_PIX_FMT_BGR24 ? 3 * w : (format == V4L2_PIX_FMT_YUYV ? 2 * w : w);
    const size_t length = size_t(stride) * size_t(format == V4L2_PIX_FMT_NV12 ? h * 3 / 2 : h);
    std::vector<unsigned char> buffer(length);
    for (size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<unsigned char>((i * 7) ^ (i >> 9));
    QOR::SDispPicture picture;
    QOR::CFltImg frame;
    const bool toFrame = state.range(1) != 0;
    for (auto _ : state) {
        ConvertVideoFrame(buffer.data(), stride, length, w, h, format, &picture);
        if (toFrame)
            frame.SetwxImage(picture, true);
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(format == V4L2_PIX_FMT_YUYV ? "YUYV" : (format == V4L2_PIX_FMT_NV12 ? "NV12" : "BGR24")) +
                   (toFrame ? " picture and float plane" : " picture"));
}
BENCHMARK(BM_CamConvertFrame)
    ->ArgsProduct({{V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_BGR24}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A white w x h frame with dark squares of side s on a grid of pitch p from (x0, y0), edges
// blurred by a pixel.
std::vector<float> BenchSquares(int w, int h, int x0, int y0, int s, int p, int n)
{
    std::vector<float> frame(size_t(w) * size_t(h), 255.0f);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (int y = y0 + j * p; y < y0 + j * p + s && y < h; ++y)
                for (int x = x0 + i * p; x < x0 + i * p + s && x < w; ++x)
                    frame[size_t(y) * size_t(w) + size_t(x)] = 0.0f;
    return frame;
}

// Direct strain measurement of one 1080p frame (the square reaches into the outer quarters).
void BM_CamStrainFrame(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    const std::vector<float> frame = BenchSquares(w, h, 400, 200, 1100, 0, 1);
    std::vector<QOR::CPt2D<double>> edges;
    QOR::CLine2D<double> sides[4];
    double lengths[4];
    SDSMRecord record;
    for (auto _ : state) {
        if (DSMFrame(frame.data(), w, h, &edges, sides, lengths))
            record.DSM_TimeAve(lengths);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CamStrainFrame)->Unit(benchmark::kMillisecond);

// Black-square grid detection of one 640 x 480 frame (a 5 x 5 grid).
void BM_CamGridFrame(benchmark::State& state)
{
    const int w = 640, h = 480;
    const std::vector<float> frame = BenchSquares(w, h, 120, 60, 40, 80, 5);
    std::vector<float> work;
    std::vector<QOR::CPt2D<double>> points;
    std::vector<QOR::CLine2D<int>> lines;
    for (auto _ : state)
        CamDetectGrid(frame.data(), w, h, &work, &points, &lines);
    state.counters["points"] = double(points.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CamGridFrame)->Unit(benchmark::kMillisecond);

// The camera thread end to end with a fake 60 fps 1280 x 720 device, processing off: the
// measured rate and the time the GUI side spends per frame (taking the frame under the lock).
void BM_CamThreadRate(benchmark::State& state)
{
    wxInitializer init;
    auto bus = std::make_shared<SFakeCamBus>();
    bus->width = 1280;
    bus->height = 720;
    bus->fps = 60;
    CFakeCamInstall fake(bus);
    std::vector<std::string> names;
    CCamThread::EnumerateCaptureDevices(&names);
    // Events are kept in a queue of the sink's own: without an application object the toolkit
    // has no loop to hand them over.
    struct CSink : wxEvtHandler {
        std::mutex queueLock;
        std::vector<wxEvent*> queue;
        void QueueEvent(wxEvent* event) override
        {
            std::lock_guard<std::mutex> guard(queueLock);
            queue.push_back(event);
        }
        void Deliver()
        {
            std::vector<wxEvent*> events;
            {
                std::lock_guard<std::mutex> guard(queueLock);
                events.swap(queue);
            }
            for (wxEvent* event : events) {
                ProcessEvent(*event);
                delete event;
            }
        }
        wxCriticalSection lock;
        CCamThread* slot = nullptr;
        QOR::CFltImg image;
        int frames = 0;
        double guiSeconds = 0;
        void OnCamera(wxCommandEvent&)
        {
            const auto t0 = std::chrono::steady_clock::now();
            wxCriticalSectionLocker locker(lock);
            if (!slot)
                return;
            slot->CopyImage(&image);
            slot->SetImageReady(false);
            ++frames;
            guiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    } sink;
    sink.Bind(ID_CAMERA_EVENT, &CSink::OnCamera, &sink);
    std::atomic<bool> stop {false}, pause {false};
    double rate = 0, gui = 0;
    for (auto _ : state) {
        auto* thread = new CCamThread(nullptr, &sink.lock, &sink.slot, &sink, &stop, &pause, 0);
        thread->Create();
        sink.slot = thread;
        thread->Run();
        auto pump = [&](double seconds) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < end) {
                sink.Deliver();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        };
        pump(2.5);  // the interval settles
        const int f0 = sink.frames;
        const double g0 = sink.guiSeconds;
        const auto t0 = std::chrono::steady_clock::now();
        pump(3.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rate = (sink.frames - f0) / seconds;
        gui = (sink.guiSeconds - g0) * 1000.0 / std::max(1, sink.frames - f0);
        stop = true;
        for (;;) {
            {
                wxCriticalSectionLocker locker(sink.lock);
                if (!sink.slot)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sink.Deliver();
    }
    state.counters["fps"] = rate;
    state.counters["gui_ms_per_frame"] = gui;
}
BENCHMARK(BM_CamThreadRate)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
