#include "Display/FFTRecon.h"

#include "Filter/FftwPlanner.h"
#include "Foundation/AddressLimit.h"
#include "Foundation/Parallel.h"
#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <cmath>
#include <complex>
#include <mutex>
#include <random>
#include <string>
#include <vector>

using namespace QOR;

TEST(FFTRecon, CentredTransformPair)
{
    // A constant c puts c * sqrt(w h) at (w/2, h/2) and nothing elsewhere.
    const int w = 5, h = 4;
    std::vector<float> flat(w * h, 2.0f), re(w * h), im(w * h);
    FFT2D(flat.data(), w, h, re.data(), im.data());
    for (int i = 0; i < w * h; ++i) {
        const float expected = i == (h / 2) * w + 2 ? 2.0f * std::sqrt(20.0f) : 0.0f;
        EXPECT_NEAR(re[size_t(i)], expected, 1e-5) << i;
        EXPECT_NEAR(im[size_t(i)], 0.0f, 1e-5) << i;
    }
    // The inverse of the transform gives the image back, odd and even sizes alike.
    for (int size : {6, 7}) {
        const int ww = size, hh = size - 1;
        std::mt19937 random(size);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        std::vector<float> img(size_t(ww * hh)), fr(img.size()), fi(img.size()), br(img.size()), bi(img.size());
        for (float& v : img)
            v = value(random);
        FFT2D(img.data(), ww, hh, fr.data(), fi.data());
        IFFT2D(fr.data(), fi.data(), ww, hh, br.data(), bi.data());
        for (size_t i = 0; i < img.size(); ++i) {
            EXPECT_NEAR(br[i], img[i], 1e-4) << size << " " << i;
            EXPECT_NEAR(bi[i], 0.0f, 1e-4) << size << " " << i;
        }
    }
}

TEST(FFTRecon, RealInverseOfARealImagesSpectrum)
{
    // Odd and even sizes, and rows enough for several bands; a pointwise product
    // of two real images' spectra stays conjugate-symmetric.
    for (const auto& [ww, hh] : {std::pair{6, 5}, std::pair{7, 9}, std::pair{64, 41}}) {
        std::mt19937 random(ww);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        const size_t n = size_t(ww) * hh;
        std::vector<float> a(n), b(n), ar(n), ai(n), br(n), bi(n), pr(n), pi(n), full(n), fullIm(n), real(n + 1);
        for (size_t i = 0; i < n; ++i)
            a[i] = value(random), b[i] = value(random);
        FFT2D(a.data(), ww, hh, ar.data(), ai.data());
        FFT2D(b.data(), ww, hh, br.data(), bi.data());
        for (size_t i = 0; i < n; ++i) {
            pr[i] = ar[i] * br[i] - ai[i] * bi[i];
            pi[i] = ar[i] * bi[i] + ai[i] * br[i];
        }
        IFFT2D(pr.data(), pi.data(), ww, hh, full.data(), fullIm.data());
        // An output that FFTW's kept plans cannot run on (off by one float) takes the other road.
        for (float* out : {real.data(), real.data() + 1}) {
            IFFT2DReal(pr.data(), pi.data(), ww, hh, out);
            float peak = 0;
            for (size_t i = 0; i < n; ++i)
                peak = std::max(peak, std::fabs(full[i]));
            for (size_t i = 0; i < n; ++i)
                ASSERT_NEAR(out[i], full[i], peak * 1e-5f) << ww << " " << i;
        }
        IFFT2DReal(ar.data(), ai.data(), ww, hh, real.data());
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR(real[i], a[i], 1e-3) << ww << " " << i;
    }
}

TEST(FFTRecon, HilbertTransformOfRows)
{
    const int w = 16, h = 2;
    std::vector<float> img(w * h), re(w * h), im(w * h), mag(w * h);
    for (int x = 0; x < w; ++x) {
        img[size_t(x)] = std::cos(2 * 3.14159265f * 3 * x / w);
        img[size_t(w + x)] = 5.0f;  // a constant row
    }
    HilbertX(img.data(), w, h, re.data(), im.data(), mag.data());
    for (int x = 0; x < w; ++x) {
        EXPECT_NEAR(re[size_t(x)], std::cos(2 * 3.14159265 * 3 * x / w), 1e-5);
        EXPECT_NEAR(im[size_t(x)], std::sin(2 * 3.14159265 * 3 * x / w), 1e-5);
        EXPECT_NEAR(mag[size_t(x)], 1.0f, 1e-5);
        EXPECT_NEAR(re[size_t(w + x)], 0.0f, 1e-5);
        EXPECT_NEAR(mag[size_t(w + x)], 0.0f, 1e-5);
    }
}

