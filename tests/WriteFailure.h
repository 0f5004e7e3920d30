#pragma once
// Saves that cannot complete, without root: a piece of a test run in a fresh process (the test
// program started again for this one test, GoogleTest's "threadsafe" death tests) whose files may
// grow to only a given size. Past it a write fails (EFBIG) as on a full disk, or, with the signal
// the system sends for it left at its default, the process is killed in the middle of the write,
// as a save killed halfway.
#include "Foundation/Report.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace QOR::Test {

// A folder for the files of one test that the fresh processes of its death tests share. Such a
// process runs the test body again up to its own statement, so a temporary folder made there
// would be one of its own, which the test could not look into afterwards. This one lies in the
// test process's folder, named after the test (and a name of the test's own): the test process
// makes it empty and removes it at the end; its death tests' processes only use it.
class CSaveFolder {
public:
    explicit CSaveFolder(const std::string& name = "saves")
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string folder = test ? std::string(test->test_suite_name()) + "." + test->name() + "." + name : name;
        for (char& c : folder)
            if (c == '/')
                c = '_';
        path = TestProcessFolder() / folder;
        m_owner = GTEST_FLAG_GET(internal_run_death_test).empty();
        std::error_code ignored;
        if (m_owner)
            std::filesystem::remove_all(path, ignored);
        std::filesystem::create_directories(path, ignored);
    }
    ~CSaveFolder()
    {
        std::error_code ignored;
        if (m_owner)
            std::filesystem::remove_all(path, ignored);
    }
    CSaveFolder(const CSaveFolder&) = delete;
    CSaveFolder& operator=(const CSaveFolder&) = delete;

    bool Ok() const { return std::filesystem::is_directory(path); }
    std::filesystem::path Path(const std::string& file) const { return path / file; }
    std::wstring WPath(const std::string& file) const { return Utf8ToWide(Path(file).string()); }

    // The names in the folder besides the given ones: what a save left behind.
    std::vector<std::string> Others(std::initializer_list<std::string> known) const
    {
        return Others(std::vector<std::string>(known));
    }
    std::vector<std::string> Others(const std::vector<std::string>& known) const
    {
        std::vector<std::string> others;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
            const std::string name = entry.path().filename().string();
            bool listed = false;
            for (const std::string& k : known)
                listed = listed || name == k;
            if (!listed)
                others.push_back(name);
        }
        return others;
    }
    // Removes what a killed save left behind.
    void RemoveOthers(const std::vector<std::string>& known) const
    {
        std::error_code ignored;
        for (const std::string& name : Others(known))
            std::filesystem::remove_all(path / name, ignored);
    }

    std::filesystem::path path;

private:
    bool m_owner = true;
};

inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void PutFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Whether the file holds exactly the bytes; the message tells the sizes, not the bytes.
inline testing::AssertionResult FileHolds(const std::filesystem::path& path, const std::string& bytes)
{
    const std::string held = FileBytes(path);
    if (held == bytes)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << path.string() << " holds " << held.size() << " other bytes instead of the "
                                       << bytes.size() << " it held";
}

// The text as a literal part of an extended regular expression.
inline std::string RegexLiteral(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string(".[]{}()\\*+?|^$").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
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

// One writer of a user's file for ExpectSavesKeepTheOldFile.
struct SSaveCase {
    std::string what;        // the writer, for the messages
    std::string file;        // the name of its file in the folder
    std::string function;    // the function its failure line names
    std::function<bool(const std::wstring& path)> save;
    bool large = false;      // also killed halfway
};

// Each case over an old file of known bytes in a folder of its own: a save replaces it (true,
// other bytes, nothing else left in the folder); a save on a full disk, where files grow to at
// most limit bytes (the case must write more; the error output is such a file too, so the limit
// must hold the failure line), fails with the one line "[function] Failed to
// save: <path> (File too large)" and leaves the old file byte for byte and no temporary; a
// large writer's save killed halfway leaves the old file byte for byte.
inline void ExpectSavesKeepTheOldFile(const std::vector<SSaveCase>& cases, off_t limit = 4096)
{
    const std::string old = "the old file, which a failed save must leave as it was\n";
    for (const SSaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        CSaveFolder folder(c.file);
        ASSERT_TRUE(folder.Ok());
        const std::filesystem::path target = folder.Path(c.file);
        const std::wstring path = folder.WPath(c.file);

        PutFileBytes(target, old);
        EXPECT_TRUE(c.save(path));
        EXPECT_FALSE(FileHolds(target, old));
        EXPECT_EQ(folder.Others({c.file}), std::vector<std::string>());

        // The check runs in the process that saved: its stderr shows a changed file.
        PutFileBytes(target, old);
        ExpectSaveFailsOnAFullDisk(
            limit,
            [&] {
                if (c.save(path))
                    return true;
                if (FileBytes(target) != old || !folder.Others({c.file}).empty()) {
                    std::fputs("the old file was changed or a temporary was left\n", stderr);
                    return true;
                }
                return false;
            },
            "^\\[" + RegexLiteral(c.function) + "\\] Failed to save: " + RegexLiteral(target.string()) +
                " \\(File too large\\)\n$");
        EXPECT_TRUE(FileHolds(target, old));
        EXPECT_EQ(folder.Others({c.file}), std::vector<std::string>());

        if (c.large) {
            ExpectSaveKilledHalfway(limit, [&] { return c.save(path); });
            EXPECT_TRUE(FileHolds(target, old));
            folder.RemoveOthers({c.file});   // a killed save cannot take its temporary away
        }
    }
}

// A document saved as several files (named in the folder): over old files of known bytes, a save
// on a full disk (files of at most limit bytes, which one part must pass) fails with stderr
// matching pattern and leaves every old file byte for byte and no temporary; a save killed
// halfway leaves every old file too.
inline void ExpectDocumentKeptOnFailure(const CSaveFolder& folder, const std::vector<std::string>& files, off_t limit,
                                        const std::function<bool()>& save, const std::string& pattern)
{
    auto putOld = [&] {
        for (const std::string& name : files)
            PutFileBytes(folder.Path(name), "the old " + name + "\n");
    };
    auto oldKept = [&] {
        for (const std::string& name : files)
            if (FileBytes(folder.Path(name)) != "the old " + name + "\n")
                return false;
        return true;
    };
    putOld();
    ExpectSaveFailsOnAFullDisk(
        limit,
        [&] {
            if (save())
                return true;
            if (!oldKept() || !folder.Others(files).empty()) {
                std::fputs("an old file was changed or a temporary was left\n", stderr);
                return true;
            }
            return false;
        },
        pattern);
    EXPECT_TRUE(oldKept());
    EXPECT_EQ(folder.Others(files), std::vector<std::string>());
    putOld();
    ExpectSaveKilledHalfway(limit, [&] { return save(); });
    EXPECT_TRUE(oldKept());
    folder.RemoveOthers(files);
}

}  // namespace QOR::Test
