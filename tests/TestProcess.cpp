/*
 * Gives the process a temporary folder and publishes it through environment variables, which child
 * processes inherit. The process that creates the folder owns and removes it; one that finds it
 * named in its environment only borrows it.
 */
#include "TestProcess.h"

#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace QOR::Test {

namespace {

// Names the folder for the processes this one starts.
constexpr const char kTestFolderVariable[] = "WEXLO_TEST_FOLDER";

class CTestProcessFolder {
public:
    CTestProcessFolder()
    {
        std::error_code error;
        const char* inherited = std::getenv(kTestFolderVariable);
        // A borrowed folder needs no further setup, as the XDG variables are inherited too. A name
        // that is no longer a directory falls through to a new folder.
        if (inherited && *inherited && std::filesystem::is_directory(inherited, error)) {
            m_path = inherited;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path(error) / "wexlo-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so pattern is the real path only
        // after this call.
        if (error || !mkdtemp(pattern.data())) {
            std::fprintf(stderr, "No folder of its own for the test process: %s\n", pattern.c_str());
            std::abort();
        }
        m_path = pattern;
        m_owned = true;
        setenv(kTestFolderVariable, pattern.c_str(), 1);
        const char* const kinds[][2] = {
            {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_DATA_HOME", "data"}};
        for (const auto& kind : kinds) {
            const std::filesystem::path folder = m_path / kind[1];
            std::filesystem::create_directory(folder, error);
            setenv(kind[0], folder.c_str(), 1);
        }
    }
    ~CTestProcessFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (m_owned)
            std::filesystem::remove_all(m_path, ignored);
    }
    CTestProcessFolder(const CTestProcessFolder&) = delete;
    CTestProcessFolder& operator=(const CTestProcessFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_owned = false;
};

CTestProcessFolder& TestProcessFolderObject()
{
    // Built on first call, so static initialisers in other source files can ask for the folder
    // whatever order they run in.
    static CTestProcessFolder folder;
    return folder;
}

// Made while the program's static objects are made, before any test runs.
[[maybe_unused]] const CTestProcessFolder& g_TestProcessFolder = TestProcessFolderObject();

}  // namespace

const std::filesystem::path& TestProcessFolder() { return TestProcessFolderObject().Path(); }

}  // namespace QOR::Test