TEST(FFTRecon, BackProjectionOfADiscPhantom)
{
    // A centred disc of radius r projects to 2 sqrt(r^2 - (t - t0)^2) at every angle.
    const int N = 64, P = 90;
    const double r = 20.0, t0 = (N - 1) / 2.0;
    std::vector<float> sinogram(size_t(N * P));
    std::vector<double> angles(P);
    for (int i = 0; i < P; ++i) {
        angles[size_t(i)] = i * 3.14159265358979 / P;
        for (int k = 0; k < N; ++k) {
            const double d = k - t0;
            sinogram[size_t(i * N + k)] = d * d < r * r ? float(2 * std::sqrt(r * r - d * d)) : 0.0f;
        }
    }
    const int W = 80;  // larger than N: the ring beyond N/2 stays 0
    std::vector<float> slice(size_t(W * W), 7.0f);
    ImgFBP<float, float>(sinogram.data(), N, P, CRect<int>(0, 0, N, P), slice.data(), W, W, CRect<int>(0, 0, W, W),
                         angles.data(), 1);
    const double c = (W - 1) / 2.0;
    double inside = 0, outside = 0;
    int nIn = 0, nOut = 0;
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x) {
            const double d = std::hypot(x - c, y - c);
            const float v = slice[size_t(y * W + x)];
            if (d > N / 2.0 + 0.5) {
                ASSERT_EQ(v, 0.0f) << x << " " << y;
            } else if (d < r - 3) {
                inside += v;
                ++nIn;
            } else if (d > r + 3 && d < N / 2.0 - 3) {
                outside += std::fabs(v);
                ++nOut;
            }
        }
    // The weights give the density times N: the disc stands out flat and clear of the
    // surroundings, whatever the scale.
    const double level = inside / nIn;
    EXPECT_NEAR(level / N, 1.0, 0.2);
    EXPECT_LT(outside / nOut, 0.1 * level);
    double spread = 0;
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x)
            if (std::hypot(x - c, y - c) < r - 3)
                spread = std::max(spread, std::fabs(slice[size_t(y * W + x)] - level));
    EXPECT_LT(spread, 0.1 * level);

    // Without a filter every non-zero bin has the same weight, whatever number names "none".
    std::vector<float> none0(size_t(W * W)), none7(size_t(W * W));
    ImgFBP<float, float>(sinogram.data(), N, P, CRect<int>(0, 0, N, P), none0.data(), W, W, CRect<int>(0, 0, W, W),
                         angles.data(), 0);
    ImgFBP<float, float>(sinogram.data(), N, P, CRect<int>(0, 0, N, P), none7.data(), W, W, CRect<int>(0, 0, W, W),
                         angles.data(), 7);
    EXPECT_EQ(none0, none7);
    // The windowed filters keep the disc's level near 1 too.
    for (int filter : {2, 3, 4}) {
        std::vector<float> out(size_t(W * W));
        ImgFBP<float, float>(sinogram.data(), N, P, CRect<int>(0, 0, N, P), out.data(), W, W,
                             CRect<int>(0, 0, W, W), angles.data(), filter);
        EXPECT_NEAR(out[size_t(40 * W + 40)] / slice[size_t(40 * W + 40)], 1.0, 0.1) << filter;
    }
}

TEST(FFTRecon, BackProjectionEdgeCases)
{
    // One projection at angle 0: each row inside the disc holds one value, the filtered
    // projection at t = y + t0; the angles pi and 2 pi (sine not exactly 0) finish as well.
    const int N = 8;
    std::vector<float> projection = {0, 1, 2, 3, 4, 5, 6, 7};
    for (double angle : {0.0, 3.14159265358979, 2 * 3.14159265358979}) {
        std::vector<float> slice(64, -1.0f);
        ImgFBP<float, float>(projection.data(), N, 1, CRect<int>(0, 0, N, 1), slice.data(), 8, 8,
                             CRect<int>(0, 0, 8, 8), &angle, 1);
        if (angle == 0.0) {
            // Row j holds one value along its chord of the disc of radius N/2, 0 elsewhere.
            for (int y = 0; y < 8; ++y) {
                const double dy = y - 3.5, L = std::sqrt(16 - dy * dy);
                const int xl = std::max(0, int(3.5 - L + 1)), xr = std::min(7, int(3.5 + L));
                const bool reached = dy + 3.5 < 7;  // t = y + t0 must stay below N - 1
                const float value = slice[size_t(y * 8 + xl)];
                EXPECT_EQ(value != 0.0f, reached) << y;
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(slice[size_t(y * 8 + x)], x >= xl && x <= xr ? value : 0.0f) << x << " " << y;
            }
        }
        for (float v : slice)
            EXPECT_TRUE(std::isfinite(v));
    }
    // A sinogram one column wide reaches no pixel.
    std::vector<unsigned char> narrow(5, 200);
    std::vector<double> angles = {0, 0.5, 1, 1.5, 2};
    std::vector<float> slice(16, 3.0f);
    ImgFBP<unsigned char, float>(narrow.data(), 1, 5, CRect<int>(0, 0, 1, 5), slice.data(), 4, 4,
                                 CRect<int>(0, 0, 4, 4), angles.data(), 1);
    for (float v : slice)
        EXPECT_EQ(v, 0.0f);
}

