// dlopen-based plug-in loading for Linux and other POSIX systems.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginLibrary.h"

namespace vsthost {
namespace {

class PosixLibrary final : public PluginLibrary {
 public:
  explicit PosixLibrary(void* handle) : mHandle(handle) {}
  ~PosixLibrary() override { dlclose(mHandle); }
  void* Symbol(const char* name) const override { return dlsym(mHandle, name); }

 private:
  void* mHandle;
};

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path) {
  // RTLD_LOCAL keeps two plug-ins with clashing symbols (bench --vs) apart.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    throw HostError("cannot load plug-in '" + path + "': " + (reason ? reason : "unknown reason"));
  }
  return std::make_unique<PosixLibrary>(handle);
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool IsTerminal(int stream) {
  return isatty(stream) != 0;
}

}  // namespace vsthost
