// The test programs of the windows: every process keeps its settings file in its own folder
// (TestProcess.h), where the program keeps it beside the executable, a file all the processes of
// one test program would share.
#include "SettingFile.h"
#include "TestProcess.h"

#include "Foundation/Report.h"

namespace {

[[maybe_unused]] const bool g_TestSettingFileKept = [] {
    SetSettingFileFolder(QOR::Utf8ToWide(QOR::Test::TestProcessFolder().string()));
    return true;
}();

}  // namespace
