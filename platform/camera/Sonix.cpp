/*
 * Takes raw RF frames from an ultrasound SDK and hands them over as float images. Enumeration does
 * more than list: it starts the probe system, which g_SonixProbeSystem records and without which
 * Start refuses. Start then finds the connector behind a list position, selects its probe and runs
 * imaging with GetRFData as callback. That callback fills whatever target m_HandOver holds and
 * withdraws it, so one target receives one frame. UnInitialize shuts the probe system down before
 * the library is closed.
 */
#include "camera/Sonix.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "Foundation/Report.h"
#include "camera/SdkLibrary.h"

namespace {

// The largest RF frame taken, in samples; a larger one is a faulty reply.
constexpr long long kSonixMaxSamples = 1LL << 26;
constexpr int kSonixEmptyProbe = 31;

using FSonixCallback = bool (*)(void*, const short*);
using FPortaActivateProbeConnector = bool (*)(int);
using FPortaGetParam = int (*)(const char*);
using FPortaGetProbeID = int (*)(int);
using FPortaGetProbeName = bool (*)(char*, int, int);
using FPortaInit = bool (*)(int, const char*, const char*, const char*, const char*, int, int, int, int, int);
using FPortaInitMode = bool (*)(int);
using FPortaRunImage = bool (*)();
using FPortaSelectProbe = bool (*)(int);
using FPortaSetDisplayDimensions = bool (*)(int, int, int);
using FPortaSetRawDataCallback = void (*)(FSonixCallback, void*);
using FPortaStopImage = bool (*)();
using FPortaShutdown = bool (*)();

// The entry points, in resolving order.
constexpr const char* kSonixEntryNames[] = {
    "portaActivateProbeConnector", "portaGetBwImage",  "portaGetDisplayDimensions", "portaGetParam",
    "portaGetProbeID",             "portaGetProbeName", "portaInit",                "portaInitMode",
    "portaRunImage",               "portaSelectProbe", "portaSetDisplayCallback",  "portaSetDisplayDimensions",
    "portaSetRawDataCallback",     "portaStopImage",   "portaShutdown"};
// Calls address the table by number, as in Fn<FPortaShutdown>(14) for the last name, so a new name
// in the middle shifts every later index.
constexpr size_t kSonixEntryCount = sizeof(kSonixEntryNames) / sizeof(kSonixEntryNames[0]);

using SSonixBinding = TSdkBinding<kSonixEntryCount>;

TSdkBindingHolder<SSonixBinding>& SonixHolder()
{
    // One binding serves all CSonix objects; it is created on first use.
    static TSdkBindingHolder<SSonixBinding> holder;
    return holder;
}

// Set once the probe system started; cleared only when the SDK is forgotten.
std::atomic<bool> g_SonixProbeSystem{false};

// The probe id on a connector, or -1 when it holds none.
int SonixProbeOn(const SSonixBinding* b, int connector)
{
    const int id = b->Fn<FPortaGetProbeID>(4)(connector);
    // Zero is a valid probe id, so callers must test for a negative result and not for zero.
    return id >= 0 && id != kSonixEmptyProbe ? id : -1;
}

}  // namespace

void CSonix::Initialize()
{
    std::lock_guard<std::mutex> lock(SonixHolder().mutex);
    SSonixBinding& b = SonixHolder().binding;
    if (b.lib.IsLoaded())
        return;
    if (!b.lib.Load(CamSdkLibraryName(6)))
        return;
    // When a name is missing, Bind closes the library again and IsBound keeps answering false.
    if (!b.lib.Bind(kSonixEntryNames, b.slots, kSonixEntryCount))
        QOR::ReportError("CSonix::Initialize", "GetProcAddress failed.");
}

void CSonix::UnInitialize()
{
    // The shutdown runs outside the binding lock: the SDK may wait there for a raw-data callback
    // that looks the binding up.
    FPortaShutdown shutdown = nullptr;
    {
        std::lock_guard<std::mutex> lock(SonixHolder().mutex);
        // Shutdown is fetched only if the probe system was started; otherwise there is nothing to
        // end.
        if (SonixHolder().binding.lib.IsLoaded() && g_SonixProbeSystem)
            shutdown = SonixHolder().binding.Fn<FPortaShutdown>(14);
    }
    // Must finish before Free below, because the function lives in the library being closed.
    if (shutdown)
        shutdown();
    std::lock_guard<std::mutex> lock(SonixHolder().mutex);
    SSonixBinding& b = SonixHolder().binding;
    // The probe system goes with the library that held it.
    g_SonixProbeSystem = false;
    for (void*& slot : b.slots)
        slot = nullptr;
    b.lib.Free();
}

bool CSonix::IsBound() { return SonixHolder().Bound() != nullptr; }

