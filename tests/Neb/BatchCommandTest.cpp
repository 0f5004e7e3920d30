// The Batch menu: the plain rules of the batch loop, output names, renaming and deleting, and
// the commands driven through the window's handlers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Foundation/Token.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebCommands.h"
#include "Neb/NebMesh.h"
#include "Scene/MeshCheck.h"
#include "Shell/ShellFixture.h"

using namespace QOR;
namespace fs = std::filesystem;

namespace {

// The triangles of the box [x0, x0 + X] x [y0, y0 + Y] x [z0, z0 + Z], outward, nine floats each.
std::vector<float> BatchBoxTriangles(float x0, float y0, float z0, float X, float Y, float Z)
{
    // Corners 0 to 3 run round the bottom and 4 to 7 lie above them in the same order, which the
    // face table relies on.
    const float c[8][3] = {{x0, y0, z0},         {x0 + X, y0, z0},         {x0 + X, y0 + Y, z0},
                           {x0, y0 + Y, z0},     {x0, y0, z0 + Z},         {x0 + X, y0, z0 + Z},
                           {x0 + X, y0 + Y, z0 + Z}, {x0, y0 + Y, z0 + Z}};
    // Two triangles per side, wound counter-clockwise seen from outside. For 0, 2, 1 the cross
    // product of the edges points down, out of the bottom. Swapping two indices would turn that
    // triangle inward and spoil the closed box.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    // Twelve triangles of nine floats give 108 values, the 12u * 9u that the tests compare with.
    std::vector<float> t;
    for (const auto& f : faces)
        for (int k : f)
            t.insert(t.end(), c[k], c[k] + 3);
    return t;
}

// Writes a binary STL: 80 header bytes, a 32-bit count, then 50 bytes per triangle. The numbers go
// out in the byte order of the machine, which has to be little-endian for the format to hold.
void WriteBatchSTL(const fs::path& path, const std::vector<float>& t)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    // Zeros keep the header from starting with "solid", the word that opens a text STL.
    char header[80] = {};
    out.write(header, 80);
    // Nine floats make a triangle, so 108 floats give 12; a remainder would be dropped.
    const uint32_t count = uint32_t(t.size() / 9);
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (uint32_t i = 0; i < count; ++i) {
        // A zero normal leaves the facing to the order of the vertices.
        const float normal[3] = {0, 0, 0};
        out.write(reinterpret_cast<const char*>(normal), 12);
        out.write(reinterpret_cast<const char*>(&t[9 * i]), 36);
        // The two attribute bytes are written apart from the floats. A struct holding both would
        // usually be padded from 50 to 52 bytes and shift the following records.
        const uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

// Returns the corners in the layout that BatchBoxTriangles produces, so written and read lists can
// be compared. A file that cannot be opened or ends early gives an empty list, which the size
// checks in the tests then catch.
std::vector<float> ReadBatchSTL(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[80];
    uint32_t count = 0;
    if (!in.read(header, 80) || !in.read(reinterpret_cast<char*>(&count), 4))
        return {};
    std::vector<float> t;
    for (uint32_t i = 0; i < count; ++i) {
        // Twelve floats per record: the normal in the first three, which is skipped below, and
        // three corners in the other nine.
        float record[12];
        uint16_t attribute;
        // A record cut short discards the triangles read so far, so a damaged file cannot pass as
        // a smaller mesh.
        if (!in.read(reinterpret_cast<char*>(record), 48) || !in.read(reinterpret_cast<char*>(&attribute), 2))
            return {};
        t.insert(t.end(), record + 3, record + 12);
    }
    return t;
}

// Smallest and largest coordinate of axis k (0 x, 1 y, 2 z) over a triangle list.
std::pair<float, float> BatchAxisRange(const std::vector<float>& t, int k)
{
    // The start values lie far outside the test meshes, so the first coordinate replaces both. An
    // empty list returns them as they are, with the low end above the high one.
    float lo = 1e30f, hi = -1e30f;
    // Coordinates repeat as x, y, z, so starting at k and stepping by three stays on one axis.
    for (size_t i = size_t(k); i < t.size(); i += 3) {
        lo = std::min(lo, t[i]);
        hi = std::max(hi, t[i]);
    }
    return {lo, hi};
}

void WriteBatchText(const fs::path& path, const std::string& text)
{
    // The parent folders are made first, because an output stream does not create them.
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << text;
}

fs::path BatchPathOf(const wxString& path)
{
    return fs::path(path.utf8_string());
}

std::string ReadBatchText(const fs::path& path)
{
    // A file that cannot be opened yields an empty string, so a search in it finds nothing and the
    // checks that expect a text fail.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// ---- plain rules ----

// A list whose entries marked false cannot be read, read as the window does: an unreadable entry
// leaves the list and the next one (or the new last one) is tried.
TEST(NebBatchLoop, EveryReadableEntryIsProcessedOnce)
{
    // One run of the loop: readable tells for each original entry whether it can be read, and
    // abortAt is the position at which the progress callback says stop. No position equals -1, so
    // that value lets the run finish.
    struct Case {
        const char* name;
        std::vector<bool> readable;
        int abortAt;
    };
    const Case cases[] = {
        {"unreadable first", {false, true, true, true}, -1},
        {"unreadable middle", {true, false, true, true}, -1},
        {"unreadable last", {true, true, true, false}, -1},
        {"two unreadable at the end", {true, true, false, false}, -1},
        {"none readable", {false, false, false}, -1},
        {"abort at entry 2", {true, true, true, true}, 2},
    };
    for (const Case& c : cases) {
        // The list holds the original numbers of the entries, so an entry can still be identified
        // after others before it were erased.
        std::vector<int> list;
        for (size_t k = 0; k < c.readable.size(); ++k)
            list.push_back(int(k));
        // Returns the position of the entry that was read, or -1 once the list is empty. With
        // entries 2 and 3 of four unreadable, a call for position 2 erases both and falls back to
        // position 1, which was processed before. The loop has to notice that and not process it
        // again.
        auto read = [&](int i) {
            while (!list.empty()) {
                if (c.readable[size_t(list[size_t(i)])])
                    return i;
                list.erase(list.begin() + i);
                // After an erase the next entry sits at the same position; the clamp matters when
                // the erased one was the last. An emptied list gives -1 and ends the search.
                i = std::min(i, int(list.size()) - 1);
                if (i < 0)
                    break;
            }
            return -1;
        };
        std::vector<int> processed;
        // The size is passed as a callback and not as a number because read shortens the list
        // during the run. The result is the count of entries processed.
        const int done = RunBatchEntries([&] { return int(list.size()); }, [&](int i) { return i != c.abortAt; },
                                         read, [&](int i) { processed.push_back(list[size_t(i)]); });
        std::vector<int> expected;
        for (size_t k = 0; k < c.readable.size(); ++k)
            if (c.readable[k])
                expected.push_back(int(k));
        // Stopping at position 2 leaves entries 0 and 1 done. Cutting by position works because
        // the aborted case has no unreadable entries, so positions and original numbers agree.
        if (c.abortAt >= 0)
            expected.resize(size_t(c.abortAt));
        EXPECT_EQ(processed, expected) << c.name;
        EXPECT_EQ(done, int(expected.size())) << c.name;
    }
}

TEST(NebBatchLoop, OutputPathsNeverRepeatWithinARun)
{
    // The set carries the names already handed out from one call to the next. It is what turns the
    // second part.png into part_2.png, although no file exists yet.
    std::set<fs::path> used;
    // Starts as true so that the first call has to clear it; a call that merely left it alone
    // would fail the next check.
    bool renamed = true;
    EXPECT_EQ(BatchOutputPath("/a/part.stl", "/out", "png", &used, &renamed), fs::path("/out/part.png"));
    EXPECT_FALSE(renamed);
    EXPECT_EQ(BatchOutputPath("/b/part.stl", "/out", "png", &used, &renamed), fs::path("/out/part_2.png"));
    EXPECT_TRUE(renamed);
    // The source is an OBJ this time, but the output name would again be part.png, so it is the
    // output that is compared and numbered.
    EXPECT_EQ(BatchOutputPath("/c/part.obj", "/out", "png", &used, &renamed), fs::path("/out/part_3.png"));
    // Beside the source, same names in two folders do not meet; the entry's own extension stays.
    EXPECT_EQ(BatchOutputPath("/a/part.stl", "", "", &used, &renamed), fs::path("/a/part.stl"));
    EXPECT_EQ(BatchOutputPath("/b/part.stl", "", "", &used, &renamed), fs::path("/b/part.stl"));
    EXPECT_FALSE(renamed);
    // A given extension replaces that of the source even when the folder is empty and the result
    // goes beside it.
    EXPECT_EQ(BatchOutputPath("/a/model.ply", "", "nbs", &used, &renamed), fs::path("/a/model.nbs"));

    EXPECT_EQ(MeshResultExtension("obj"), "obj");
    // A mesh result turns OBJ into lower case but leaves STL as written, and falls back to stl for
    // ply.
    EXPECT_EQ(MeshResultExtension("OBJ"), "obj");
    EXPECT_EQ(MeshResultExtension("STL"), "STL");
    EXPECT_EQ(MeshResultExtension("ply"), "stl");
    EXPECT_EQ(SceneResultExtension("Obj"), "Obj");
    EXPECT_EQ(SceneResultExtension("stl"), "stl");
    // The two rules part here: a ply entry becomes an nbs figure file as a scene and an stl as a
    // mesh.
    EXPECT_EQ(SceneResultExtension("ply"), "nbs");
    EXPECT_EQ(SceneResultExtension("nbs"), "nbs");
}

TEST(NebBatchLoop, LoadFolderListsTheTreeWithoutFollowingFolderLinks)
{
    QOR::Test::TempFolder folder("wexlo-neb-batch-list");
    ASSERT_TRUE(folder.Ok());
    WriteBatchText(folder.Path("sub/A.PNG"), "x");
    WriteBatchText(folder.Path("sub/deeper/b.png"), "x");
    WriteBatchText(folder.Path("sub/c.txt"), "x");
    WriteBatchText(folder.Path(".hidden/d.STL"), "x");
    WriteBatchText(folder.Path("e.jpeg"), "x");
    WriteBatchText(folder.Path("f.JPG"), "x");
    WriteBatchText(folder.Path("g.tiff"), "x");
    // The link leads back to the top of the tree. Following it would list the same files again
    // under sub/loop, or go round without end.
    fs::create_directory_symlink(folder.path, folder.Path("sub/loop"));

    // Lists the folder for one entry of the file type choice. Paths are made relative to the
    // temporary folder and sorted, because directory iteration has no fixed order.
    auto names = [&](int choice) {
        std::vector<std::string> found;
        for (const fs::path& p : ListBatchFolder(folder.path, LoadFolderWildcard(choice)))
            found.push_back(fs::relative(p, folder.path).string());
        std::sort(found.begin(), found.end());
        return found;
    };
    // Choice 0 takes pictures and meshes together, leaves the text file out, ignores the case of
    // extensions and also enters the hidden folder.
    EXPECT_EQ(names(0), (std::vector<std::string>{".hidden/d.STL", "e.jpeg", "f.JPG", "g.tiff", "sub/A.PNG",
                                                  "sub/deeper/b.png"}));
    EXPECT_EQ(names(12), (std::vector<std::string>{"sub/A.PNG", "sub/deeper/b.png"}));
    // One choice can cover several spellings: both .jpeg and .JPG belong to number 8.
    EXPECT_EQ(names(8), (std::vector<std::string>{"e.jpeg", "f.JPG"}));
    EXPECT_EQ(names(14), (std::vector<std::string>{"g.tiff"}));
    EXPECT_EQ(names(13), (std::vector<std::string>{".hidden/d.STL"}));
    EXPECT_EQ(LoadFolderWildcard(19), "");
}

TEST(NebBatchLoop, NameLinesStatisticsAndAnswers)
{
    // The folder is written again whenever it differs from that of the entry before, so /p appears
    // twice and the list keeps its batch order.
    const std::vector<fs::path> lines = BatchNameLines({"/p/a.stl", "/p/b.stl", "/q/c.stl", "/p/d.stl"});
    EXPECT_EQ(lines, (std::vector<fs::path>{"/p", "a.stl", "b.stl", "/q", "c.stl", "/p", "d.stl"}));

    // The volume column is the product of the three sizes, 4 * 3 * 2 = 24, so it describes the
    // enclosing box and not the solid.
    EXPECT_EQ(MeshStatisticsRow("box.stl", 4, 3, 2, 8, 12), "box.stl\t4\t3\t2\t24\t8\t12");
    // Percent signs in a file name have to come through as plain text; a row used as a format
    // string would read arguments that do not exist.
    EXPECT_EQ(MeshStatisticsRow("50%s %d.stl", 0.5f, 1, 1, 3, 1), "50%s %d.stl\t0.5\t1\t1\t0.5\t3\t1");

    // The ratio times the triangle count: 0.3 of 1000 is 300.
    EXPECT_EQ(SimplifyTarget(0.3, 1000), 300);
    EXPECT_EQ(SimplifyTarget(0.001, 1000), 1);
    EXPECT_EQ(SimplifyTarget(-1, 1000), 0);
    // A ratio that is not a number gives 0. It has to be caught before the conversion, since
    // turning NaN into an integer is undefined in C++.
    EXPECT_EQ(SimplifyTarget(NAN, 1000), 0);

    // An answer typed for one command and the operation expected from it. A single scale factor
    // applies to x, y and z; with two, z keeps 1; a factor of 0 counts as 1. In a translation,
    // text that is no number reads as 0 and absent values stay 0.
    struct Case {
        int id;
        const char* answer;
        SBatchObjectOp::EKind kind;
        double x, y, z;
    };
    // Angles are typed in degrees and stored in radians, so 90 becomes half of pi in the slot of
    // the axis that the command names.
    const double q = M_PI / 2;
    const Case cases[] = {
        {ENebCmd::BatchObjectRescale, "2", SBatchObjectOp::Rescale, 2, 2, 2},
        {ENebCmd::BatchObjectRescale, "1 2", SBatchObjectOp::Rescale, 1, 2, 1},
        {ENebCmd::BatchObjectRescale, "0", SBatchObjectOp::Rescale, 1, 1, 1},
        {ENebCmd::BatchObjectRescale, "1 2.1 0.8", SBatchObjectOp::Rescale, 1, 2.1, 0.8},
        {ENebCmd::BatchObjectRotateX, "90", SBatchObjectOp::Rotate, q, 0, 0},
        {ENebCmd::BatchObjectRotateY, "90", SBatchObjectOp::Rotate, 0, q, 0},
        {ENebCmd::BatchObjectRotateZ, "90", SBatchObjectOp::Rotate, 0, 0, q},
        {ENebCmd::BatchObjectTranslate, "0 0 5", SBatchObjectOp::Translate, 0, 0, 5},
        {ENebCmd::BatchObjectTranslate, "x 1", SBatchObjectOp::Translate, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CToken answer;
        answer.SetString(c.answer);
        SBatchObjectOp op;
        ASSERT_TRUE(ReadBatchObjectOp(c.id, answer, &op)) << c.answer;
        EXPECT_EQ(op.kind, c.kind) << c.answer;
        EXPECT_NEAR(op.value[0], c.x, 1e-6) << c.id << " " << c.answer;
        EXPECT_NEAR(op.value[1], c.y, 1e-6) << c.id << " " << c.answer;
        EXPECT_NEAR(op.value[2], c.z, 1e-6) << c.id << " " << c.answer;
    }
    SBatchObjectOp op;
    // A command that is no object operation is refused through the return value.
    EXPECT_FALSE(ReadBatchObjectOp(ENebCmd::BatchGotoFirst, CToken(), &op));
}

TEST(NebBatchFile, RenameAnswersAndIndexTexts)
{
    // The answer holds prefix, start number, digit count and postfix, with everything after the
    // prefix optional. Names are checked for entry 0 and entry 100 to show that the digit count is
    // a minimum width: "bc 0 2" gives bc00 and later bc100. A start of -5 counts as 0, and 12
    // digits fall back to no padding. A fifth word or a path separator in the prefix or postfix
    // refuses the answer.
    struct Case {
        const char* answer;
        bool ok;
        const char* first;  // name of entry 0
        const char* later;  // name of entry 100
    };
    const Case cases[] = {
        {"bc 0 2", true, "bc00", "bc100"},     {"a_ 12 4 _R", true, "a_0012_R", "a_0112_R"},
        {"x", true, "x0", "x100"},             {"x -5 3", true, "x000", "x100"},
        {"x 0 12", true, "x0", "x100"},        {"x 7 2", true, "x07", "x107"},
        {"a 1 2 b c", false, "", ""},          {"../up 0 2", false, "", ""},
        {"a 0 2 /b", false, "", ""},           {"a\\b 0 2", false, "", ""},
    };
    for (const Case& c : cases) {
        CToken answer;
        answer.SetString(c.answer);
        SBatchRename r;
        ASSERT_EQ(ReadBatchRename(answer, &r), c.ok) << c.answer;
        // A refused answer has no meaningful fields, so the names are not built from it.
        if (!c.ok)
            continue;
        // The name is the prefix, the padded number and the postfix. For "a_ 12 4 _R" entry 100
        // has number 112 and is called a_0112_R.
        EXPECT_EQ(r.prefix + RenameIndexText(r.start, r.digits) + r.postfix, c.first) << c.answer;
        EXPECT_EQ(r.prefix + RenameIndexText(r.start + 100, r.digits) + r.postfix, c.later) << c.answer;
    }
    EXPECT_EQ(RenameIndexText(99, 2), "99");
    // Nine digits are still padded, while ten in the next check give the bare number.
    EXPECT_EQ(RenameIndexText(0, 9), "000000000");
    EXPECT_EQ(RenameIndexText(5, 10), "5");

    EXPECT_TRUE(IsPlainBatchFileName("model.nbd"));
    // Both kinds of slash are refused, as are the empty name and the two dot names, so an accepted
    // name stays within its own folder.
    for (const char* bad : {"", ".", "..", "../x.nbd", "a/b.nbd", "a\\b.nbd", "/etc/passwd"})
        EXPECT_FALSE(IsPlainBatchFileName(bad)) << bad;
}

TEST(NebBatchFile, DeletePositionsAndTheCurrentIndex)
{
    // The arguments are the number of entries, the first entry counted from 1, and the step; 0 for
    // either of the last two acts like 1. Positions come back from high to low so that erasing one
    // does not move those still to be erased.
    EXPECT_EQ(BatchDeletePositions(5, 0, 0), (std::vector<int>{4, 3, 2, 1, 0}));
    // Entry 3 is position 2, and steps of two add 4 and 6 out of seven entries.
    EXPECT_EQ(BatchDeletePositions(7, 3, 2), (std::vector<int>{6, 4, 2}));
    EXPECT_EQ(BatchDeletePositions(9, 5, 8), (std::vector<int>{4}));
    EXPECT_TRUE(BatchDeletePositions(5, 9, 1).empty());
    EXPECT_TRUE(BatchDeletePositions(0, 1, 1).empty());
    // With the largest int as step, the first entry is the sole hit.
    EXPECT_EQ(BatchDeletePositions(3, 1, 2147483647), (std::vector<int>{0}));

    // current, removed, entries left, new current
    const int cases[][4] = {{3, 1, 4, 2}, {3, 3, 4, 3}, {4, 4, 4, 3}, {1, 3, 4, 1}, {0, 0, 0, -1}};
    // Removing an entry before the current one moves the index down, from 3 to 2. Removing the
    // current one keeps the index, so the next entry slides in, unless it was the last: 4 becomes
    // 3. A later removal changes nothing, and an empty batch gives -1.
    for (const auto& c : cases)
        EXPECT_EQ(BatchIndexAfterRemoval(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1];
}

// ---- the commands in a window ----

namespace {

// Drives the batch handlers of a real window on files in a temporary folder. The handlers ask
// questions while they run, so a test fills the answer lists of the shell fixture before calling
// Run, and checks the files, the log, the message boxes and the progress steps afterwards.
class NebBatchCommands : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // The image handlers are global to the process, so they are registered just when PNG is
        // not known yet. The picture test needs them to load its results.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        // A fatal failure during SetUp makes GoogleTest skip the test body, so no test writes into
        // a folder that was not created.
        ASSERT_TRUE(m_Folder.Ok());
    }

    // Calls the handler directly instead of through the menu. The id has to travel in the event
    // because one handler, such as OnBatchExport, serves several commands.
    static void Run(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }

    // A window whose batch holds the paths, showing entry 0.
    CNEBFrame* BatchWindow(const std::vector<fs::path>& paths)
    {
        CNEBFrame* frame = Neb().CreateFrame();
        for (const fs::path& p : paths)
            frame->AddToBatch(wxString::FromUTF8(p.string()));
        // ReadBatchFile returns the position it ended on, which can differ from the one asked for
        // when an entry is unreadable, so the result is stored as the current index.
        frame->m_nBatchIdx = frame->ReadBatchFile(0, false);
        // Lets pending window events run before the test looks at the frame.
        Pump();
        return frame;
    }

    // Box k of a test: a distinct size so every output tells its source.
    fs::path Box(const std::string& name, float size)
    {
        // The box is size long in x and 1 in y and z, so the x range of an output names its
        // source.
        const fs::path path = m_Folder.Path(name);
        WriteBatchSTL(path, BatchBoxTriangles(0, 0, 0, size, 1, 1));
        return path;
    }

    // Looks among errors and messages alike; without a log the answer is false.
    bool Logged(const wxString& text) const { return m_pLog && (m_pLog->Has(wxLOG_Error, text) || m_pLog->Has(wxLOG_Message, text)); }
    int CountLogged(const wxString& text) const
    {
        // Counts records holding the text, whatever their level. A record with two occurrences
        // still counts once.
        int n = 0;
        if (m_pLog)
            for (const auto& record : m_pLog->records)
                n += record.second.Contains(text) ? 1 : 0;
        return n;
    }

    // GoogleTest builds a new fixture object per test, so each test starts with its own folder.
    QOR::Test::TempFolder m_Folder{"wexlo-neb-batch"};
};

}  // namespace

TEST_F(NebBatchCommands, ExportSTLKeepsSameNamedEntriesSkipsLockedAndShowsTheFormerEntry)
{
    // This file and two/part.stl share a name on purpose: exported into one folder they would
    // overwrite each other.
    const fs::path a = Box("one/part.stl", 2);
    const fs::path bad = m_Folder.Path("bad.stl");
    WriteBatchText(bad, "not a mesh");
    const fs::path b = Box("two/part.stl", 3);
    // A locked figure file.
    const fs::path locked = m_Folder.Path("locked.nbs");
    {
        // The locked file is made by a window of its own, closed before the batch opens, so that
        // the export meets it as an ordinary entry on disk.
        CNEBFrame* maker = BatchWindow({Box("lockme.stl", 5)});
        maker->m_NebFile.SetPassword(0x64636261);
        ASSERT_TRUE(maker->SaveFile(wxString(locked.wstring())));
        maker->Close(true);
        Pump();
    }
    const fs::path c = Box("c.stl", 4);
    CNEBFrame* frame = BatchWindow({a, bad, b, locked, c});
    frame->m_nBatchIdx = frame->ReadBatchFile(2, false);  // c.stl after bad.stl leaves... current is "two/part"
    ASSERT_EQ(frame->m_nBatchIdx, 2);
    // The path is remembered, not the index. Position 2 is two/part.stl while bad.stl is still
    // listed; when the export drops bad.stl, the same entry moves to position 1.
    const wxString current = frame->m_vBatch[2];

    const fs::path out = m_Folder.Path("out");
    fs::create_directory(out);
    // Yes to the question about a target folder, whose path is then taken from m_DirAnswers.
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(frame, &CNEBFrame::OnBatchExport, ENebCmd::BatchExportSTL);

    // bad.stl left the batch; the locked entry was skipped and logged.
    EXPECT_EQ(frame->m_vBatch.size(), 4u);
    EXPECT_TRUE(Logged("Skip password-protected file: locked"));
    EXPECT_FALSE(fs::exists(out / "locked.stl"));
    // Both part.stl survive: the later as part_2.stl, and the log says so.
    const std::pair<const char*, float> written[] = {{"part.stl", 2}, {"part_2.stl", 3}, {"c.stl", 4}};
    for (const auto& [name, size] : written) {
        const std::vector<float> t = ReadBatchSTL(out / name);
        ASSERT_EQ(t.size(), 12u * 9u) << name;
        // The width ties each output to its source: part_2.stl has to be 3 long, the size of
        // two/part.stl.
        EXPECT_NEAR(BatchAxisRange(t, 0).second - BatchAxisRange(t, 0).first, size, 1e-5) << name;
        EXPECT_TRUE(scene_test::EdgesSharedTwice(t)) << name;
        // The external check runs where the tool is installed; elsewhere the checks above have to
        // do.
        if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
            EXPECT_TRUE(QOR::Test::CheckSTL(out / name).Closed()) << name;
        }
    }
    EXPECT_TRUE(Logged("part_2.stl"));
    // Progress named each entry read; the window shows the former entry again.
    ASSERT_FALSE(m_ProgressSteps.empty());
    EXPECT_EQ(m_ProgressSteps[0].title, "Export");
    EXPECT_EQ(m_ProgressSteps[0].message, "Working on: part");
    // Compared by path, since the position has changed during the run.
    EXPECT_EQ(frame->m_vBatch[size_t(frame->m_nBatchIdx)], current);
    EXPECT_EQ(frame->GetTitle(), "part");
}

TEST_F(NebBatchCommands, AbortKeepsWhatWasWrittenAndAnUnwritableFolderIsLogged)
{
    CNEBFrame* frame = BatchWindow({Box("a.stl", 1), Box("b.stl", 2), Box("c.stl", 3)});
    const fs::path out = m_Folder.Path("out");
    fs::create_directory(out);
    // Progress stops the run at position 2, after a and b were written and before c is touched.
    m_nProgressAbortAt = 2;
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(frame, &CNEBFrame::OnBatchExport, ENebCmd::BatchExportOBJ);
    EXPECT_TRUE(fs::exists(out / "a.obj"));
    EXPECT_TRUE(fs::exists(out / "b.obj"));
    EXPECT_FALSE(fs::exists(out / "c.obj"));
    // The entry shown before the run is current again even though the run was cut off.
    EXPECT_EQ(frame->m_nBatchIdx, 0);

    m_nProgressAbortAt = -1;
    m_Answers = {wxYES};
    // The target folder does not exist and is not created, so each save fails.
    m_DirAnswers = {wxString(m_Folder.Path("missing/folder").wstring())};
    Run(frame, &CNEBFrame::OnBatchExport, ENebCmd::BatchExportOBJ);
    // Three messages for three entries show that a failed save does not end the loop.
    EXPECT_EQ(CountLogged("Failed to save: "), 3);
}

TEST_F(NebBatchCommands, PicturesHaveTheCanvasSizeAndTheRightExtensions)
{
    CNEBFrame* frame = BatchWindow({Box("a.stl", 1), Box("b.stl", 2)});
    const fs::path out = m_Folder.Path("out");
    fs::create_directory(out);
    const std::pair<int, const char*> formats[] = {{ENebCmd::BatchExportBMP, "bmp"},
                                                   {ENebCmd::BatchExportPNG, "png"},
                                                   {ENebCmd::BatchExportTIFF, "tif"},
                                                   {ENebCmd::BatchExportJPEG, "jpg"}};
    for (const auto& [id, ext] : formats) {
        m_Answers = {wxYES};
        m_DirAnswers = {wxString(out.wstring())};
        // JPEG alone asks for a number, the quality, before the export starts.
        if (id == ENebCmd::BatchExportJPEG)
            m_NumberAnswers = {100};
        Run(frame, &CNEBFrame::OnBatchExport, id);
        for (const char* name : {"a", "b"}) {
            const fs::path path = out / (std::string(name) + "." + ext);
            wxImage picture;
            ASSERT_TRUE(picture.LoadFile(wxString(path.wstring()))) << path;
            // Pictures take the size of the view's client area, read here from the window and not
            // assumed.
            const wxSize size = frame->m_pView->GetClientSize();
            EXPECT_EQ(picture.GetWidth(), size.x) << path;
            EXPECT_EQ(picture.GetHeight(), size.y) << path;
        }
    }
    // Cancel of the quality asks nothing more.
    m_Boxes.clear();
    // No quality is queued now, so the number dialog acts as cancelled and the handler has to stop
    // before the folder question.
    Run(frame, &CNEBFrame::OnBatchExport, ENebCmd::BatchExportJPEG);
    EXPECT_TRUE(m_Boxes.empty());
}

TEST_F(NebBatchCommands, FigureDataCarriesTheStartingViewAndCurvesHaveNoSTL)
{
    CNEBFrame* frame = BatchWindow({Box("a.stl", 1), Box("b.stl", 2)});
    const float background[3] = {0.25f, 0.5f, 0.75f};
    // The colour is set in the open figure, made from a.stl, and saved nowhere. Finding it in
    // b.nbs as well shows that the export copies the settings of the starting view to the other
    // entries.
    frame->m_NebFile.SetBKColor(background);
    m_Answers = {wxYES, wxNO, wxYES};  // assign settings, not a folder, overwrite
    Run(frame, &CNEBFrame::OnBatchExport, ENebCmd::BatchExportFigureData);
    for (const char* name : {"a.nbs", "b.nbs"}) {
        CNebFile doc;
        // Each result is opened through the document class itself, which also proves that the
        // written file can be read back.
        ASSERT_TRUE(doc.Open(m_Folder.WPath(name).c_str())) << name;
        float bk[3];
        doc.GetBKColor(bk);
        EXPECT_NEAR(bk[0], 0.25f, 0.01f) << name;
        EXPECT_NEAR(bk[2], 0.75f, 0.01f) << name;
    }
    EXPECT_TRUE(fs::exists(m_Folder.Path("a.stl"))) << "the source stays";

    // A figure file holding only a curve: no STL, logged, and the other entry is still written.
    CNEBFrame* curve = Neb().CreateFrame();
    const float x[3] = {0, 1, 2}, y[3] = {0, 1, 0};
    // A curve of three points has no triangles, so there is nothing an STL could hold.
    ASSERT_TRUE(curve->Read(NebCurve, x, 3, y, 3, static_cast<const float*>(nullptr), 0, nullptr, 0, true));
    ASSERT_TRUE(curve->SaveFile(wxString(m_Folder.Path("curve.nbs").wstring())));
    CNEBFrame* mixed = BatchWindow({m_Folder.Path("curve.nbs"), m_Folder.Path("b.stl")});
    const fs::path out = m_Folder.Path("stl");
    fs::create_directory(out);
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(mixed, &CNEBFrame::OnBatchExport, ENebCmd::BatchExportSTL);
    EXPECT_TRUE(Logged("No STL data available."));
    // A file for the curve must not even be created empty, and the entry after it still has to be
    // written.
    EXPECT_FALSE(fs::exists(out / "curve.stl"));
    EXPECT_TRUE(fs::exists(out / "b.stl"));
}

TEST_F(NebBatchCommands, LoadAndLoadFolderFillTheRightWindow)
{
    const fs::path a = Box("a.stl", 1), b = Box("b.stl", 2);
    CNEBFrame* empty = Neb().CreateFrame();
    wxArrayString two;
    two.Add(wxString(a.wstring()));
    two.Add(wxString(b.wstring()));
    m_FileAnswers = {two};
    // The window has no batch yet, so it takes the two files itself and shows the first.
    Run(empty, &CNEBFrame::OnBatchLoad, ENebCmd::BatchLoad);
    ASSERT_EQ(empty->m_vBatch.size(), 2u);
    EXPECT_EQ(empty->m_nBatchIdx, 0);
    EXPECT_EQ(empty->GetTitle(), "a");

    // Into a busy window: a new window takes the batch.
    const size_t before = Neb().m_lpFrame.size();
    m_FileAnswers = {wxArrayString(1, wxString(a.wstring()))};
    Run(empty, &CNEBFrame::OnBatchLoad, ENebCmd::BatchLoad);
    // The busy window keeps its two entries; the loaded file went to the window counted in the
    // next check.
    EXPECT_EQ(empty->m_vBatch.size(), 2u);
    EXPECT_EQ(Neb().m_lpFrame.size(), before + 1);

    // Load folder: upper-case extensions are found, a link loop ends, the list is replaced.
    WriteBatchSTL(m_Folder.Path("tree/sub/C.STL"), BatchBoxTriangles(0, 0, 0, 1, 1, 1));
    WriteBatchText(m_Folder.Path("tree/notes.txt"), "x");
    // The link points to a folder above itself, so a search that followed it would meet C.STL
    // again and again.
    fs::create_directory_symlink(m_Folder.Path("tree"), m_Folder.Path("tree/sub/loop"));
    CNEBFrame* fresh = Neb().CreateFrame();
    // An entry present beforehand must be gone afterwards: loading a folder replaces the list, it
    // does not add to it.
    fresh->AddToBatch("old.stl");
    m_DirAnswers = {wxString(m_Folder.Path("tree").wstring())};
    // Choice 13 is the STL wildcard, which leaves notes.txt out.
    m_ChoiceAnswers = {13};
    Run(fresh, &CNEBFrame::OnBatchLoadFolder, ENebCmd::BatchLoadFolder);
    ASSERT_EQ(fresh->m_vBatch.size(), 1u);
    EXPECT_EQ(fresh->m_vBatch[0], wxString(m_Folder.Path("tree/sub/C.STL").wstring()));
    EXPECT_EQ(fresh->m_nBatchIdx, 0);
}

TEST_F(NebBatchCommands, MergeNamesFiguresAfterTheirEntries)
{
    const fs::path bad = m_Folder.Path("zz.stl");
    WriteBatchText(bad, "broken");
    // The third name is a u with two dots in UTF-8, to check that names outside ASCII reach the
    // merged figures unchanged. The unreadable file comes last.
    CNEBFrame* frame = BatchWindow({Box("a.stl", 1), Box("b.stl", 2), Box("\xC3\xBC.stl", 3), bad});
    const size_t before = Neb().m_lpFrame.size();
    Run(frame, &CNEBFrame::OnBatchMerge, ENebCmd::BatchMerge);
    ASSERT_EQ(Neb().m_lpFrame.size(), before + 1);
    // New windows are added at the end of the application's list, so the merged one is the last.
    CNEBFrame* merged = Neb().m_lpFrame.back();
    ASSERT_EQ(merged->m_NebFile.NebCount(), 3);
    EXPECT_EQ(merged->m_NebFile.GetNebName(0), "a");
    EXPECT_EQ(merged->m_NebFile.GetNebName(1), "b");
    EXPECT_EQ(merged->m_NebFile.GetNebName(2), "\xC3\xBC");
    // The unreadable entry has left the source batch, and the merged figure holds one part for
    // each remaining entry.
    EXPECT_EQ(frame->m_vBatch.size(), 3u);
    EXPECT_EQ(frame->m_nBatchIdx, 0);
    EXPECT_EQ(m_ProgressSteps.front().title, "Merge");
}

TEST_F(NebBatchCommands, ObjectOperationsAgainstHandComputedCoordinates)
{
    // The answer given to one command and the box expected in the file afterwards. Scaling works
    // from the origin, so 1 to 5 doubled is 2 to 10. The quarter turn about (3, 1) swaps the half
    // sizes 2 and 1, giving x from 2 to 4 and y from -1 to 3.
    struct Case {
        int id;
        const char* answer;
        float x0, x1, y0, y1, z0, z1;
    };
    // The box [1, 5] x [0, 2] x [0, 1].
    const Case cases[] = {
        {ENebCmd::BatchObjectRescale, "2", 2, 10, 0, 4, 0, 2},
        {ENebCmd::BatchObjectRescale, "1 2", 1, 5, 0, 4, 0, 1},
        {ENebCmd::BatchObjectRescale, "0", 1, 5, 0, 2, 0, 1},
        {ENebCmd::BatchObjectRotateZ, "90", 2, 4, -1, 3, 0, 1},  // about the vertical axis through (3, 1)
        {ENebCmd::BatchObjectTranslate, "0 0 5", 1, 5, 0, 2, 5, 6},
    };
    for (const Case& c : cases) {
        const fs::path src = m_Folder.Path("box.stl");
        // The result replaces the source, so the box is written anew for each case; otherwise the
        // operations would add up.
        WriteBatchSTL(src, BatchBoxTriangles(1, 0, 0, 4, 2, 1));
        CNEBFrame* frame = BatchWindow({src});
        m_TextAnswers = {c.answer};
        // No to a separate folder, then yes to overwriting.
        m_Answers = {wxNO, wxYES};  // beside the source
        Run(frame, &CNEBFrame::OnBatchObject, c.id);
        const std::vector<float> t = ReadBatchSTL(src);
        ASSERT_EQ(t.size(), 12u * 9u) << c.answer;
        const auto [x0, x1] = BatchAxisRange(t, 0);
        const auto [y0, y1] = BatchAxisRange(t, 1);
        const auto [z0, z1] = BatchAxisRange(t, 2);
        EXPECT_NEAR(x0, c.x0, 1e-4) << c.id << " " << c.answer;
        EXPECT_NEAR(x1, c.x1, 1e-4) << c.id << " " << c.answer;
        EXPECT_NEAR(y0, c.y0, 1e-4) << c.id << " " << c.answer;
        EXPECT_NEAR(y1, c.y1, 1e-4) << c.id << " " << c.answer;
        EXPECT_NEAR(z0, c.z0, 1e-4) << c.id << " " << c.answer;
        EXPECT_NEAR(z1, c.z1, 1e-4) << c.id << " " << c.answer;
        // The window is closed before the same file is rewritten for the next case.
        frame->Close(true);
        Pump();
    }
}

TEST_F(NebBatchCommands, ObjectResultsFollowTheEntrysExtension)
{
    // A box as an OBJ and as a PLY file: the OBJ entry gives an OBJ, the PLY entry a figure file.
    const std::string vertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n";
    // Counted from 0, as PLY wants them. OBJ counts from 1, hence the + 1 where its faces are
    // written.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::string obj, ply = "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
                           "property float z\nelement face 12\nproperty list uchar int vertex_indices\nend_header\n" +
                           vertices;
    // Turns each vertex line into an OBJ line. The text has to end in a newline: without one, find
    // returns npos, end + 1 wraps to 0 and the loop starts over without end.
    for (size_t at = 0; at < vertices.size();) {
        const size_t end = vertices.find('\n', at);
        obj += "v " + vertices.substr(at, end - at) + "\n";
        at = end + 1;
    }
    for (const auto& f : faces) {
        obj += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " + std::to_string(f[2] + 1) + "\n";
        ply += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    }
    WriteBatchText(m_Folder.Path("in/cube.obj"), obj);
    WriteBatchText(m_Folder.Path("in/cube.ply"), ply);
    CNEBFrame* frame = BatchWindow({m_Folder.Path("in/cube.obj"), m_Folder.Path("in/cube.ply")});
    ASSERT_EQ(frame->m_vBatch.size(), 2u);
    const fs::path out = m_Folder.Path("out");
    fs::create_directory(out);
    m_TextAnswers = {"0 0 5"};
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(frame, &CNEBFrame::OnBatchObject, ENebCmd::BatchObjectTranslate);
    EXPECT_NE(ReadBatchText(out / "cube.obj").find("v "), std::string::npos);
    // Object operations keep the format of an OBJ entry, while the PLY entry is written as a
    // figure file and not as an STL.
    EXPECT_TRUE(fs::exists(out / "cube.nbs"));
    EXPECT_FALSE(fs::exists(out / "cube.stl"));
    // The figure file is opened in a second window to read its triangles: a cube from 0 to 1 moved
    // by 5 has to span 5 to 6 in z.
    CNEBFrame* check = BatchWindow({out / "cube.nbs"});
    std::vector<float> t;
    check->m_Axis.GetChild(0)->GetTri(&t, nullptr);
    ASSERT_EQ(t.size(), 12u * 9u);
    EXPECT_NEAR(BatchAxisRange(t, 2).first, 5, 1e-5);
    EXPECT_NEAR(BatchAxisRange(t, 2).second, 6, 1e-5);

    // Simplify on the same batch: the OBJ entry gives an OBJ, the PLY entry an STL.
    const fs::path simp = m_Folder.Path("simp");
    fs::create_directory(simp);
    m_TextAnswers = {"0.9"};
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(simp.wstring())};
    Run(frame, &CNEBFrame::OnBatchMeshSimp, ENebCmd::BatchMeshSimp);
    // The simplifier may refuse so small a mesh. The extensions are checked when it did not.
    if (!Logged("Failed to simplify the mesh.")) {
        EXPECT_TRUE(fs::exists(simp / "cube.obj"));
        EXPECT_TRUE(fs::exists(simp / "cube.stl"));
    }
}

TEST_F(NebBatchCommands, MeshCommandsWriteByExtensionAndListStatistics)
{
    // The percent sign in the second name checks that no file name ends up as a format string on
    // its way to the log or the disk.
    CNEBFrame* frame = BatchWindow({Box("a.stl", 4), Box("50%s.stl", 2)});
    const fs::path out = m_Folder.Path("out");
    fs::create_directory(out);
    Run(frame, &CNEBFrame::OnBatchMeshStat, ENebCmd::BatchMeshStat);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Message, "Name\tX\tY\tZ\tVolume\tVertices\tTriangles"));
    // An STL repeats its corners, 36 for a box. The 8 vertices in the row show that equal corners
    // were merged before counting.
    EXPECT_TRUE(m_pLog->Has(wxLOG_Message, "a.stl\t4\t1\t1\t4\t8\t12"));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Message, "50%s.stl\t2\t1\t1\t2\t8\t12"));

    // Zero Z and Min support on a ply-less batch: stl entries give stl files of the same name.
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(frame, &CNEBFrame::OnBatchMeshZeroZ, ENebCmd::BatchMeshZeroZ);
    EXPECT_TRUE(fs::exists(out / "a.stl"));
    EXPECT_TRUE(fs::exists(out / "50%s.stl"));

    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(frame, &CNEBFrame::OnBatchMeshMinSupt, ENebCmd::BatchMeshMinSupt);
    // A box stands equally well on either end, so it is reported and left as it is.
    EXPECT_TRUE(Logged("a.stl: Change of orientation is not needed."));
    EXPECT_FALSE(fs::exists(out / "a_2.stl")) << "nothing written when no change is needed";

    // A wide cap on a thin pillar prints with less support upside down: it is turned and written.
    std::vector<float> mushroom = BatchBoxTriangles(0.4f, 0.4f, 0, 0.2f, 0.2f, 2);
    // The cap spans x and y from 0 to 1 and rests on the pillar, which stands at 0.4 to 0.6 and
    // ends at z = 2. As built, most of the cap hangs free.
    const std::vector<float> cap = BatchBoxTriangles(0, 0, 2, 1, 1, 0.2f);
    mushroom.insert(mushroom.end(), cap.begin(), cap.end());
    WriteBatchSTL(m_Folder.Path("mushroom.stl"), mushroom);
    CNEBFrame* turned = BatchWindow({m_Folder.Path("mushroom.stl")});
    const fs::path flipped = m_Folder.Path("flipped");
    fs::create_directory(flipped);
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(flipped.wstring())};
    Run(turned, &CNEBFrame::OnBatchMeshMinSupt, ENebCmd::BatchMeshMinSupt);
    const std::vector<float> t = ReadBatchSTL(flipped / "mushroom.stl");
    // Two boxes of 12 triangles each have to survive the turn.
    ASSERT_EQ(t.size(), 24u * 9u);
    // Turned about X: the cap's corners (x 0 or 1) now lie below the pillar's (x 0.4 or 0.6).
    float capTop = -1e30f, pillarBottom = 1e30f;
    for (size_t i = 0; i < t.size(); i += 3) {
        // Turning about X leaves x alone, so x still tells the parts apart: a cap corner is 0.5
        // from the middle, a pillar corner 0.1, and 0.3 lies between.
        if (std::fabs(t[i] - 0.5f) > 0.3f)
            capTop = std::max(capTop, t[i + 2]);
        else
            pillarBottom = std::min(pillarBottom, t[i + 2]);
    }
    // The parts touch, so the top of the cap and the bottom of the pillar are equal up to
    // rounding, which the tolerance allows for.
    EXPECT_LT(capTop, pillarBottom + 1e-4f);
    EXPECT_FALSE(Logged("mushroom.stl: Change of orientation is not needed."));

    // Simplify: the box keeps at least 4 triangles and is written as stl.
    const fs::path simp = m_Folder.Path("simp");
    fs::create_directory(simp);
    // 0.3 of 12 triangles is 3.6, right at the minimum of four, so a written file and a logged
    // refusal are both accepted.
    m_TextAnswers = {"0.3"};
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(simp.wstring())};
    Run(frame, &CNEBFrame::OnBatchMeshSimp, ENebCmd::BatchMeshSimp);
    for (const char* name : {"a.stl", "50%s.stl"}) {
        if (fs::exists(simp / name)) {
            EXPECT_GE(ReadBatchSTL(simp / name).size(), 4u * 9u) << name;
        } else {
            // A mesh too small for the ratio (fewer than 4 triangles kept) is refused by the rule.
            EXPECT_TRUE(Logged("Failed to simplify the mesh.") ||
                        Logged("The ratio must be > 0 and <= 1 and keep at least 4 triangles."))
                << name;
        }
    }
}

