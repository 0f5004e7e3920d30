#include "Display/FFTRecon.h"

#include "Filter/FftwPlanner.h"
#include "Foundation/Parallel.h"
#include "Image/ImgAssign.h"
#include "Image/ImgStatistics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace QOR {

namespace {

using Complex = std::complex<float>;

fftwf_complex* Fftw(std::vector<Complex>& buffer) { return reinterpret_cast<fftwf_complex*>(buffer.data()); }

// An array from FFTW's allocator, aligned as its vector code wants.
template <class T>
class CFftwArray {
public:
    explicit CFftwArray(std::size_t count) : m_data(static_cast<T*>(fftwf_malloc(count * sizeof(T))))
    {
        if (!m_data)
            throw std::bad_alloc();
    }
    ~CFftwArray() { fftwf_free(m_data); }
    CFftwArray(const CFftwArray&) = delete;
    CFftwArray& operator=(const CFftwArray&) = delete;
    T* Data() const { return m_data; }

private:
    T* m_data;
};

// FFTW's parallel loops, run on the row-band pool: it makes do with the threads the system
// starts, where FFTW's own pool would wait for ever for a worker that did not start.
void FftwParallelLoop(void* (*work)(char*), char* jobs, size_t jobSize, int count, void*)
{
    ForEachRowBand(count, 1, [&](int first, int last) {
        for (int k = first; k < last; ++k)
            work(jobs + jobSize * size_t(k));
    });
}

// The transforms planned so far, kept for the life of the process: a transform of a size seen
// before costs no planning, so it is planned by measuring (FFTW_MEASURE, bounded in time, or
// from the wisdom of an earlier session: Filter/FftwPlanner.h) on arrays of its own and then run
// on the caller's arrays through FFTW's new-array interface.
// FFTW's planner is not thread-safe: planning and destroying go through the lock every
// single-precision planner user shares (Filter/FftwPlanner.h), which also guards the cache;
// running a plan is safe from any thread. Transforms of a million samples or more run on up to
// MaxThreads() threads (part of the plan's key).
enum class EPlanKind { Forward2D, Backward2D, RowsForward, RowsBackward, RealForward2D, RealBackward2D };

struct SPlanKey {
    EPlanKind kind;
    int w, h, threads;
    bool operator==(const SPlanKey&) const = default;
};

class CPlanCache {
public:
    // The plan, or null when FFTW cannot make one. In-place complex transforms for the complex
    // kinds, out-of-place real input for RealForward2D and real output for RealBackward2D.
    std::shared_ptr<fftwf_plan_s> Get(const SPlanKey& key)
    {
        std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
        for (auto& [k, plan] : m_plans)
            if (k == key)
                return plan;
        static std::once_flag threadsReady;
        std::call_once(threadsReady, [] {
            fftwf_init_threads();
            fftwf_threads_set_callback(FftwParallelLoop, nullptr);
        });
        fftwf_plan_with_nthreads(key.threads);
        fftwf_set_timelimit(2.0);
        const std::size_t count = std::size_t(key.w) * std::size_t(key.h);
        fftwf_plan plan = nullptr;
        try {
            CFftwArray<fftwf_complex> data(count);
            int n = key.w;
            switch (key.kind) {
            case EPlanKind::Forward2D:
            case EPlanKind::Backward2D:
                plan = FftwfMeasuredPlan(0, [&](unsigned flags) {
                    return fftwf_plan_dft_2d(key.h, key.w, data.Data(), data.Data(),
                                             key.kind == EPlanKind::Forward2D ? FFTW_FORWARD : FFTW_BACKWARD, flags);
                });
                break;
            case EPlanKind::RowsForward:
            case EPlanKind::RowsBackward:
                plan = FftwfMeasuredPlan(0, [&](unsigned flags) {
                    return fftwf_plan_many_dft(1, &n, key.h, data.Data(), nullptr, 1, n, data.Data(), nullptr, 1, n,
                                               key.kind == EPlanKind::RowsForward ? FFTW_FORWARD : FFTW_BACKWARD,
                                               flags);
                });
                break;
            case EPlanKind::RealForward2D: {
                CFftwArray<float> real(count);
                plan = FftwfMeasuredPlan(FFTW_PRESERVE_INPUT, [&](unsigned flags) {
                    return fftwf_plan_dft_r2c_2d(key.h, key.w, real.Data(), data.Data(), flags);
                });
                break;
            }
            case EPlanKind::RealBackward2D: {
                CFftwArray<float> real(count);
                plan = FftwfMeasuredPlan(0, [&](unsigned flags) {
                    return fftwf_plan_dft_c2r_2d(key.h, key.w, data.Data(), real.Data(), flags);
                });
                break;
            }
            }
        } catch (const std::bad_alloc&) {
            plan = nullptr;
        }
        fftwf_plan_with_nthreads(1);
        if (!plan)
            return nullptr;
        // The deleter takes the planner's lock itself (it may run inside Get, when a plan is
        // dropped from a full cache).
        std::shared_ptr<fftwf_plan_s> kept(plan, [](fftwf_plan p) {
            std::lock_guard<std::recursive_mutex> destroyLock(FftwfPlannerLock());
            fftwf_destroy_plan(p);
        });
        if (m_plans.size() >= kCapacity)
            m_plans.erase(m_plans.begin());
        m_plans.emplace_back(key, kept);
        return kept;
    }

