#pragma once
// Pieces several benchmark programs share: a closed torus soup, the time of a Python reference,
// and the peak memory of work done
// in a fresh process (the program started again with a hidden option), which reports its peak
// resident set through a pipe. The peak is the address space's high-water mark (VmHWM):
// getrusage's ru_maxrss would also carry the parent's peak across the spawn.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

// A closed torus of 2 nu nv triangles, radii 30 and 10, as a triangle list (nine floats each).
inline std::vector<float> Torus(int nu, int nv)
{
    std::vector<float> tri;
    tri.reserve(size_t(nu) * size_t(nv) * 18);
    auto at = [&](int i, int j, float* p) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        p[0] = float((30 + 10 * std::cos(v)) * std::cos(u));
        p[1] = float((30 + 10 * std::cos(v)) * std::sin(u));
        p[2] = float(10 * std::sin(v));
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            float q[4][3];
            at(i, j, q[0]);
            at(i + 1, j, q[1]);
            at(i + 1, j + 1, q[2]);
            at(i, j + 1, q[3]);
            for (int k : {0, 1, 2, 0, 2, 3})
                tri.insert(tri.end(), q[k], q[k] + 3);
        }
    return tri;
}

// The process's peak resident set (VmHWM) in MiB since the last ResetPeak (or the start).
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline double PeakMiB()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmHWM: %ld", &kb) == 1)
            return double(kb) / 1024.0;
    }
    return -1;
}

// The process's current resident set (VmRSS) in MiB, -1 when /proc does not tell.
inline double CurrentMiB()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld", &kb) == 1)
            return double(kb) / 1024.0;
    }
    return -1;
}

// In the child: prints this process's peak in kilobytes and a count, and gives the exit status
// (non-zero when the peak could not be read).
inline int ReportChildPeak(int count)
{
    long peak = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
                break;
        std::fclose(status);
    }
    std::printf("%ld %d\n", peak, count);
    return peak < 0;
}

// Starts this program again with the given arguments and returns the child's peak in kilobytes
// and its count; -1 when it could not run or failed.
inline long PeakOfChild(std::vector<std::string> args, int* count)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char exe[] = "/proc/self/exe";
    std::vector<char*> argv = {exe};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    long peak = -1;
    if (spawned == 0) {
        char text[64] = {};
        const ssize_t got = read(fds[0], text, sizeof text - 1);
        int status = 0;
        waitpid(pid, &status, 0);
        if (got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            std::sscanf(text, "%ld %d", &peak, count);
    }
    close(fds[0]);
    return peak;
}

// The seconds a reference script (bench/reference_numpy.py) reports for one run of a kernel's
// counterpart, started with the arguments given after the script's path; 0 when python3 with the
// reference library is not there.
inline double PythonReferenceSeconds(const std::string& script, const std::string& arguments)
{
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string command = std::string(python) + " '" + script + "' " + arguments + " 2>/dev/null";
    double seconds = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1)
            seconds = 0;
        pclose(pipe);
    }
    return seconds;
}

}  // namespace bench_support