TEST_F(NebBatchCommands, ZeroZMovesOnlyBasicShapes)
{
    const fs::path src = m_Folder.Path("two.nbs");
    {
        CNEBFrame* maker = Neb().CreateFrame();
        // One box starts at z = 3 and the other at 7. With different heights, a common shift could
        // not bring both down to 0.
        const std::vector<float> low = BatchBoxTriangles(0, 0, 3, 1, 1, 1);
        const std::vector<float> high = BatchBoxTriangles(2, 0, 7, 1, 1, 2);
        ASSERT_TRUE(maker->m_NebFile.ReadTri(low.data(), int(low.size()), nullptr));
        CNebFile second;
        ASSERT_TRUE(second.ReadTri(high.data(), int(high.size()), nullptr));
        maker->m_NebFile.Append(second);
        // A height map standing at heights 2 and 3 stays where it is.
        const float heights[4] = {2, 3, 2, 3};
        CNebFile map;
        ASSERT_TRUE(map.ReadHMap(heights, 2, 2));
        maker->m_NebFile.Append(map);
        // Saved in the order low box, high box, height map; the checks below address the children
        // by these positions.
        ASSERT_TRUE(maker->SaveFile(wxString(src.wstring())));
        maker->Close(true);
        Pump();
    }
    CNEBFrame* frame = BatchWindow({src});
    const fs::path out = m_Folder.Path("out");
    fs::create_directory(out);
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(frame, &CNEBFrame::OnBatchMeshZeroZ, ENebCmd::BatchMeshZeroZ);
    CNEBFrame* check = BatchWindow({out / "two.nbs"});
    ASSERT_EQ(check->m_NebFile.NebCount(), 3);
    // Height is y in the bounding cube of the view, though it is z in the triangle lists read
    // below.
    EXPECT_NEAR(check->m_Axis.GetChild(2)->BoundingCube().y0, 2, 1e-5) << "the height map keeps its place";
    // Each box is lowered by its own height, one by 3 and the other by 7, so both end at 0.
    for (int k = 0; k < 2; ++k) {
        std::vector<float> t;
        check->m_Axis.GetChild(k)->GetTri(&t, nullptr);
        ASSERT_FALSE(t.empty());
        EXPECT_NEAR(BatchAxisRange(t, 2).first, 0, 1e-5) << k;
    }
}