    // A plan made on the spot for arrays FFTW cannot run a kept plan on (other alignment).
    template <class Make>
    static void RunOnce(Make make)
    {
        fftwf_plan plan = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
            plan = make();
        }
        if (!plan)
            return;
        fftwf_execute(plan);
        std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
        fftwf_destroy_plan(plan);
    }

    void Clear()
    {
        std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
        m_plans.clear();
    }

    static CPlanCache& Instance()
    {
        static CPlanCache* cache = new CPlanCache;  // never destroyed: plans outlive static teardown
        return *cache;
    }

private:
    static constexpr std::size_t kCapacity = 24;
    std::vector<std::pair<SPlanKey, std::shared_ptr<fftwf_plan_s>>> m_plans;
};

int TransformThreads(std::size_t count) { return count >= (std::size_t(1) << 20) ? MaxThreads() : 1; }

// True when FFTW can run a kept plan (made on its own aligned arrays) on data.
bool KeptPlanFits(const void* data) { return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(data))) == 0; }

// Every row of a rows x n buffer transformed in place.
void TransformRows(fftwf_complex* data, int n, int rows, int sign)
{
    if (KeptPlanFits(data)) {
        const SPlanKey key{sign == FFTW_FORWARD ? EPlanKind::RowsForward : EPlanKind::RowsBackward, n, rows,
                           TransformThreads(std::size_t(n) * std::size_t(rows))};
        if (const auto plan = CPlanCache::Instance().Get(key)) {
            fftwf_execute_dft(plan.get(), data, data);
            return;
        }
    }
    CPlanCache::RunOnce([&] {
        return fftwf_plan_many_dft(1, &n, rows, data, nullptr, 1, n, data, nullptr, 1, n, sign, FFTW_ESTIMATE);
    });
}

void Transform2D(fftwf_complex* data, int w, int h, int sign)
{
    if (KeptPlanFits(data)) {
        const SPlanKey key{sign == FFTW_FORWARD ? EPlanKind::Forward2D : EPlanKind::Backward2D, w, h,
                           TransformThreads(std::size_t(w) * std::size_t(h))};
        if (const auto plan = CPlanCache::Instance().Get(key)) {
            fftwf_execute_dft(plan.get(), data, data);
            return;
        }
    }
    CPlanCache::RunOnce([&] { return fftwf_plan_dft_2d(h, w, data, data, sign, FFTW_ESTIMATE); });
}

CRect<int> Clip(const CRect<int>& r, int w, int h)
{
    CRect<int> c(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h));
    if (c.left > c.right)
        c.right = c.left;
    if (c.top > c.bottom)
        c.bottom = c.top;
    return c;
}

// Weight of frequency bin k >= 1 (folded distance d from bin 0) of an n-bin projection.
float FilterWeight(int filter, int d, int n, float g)
{
    switch (filter) {
    case 1:
        return float(d) * g;
    case 2:
        return float(std::sin(kPi * d / n) * n / kPi) * g;
    case 3:
        return float(double(0.46f) * std::cos(2.0 * kPi * d / n) + double(0.54f)) * float(d) * g;
    case 4:
        return float(0.5 * std::cos(2.0 * kPi * d / n) + 0.5) * float(d) * g;
    default:
        return g;
    }
}

}  // namespace

