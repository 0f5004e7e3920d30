#pragma once
// FFTW's single-precision planner keeps global state and is not reentrant: every area that
// makes or destroys fftwf plans does so under this one lock (running a plan needs none).
#include <mutex>

namespace QOR {

std::recursive_mutex& FftwfPlannerLock();

}  // namespace QOR
