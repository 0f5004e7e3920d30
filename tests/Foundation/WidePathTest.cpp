// Wide names and file-system paths: the UTF-8 bytes are the native name, whatever the locale.
#include "Foundation/SmallFunctions.h"
#include "Foundation/Report.h"

#include "Foundation/TempFiles.h"
#include "Shape/ImgBatch.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace QOR;
using QOR::Test::TempFolder;

namespace {

// Sets the C library's locale for one test and puts the old one back.
class CWidePathLocale {
public:
    explicit CWidePathLocale(const char* name)
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_Old = old ? old : "C";
        m_Ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~CWidePathLocale() { std::setlocale(LC_ALL, m_Old.c_str()); }
    CWidePathLocale(const CWidePathLocale&) = delete;
    CWidePathLocale& operator=(const CWidePathLocale&) = delete;
    bool Ok() const { return m_Ok; }

private:
    std::string m_Old;
    bool m_Ok = false;
};

}  // namespace

TEST(WidePath, RoundTripAndRealFilesUnderTheCLocale)
{
    // The standard library's own wide conversion throws for these names in the "C" locale.
    CWidePathLocale locale("C");
    struct {
        const wchar_t* wide;
        const char* utf8;
    } const cases[] = {
        {L"Messung_\u00e4.tif", "Messung_\xc3\xa4.tif"},
        {L"\u4e2d\u6587/\u6570\u636e.flt", "\xe4\xb8\xad\xe6\x96\x87/\xe6\x95\xb0\xe6\x8d\xae.flt"},
        {L"plain.txt", "plain.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::filesystem::path fromPointer = PathFromWide(c.wide);
        const std::filesystem::path fromString = PathFromWide(std::wstring(c.wide));
        EXPECT_EQ(fromPointer.native(), c.utf8);
        EXPECT_EQ(fromString, fromPointer);
        EXPECT_EQ(WideFromPath(fromPointer), c.wide);
        // Parts taken from the path convert back as well.
        const std::wstring wide(c.wide);
        EXPECT_EQ(WideFromPath(fromPointer.filename()), wide.substr(wide.rfind(L'/') + 1));
    }
    EXPECT_TRUE(PathFromWide(static_cast<const wchar_t*>(nullptr)).empty());
    EXPECT_TRUE(WideFromPath(std::filesystem::path()).empty());

    // A real folder and file of such names: created, listed and removed through the helpers.
    TempFolder temp("wexlo_widepath");
    ASSERT_TRUE(temp.Ok());
    const std::wstring base = Utf8ToWide(temp.path.string());
    const std::filesystem::path folder = PathFromWide(base + L"/\u4e2d\u6587_Messung_\u00e4");
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::create_directory(folder, ec)) << ec.message();
    const std::filesystem::path file = folder / PathFromWide(L"\u6570\u636e_\u00e9.flt");
    {
        std::ofstream out(file, std::ios::binary);
        out << "bytes";
    }
    std::vector<std::wstring> listed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        listed.push_back(WideFromPath(entry.path().filename()));
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(listed, std::vector<std::wstring>{L"\u6570\u636e_\u00e9.flt"});
    std::ifstream in;
    ASSERT_TRUE(OpenFileStream(in, WideFromPath(file).c_str(), std::ios::binary));
    std::string content;
    in >> content;
    EXPECT_EQ(content, "bytes");
    in.close();
    EXPECT_TRUE(std::filesystem::remove(PathFromWide(WideFromPath(file)), ec));
    EXPECT_TRUE(std::filesystem::remove(folder, ec));
    EXPECT_FALSE(std::filesystem::exists(folder, ec));
}

TEST(WidePath, ImageBatchRenamesAndDeletesInANonAsciiFolder)
{
    // The toolkit converts file names with the C library's locale until the application starts;
    // the batch's own checks went through the standard library's "C"-locale conversion and threw.
    CWidePathLocale locale("C.UTF-8");
    if (!locale.Ok())
        GTEST_SKIP() << "no C.UTF-8 locale";
    TempFolder temp("wexlo_widebatch");
    ASSERT_TRUE(temp.Ok());
    const std::wstring folder = Utf8ToWide(temp.path.string()) + L"/Messdaten_\u00e4\u4e2d";
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::create_directory(PathFromWide(folder), ec));
    CImgBatch batch;
    for (const wchar_t* name : {L"/Messung_\u00e4.tif", L"/\u6570\u636e.flt", L"/b.flt"}) {
        std::ofstream out(PathFromWide(folder + name), std::ios::binary);
        out << "x";
        out.close();
        batch.Add(wxString(folder + name));
    }
    batch.SetSel(0);
    EXPECT_TRUE(batch.RenameFile(wxString(L"Messung_\u00f6")));
    EXPECT_TRUE(std::filesystem::exists(PathFromWide(folder + L"/Messung_\u00f6.tif"), ec));
    EXPECT_FALSE(std::filesystem::exists(PathFromWide(folder + L"/Messung_\u00e4.tif"), ec));
    // A name already taken is refused and nothing moves.
    batch.SetSel(1);
    EXPECT_FALSE(batch.RenameFile(wxString(L"b")));
    EXPECT_TRUE(std::filesystem::exists(PathFromWide(folder + L"/\u6570\u636e.flt"), ec));

    batch.Delete(0, 1);
    EXPECT_EQ(batch.GetCount(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(PathFromWide(folder), ec));
}