template <class TS, class TD>
void ImgFBP(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
            const double* angles, int filter)
{
    if (!src || !dst || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const CRect<int> sr = Clip(sroi, sw, sh), dr = Clip(droi, dw, dh);
    const int W = dr.right - dr.left, H = dr.bottom - dr.top;
    if (W <= 0 || H <= 0)
        return;
    ImgAssign<float>(dst, dw, dh, dr, 0.0f);
    const int N = sr.right - sr.left, P = sr.bottom - sr.top;
    if (N <= 0 || P <= 0 || !angles)
        return;

    std::vector<Complex> buffer(size_t(N) * size_t(P));
    for (int i = 0; i < P; ++i)
        for (int k = 0; k < N; ++k)
            buffer[size_t(i) * size_t(N) + size_t(k)] =
                Complex(float(src[size_t(sr.top + i) * size_t(sw) + size_t(sr.left + k)]), 0.0f);
    TransformRows(Fftw(buffer), N, P, FFTW_FORWARD);

    const float g = static_cast<float>(static_cast<double>(1.0f / static_cast<float>(N)) * kPi / P);
    std::vector<float> weight(static_cast<size_t>(N));
    weight[0] = float(1.0 / (double(N) * double(P)));
    for (int k = 1; k < N; ++k)
        weight[size_t(k)] = FilterWeight(filter, k < (N + 1) / 2 ? k : N - k, N, g);
    for (int i = 0; i < P; ++i)
        for (int k = 0; k < N; ++k)
            buffer[size_t(i) * size_t(N) + size_t(k)] *= weight[size_t(k)];
    TransformRows(Fftw(buffer), N, P, FFTW_BACKWARD);

    std::vector<float> q(static_cast<size_t>(N));
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, t0 = (N - 1) / 2.0, R = N / 2.0;
    const double tMax = N - 1;
    auto inside = [tMax](double t) { return t >= 0.0 && t < tMax; };
    for (int i = 0; i < P; ++i) {
        for (int k = 0; k < N; ++k)
            q[size_t(k)] = buffer[size_t(i) * size_t(N) + size_t(k)].real();
        const double c = std::cos(angles[i]), s = std::sin(angles[i]);
        for (int j = 0; j < H; ++j) {
            const double y = j - cy;
            if (std::fabs(y) > R)
                continue;
            const double L = std::sqrt(R * R - y * y);
            const int xl = std::max(0, int(std::trunc(cx - L + 1)));
            const int xr = std::min(W - 1, int(std::trunc(cx + L)));
            if (xl > xr)
                continue;
            auto tAt = [&](int x) { return (x - cx) * s + y * c + t0; };
            // The columns with 0 <= t < N - 1 form one run: narrow the chord from both ends.
            int a = xl, b = xr;
            if (s != 0.0) {
                const double lowX = cx + (0.0 - y * c - t0) / s, highX = cx + (tMax - y * c - t0) / s;
                const double from = std::min(lowX, highX), to = std::max(lowX, highX);
                if (from > a)
                    a = int(std::min(double(b) + 1.0, std::floor(from)));
                if (to < b)
                    b = int(std::max(double(a) - 1.0, std::ceil(to)));
            }
            while (a <= b && !inside(tAt(a)))
                ++a;
            while (b >= a && !inside(tAt(b)))
                --b;
            if (a > b)
                continue;
            TD* row = dst + size_t(dr.top + j) * size_t(dw) + size_t(dr.left);
            double t = tAt(a);
            for (int x = a; x <= b; ++x, t += s) {
                int k = int(std::trunc(t));
                k = std::clamp(k, 0, N - 2);  // the stepped t may drift past the run's exact ends
                row[x] += float(q[size_t(k)] * (k + 1 - t) + q[size_t(k + 1)] * (t - k));
            }
        }
    }
}

template <class T>
void DH_FarField(const T* holo, fftwf_complex* out, int w, int h, float dx, float lambda, float z)
{
    if (!holo || !out || w <= 0 || h <= 0 || dx * lambda * z == 0.0f)
        return;
    const float m = static_cast<float>(kPi * double(dx) * double(dx) / double(lambda * z));
    const float mean = ImgMean<float>(holo, w, h, CRect<int>(0, 0, w, h));
    const float xc = (w - 1) / 2.0f, yc = (h - 1) / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dxp = x - xc, dyp = y - yc;
            const float a = (dxp * dxp + dyp * dyp) * m;
            const float p = holo[size_t(y) * size_t(w) + size_t(x)] - mean;
            fftwf_complex& o = out[size_t(y) * size_t(w) + size_t(x)];
            o[0] = std::cos(a) * p;
            o[1] = std::sin(a) * p;
        }
    Transform2D(out, w, h, FFTW_BACKWARD);
}

