#pragma once
// Run-time binding of a camera maker's SDK library: the library is opened by its bare file
// name (only the system loader's path is searched) and its entry points are resolved by name,
// all or nothing: a library that lacks one entry point is closed again and never used.
#include <cstddef>
#include <mutex>
#include <string>

// The library file name of each camera SDK back-end kind (1 .. 6), null for any other kind.
const char* CamSdkLibraryName(int kind);

class CSdkLibrary {
public:
    CSdkLibrary() = default;
    ~CSdkLibrary() { Free(); }
    CSdkLibrary(const CSdkLibrary&) = delete;
    CSdkLibrary& operator=(const CSdkLibrary&) = delete;

    // Opens the library (bare file name; a name holding '/' is refused); false without a
    // message when it is not installed. Keeps the library when already open.
    bool Load(const char* fileName);
    // Resolves names[0 .. count-1] into slots[0 .. count-1]. When any is missing every slot is
    // cleared, the library freed, and false returned.
    bool Bind(const char* const* names, void** slots, size_t count);
    // One entry point, null when missing or not loaded.
    void* Symbol(const char* name) const;
    bool IsLoaded() const { return m_hLib != nullptr; }
    void Free();

private:
    void* m_hLib = nullptr;
};

// The bound entry points of one SDK: the library and its resolved slots, in the order of the
// back-end's name table.
template <size_t N>
struct TSdkBinding {
    CSdkLibrary lib;
    void* slots[N] = {};

    template <class F>
    F Fn(size_t i) const
    {
        return reinterpret_cast<F>(slots[i]);
    }
};

// A back-end's one binding for the process with the mutex that guards binding and unbinding.
template <class B>
struct TSdkBindingHolder {
    std::mutex mutex;
    B binding;

    // The bound SDK, null when absent. Binding and unbinding happen at enumeration and exit,
    // never while a camera is open.
    const B* Bound()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return binding.lib.IsLoaded() ? &binding : nullptr;
    }
};