TEST(FFTRecon, NearFieldHologramFocusesAPointAtItsDistance)
{
    // In-line hologram of a point 10 mm behind the sensor (lengths in micrometres).
    const int n = 128;
    const float dx = 5.0f, lambda = 0.633f, z0 = 10000.0f;
    const double k = 2 * 3.14159265358979 / lambda;
    std::vector<float> holo(size_t(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double px = (x - n / 2) * dx, py = (y - n / 2) * dx;
            const double r = std::sqrt(px * px + py * py + double(z0) * z0);
            holo[size_t(y * n + x)] = float(1.0 + 0.01 + 0.2 * std::cos(k * (r - z0)));
        }
    std::vector<fftwf_complex> field(size_t(n * n));
    auto peakRatio = [&](float z) {
        DH_NearField<float>(holo.data(), field.data(), n, n, dx, lambda, z);
        std::vector<double> intensity(size_t(n * n));
        for (size_t i = 0; i < intensity.size(); ++i)
            intensity[i] = double(field[i][0]) * field[i][0] + double(field[i][1]) * field[i][1];
        const double centre = intensity[size_t(n / 2 * n + n / 2)];
        std::nth_element(intensity.begin(), intensity.begin() + intensity.size() / 2, intensity.end());
        return centre / intensity[intensity.size() / 2];
    };
    const double focused = peakRatio(z0);
    EXPECT_GT(focused, 20.0);
    EXPECT_GT(focused, 4 * peakRatio(z0 / 4));
    EXPECT_GT(focused, 4 * peakRatio(z0 * 2));

    // No distance, pixel size or wavelength: the output is left alone.
    fftwf_complex untouched[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    std::vector<float> small(4, 1.0f);
    DH_NearField<float>(small.data(), untouched, 2, 2, dx, lambda, 0.0f);
    DH_FarField<float>(small.data(), untouched, 2, 2, 0.0f, lambda, z0);
    EXPECT_EQ(untouched[3][1], 8.0f);
}

TEST(FFTRecon, FarFieldOfAnImpulseHasAFlatMagnitude)
{
    const int n = 16;
    std::vector<float> holo(size_t(n * n), 0.0f);
    holo[size_t(5 * n + 7)] = float(n * n);  // the mean is 1
    std::vector<fftwf_complex> field(size_t(n * n));
    DH_FarField<float>(holo.data(), field.data(), n, n, 5.0f, 0.633f, 1000.0f);
    // The impulse dominates: every output bin has magnitude |impulse - mean| plus the chirped
    // mean's contribution, which sums to at most n * n.
    double sum = 0;
    for (const fftwf_complex& c : field)
        sum += std::hypot(c[0], c[1]);
    EXPECT_NEAR(sum / (n * n), n * n - 1.0, n * n * 0.2);
    // A constant hologram has nothing left once its mean is removed.
    std::vector<float> flat(size_t(n * n), 3.0f);
    DH_FarField<float>(flat.data(), field.data(), n, n, 5.0f, 0.633f, 1000.0f);
    for (const fftwf_complex& c : field)
        EXPECT_NEAR(std::hypot(c[0], c[1]), 0.0, 1e-3);
}

// FFTW's threads as this library sets them up (at its first plan): a transform on several
// threads where the system starts only some of them, or none, still transforms every row.
// (FFTW's own threads would leave it waiting for ever.) The transform is planned by estimate:
// measuring a million samples would take seconds.
TEST(FFTRecon, LargeTransformRunsOnTheThreadsThatStart)
{
    if (QOR::Test::kFailuresEndTheProcess)
        GTEST_SKIP() << "the sanitizer runtime ends the process when a thread cannot start";
    if (MaxThreads() < 2)
        GTEST_SKIP() << "one thread only";
    std::vector<float> tiny(4, 1.0f), tinyRe(4), tinyIm(4);
    FFT2D(tiny.data(), 2, 2, tinyRe.data(), tinyIm.data());
    const int n = 1024, rows = 1024;
    for (size_t margin : {size_t(8) << 20, size_t(40) << 20}) {
        SCOPED_TRACE(margin);
        // Row y is the wave of frequency y mod n: its transform is n at that bin, 0 elsewhere.
        std::vector<std::complex<float>> data(size_t(n) * rows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < n; ++x)
                data[size_t(y) * n + x] = std::polar(1.0f, float(2 * M_PI * double((y * x) % n) / n));
        QOR::Test::ExpectUnderAddressLimit(
            margin,
            [&] {
                auto* io = reinterpret_cast<fftwf_complex*>(data.data());
                fftwf_plan plan = nullptr;
                {
                    std::lock_guard<std::recursive_mutex> lock(FftwfPlannerLock());
                    fftwf_plan_with_nthreads(MaxThreads());
                    plan = fftwf_plan_many_dft(1, &n, rows, io, nullptr, 1, n, io, nullptr, 1, n, FFTW_FORWARD,
                                               FFTW_ESTIMATE);
                    fftwf_plan_with_nthreads(1);
                }
                if (!plan) {
                    std::fputs("no plan\n", stderr);
                    return 1;
                }
                fftwf_execute(plan);
                double worst = 0;
                for (int y = 0; y < rows; ++y)
                    for (int u = 0; u < n; ++u)
                        worst = std::max(worst, double(std::abs(data[size_t(y) * n + u] -
                                                                std::complex<float>(u == y % n ? float(n) : 0.0f))));
                std::fputs(worst < 0.05 ? "every row transformed\n" : "wrong transform\n", stderr);
                return 0;
            },
            "^every row transformed\n$");
    }
}

// The centred transform against the direct sums in double precision, odd and even sizes and
// single rows and columns; calls from several threads at once (one kept plan per size) give
// the same bits as a call alone.
TEST(FFTRecon, CentredTransformAgainstDirectSums)
{
    const int sizes[][2] = {{1, 1}, {7, 1}, {1, 6}, {8, 3}, {9, 10}, {16, 16}, {15, 4}};
    std::mt19937 random(33);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<float> img(size_t(w * h)), re(img.size()), im(img.size());
        for (float& v : img)
            v = value(random);
        FFT2D(img.data(), w, h, re.data(), im.data());
        const double scale = 1.0 / std::sqrt(double(w) * h);
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) {
                const int u = ((j - w / 2) % w + w) % w, v = ((i - h / 2) % h + h) % h;
                double sr = 0, si = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const double a = -2 * 3.14159265358979323846 * (double(u) * x / w + double(v) * y / h);
                        sr += img[size_t(y * w + x)] * std::cos(a);
                        si += img[size_t(y * w + x)] * std::sin(a);
                    }
                EXPECT_NEAR(re[size_t(i * w + j)], sr * scale, 1e-3) << w << "x" << h << " " << j << "," << i;
                EXPECT_NEAR(im[size_t(i * w + j)], si * scale, 1e-3) << w << "x" << h << " " << j << "," << i;
            }
    }

    const int w = 48, h = 40;
    std::vector<float> img(size_t(w * h)), re(img.size()), im(img.size());
    for (float& v : img)
        v = value(random);
    FFT2D(img.data(), w, h, re.data(), im.data());
    std::vector<std::vector<float>> res(4, std::vector<float>(img.size())), ims = res;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < res.size(); ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k)
                FFT2D(img.data(), w, h, res[t].data(), ims[t].data());
        });
    for (std::thread& t : threads)
        t.join();
    for (size_t t = 0; t < res.size(); ++t) {
        EXPECT_EQ(0, std::memcmp(res[t].data(), re.data(), re.size() * sizeof(float))) << t;
        EXPECT_EQ(0, std::memcmp(ims[t].data(), im.data(), im.size() * sizeof(float))) << t;
    }
}

