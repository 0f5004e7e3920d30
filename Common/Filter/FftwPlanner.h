#pragma once
// FFTW's single-precision planner keeps global state and is not reentrant: every area that
// makes or destroys fftwf plans does so under this one lock (running a plan needs none).
//
// Measuring a large transform takes about a second, so what the measurements found (FFTW's
// wisdom) can be kept between sessions in the user's cache folder: a size is then measured once
// per machine. Keeping is off until the program turns it on, so libraries, tests and tools
// leave the user's files alone. The file is read before the first measured plan of the process
// and rewritten after each plan that had to be measured, through a temporary file renamed over
// it. A missing, unreadable or damaged file is ignored, and a folder that cannot be written only
// means the next session measures again.
#include <fftw3.h>

#include <filesystem>
#include <functional>
#include <mutex>

namespace QOR {

std::recursive_mutex& FftwfPlannerLock();

void FftwfKeepWisdom(bool keep);
bool FftwfKeepsWisdom();

// The wisdom file for an environment: <xdgCacheHome>/wexlo/fftwf.wisdom, else
// <home>/.cache/wexlo/fftwf.wisdom. An unset, empty or relative value counts as unset; empty
// when neither names a folder.
std::filesystem::path FftwfWisdomPathFor(const char* xdgCacheHome, const char* home);
// The same for the process's XDG_CACHE_HOME and HOME.
std::filesystem::path FftwfWisdomPath();

// A measured plan made by make(flags) under the planner lock (the caller holds it): taken from
// the wisdom when that knows the problem, else measured (make(FFTW_MEASURE | extra)) and, with
// keeping on, the wisdom file rewritten. Null when FFTW cannot make the plan.
fftwf_plan FftwfMeasuredPlan(unsigned extra, const std::function<fftwf_plan(unsigned flags)>& make);

// Reads the wisdom file into FFTW's wisdom; false, the wisdom unchanged, for a missing file,
// one above 4 MB or one FFTW does not accept. Needs no keeping (the caller chose to read).
bool FftwfLoadWisdom();
// The process's wisdom written to the file (its folder created when missing); false when that
// cannot be done, which changes nothing on disk.
bool FftwfSaveWisdom();
// Forgets the process's wisdom; the file is read again before the next measured plan. For tests
// and benchmarks that play the start of a new session.
void FftwfForgetWisdom();

}  // namespace QOR
