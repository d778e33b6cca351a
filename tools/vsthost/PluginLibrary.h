// The host's platform seam: loading a plug-in library, finding an exported symbol, and the thread CPU clock
// the benchmark reads. One implementation file per platform (PluginLibrary_posix.cpp, _win32.cpp).
#pragma once

#include <memory>
#include <string>

namespace vsthost {

/// A loaded dynamic library; unloaded when destroyed.
class PluginLibrary {
 public:
  /// Loads the library at path. Throws HostError with the system's reason when it cannot be loaded.
  static std::unique_ptr<PluginLibrary> Open(const std::string& path);

  virtual ~PluginLibrary() = default;

  /// Address of an exported symbol, or null when the library has no such export.
  virtual void* Symbol(const char* name) const = 0;
};

/// CPU seconds used so far by the calling thread (user + system).
double ThreadCpuSeconds();

/// True when the given standard stream (1 = stdout, 2 = stderr) is a terminal.
bool IsTerminal(int stream);

}  // namespace vsthost
