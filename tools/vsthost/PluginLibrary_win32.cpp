// LoadLibrary-based plug-in loading for Windows.
#include <io.h>
#include <windows.h>

#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginLibrary.h"

namespace vsthost {
namespace {

// The Windows object Open returns. It owns the module handle and frees it when destroyed, after
// which addresses got from Symbol no longer point into a loaded module.
class WindowsLibrary final : public PluginLibrary {
 public:
  explicit WindowsLibrary(HMODULE module) : mModule(module) {}
  ~WindowsLibrary() override { FreeLibrary(mModule); }
  void* Symbol(const char* name) const override {
    return reinterpret_cast<void*>(GetProcAddress(mModule, name));
  }

 private:
  HMODULE mModule;
};

// Turns a Win32 error code into text for HostError, dropping the trailing line break and spaces
// the system message carries. A code with no system text becomes "error " followed by the code.
std::string SystemMessage(DWORD code) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                text, sizeof(text) - 1, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
    text[--length] = 0;
  }
  return length > 0 ? std::string(text) : "error " + std::to_string(code);
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    throw HostError("cannot load plug-in '" + path + "': " + SystemMessage(GetLastError()));
  }
  return std::make_unique<WindowsLibrary>(module);
}

double ThreadCpuSeconds() {
  FILETIME creation, exit, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) return 0.0;
  // Each FILETIME splits a 64-bit count of 100 ns ticks into two 32-bit halves; 15,000,000 ticks
  // make 1.5 s.
  auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns units
}

bool IsTerminal(int stream) {
  return _isatty(stream) != 0;
}

}  // namespace vsthost
