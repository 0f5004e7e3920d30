#include "XAApp.h"

#include "Foundation/SmallFunctions.h"

// The toolkit's application factory, registered before main runs: checks that the program and
// the toolkit library were built with the same options, then makes the suite object.
wxAppConsole* wxCreateApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "your program");
    return new CXAApp;
}

static wxAppInitializer s_appInitializer(wxCreateApp);

// No command-line argument is read by the suite; the toolkit takes its own.
int main(int argc, char** argv)
{
    QOR::KeepFreedMemoryForReuse();
    return wxEntry(argc, argv);
}
