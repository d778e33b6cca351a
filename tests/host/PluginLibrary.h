// Loads a plug-in library and finds its exported symbols, as a host does.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string& path) {
#if defined(_WIN32)
    mHandle = LoadLibraryA(path.c_str());
#else
    mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  }
  ~PluginLibrary() {
    if (!mHandle) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(mHandle));
#else
    dlclose(mHandle);
#endif
  }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool Loaded() const {
    return mHandle != nullptr;
  }

  template <typename Function>
  Function Symbol(const char* name) const {
    if (!mHandle) return nullptr;
#if defined(_WIN32)
    // Through void*: a direct cast from FARPROC draws -Wcast-function-type.
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(mHandle), name)));
#else
    return reinterpret_cast<Function>(dlsym(mHandle, name));
#endif
  }

 private:
  void* mHandle = nullptr;
};
