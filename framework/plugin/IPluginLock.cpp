#include "framework/plugin/IPluginLock.h"

IPluginLock& ProcessLock() {
  // Created on first use and kept until the library is unloaded.
  static IPluginLock lock;
  return lock;
}