int CSonix::EnumerateCameras(std::vector<std::string>* names)
{
    const SSonixBinding* b = SonixHolder().Bound();
    if (!b)
        return 0;
    // The probe system is started once and later enumerations reuse it. A failed start leaves the
    // flag false, so the next enumeration tries again.
    if (!g_SonixProbeSystem) {
        const std::string folder = kSonixSdkFolder;
        const std::string fw = folder + "porta/fw/", dat = folder + "porta/dat/";
        const std::string settings = folder + "settings/", luts = folder + "settings/LUTS/";
        if (!b->Fn<FPortaInit>(6)(0x4000000, fw.c_str(), dat.c_str(), settings.c_str(), luts.c_str(), 4, 3, 0, 0,
                                  64)) {
            QOR::ReportError("CSonix::EnumerateCameras", "pportaInit failed.");
            return 0;
        }
        g_SonixProbeSystem = true;
    }
    int count = 0;
    for (int connector = 0; connector < 3; ++connector) {
        const int id = SonixProbeOn(b, connector);
        if (id < 0)
            continue;
        // The SDK is told 64 of the 80 zeroed bytes, and strnlen stops at 64 even if no terminator
        // was written.
        char text[80] = {};
        b->Fn<FPortaGetProbeName>(5)(text, 64, id);
        // An occupied connector is listed even when its name comes back empty, since Start counts
        // occupied connectors to find the same entry.
        names->push_back(std::string(text, strnlen(text, 64)));
        ++count;
    }
    return count;
}

bool CSonix::Start(int n)
{
    Stop();
    const SSonixBinding* b = SonixHolder().Bound();
    if (!b || !g_SonixProbeSystem || n < 0)
        return false;
    int connector = -1, id = -1;
    // Repeats the enumeration's walk, advancing seen only on occupied connectors. With probes on 0
    // and 2, n = 1 passes 0, skips the empty 1 and picks connector 2. The connectors are read
    // afresh, so a probe moved since the listing changes what n means.
    for (int c = 0, seen = 0; c < 3 && connector < 0; ++c) {
        const int probe = SonixProbeOn(b, c);
        if (probe >= 0 && seen++ == n) {
            connector = c;
            id = probe;
        }
    }
    if (connector < 0)
        return false;
    // Selection goes by probe id, activation by connector number; the two must not be swapped.
    if (!b->Fn<FPortaSelectProbe>(9)(id)) {
        QOR::ReportError("CSonix::Start", "pportaSelectProbe failed.");
        return false;
    }
    if (!b->Fn<FPortaActivateProbeConnector>(0)(connector)) {
        QOR::ReportError("CSonix::Start", "pportaActivateProbeConnector failed.");
        return false;
    }
    if (!b->Fn<FPortaInitMode>(7)(0)) {
        QOR::ReportError("CSonix::Start", "pportaInitMode failed.");
        return false;
    }
    if (!b->Fn<FPortaSetDisplayDimensions>(11)(0, 500, 480)) {
        QOR::ReportError("CSonix::Start", "pportaSetDisplayDimensions failed.");
        return false;
    }
    // Registered before imaging runs so that the first frame already has a receiver. The SDK keeps
    // getting this object's address, so the object must not move or vanish while imaging runs.
    b->Fn<FPortaSetRawDataCallback>(12)(&CSonix::GetRFData, this);
    if (!b->Fn<FPortaRunImage>(8)()) {
        QOR::ReportError("CSonix::Start", "pportaRunImage failed.");
        return false;
    }
    // Set only after imaging started, so Stop does not halt a run that never began.
    m_bRunning = true;
    return true;
}

bool CSonix::GetRFData(void* context, const short* data)
{
    auto* self = static_cast<CSonix*>(context);
    // The binding is looked up before the hand-over mutex is taken, so the two locks are not held
    // together here.
    const SSonixBinding* b = SonixHolder().Bound();
    if (!self || !b)
        return false;
    SCamHandOver& h = self->m_HandOver;
    std::lock_guard<std::mutex> lock(h.mutex);
    // A target alone asks for a frame; without one the data is ignored and no error is raised.
    if (!h.target || !data)
        return false;
    // The image is half as wide as the reported sample count: 4160 gives 2080 columns. Both sides
    // are 64-bit so that their product cannot overflow before it is checked.
    const long long width = b->Fn<FPortaGetParam>(3)("porta-rfsamples") / 2;
    const long long height = b->Fn<FPortaGetParam>(3)("porta-rflines");
    if (width <= 0 || height <= 0) {
        QOR::ReportError("CSonix::GetRFData", "portaGetParam failed.");
        // The target stays set, so a later callback can try again.
        h.error = true;
        return false;
    }
    // The limit is 67108864 samples and is inclusive: 8192 x 8192 still passes.
    bool ok = width * height <= kSonixMaxSamples;
    if (ok) {
        try {
            // Alloc may throw, and the exception must not pass through the SDK's code that made
            // this call.
            h.target->Alloc(int(width), int(height));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        ok = ok && h.target->Width() == int(width) && h.target->Data();
    }
    if (!ok) {
        QOR::ReportError("CSonix::GetRFData", "Image and frame size error.");
        h.error = true;
        return false;
    }
    float* dst = h.target->Data();
    // The data arrives without a length, so the number of samples read rests entirely on the two
    // parameters above.
    const size_t count = size_t(width * height);
    for (size_t i = 0; i < count; ++i)
        dst[i] = float(data[i]);
    // The image is announced as changed and then released while the mutex is still held, so code
    // that takes the mutex sees either an open request or a finished frame.
    h.target->FloatDataChanged();
    h.target = nullptr;
    h.error = false;
    h.request = false;
    return true;
}

void CSonix::Stop()
{
    // After UnInitialize the flag is false, so an object stopped later makes no call into the
    // closed library.
    if (m_bRunning && g_SonixProbeSystem)
        if (const SSonixBinding* b = SonixHolder().Bound())
            b->Fn<FPortaStopImage>(13)();
    m_bRunning = false;
    // Done even when nothing was running, so no target outlasts Stop.
    m_HandOver.SetTarget(nullptr);
}
