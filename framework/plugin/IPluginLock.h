// The per-instance lock. Recursive: the dispatcher holds it while the base takes it again (state loading,
// parameter changes made by the effect from inside OnParameterChange).
#pragma once

#include <mutex>

/// Recursive mutual-exclusion lock guarding all state of one plug-in instance.
class IPluginLock {
 public:
  void Lock() { mMutex.lock(); }
  void Unlock() { mMutex.unlock(); }
  /// Takes the lock when it is free (or already held by this thread); never waits.
  bool TryLock() { return mMutex.try_lock(); }

 private:
  std::recursive_mutex mMutex;
};

/// Holds an IPluginLock for the lifetime of the guard.
class IPluginLockGuard {
 public:
  explicit IPluginLockGuard(IPluginLock& lock) : mLock(lock) { mLock.Lock(); }
  ~IPluginLockGuard() { mLock.Unlock(); }
  IPluginLockGuard(const IPluginLockGuard&) = delete;
  IPluginLockGuard& operator=(const IPluginLockGuard&) = delete;

 private:
  IPluginLock& mLock;
};

/// The process-wide lock that serialises instance creation across all instances.
IPluginLock& ProcessLock();
