#pragma once
// Saves that cannot complete, without root: a piece of a test run in a fresh process (the test
// program started again for this one test, GoogleTest's "threadsafe" death tests) whose files may
// grow to only a given size. Past it a write fails (EFBIG) as on a full disk, or, with the signal
// the system sends for it left at its default, the process is killed in the middle of the write,
// as a save killed halfway.
//
// Such a process runs the test again from its start, so the files it saves and the test checks
// afterwards must lie in SaveTestFolder(): a TempFolder has a new name in every process, and the
// test would check a folder the save never touched.
#include <gtest/gtest.h>

#include "TestProcess.h"

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace QOR::Test {

// The running test's folder in the test process's own one, which the processes a test starts
// share; emptied when a test (or such a process of it) asks for it first, removed with the test
// process's folder at the end.
inline std::filesystem::path SaveTestFolder()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "saves";
    for (char& c : name)
        if (c == '/')
            c = '_';
    const std::filesystem::path folder = TestProcessFolder() / "saves" / name;
    static std::string emptied;
    std::error_code ignored;
    if (emptied != name) {
        std::filesystem::remove_all(folder, ignored);
        emptied = name;
    }
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// Files of this process may grow to bytes from now on.
inline bool LimitFileSize(off_t bytes)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < rlim_t(bytes))
        return false;
    limit.rlim_cur = rlim_t(bytes);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Runs save() in a fresh process whose files may hold at most bytes each; the test fails unless
// save returns false (the failure reported) and the process's error output matches the extended
// regular expression stderrPattern. A run that takes more than a minute is killed and fails.
template <class Save>
void ExpectSaveFailsOnAFullDisk(off_t bytes, const Save& save, const std::string& stderrPattern)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            std::signal(SIGXFSZ, SIG_IGN);
            if (!LimitFileSize(bytes)) {
                std::fputs("no file-size limit\n", stderr);
                std::_Exit(3);
            }
            const bool saved = save();
            std::fflush(stderr);
            std::_Exit(saved ? 1 : 0);
        },
        testing::ExitedWithCode(0), stderrPattern);
}

// Runs save() in a fresh process that the system kills as soon as one of its files would grow
// past bytes: the save is cut off in the middle of its writing, as by a kill or a power cut.
template <class Save>
void ExpectSaveKilledHalfway(off_t bytes, const Save& save)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            std::signal(SIGXFSZ, SIG_DFL);
            if (!LimitFileSize(bytes))
                std::_Exit(3);
            save();
            std::_Exit(4);   // the save never got that far
        },
        testing::KilledBySignal(SIGXFSZ), "");
}

}  // namespace QOR::Test