template <class T>
void DH_NearField(const T* holo, fftwf_complex* out, int w, int h, float dx, float lambda, float z)
{
    if (!holo || !out || w <= 0 || h <= 0 || dx * lambda * z == 0.0f)
        return;
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i) {
        out[i][0] = float(holo[i]);
        out[i][1] = 0.0f;
    }
    Transform2D(out, w, h, FFTW_FORWARD);
    // Spatial frequency u / (w dx): (lambda f)^2 = lambda^2 u^2 / (dx^2 w^2).
    const float fx = lambda * lambda / (dx * dx * float(w) * float(w));
    const float fy = lambda * lambda / (dx * dx * float(h) * float(h));
    const float c = z * float(kPi) / lambda;
    for (int v = 0; v < h; ++v) {
        const int dv = v < (h + 1) / 2 ? v : h - v;
        for (int u = 0; u < w; ++u) {
            const int du = u < (w + 1) / 2 ? u : w - u;
            const float phi = (2.0f - fx * float(du) * float(du) - fy * float(dv) * float(dv)) * c;
            const float cs = std::cos(phi), sn = std::sin(phi);
            fftwf_complex& o = out[size_t(v) * size_t(w) + size_t(u)];
            const float re = o[0], im = o[1];
            o[0] = cs * re + sn * im;
            o[1] = cs * im - sn * re;
        }
    }
    Transform2D(out, w, h, FFTW_BACKWARD);
}

void FFT2D(const float* img, int w, int h, float* re, float* im)
{
    if (!img || !re || !im || w <= 0 || h <= 0)
        return;
    // The real input's half spectrum (columns 0 .. w/2); the other half is its mirror,
    // F(u, v) = conj F(w - u, h - v).
    const int hw = w / 2 + 1;
    const std::size_t count = std::size_t(w) * std::size_t(h);
    CFftwArray<fftwf_complex> half(std::size_t(hw) * std::size_t(h));
    std::unique_ptr<CFftwArray<float>> copy;
    const float* in = img;
    if (!KeptPlanFits(img)) {
        copy = std::make_unique<CFftwArray<float>>(count);
        std::memcpy(copy->Data(), img, count * sizeof(float));
        in = copy->Data();
    }
    const auto plan = CPlanCache::Instance().Get(SPlanKey{EPlanKind::RealForward2D, w, h, TransformThreads(count)});
    if (plan)
        fftwf_execute_dft_r2c(plan.get(), const_cast<float*>(in), half.Data());
    else
        CPlanCache::RunOnce([&] {
            return fftwf_plan_dft_r2c_2d(h, w, const_cast<float*>(in), half.Data(), FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
        });
    // Centred: output (j, i) is frequency column (j - w/2) mod w, row (i - h/2) mod h.
    const float scale = static_cast<float>(1.0 / std::sqrt(double(w) * double(h)));
    const fftwf_complex* spectrum = half.Data();
    ForEachRowBand(h, 16, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const int row = ((i - h / 2) % h + h) % h, mirror = (h - row) % h;
            const fftwf_complex* direct = spectrum + std::size_t(row) * std::size_t(hw);
            const fftwf_complex* mirrored = spectrum + std::size_t(mirror) * std::size_t(hw);
            float* outRe = re + std::size_t(i) * std::size_t(w);
            float* outIm = im + std::size_t(i) * std::size_t(w);
            for (int j = 0; j < w; ++j) {
                const int col = j < w / 2 ? j + (w - w / 2) : j - w / 2;
                if (col < hw) {
                    outRe[j] = direct[col][0] * scale;
                    outIm[j] = direct[col][1] * scale;
                } else {
                    outRe[j] = mirrored[w - col][0] * scale;
                    outIm[j] = -mirrored[w - col][1] * scale;
                }
            }
        }
    });
}

