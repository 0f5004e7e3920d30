#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "Foundation/Parallel.h"
#include "Foundation/ReadBudget.h"

// Every target runs its reader on one thread. scripts/fuzz.sh runs as many targets at once as
// there are cores, and the readers' threaded kernels under coverage tracing are far slower than
// one thread (every thread writes the same comparison tables): a large mesh took 105 s on four
// threads and 6 s on one.
// The readers' memory budget is lowered to 512 MiB, so that what a crafted header may make a
// reader allocate stays well inside scripts/fuzz.sh's 2048 MB limit with the sanitizers' own.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QOR::SetMaxThreads(1);
    QOR::SetReadMemoryBudget(uint64_t(512) << 20);
    return 0;
}

namespace QOR {

CFuzzFolder::CFuzzFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/wexlo-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

CFuzzFolder::~CFuzzFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::wstring CFuzzFolder::Write(const char* name, const uint8_t* data, size_t size) const
{
    const std::string path = m_path + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return std::wstring(path.begin(), path.end());
}

}  // namespace QOR