TEST_F(NebBatchCommands, RenameFollowsTheDataFileAndRefusesOtherFolders)
{
    const fs::path a = Box("one/a.stl", 1), b = Box("two/b.stl", 2);
    // Occupies the name that the third entry, in the same folder, would get.
    const fs::path taken = Box("two/bc02.stl", 1);
    const fs::path c = Box("two/c.stl", 3);
    // A figure text file names its data file in the DATAFILE line, so a rename has to move the
    // data file and rewrite that line together.
    WriteBatchText(m_Folder.Path("one/model.nbs"), "QOR++ NEB token\nDATAFILE model.nbd\n");
    WriteBatchText(m_Folder.Path("one/model.nbd"), "data");
    // The line of this one leads out of its folder to x.nbd, which must be left alone.
    WriteBatchText(m_Folder.Path("one/evil.nbs"), "QOR++ NEB token\nDATAFILE ../x.nbd\n");
    WriteBatchText(m_Folder.Path("x.nbd"), "keep");
    CNEBFrame* frame = BatchWindow({a, b, c});
    // Put straight into the list: the data files hold no real figure, and the rename needs just
    // the paths.
    frame->m_vBatch.push_back(wxString(m_Folder.Path("one/model.nbs").wstring()));
    frame->m_vBatch.push_back(wxString(m_Folder.Path("one/evil.nbs").wstring()));
    // Makes two/b.stl the current entry, so the window title has to follow it to bc01.
    frame->m_nBatchIdx = 1;

    m_TextAnswers = {"bc 0 2"};
    Run(frame, &CNEBFrame::OnBatchFileRename, ENebCmd::BatchFileRename);
    EXPECT_TRUE(fs::exists(m_Folder.Path("one/bc00.stl")));
    EXPECT_TRUE(fs::exists(m_Folder.Path("two/bc01.stl")));
    // The number 02 is used up although its rename failed; the next entry becomes bc03 and not
    // bc02.
    EXPECT_TRUE(fs::exists(c)) << "bc02 was taken";
    EXPECT_TRUE(Logged("Failed to rename: " + wxString(c.wstring())));
    // A failed entry keeps its old path in the batch, so the list still matches the disk.
    EXPECT_EQ(frame->m_vBatch[2], wxString(c.wstring()));
    EXPECT_EQ(frame->m_vBatch[1], wxString(m_Folder.Path("two/bc01.stl").wstring()));
    EXPECT_EQ(frame->GetTitle(), "bc01");
    // The data file follows its text file.
    EXPECT_TRUE(fs::exists(m_Folder.Path("one/bc03.nbd")));
    EXPECT_FALSE(fs::exists(m_Folder.Path("one/model.nbd")));
    EXPECT_NE(ReadBatchText(m_Folder.Path("one/bc03.nbs")).find("DATAFILE bc03.nbd\n"), std::string::npos);
    // A data file outside the folder is refused and left alone.
    EXPECT_TRUE(fs::exists(m_Folder.Path("one/bc04.nbs")));
    EXPECT_TRUE(fs::exists(m_Folder.Path("x.nbd")));
    EXPECT_NE(ReadBatchText(m_Folder.Path("one/bc04.nbs")).find("DATAFILE ../x.nbd"), std::string::npos);
    ASSERT_FALSE(m_Boxes.empty());
    // The two are c.stl, whose new name was taken, and the data file that evil.nbs names.
    EXPECT_EQ(m_Boxes.back().message, "2 files could not be renamed; the log lists them.");
    EXPECT_TRUE(fs::exists(taken));

    // A separator in the answer changes nothing.
    m_Boxes.clear();
    m_TextAnswers = {"../bc 0 2"};
    Run(frame, &CNEBFrame::OnBatchFileRename, ENebCmd::BatchFileRename);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Wrong parameters");
    EXPECT_TRUE(fs::exists(m_Folder.Path("one/bc00.stl")));

    // 101 entries: the last is bc100.
    std::vector<fs::path> many;
    // Entry 100 needs three digits where two were asked for, so the width has to grow instead of
    // cutting the number.
    for (int k = 0; k < 101; ++k) {
        many.push_back(m_Folder.Path("many/f" + std::to_string(k) + ".txt"));
        WriteBatchText(many.back(), "x");
    }
    CNEBFrame* list = Neb().CreateFrame();
    for (const fs::path& p : many)
        list->m_vBatch.push_back(wxString(p.wstring()));
    m_Boxes.clear();
    m_TextAnswers = {"bc 0 2"};
    Run(list, &CNEBFrame::OnBatchFileRename, ENebCmd::BatchFileRename);
    EXPECT_TRUE(fs::exists(m_Folder.Path("many/bc00.txt")));
    EXPECT_TRUE(fs::exists(m_Folder.Path("many/bc100.txt")));
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Source files have been renamed.");
}

