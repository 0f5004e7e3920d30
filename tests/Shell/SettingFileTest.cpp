/*
 * Checks where the settings text file lies, how its lines are read by key, and what a save keeps,
 * drops and appends. The fixture tests write raw bytes to a path in a temporary folder, call a
 * read or save function, then compare the value or the file's exact bytes. A read takes lines
 * whose first token is a known key, in file order; a save removes the lines of its own keys and
 * puts new ones at the end. Because several owners share the one file, a table of their keys is
 * also checked for names that contain one another.
 */
#include "SettingFile.h"
#include "TestProcess.h"

#include "Figure/NebFile.h"
#include "Neb/NebSetting.h"

#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Foundation/Token.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>
#include <sstream>
#include <unistd.h>

using namespace QOR;
using namespace QOR::Test;
namespace fs = std::filesystem;

namespace {

// The settings file in a folder whose name is not ASCII.
struct SettingsFixture : testing::Test {
    // The escapes are the UTF-8 bytes of an accented e. A hex escape runs on as long as hex digits
    // follow, so the letter t ends the first one.
    TempFolder folder{"wexlo_settings_\xc3\xa9t\xc3\xa9"};
    // Initialised from folder, so it must stay declared after it: members are built in declaration
    // order. GoogleTest makes a new fixture object for each test, so no test sees a file left by
    // another.
    std::wstring path = folder.Wide(L"XA_Setting.txt");
};

}  // namespace

// The program's file lies beside the executable; a test process keeps one in its own folder.
TEST(SettingFile, PathLiesBesideTheExecutable)
{
    // Keeps the wxWidgets base library initialised until the end of the test, so it comes before
    // the first path is asked for.
    wxInitializer wx;
    ASSERT_TRUE(wx.IsOk());
    EXPECT_EQ(WideToUtf8(SettingFilePath()), (TestProcessFolder() / "XA_Setting.txt").string());
    // The setter returns the folder it replaces. It is kept because the setting is shared by the
    // whole process and has to be put back for the tests that run later.
    const std::wstring kept = SetSettingFileFolder(L"");
    // On Linux this link names the running program, which gives the expected folder without going
    // through the code under test.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(WideToUtf8(SettingFilePath()), (exe.parent_path() / "XA_Setting.txt").string());
    // Restores the test's own folder; the value returned is the one set above, which shows that
    // the setter reports the previous folder on each of the two calls.
    EXPECT_EQ(WideToUtf8(SetSettingFileFolder(kept)), "");
    EXPECT_EQ(WideToUtf8(SettingFilePath()), (TestProcessFolder() / "XA_Setting.txt").string());
}

