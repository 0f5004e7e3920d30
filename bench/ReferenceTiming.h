#pragma once
// Timing of one of our kernels beside the reference imaging library's same operation, in the
// same run (benchmarks built with the reference library only). The benchmark's second argument
// caps our threads; the reference keeps one. Counters: ours_ms, ref_ms and "ratio", our time
// over the reference's.
#include "Foundation/Parallel.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <chrono>

template <class Ours, class Reference>
void RunAgainstReference(benchmark::State& state, Ours ours, Reference reference)
{
    cv::setNumThreads(1);
    QOR::SetMaxThreads(int(state.range(1)));
    double oursSeconds = 0, referenceSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    QOR::SetMaxThreads(0);
    state.counters["ours_ms"] = 1e3 * oursSeconds / double(state.iterations());
    state.counters["ref_ms"] = 1e3 * referenceSeconds / double(state.iterations());
    state.counters["ratio"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
}