TEST_F(NebBatchCommands, DeleteRemovesTheChosenPositionsAndKeepsTheIndex)
{
    std::vector<fs::path> seven;
    for (int k = 1; k <= 7; ++k)
        seven.push_back(Box("f" + std::to_string(k) + ".stl", float(k)));
    // Shares its stem with f7.stl and is later named by sub/n.nbs. It has to outlive the deletion
    // of both.
    WriteBatchText(m_Folder.Path("f7.nbd"), "data");
    CNEBFrame* frame = BatchWindow(seven);
    frame->m_nBatchIdx = frame->ReadBatchFile(4, false);  // f5, which goes

    // The confirming word has to match in case: with a capital D nothing is deleted and no message
    // appears.
    m_TextAnswers = {"Delete"};
    Run(frame, &CNEBFrame::OnBatchFileDelete, ENebCmd::BatchFileDelete);
    EXPECT_EQ(frame->m_vBatch.size(), 7u);
    EXPECT_TRUE(m_Boxes.empty());

    // The word is right, but entry 9 lies beyond the seven, so the command runs and reports 0.
    m_TextAnswers = {"delete 9"};
    Run(frame, &CNEBFrame::OnBatchFileDelete, ENebCmd::BatchFileDelete);
    EXPECT_EQ(frame->m_vBatch.size(), 7u);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "0 source files have been deleted.");

    m_Boxes.clear();
    // From the third entry in steps of two: f3, f5 and f7 go.
    m_TextAnswers = {"delete 3 2"};
    Run(frame, &CNEBFrame::OnBatchFileDelete, ENebCmd::BatchFileDelete);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(fs::exists(seven[size_t(k - 1)]), k % 2 == 0 || k == 1) << k;
    // From high to low, f7 goes and the index stays 4; f5 goes and f6 slides into 4; f3 goes and
    // the index drops to 3, still on f6.
    ASSERT_EQ(frame->m_vBatch.size(), 4u);
    // f5 was current: the index keeps its position, now f6.
    EXPECT_EQ(frame->m_nBatchIdx, 3);
    EXPECT_EQ(frame->GetTitle(), "f6");
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Source files have been deleted.");

    // A figure text file takes its data file along; nothing outside its folder goes.
    WriteBatchText(m_Folder.Path("sub/m.nbs"), "QOR++ NEB token\nDATAFILE m.nbd\n");
    WriteBatchText(m_Folder.Path("sub/m.nbd"), "data");
    WriteBatchText(m_Folder.Path("sub/n.nbs"), "QOR++ NEB token\nDATAFILE ../f7.nbd\n");
    frame->m_vBatch.push_back(wxString(m_Folder.Path("sub/m.nbs").wstring()));
    frame->m_vBatch.push_back(wxString(m_Folder.Path("sub/n.nbs").wstring()));
    // The batch has six entries now, and without a step each one from the fifth on goes, so both
    // text files are deleted.
    m_TextAnswers = {"delete 5"};
    Run(frame, &CNEBFrame::OnBatchFileDelete, ENebCmd::BatchFileDelete);
    EXPECT_FALSE(fs::exists(m_Folder.Path("sub/m.nbd")));
    EXPECT_FALSE(fs::exists(m_Folder.Path("sub/n.nbs")));
    // The line in n.nbs points out of its folder, so n.nbs itself is deleted but the file it names
    // is kept.
    EXPECT_TRUE(fs::exists(m_Folder.Path("f7.nbd")));
    EXPECT_EQ(frame->m_vBatch.size(), 4u);

    // Without numbers the whole batch goes, and the index becomes -1 to show that no entry is
    // current.
    m_TextAnswers = {"delete"};
    Run(frame, &CNEBFrame::OnBatchFileDelete, ENebCmd::BatchFileDelete);
    EXPECT_TRUE(frame->m_vBatch.empty());
    EXPECT_EQ(frame->m_nBatchIdx, -1);
}

