#pragma once
// Every test program's processes keep apart: each has a folder of its own for what the program
// keeps in the user's folders, so that no test meets the files of another process running at
// the same time (the shards of one program run at once) or the files of the user's own sessions.
#include <filesystem>

namespace QOR::Test {

// The folder of this test process, made before the first test and removed with all it holds when
// the process ends. XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_DATA_HOME name its subfolders
// "config", "cache" and "data", and the test programs of the windows keep their settings file in
// it. A process started by a test of this one (a death test's) shares its parent's folder.
const std::filesystem::path& TestProcessFolder();

}  // namespace QOR::Test