void IFFT2D(const float* re, const float* im, int w, int h, float* outRe, float* outIm)
{
    if (!re || !im || !outRe || !outIm || w <= 0 || h <= 0)
        return;
    // Natural layout: centred column j goes to column (j - w/2) mod w, which splits every row in
    // two runs; rows move the same way.
    CFftwArray<fftwf_complex> buffer(std::size_t(w) * std::size_t(h));
    fftwf_complex* data = buffer.Data();
    const int shift = w - w / 2;  // centred column 0 lands here
    ForEachRowBand(h, 16, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const int row = ((i - h / 2) % h + h) % h;
            const float* inRe = re + std::size_t(i) * std::size_t(w);
            const float* inIm = im + std::size_t(i) * std::size_t(w);
            fftwf_complex* out = data + std::size_t(row) * std::size_t(w);
            for (int j = 0; j < w; ++j) {
                const int col = j < w / 2 ? j + shift : j - w / 2;
                out[col][0] = inRe[j];
                out[col][1] = inIm[j];
            }
        }
    });
    Transform2D(data, w, h, FFTW_BACKWARD);
    const float scale = static_cast<float>(1.0 / std::sqrt(double(w) * double(h)));
    ForEachRowBand(h, 16, [&](int first, int last) {
        const std::size_t end = std::size_t(last) * std::size_t(w);
        for (std::size_t i = std::size_t(first) * std::size_t(w); i < end; ++i) {
            outRe[i] = data[i][0] * scale;
            outIm[i] = data[i][1] * scale;
        }
    });
}

void IFFT2DReal(const float* re, const float* im, int w, int h, float* out)
{
    if (!re || !im || !out || w <= 0 || h <= 0)
        return;
    // Natural row r, column c (c <= w/2) of the half spectrum is centred row (r + h/2) mod h,
    // column (c + w/2) mod w.
    const int hw = w / 2 + 1;
    const std::size_t count = std::size_t(w) * std::size_t(h);
    CFftwArray<fftwf_complex> half(std::size_t(hw) * std::size_t(h));
    ForEachRowBand(h, 16, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            const std::size_t row = std::size_t((r + h / 2) % h) * std::size_t(w);
            fftwf_complex* o = half.Data() + std::size_t(r) * std::size_t(hw);
            for (int c = 0; c < hw; ++c) {
                const std::size_t col = std::size_t((c + w / 2) % w);
                o[c][0] = re[row + col];
                o[c][1] = im[row + col];
            }
        }
    });
    std::unique_ptr<CFftwArray<float>> aligned;
    float* target = out;
    if (!KeptPlanFits(out)) {
        aligned = std::make_unique<CFftwArray<float>>(count);
        target = aligned->Data();
    }
    const auto plan = CPlanCache::Instance().Get(SPlanKey{EPlanKind::RealBackward2D, w, h, TransformThreads(count)});
    if (plan)
        fftwf_execute_dft_c2r(plan.get(), half.Data(), target);
    else
        CPlanCache::RunOnce([&] { return fftwf_plan_dft_c2r_2d(h, w, half.Data(), target, FFTW_ESTIMATE); });
    const float scale = static_cast<float>(1.0 / std::sqrt(double(w) * double(h)));
    ForEachRowBand(h, 16, [&](int first, int last) {
        const std::size_t end = std::size_t(last) * std::size_t(w);
        for (std::size_t k = std::size_t(first) * std::size_t(w); k < end; ++k)
            out[k] = target[k] * scale;
    });
}

void HilbertX(const float* img, int w, int h, float* re, float* im, float* mag)
{
    if (!img || !re || !im || !mag || w <= 0 || h <= 0)
        return;
    std::vector<Complex> buffer(size_t(w) * size_t(h));
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = Complex(img[i], 0.0f);
    TransformRows(Fftw(buffer), w, h, FFTW_FORWARD);
    const int half = (w + 1) / 2;
    for (int y = 0; y < h; ++y) {
        Complex* row = buffer.data() + size_t(y) * size_t(w);
        row[0] = 0.0f;
        for (int k = 1; k < half; ++k)
            row[k] *= 2.0f;
        for (int k = half; k < w; ++k)
            row[k] = 0.0f;
    }
    TransformRows(Fftw(buffer), w, h, FFTW_BACKWARD);
    for (size_t i = 0; i < buffer.size(); ++i) {
        const float r = buffer[i].real() / float(w), m = buffer[i].imag() / float(w);
        re[i] = r;
        im[i] = m;
        mag[i] = std::sqrt(r * r + m * m);
    }
}

template void ImgFBP<unsigned char, float>(const unsigned char*, int, int, const CRect<int>&, float*, int, int,
                                           const CRect<int>&, const double*, int);
template void ImgFBP<float, float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                   const double*, int);
template void DH_FarField<float>(const float*, fftwf_complex*, int, int, float, float, float);
template void DH_NearField<float>(const float*, fftwf_complex*, int, int, float, float, float);

void FFTForgetPlans()
{
    CPlanCache::Instance().Clear();
    FftwfForgetWisdom();
}

}  // namespace QOR
