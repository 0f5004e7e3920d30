#include "camera/SdkLibrary.h"

#include <dlfcn.h>

#include <cstring>

const char* CamSdkLibraryName(int kind)
{
    // The names each maker's Linux SDK installs; the Kinect runtime and the ultrasound SDK have
    // no Linux builds, their names only follow the Linux form of the Windows library names.
    static const char* const names[7] = {nullptr,            "libPvAPI.so",  "libflycapture-c.so",
                                         "libimaq.so",       "libVCECLB.so", "libKinect10.so",
                                         "libporta.so"};
    return kind >= 1 && kind <= 6 ? names[kind] : nullptr;
}

bool CSdkLibrary::Load(const char* fileName)
{
    if (m_hLib)
        return true;
    if (!fileName || !*fileName || std::strchr(fileName, '/'))
        return false;
    m_hLib = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    return m_hLib != nullptr;
}

bool CSdkLibrary::Bind(const char* const* names, void** slots, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        slots[i] = nullptr;
    if (!m_hLib)
        return false;
    for (size_t i = 0; i < count; ++i) {
        slots[i] = dlsym(m_hLib, names[i]);
        if (!slots[i]) {
            for (size_t j = 0; j < count; ++j)
                slots[j] = nullptr;
            Free();
            return false;
        }
    }
    return true;
}

void* CSdkLibrary::Symbol(const char* name) const { return m_hLib ? dlsym(m_hLib, name) : nullptr; }

void CSdkLibrary::Free()
{
    if (m_hLib)
        dlclose(m_hLib);
    m_hLib = nullptr;
}