// A session that finds the earlier session's wisdom in the cache folder (here a temporary one)
// plans every size from it: the transforms run the plans measured then and give the same bits.
TEST(FFTRecon, WisdomOfAnEarlierSessionGivesTheSameBits)
{
    QOR::Test::TempFolder folder("wexlo-fft-session");
    ASSERT_TRUE(folder.Ok());
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::string keptCache = oldCache ? oldCache : "";
    setenv("XDG_CACHE_HOME", folder.path.c_str(), 1);
    FFTForgetPlans();
    FftwfKeepWisdom(true);

    const int w = 96, h = 80;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    const size_t n = size_t(w) * h;
    std::vector<float> img(n);
    for (float& v : img)
        v = value(random);
    struct SSession { std::vector<float> re, im, back; };
    const auto session = [&] {
        SSession s{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
        FFT2D(img.data(), w, h, s.re.data(), s.im.data());
        IFFT2DReal(s.re.data(), s.im.data(), w, h, s.back.data());
        return s;
    };
    const SSession first = session();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path / "wexlo" / "fftwf.wisdom"));
    FFTForgetPlans();
    const SSession second = session();
    EXPECT_EQ(std::memcmp(first.re.data(), second.re.data(), n * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(first.im.data(), second.im.data(), n * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(first.back.data(), second.back.data(), n * sizeof(float)), 0);

    FftwfKeepWisdom(false);
    FFTForgetPlans();
    if (oldCache)
        setenv("XDG_CACHE_HOME", keptCache.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}