TEST_F(NebBatchCommands, ListNamesWritesAFolderLineAtEveryChange)
{
    CNEBFrame* frame = Neb().CreateFrame();
    // These files do not exist on disk; listing works on the paths alone.
    for (const char* p : {"one/a.stl", "two/b.stl", "one/c.stl"})
        frame->m_vBatch.push_back(wxString(m_Folder.Path(p).wstring()));
    Run(frame, &CNEBFrame::OnBatchFileList, ENebCmd::BatchFileList);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Message, "Batch contains 3 files:"));
    // The folder occurs twice because the list returns to it after two/b.stl. A higher count would
    // mean that entries were logged with their full path.
    EXPECT_EQ(CountLogged(wxString(m_Folder.Path("one").wstring())), 2);
    EXPECT_EQ(CountLogged(wxString(m_Folder.Path("two").wstring())), 1);
}

TEST_F(NebBatchCommands, DrawingsAndPointCloudsOneFilePerEntry)
{
    CNEBFrame* frame = BatchWindow({Box("a.stl", 1), Box("b.stl", 2)});
    const fs::path out = m_Folder.Path("out");
    fs::create_directory(out);
    // Both drawing formats share the export handler, while point clouds have a handler of their
    // own and give the .txt files checked below.
    for (int id : {ENebCmd::BatchExportDXF, ENebCmd::BatchExportEPS}) {
        m_Answers = {wxYES};
        m_DirAnswers = {wxString(out.wstring())};
        Run(frame, &CNEBFrame::OnBatchExport, id);
    }
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(frame, &CNEBFrame::OnBatchExportPtc, ENebCmd::BatchExportPtc);
    for (const char* name : {"a", "b"}) {
        // file_size throws when a file does not exist, which GoogleTest reports as a failure, so
        // this covers existence as well as content.
        for (const char* ext : {".dxf", ".eps", ".txt"})
            EXPECT_GT(fs::file_size(out / (std::string(name) + ext)), 0u) << name << ext;
        if (QOR::Test::HaveTool(QOR::Test::kAuditProbe)) {
            EXPECT_EQ(QOR::Test::AuditDXF(out / (std::string(name) + ".dxf")), 0) << name;
        }
    }
    EXPECT_EQ(m_ProgressSteps.back().title, "Export");
}

