// A value shared between the audio thread and the editor without a lock.
#pragma once

#include <atomic>

/// Wraps std::atomic<T> with relaxed loads and stores behind plain assignment and conversion. Meter values
/// are written by the audio thread and read by the editor's redraw timer; a stale read only delays a redraw
/// by one tick, so no ordering is needed, but the accesses must not be a data race.
template <typename T>
class RelaxedAtomic {
 public:
  RelaxedAtomic(T v = T()) : mValue(v) {}
  RelaxedAtomic(const RelaxedAtomic& o) : mValue(o.Load()) {}
  RelaxedAtomic& operator=(const RelaxedAtomic& o) {
    Store(o.Load());
    return *this;
  }
  RelaxedAtomic& operator=(T v) {
    Store(v);
    return *this;
  }
  operator T() const { return Load(); }
  T Load() const { return mValue.load(std::memory_order_relaxed); }
  void Store(T v) { mValue.store(v, std::memory_order_relaxed); }
  /// Read-modify-write for the user-interface thread only (not an atomic increment).
  RelaxedAtomic& operator+=(T d) {
    Store(Load() + d);
    return *this;
  }
  RelaxedAtomic& operator-=(T d) {
    Store(Load() - d);
    return *this;
  }

 private:
  std::atomic<T> mValue;
};
