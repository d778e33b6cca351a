// The host side of the LV2 tests: URID mapping and the bundle's modules loaded by their entry points.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

/// URIDs as a host hands them out: 1, 2, ... in order of first request.
class UridMap {
 public:
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    auto& uris = static_cast<UridMap*>(handle)->mUris;
    for (size_t i = 0; i < uris.size(); ++i) {
      if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    }
    uris.push_back(uri);
    return static_cast<LV2_URID>(uris.size());
  }
  LV2_URID_Map* Feature() { return &mMap; }

 private:
  std::vector<std::string> mUris;
  LV2_URID_Map mMap{this, Map};
};

/// A module of the bundle, loaded as a host loads it; the entry point is looked up by name.
class Lv2Module {
 public:
  explicit Lv2Module(const char* path) : mLibrary(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Lv2Module() {
    if (mLibrary) dlclose(mLibrary);
  }
  Lv2Module(const Lv2Module&) = delete;
  Lv2Module& operator=(const Lv2Module&) = delete;
  template <typename Entry>
  Entry Find(const char* name) const {
    return mLibrary ? reinterpret_cast<Entry>(dlsym(mLibrary, name)) : nullptr;
  }

 private:
  void* mLibrary;
};