// The whole path a user takes: Load folder, export as STL into another folder, statistics,
// then rename on disk.
TEST_F(NebBatchCommands, LoadFolderExportStatisticsRename)
{
    // Two entries with one name in different folders, and an upper-case extension: the export has
    // to write Part.stl and Part_2.stl.
    WriteBatchSTL(m_Folder.Path("scans/left/Part.STL"), BatchBoxTriangles(0, 0, 0, 2, 1, 1));
    WriteBatchSTL(m_Folder.Path("scans/right/Part.STL"), BatchBoxTriangles(0, 0, 0, 3, 1, 1));
    WriteBatchSTL(m_Folder.Path("scans/other.stl"), BatchBoxTriangles(0, 0, 0, 4, 1, 1));
    CNEBFrame* frame = Neb().CreateFrame();
    m_DirAnswers = {wxString(m_Folder.Path("scans").wstring())};
    m_ChoiceAnswers = {13};
    Run(frame, &CNEBFrame::OnBatchLoadFolder, ENebCmd::BatchLoadFolder);
    ASSERT_EQ(frame->m_vBatch.size(), 3u);

    const fs::path out = m_Folder.Path("export");
    fs::create_directory(out);
    m_Answers = {wxYES};
    m_DirAnswers = {wxString(out.wstring())};
    Run(frame, &CNEBFrame::OnBatchExport, ENebCmd::BatchExportSTL);
    // Widths are gathered in a set because the order in which a folder is listed is not fixed, so
    // either Part may have become Part_2.
    std::set<float> widths;
    for (const char* name : {"Part.stl", "Part_2.stl", "other.stl"}) {
        const std::vector<float> t = ReadBatchSTL(out / name);
        ASSERT_EQ(t.size(), 12u * 9u) << name;
        widths.insert(BatchAxisRange(t, 0).second - BatchAxisRange(t, 0).first);
        if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
            EXPECT_TRUE(QOR::Test::CheckSTL(out / name).Closed()) << name;
        }
    }
    // Exact comparison works here: the boxes start at 0 and 2, 3 and 4 have exact float values.
    EXPECT_EQ(widths, (std::set<float>{2, 3, 4}));

    Run(frame, &CNEBFrame::OnBatchMeshStat, ENebCmd::BatchMeshStat);
    // The text matches the Y and Z columns of a row. The heading has letters there, so one hit per
    // entry makes three.
    EXPECT_EQ(CountLogged("\t1\t1\t"), 3);

    m_TextAnswers = {"bc 0 2"};
    Run(frame, &CNEBFrame::OnBatchFileRename, ENebCmd::BatchFileRename);
    int renamed = 0;
    for (const wxString& entry : frame->m_vBatch) {
        // The batch has to hold the new paths, so each entry is looked up on disk and not just by
        // its name.
        EXPECT_TRUE(fs::exists(BatchPathOf(entry))) << entry;
        // With two digits, three entries are numbered bc00 to bc02, hence the common start bc0 in
        // whichever folder they lie.
        renamed += wxFileName(entry).GetName().StartsWith("bc0") ? 1 : 0;
    }
    EXPECT_EQ(renamed, 3);
    EXPECT_EQ(m_Boxes.back().message, "Source files have been renamed.");
}
