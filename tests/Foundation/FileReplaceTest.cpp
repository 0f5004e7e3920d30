#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/Token.h"

#include "Foundation/TempFiles.h"
#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

using namespace QOR;
using QOR::Test::ReadBytes;
using QOR::Test::TempFolder;
using QOR::Test::WriteBytes;

namespace {

// The names in a folder besides the given ones: what a save left behind.
int OtherEntries(const std::filesystem::path& folder, std::initializer_list<std::string> known)
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        bool listed = false;
        for (const std::string& name : known)
            listed = listed || entry.path().filename() == name;
        n += listed ? 0 : 1;
    }
    return n;
}

bool SaveBytes(const std::wstring& path, const std::string& bytes)
{
    return ReplaceFile(path.c_str(), "Writer", [&](std::ostream& out) {
        out << bytes;
        return true;
    });
}

}  // namespace

TEST(FileReplace, ReplacesTheFileAndKeepsItsPermissionsAndLinks)
{
    TempFolder dir("filereplace");
    ASSERT_TRUE(dir.Ok());
    const std::wstring target = dir.WPath("old.bin");
    WriteBytes(target, "old contents");
    ASSERT_EQ(::chmod(dir.Path("old.bin").c_str(), 0640), 0);
    ASSERT_TRUE(SaveBytes(target, "new"));
    EXPECT_EQ(ReadBytes(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(dir.Path("old.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file gets the permissions the umask gives.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(SaveBytes(dir.WPath("fresh.bin"), "x"));
    ::umask(mask);
    ASSERT_EQ(::stat(dir.Path("fresh.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // A link stays a link; the file it points to (also through a relative and a dangling link) is replaced.
    std::filesystem::create_directory(dir.Path("real"));
    WriteBytes(dir.WPath("real/data.txt"), "linked old");
    std::filesystem::create_symlink("real/data.txt", dir.Path("link.txt"));
    std::filesystem::create_symlink("real/new.txt", dir.Path("dangling.txt"));
    ASSERT_TRUE(SaveBytes(dir.WPath("link.txt"), "linked new"));
    ASSERT_TRUE(SaveBytes(dir.WPath("dangling.txt"), "made through a link"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.txt")));
    EXPECT_EQ(ReadBytes(dir.WPath("real/data.txt")), "linked new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("dangling.txt")));
    EXPECT_EQ(ReadBytes(dir.WPath("real/new.txt")), "made through a link");
    EXPECT_EQ(OtherEntries(dir.path, {"old.bin", "fresh.bin", "real", "link.txt", "dangling.txt"}), 0);
    EXPECT_EQ(OtherEntries(dir.Path("real"), {"data.txt", "new.txt"}), 0);
}

TEST(FileReplace, FitsBesideTheLongestLegalName)
{
    TempFolder dir("filereplace");
    ASSERT_TRUE(dir.Ok());
    const std::string name = std::string(251, 'n') + ".flt";   // 255 bytes
    const std::wstring target = dir.WPath(name);
    WriteBytes(target, "old");
    ASSERT_TRUE(SaveBytes(target, "new"));
    EXPECT_EQ(ReadBytes(target), "new");
    CToken token;
    token.AddLine("a line");
    ASSERT_TRUE(token.Save(target.c_str()));
    EXPECT_EQ(ReadBytes(target), "a line\n");
}

TEST(FileReplace, FailedWriterLeavesTheOldFileAndNoTemporary)
{
    TempFolder dir("filereplace");
    ASSERT_TRUE(dir.Ok());
    const std::wstring target = dir.WPath("keep.txt");
    WriteBytes(target, "precious");

    struct Case { const char* what; bool (*save)(const std::wstring&); const char* line; };
    const Case cases[] = {
        {"writer gives up", [](const std::wstring& p) {
             return ReplaceFile(p.c_str(), "Writer", [](std::ostream& out) {
                 out << "half";
                 return false;
             });
         }, "[Writer] Failed to save: "},
        {"library fails by name", [](const std::wstring& p) {
             return ReplaceFileByName(p.c_str(), "Library", [](const std::string& name) {
                 std::FILE* f = std::fopen(name.c_str(), "wb");
                 std::fputs("partial", f);
                 std::fclose(f);
                 return false;
             });
         }, "[Library] Failed to save: "},
        {"abandoned", [](const std::wstring& p) {
             CFileReplace file(p.c_str(), "Quiet");
             file.Write("x", 1);
             file.Abandon();
             return file.Commit();
         }, ""},
        {"destroyed without commit", [](const std::wstring& p) {
             CFileReplace file(p.c_str(), "Quiet");
             return !file.Write("x", 1);
         }, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.save(target)) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        if (*c.line)
            EXPECT_EQ(err.rfind(c.line + WideToUtf8(target), 0), 0u) << c.what << ": " << err;
        else
            EXPECT_EQ(err, "") << c.what;
        EXPECT_EQ(ReadBytes(target), "precious") << c.what;
        EXPECT_EQ(OtherEntries(dir.path, {"keep.txt"}), 0) << c.what;
    }
}

TEST(FileReplace, FoldersThatRefuseAndDevicesSayWhy)
{
    TempFolder dir("filereplace");
    ASSERT_TRUE(dir.Ok());
    struct Case { std::wstring path; const char* reason; };
    const Case cases[] = {
        {dir.WPath("missing/file.txt"), "(No such file or directory)"},
        {dir.Wide(L""), "(Is a directory)"},
        {L"/dev/full", "(No space left on device)"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SaveBytes(c.path, std::string(100000, 'x')));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "[Writer] Failed to save: " + WideToUtf8(c.path) + " " + c.reason + "\n");
    }
    // A device is written in place, not replaced.
    EXPECT_TRUE(SaveBytes(L"/dev/null", "gone"));
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(FileReplace, FullDiskAndKilledSaveLeaveTheOldFile)
{
    // The saves run in fresh processes, which share this folder.
    QOR::Test::CSaveFolder dir;
    ASSERT_TRUE(dir.Ok());
    const std::wstring target = dir.WPath("big.bin");
    const std::string old(3000, 'o');
    WriteBytes(target, old);
    const std::string large(1 << 20, 'n');
    QOR::Test::ExpectSaveFailsOnAFullDisk(20000, [&] { return SaveBytes(target, large); },
                                          R"(\[Writer\] Failed to save: .*big\.bin \(File too large\))");
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(OtherEntries(dir.path, {"big.bin"}), 0);
    // A writer with a file stream of its own gets the reason too.
    QOR::Test::ExpectSaveFailsOnAFullDisk(20000, [&] {
        CFileReplace file(target.c_str(), "Streamer");
        std::ofstream out;
        if (file.Open(out))
            out << large;
        return file.Commit(out);
    }, R"(\[Streamer\] Failed to save: .*big\.bin \(File too large\))");
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(OtherEntries(dir.path, {"big.bin"}), 0);

    QOR::Test::ExpectSaveKilledHalfway(20000, [&] { return SaveBytes(target, large); });
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(OtherEntries(dir.path, {"big.bin"}), 1);   // the killed save's temporary
}

TEST(FileReplace, DocumentOfSeveralFilesIsReplacedWholeOrNotAtAll)
{
    TempFolder dir("filereplace");
    ASSERT_TRUE(dir.Ok());
    const std::wstring text = dir.WPath("doc.nbs"), data = dir.WPath("doc.nbd");
    WriteBytes(text, "old text");
    WriteBytes(data, "old data");

    auto save = [&](bool dataFails, bool renameFails) {
        CFileReplace first(text.c_str(), "Doc"), second(data.c_str(), "Doc");
        first.Write("new text", 8);
        second.Write("new data", 8);
        if (dataFails)
            second.Fail();
        if (renameFails)   // a folder in place of the data file's name: its rename fails
            std::filesystem::remove(dir.Path("doc.nbd")), std::filesystem::create_directory(dir.Path("doc.nbd")),
                std::filesystem::create_directory(dir.Path("doc.nbd/inside"));
        return CFileReplace::CommitTogether({&first, &second});
    };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save(true, false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[Doc] Failed to save: " + WideToUtf8(data)),
              std::string::npos);
    EXPECT_EQ(ReadBytes(text), "old text");
    EXPECT_EQ(ReadBytes(data), "old data");
    EXPECT_EQ(OtherEntries(dir.path, {"doc.nbs", "doc.nbd"}), 0);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(save(false, true));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes(text), "old text");   // put back
    EXPECT_EQ(OtherEntries(dir.path, {"doc.nbs", "doc.nbd"}), 0);

    std::filesystem::remove_all(dir.Path("doc.nbd"));
    EXPECT_TRUE(save(false, false));
    EXPECT_EQ(ReadBytes(text), "new text");
    EXPECT_EQ(ReadBytes(data), "new data");
    EXPECT_EQ(OtherEntries(dir.path, {"doc.nbs", "doc.nbd"}), 0);
}

TEST(FileReplace, WriterCalledOnATemporaryWritesItAndNamesTheTarget)
{
    TempFolder dir("filereplace");
    ASSERT_TRUE(dir.Ok());
    const std::wstring target = dir.WPath("picture.png");
    WriteBytes(target, "old picture");

    // A writer of its own called by name on the temporary (the image of a shape file, say).
    {
        CFileReplace outer(target.c_str(), "Document");
        ASSERT_TRUE(outer.IsOpen());
        EXPECT_TRUE(SaveBytes(outer.TempPath(), "new picture"));
        EXPECT_EQ(ReadBytes(target), "old picture");
        EXPECT_EQ(OtherEntries(dir.path, {"picture.png"}), 1);   // the one temporary, still under way
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(ReadBytes(target), "new picture");
    EXPECT_EQ(OtherEntries(dir.path, {"picture.png"}), 0);

    // Its failure names the target, and the enclosing replacement adds no second line.
    struct Case { const char* what; bool nestedFails; bool outerFails; int error; const char* line; };
    const Case cases[] = {
        {"the inner writer", true, true, 0, "[Writer] Failed to save: %s\n"},
        {"the outer writer alone", false, true, EFBIG, "[Document] Failed to save: %s (File too large)\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        {
            CFileReplace outer(target.c_str(), "Document");
            ReplaceFile(outer.TempPath().c_str(), "Writer", [&](std::ostream& out) {
                out << "half";
                return !c.nestedFails;
            });
            if (c.outerFails)
                outer.Fail(c.error);
            EXPECT_FALSE(outer.Commit()) << c.what;
        }
        std::string line = c.line;
        line.replace(line.find("%s"), 2, WideToUtf8(target));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line) << c.what;
        EXPECT_EQ(ReadBytes(target), "new picture") << c.what;
        EXPECT_EQ(OtherEntries(dir.path, {"picture.png"}), 0) << c.what;
    }

    // Once committed, the temporary's name is an ordinary file again.
    std::wstring used;
    {
        CFileReplace outer(target.c_str(), "Document");
        used = outer.TempPath();
        outer.Write("x", 1);
        ASSERT_TRUE(outer.Commit());
    }
    ASSERT_TRUE(SaveBytes(used, "a file of its own"));
    EXPECT_EQ(ReadBytes(used), "a file of its own");
    EXPECT_EQ(OtherEntries(dir.path, {"picture.png", std::filesystem::path(WideToUtf8(used)).filename().string()}), 0);
}

// A watch of this thread's writes hears every block (a large one piece by piece) and, once it
// answers false, stops the save under way without a failure line: the old file stays, no
// temporary is left, and a later save of the thread fails at once until the watch ends.
TEST(FileReplace, WriteWatchSeesTheBytesAndStopsTheSaveQuietly)
{
    TempFolder dir("filereplace");
    ASSERT_TRUE(dir.Ok());
    const std::wstring target = dir.WPath("keep.txt"), other = dir.WPath("other.txt");
    WriteBytes(target, "precious");
    const std::string big(10 << 20, 'x');   // one write of 10 MiB

    std::vector<size_t> heard;
    {
        CWriteWatch watch([&](size_t bytes) {
            heard.push_back(bytes);
            return true;
        });
        CFileReplace file(other.c_str(), "Writer");
        ASSERT_TRUE(file.Write(big.data(), big.size()));
        ASSERT_TRUE(file.Commit());
        EXPECT_FALSE(watch.Stopped());
    }
    EXPECT_EQ(heard, (std::vector<size_t>{4 << 20, 4 << 20, 2 << 20}));
    EXPECT_EQ(ReadBytes(other), big);

    size_t passed = 0;
    {
        CWriteWatch watch([&](size_t bytes) {
            passed += bytes;
            return passed < (8 << 20);
        });
        testing::internal::CaptureStderr();
        CFileReplace file(target.c_str(), "Writer");
        EXPECT_FALSE(file.Write(big.data(), big.size()));
        EXPECT_FALSE(file.Commit());
        EXPECT_TRUE(watch.Stopped());
        // Stopped: a later save fails too, and says nothing either.
        EXPECT_FALSE(SaveBytes(other, "later"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_EQ(ReadBytes(target), "precious");
    EXPECT_EQ(ReadBytes(other), big);
    EXPECT_EQ(OtherEntries(dir.path, {"keep.txt", "other.txt"}), 0);
    // Without the watch saves go on as before.
    EXPECT_TRUE(SaveBytes(other, "again"));
    EXPECT_EQ(ReadBytes(other), "again");
}