// The file lies beside the executable when that folder is writable, else in the user's
// configuration folder.
TEST(SettingFile, FallsBackToTheUserConfigurationFolder)
{
    TempFolder exe("wexlo_settings_exe");
    const std::string writable = exe.path.string();
    struct Case { std::string exeFolder; const char* xdg; const char* home; std::string expected; };
    const Case cases[] = {
        {writable, "/xdg", "/home/u", (fs::path(writable) / "XA_Setting.txt").string()},
        // Not writable even for the superuser, and missing.
        {"/proc/1", "/xdg", "/home/u", "/xdg/wexlo/XA_Setting.txt"},
        {writable + "/missing", "/xdg/", "/home/u", "/xdg/wexlo/XA_Setting.txt"},
        // An unset, empty or relative XDG_CONFIG_HOME is ignored.
        {"/proc/1", nullptr, "/home/u", "/home/u/.config/wexlo/XA_Setting.txt"},
        {"/proc/1", "", "/home/u", "/home/u/.config/wexlo/XA_Setting.txt"},
        {"/proc/1", "rel/cfg", "/home/u", "/home/u/.config/wexlo/XA_Setting.txt"},
        {"/proc/1", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // A null xdg stands for an unset variable and must be replaced here, since appending a
        // null pointer to a std::string is undefined.
        SCOPED_TRACE(c.exeFolder + " " + (c.xdg ? c.xdg : "(unset)"));
        // Both variables are passed as arguments, so the test leaves the process environment
        // alone. For "/proc/1", "rel/cfg" and "/home/u" the relative value is skipped and the
        // result is built from the home folder: "/home/u/.config/wexlo/XA_Setting.txt". The
        // "/xdg/" case shows that a trailing slash is not doubled, and with neither variable the
        // path is empty.
        EXPECT_EQ(WideToUtf8(SettingFilePathFor(Utf8ToWide(c.exeFolder), c.xdg, c.home)), c.expected);
    }

    // The whole path: a save through the fallback creates the folder and a read finds the value.
    TempFolder config("wexlo_settings_xdg");
    const std::wstring path = SettingFilePathFor(L"/proc/1", config.path.string().c_str(), "/home/u");
    ASSERT_TRUE(SaveLanguageSetting(path, LangSlovak));
    // Starts as a language other than the saved one, so the comparison below passes only if the
    // read stored a value.
    ELanguage language = LangEnglish;
    ASSERT_TRUE(ReadLanguageSetting(path, &language));
    EXPECT_EQ(language, LangSlovak);
    EXPECT_TRUE(fs::is_regular_file(config.path / "wexlo" / "XA_Setting.txt"));
    // An empty path, as the last case above gives when no folder can be found, makes the save
    // fail.
    EXPECT_FALSE(SaveLanguageSetting(std::wstring(), LangSlovak));
}

using SettingFileRules = SettingsFixture;

TEST_F(SettingFileRules, LastLanguageLineWinsAndSaveKeepsOneAtTheEnd)
{
    // Two language lines with other keys between them: the read ends with German, the later one.
    // The save then drops both lines, and the remaining lines keep their order.
    WriteBytes(path, "XA_LANGUAGE French\nLP_SHAPE 2\nXA_LANGUAGE German\nCL_W 800\n");
    ELanguage language = LangEnglish;
    ASSERT_TRUE(ReadLanguageSetting(path, &language));
    EXPECT_EQ(language, LangGerman);
    ASSERT_TRUE(SaveLanguageSetting(path, language));
    EXPECT_EQ(ReadBytes(path), "LP_SHAPE 2\nCL_W 800\nXA_LANGUAGE German\n");
}

TEST_F(SettingFileRules, LanguageNames)
{
    struct Case { const char* file; ELanguage read; const char* saved; };
    // The cases also vary the separator (space, comma, tab) and the line end (LF, CRLF, a lone CR,
    // none). An unknown name reads as English, so the next save replaces it with "English" in the
    // file.
    const Case cases[] = {
        {"XA_LANGUAGE Klingon\n", LangEnglish, "English"},
        {"XA_LANGUAGE,Greek\r\n", LangGreek, "Greek"},
        {"XA_LANGUAGE\tPortugueseBr\r", LangPortugueseBr, "PortugueseBr"},
        {"XA_LANGUAGE ChineseS", LangChineseS, "ChineseS"},
        {"XA_LANGUAGE german\n", LangEnglish, "English"},   // names are case-sensitive
        {"XA_LANGUAGE Japanese\n", LangJapanese, "Japanese"},
        {"XA_LANGUAGE japanese\n", LangEnglish, "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(path, c.file);
        // French is in none of the cases, so a read that left the variable alone would show up,
        // above all where English is expected for an unknown name.
        ELanguage language = LangFrench;
        ASSERT_TRUE(ReadLanguageSetting(path, &language));
        EXPECT_EQ(language, c.read);
        ASSERT_TRUE(SaveLanguageSetting(path, language));
        EXPECT_EQ(ReadBytes(path), std::string("XA_LANGUAGE ") + c.saved + "\n");
    }
}

TEST_F(SettingFileRules, OnlyExactFirstTokensRead)
{
    const std::string lines = "xa_language French\nXA_LANGUAGE2 German\nXA_LANGUAGE\nCL_W 800\n"
                              "note XA_LANGUAGE Dutch\nNEST_SEQ 1\n";
    WriteBytes(path, lines);
    ELanguage language = LangSpanish;
    // True means that the file could be read, not that a language was found. The bare
    // "XA_LANGUAGE" line has no value and leaves the variable at Spanish.
    ASSERT_TRUE(ReadLanguageSetting(path, &language));
    EXPECT_EQ(language, LangSpanish);

    // The save removes only the lines whose first token is the key; lines that merely mention
    // it, or start with a longer key, stay.
    ASSERT_TRUE(SaveLanguageSetting(path, LangJapanese));
    // The bare "XA_LANGUAGE" line is gone although the read ignored it: a save goes by the first
    // token alone, with or without a value after it.
    EXPECT_EQ(ReadBytes(path), "xa_language French\nXA_LANGUAGE2 German\nCL_W 800\nnote XA_LANGUAGE Dutch\n"
                               "NEST_SEQ 1\nXA_LANGUAGE Japanese\n");
}

TEST_F(SettingFileRules, MissingFileIsCreatedBySave)
{
    ELanguage language = LangCzech;
    testing::internal::CaptureStderr();
    // Here the result is false, unlike a file that exists but has no language line. The caller's
    // value stays, so a default set beforehand survives.
    EXPECT_FALSE(ReadLanguageSetting(path, &language));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");   // a missing file is no error
    EXPECT_EQ(language, LangCzech);

    // A first start has no file yet: that is no error either, and the save creates the file.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(SaveLanguageSetting(path, LangCzech));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadBytes(path), "XA_LANGUAGE Czech\n");

    // In a configuration folder that does not exist yet, the save makes the folders.
    const std::wstring nested = folder.Wide(L"config/wexlo/XA_Setting.txt");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(SaveLanguageSetting(nested, LangDutch));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadBytes(nested), "XA_LANGUAGE Dutch\n");
}

TEST_F(SettingFileRules, UnreadableFileIsNeverReplaced)
{
    // A folder in place of the file: it exists but cannot be read as text.
    fs::create_directory(WideToUtf8(path));
    // Gives the folder some content, so it is not an empty folder that a simple remove could
    // delete.
    WriteBytes(folder.Wide(L"XA_Setting.txt/inside"), "x");
    ELanguage language = LangMalay;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadLanguageSetting(path, &language));
    // Ends the capture and drops the text; only the save's message is compared, further down.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(language, LangMalay);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveLanguageSetting(path, LangMalay));
    // The save has to read the old lines first in order to carry them over. When that read fails
    // it stops with this message, since writing on would lose the lines of the other owners.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[SaveSetting] Failed to read, settings not saved: " + WideToUtf8(path) + "\n");
    EXPECT_TRUE(fs::is_directory(WideToUtf8(path)));
    // The iterator does not descend, so the one entry counted is the folder at path itself. A
    // second one would be a temporary file left behind by the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST_F(SettingFileRules, OwnerRulesCarryOtherLinesAlong)
{
    WriteBytes(path, "PM_METHOD 3\nSP_A 0.25\r\nunknown words here\n\nSP_METHOD 9\nPM_TOL 0.1\n"
                     "SP_A 0.5 0.7\nSP_B\nWO_PLUG 1\n");
    const std::vector<std::string> keys = {"SP_METHOD", "SP_A", "SP_B", "WO_PLUG"};
    std::vector<std::string> applied;
    // The callback runs once for every matching line that has a value, repeats included, so an
    // owner that simply stores each value ends with the last. SP_B has no value and is not passed
    // on.
    ASSERT_TRUE(ReadSettingLines(path, keys, [&](const CToken& table, int row) {
        applied.push_back(table.GetTokens(row));
    }));
    EXPECT_EQ(applied, (std::vector<std::string>{"SP_A 0.25", "SP_METHOD 9", "SP_A 0.5 0.7", "WO_PLUG 1"}));

    ASSERT_TRUE(SaveSettingLines(path, keys, {"SP_METHOD 3", "SP_A 0.5", "SP_B 0", "WO_PLUG 0"}));
    // Both SP_A lines and the valueless SP_B are removed, while the blank line and the unknown
    // words stay. The new lines follow in the order the caller gave, not in their old places.
    EXPECT_EQ(ReadBytes(path), "PM_METHOD 3\nunknown words here\n\nPM_TOL 0.1\n"
                               "SP_METHOD 3\nSP_A 0.5\nSP_B 0\nWO_PLUG 0\n");
}

// No key of one owner may be contained in a key of another owner that the first does not write
// itself, so that even a substring rule would leave every other owner's lines alone.
TEST(SettingFileKeys, NoOwnerRemovesAnotherOwnersLines)
{
    // Both ends are included: numbered("LP_TKT", 1, 7) gives seven keys, LP_TKT1 to LP_TKT7.
    auto numbered = [](const std::string& stem, int first, int last) {
        std::vector<std::string> keys;
        for (int i = first; i <= last; ++i)
            keys.push_back(stem + std::to_string(i));
        return keys;
    };
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The count is written out apart from the list so that a key lost or added by mistake is
    // noticed. The lithophane panel, for example, has 26 + 7 + 14 + 12 = 59.
    struct Owner { const char* name; size_t count; std::vector<std::string> keys; };
    // These keys are typed in here and not taken from the panels, so a key added to an owner has
    // to be added to its list and count too.
    const std::vector<Owner> owners = {
        {"suite", 1, {"XA_LANGUAGE"}},
        {"NEB window", 3, {"XA_3D_BK_COLOR", "XA_3D_AXIS_SHOW", "XA_3D_AXIS_COLOR"}},
        {"3D nesting", 6, {"NEST3D_SEQ", "NEST3D_BINW", "NEST3D_BINH", "NEST3D_BIND", "NEST3D_ITOB", "NEST3D_ITOI"}},
        {"lithophane panel", 59,
         join({{"LP_SHAPE", "LP_POS", "LP_URT", "LP_EXT", "LP_FIX", "LP_ALIGN", "LP_TOFF", "LP_BOFF", "LP_ARCA",
                "LP_SPHA", "LP_MODEL_D", "LP_CONE_TD", "LP_CONE_BD", "LP_MODEL_X", "LP_MODEL_Y", "LP_MODEL_Z",
                "LP_MIN_T", "LP_MAX_T", "LP_RESO", "LP_SLANT", "LP_BAEX", "LP_BAES", "LP_ONEBODY", "LP_PILLAR",
                "LP_TOL", "LP_KNOT"},
               numbered("LP_TKT", 1, 7),
               {"LP_BRIGHT", "LP_BORDER_S", "LP_BORDER_T", "LP_BASE_L", "LP_BASE_T", "LP_SLDB", "LP_LST", "LP_LSD",
                "LP_LSH", "LP_HANGER", "LP_SUPPORT", "LP_BACKL", "LP_BLI", "LP_BLC"},
               numbered("LP_FC", 1, 12)})},
        {"photo-magic panel", 60,
         {"PM_METHOD", "PM_BAL_MX", "PM_BAL_MZ", "PM_BAL_EX", "PM_CUT_FL", "PM_CUT_IN", "PM_CUT_PH", "PM_CUT_W",
          "PM_CUT_D", "PM_CUT_ID", "PM_CUT_IC", "PM_CUT_BL", "PM_CUT_WT", "PM_CUT_BW", "PM_CUT_BT", "PM_CUT_BH",
          "PM_EXT_POS", "PM_EXT_PH", "PM_EXT_MX", "PM_EXT_MY", "PM_EXT_MZ", "PM_EXT_EL", "PM_EXT_EA", "PM_EXT_EX",
          "PM_EXT_BC", "PM_EXT_SU", "PM_EXT_BS", "PM_EXT_BT", "PM_EXT_KH", "PM_MOR_POS", "PM_MOR_PH", "PM_MOR_MX",
          "PM_MOR_MY", "PM_MOR_MZ", "PM_MOR_TB", "PM_MOR_BT", "PM_PAT_MX", "PM_PAT_MY", "PM_PAT_PS", "PM_PAT_CL",
          "PM_PAT_BT", "PM_PAT_BS", "PM_PIL_BRI", "PM_PIL_PAT", "PM_PIL_W", "PM_PIL_H", "PM_PIL_T", "PM_PIL_D",
          "PM_PIL_CH", "PM_PIL_BH", "PM_PUZ_MX", "PM_PUZ_MY", "PM_PUZ_T1", "PM_PUZ_T2", "PM_PUZ_XS", "PM_PUZ_YS",
          "PM_PUZ_CH", "PM_RESO", "PM_TOL", "PM_TXTSIZE"}},
        {"WO fabrication panel", 96,
         join({{"WO_METHOD", "WO_UNIT", "WO_SHEET_W", "WO_SHEET_H", "WO_SHEET_T", "WO_PRINTER_BEDS", "WO_PRINTER_D",
                "WO_PRINTER_X", "WO_PRINTER_Y", "WO_PRINTER_Z", "WO_SDIR", "WO_FRMSHAPE", "WO_S_DOWEL", "WO_SLOT_T",
                "WO_ORT", "WO_RCX", "WO_RCY", "WO_CONTOUR_W", "WO_FINGER_W", "WO_X_LAYER", "WO_Y_LAYER",
                "WO_Z_LAYER", "WO_TILT", "WO_TXTSIZE", "WO_MOLD", "WO_RDIR", "WO_SGLS", "WO_POS", "WO_RELIEF_T",
                "WO_BURY", "WO_BASE_S", "WO_BASE_T", "WO_BORDER_S", "WO_BORDER_T", "WO_PLANE", "WO_PLUG", "WO_TCP",
                "WO_PLUG_S", "WO_PLUG_D", "WO_M_DOWEL", "WO_PLUG_T", "WO_PARTNO", "WO_STANO", "WO_PREFIX", "WO_SPS",
                "WO_RPT", "WO_ORI", "WO_SPH", "WO_MID", "WO_CTD", "WO_CBD", "WO_KNOT"},
               numbered("WO_TKT", 1, 7),
               {"WO_ARA", "WO_SEP", "WO_MT", "WO_SC", "WO_SCT", "WO_SB", "WO_SBT", "WO_SGW", "WO_SGT", "WO_SGS",
                "WO_WOD", "WO_WSRC", "WO_WSACT"},
               numbered("WO_AMP", 1, 4), numbered("WO_ATT", 1, 4), numbered("WO_WL", 1, 4), {"WO_PHASE"},
               numbered("WO_WS", 1, 4),
               {"WO_WF2D", "WO_BCL", "WO_BASE", "WO_BASEW", "WO_BASEH", "WO_WIRET", "WO_NESTING"}})},
        // Writes six WO_ keys together with the fabrication panel, and WO_DOWEL alone.
        {"mesh split panel", 29,
         {"SP_METHOD", "WO_UNIT", "SP_A", "SP_B", "SP_C", "SP_D", "SP_REG", "SP_RR", "SP_RX", "SP_RY",
          "SP_RZ", "SP_CCUT", "SP_SX", "SP_SY", "SP_SZ", "SP_STAGGER", "SP_ADJD", "SP_ADJP", "SP_RADD", "SP_RADN",
          "SP_STAA", "SP_RCX", "SP_RCY", "WO_PLUG", "WO_TCP", "WO_PLUG_S", "WO_PLUG_D", "WO_DOWEL", "WO_PLUG_T"}},
        {"2D nesting", 8,
         {"NEST_SEQ", "NEST_ANG", "NEST_BINW", "NEST_BINH", "NEST_ITOB", "NEST_ITOI", "NEST_BOUNDARY", "NEST_INFO"}},
        {"toolpath", 5, {"TOOLPATH_ITOB", "TOOLPATH_ITOI", "TOOLPATH_GAP", "TOOLPATH_LEADIN", "TOOLPATH_LEADOUT"}},
        {"photo collage", 8, {"CL_BKC", "CL_CF", "CL_W", "CL_H", "CL_PBC", "CL_PPC", "CL_AR", "CL_FRM"}},
    };

    for (const Owner& owner : owners) {
        SCOPED_TRACE(owner.name);
        EXPECT_EQ(owner.keys.size(), owner.count);
        // A set drops repeats, so a smaller set means that a key is listed twice.
        EXPECT_EQ(std::set<std::string>(owner.keys.begin(), owner.keys.end()).size(), owner.keys.size());
    }
    // Every pair is tried in both directions, because containment is one-sided: a short key can be
    // found in a longer one but not the reverse.
    for (const Owner& remover : owners) {
        const std::set<std::string> own(remover.keys.begin(), remover.keys.end());
        for (const Owner& other : owners) {
            if (&other == &remover)
                continue;
            for (const std::string& key : remover.keys)
                for (const std::string& theirs : other.keys) {
                    // Keys that both owners write are meant to be replaced by either. The split
                    // panel's WO_PLUG is contained in the fabrication panel's WO_PLUG_S, but the
                    // split panel writes WO_PLUG_S as well, so the pair is skipped.
                    if (own.count(theirs))
                        continue;
                    // Searches for the remover's key anywhere in the other's key. NEST_SEQ against
                    // NEST3D_SEQ passes, since the "3D" breaks the match.
                    EXPECT_EQ(theirs.find(key), std::string::npos)
                        << "saving the " << remover.name << " (" << key << ") removes the " << other.name
                        << "'s line " << theirs;
                }
        }
    }
}

// The NEB window's three keys: read into the document, written back at the end of the file.
TEST_F(SettingFileRules, NebWindowKeysRoundTrip)
{
    // Holds a repeated key, a longer key that begins with a real one, and a line that only
    // mentions a key; the last two must neither be read nor removed.
    WriteBytes(path, "XA_LANGUAGE German\nXA_3D_BK_COLOR 1 2 3\nLP_SHAPE 2\nXA_3D_BK_COLOR 255 128 0\n"
                     "XA_3D_AXIS_SHOW 0.5\nXA_3D_AXIS_COLOR 510 7\nXA_3D_BK_COLORX 9 9 9\n"
                     "note XA_3D_AXIS_SHOW 1\n");
    CNebFile doc;
    ASSERT_TRUE(ReadNebSetting(path, &doc));
    float bk[3], axis[3];
    doc.GetBKColor(bk);
    doc.GetAxisColor(axis);
    // The second colour line, 255 128 0, has replaced 1 2 3. Components are divided by 255, so 128
    // becomes about 0.502.
    EXPECT_FLOAT_EQ(bk[0], 1.0f);
    EXPECT_FLOAT_EQ(bk[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(bk[2], 0.0f);
    // The value 0.5 counts as shown, so it is not cut to a whole number before the test.
    EXPECT_TRUE(doc.GetSharedInfo().bAxis);
    // Not clamped; a missing component reads as 0.
    EXPECT_FLOAT_EQ(axis[0], 2.0f);
    // The line was "510 7": 510 / 255 gives 2, 7 / 255 about 0.027, and the third component is
    // absent.
    EXPECT_FLOAT_EQ(axis[1], 7.0f / 255.0f);
    EXPECT_FLOAT_EQ(axis[2], 0.0f);

    // Only the lines the window reads are replaced; every other line keeps its place.
    ASSERT_TRUE(SaveNebSetting(path, doc));
    // Colours are scaled back to whole numbers, so 2.0 returns as 510, and the missing component
    // is now written as 0. The tick is saved as 1, not as the 0.5 that was read.
    EXPECT_EQ(ReadBytes(path), "XA_LANGUAGE German\nLP_SHAPE 2\nXA_3D_BK_COLORX 9 9 9\nnote XA_3D_AXIS_SHOW 1\n"
                               "XA_3D_BK_COLOR 255 128 0\nXA_3D_AXIS_SHOW 1\nXA_3D_AXIS_COLOR 510 7 0\n");

    struct Case { const char* value; bool shown; const char* saved; };
    // Only a value above zero shows the axis; a negative number or a word that is no number hides
    // it. The save reduces all of them to 0 or 1.
    const Case cases[] = {{"0", false, "0"}, {"-1", false, "0"}, {"2", true, "1"}, {"x", false, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteBytes(path, std::string("XA_3D_AXIS_SHOW ") + c.value + "\n");
        CNebFile shown;
        ASSERT_TRUE(ReadNebSetting(path, &shown));
        EXPECT_EQ(shown.GetSharedInfo().bAxis, c.shown);
        ASSERT_TRUE(SaveNebSetting(path, shown));
        // Looks for the one line instead of comparing the whole file, because the save writes the
        // two colour keys as well.
        EXPECT_NE(ReadBytes(path).find(std::string("XA_3D_AXIS_SHOW ") + c.saved + "\n"), std::string::npos);
    }

    // Without a file the document keeps its initial values.
    CNebFile initial, untouched;
    EXPECT_FALSE(ReadNebSetting(folder.Wide(L"none.txt"), &untouched));
    float a[3], b[3];
    initial.GetBKColor(a);
    untouched.GetBKColor(b);
    // Copied into vectors because comparing the arrays themselves would compare their addresses.
    EXPECT_EQ(std::vector<float>(a, a + 3), std::vector<float>(b, b + 3));
}
