#pragma once

#include <cstddef>

/// A float array whose pages come straight from the operating system, already zero. Pages that are never
/// written are never made resident, so a line sized for its longest setting costs memory only for the part
/// it actually runs over. Move-only; throws std::bad_alloc when the system has no room.
class ZeroedStorage {
 public:
  ZeroedStorage() = default;
  explicit ZeroedStorage(std::size_t count);
  ~ZeroedStorage();
  ZeroedStorage(ZeroedStorage&& other) noexcept;
  ZeroedStorage& operator=(ZeroedStorage&& other) noexcept;
  ZeroedStorage(const ZeroedStorage&) = delete;
  ZeroedStorage& operator=(const ZeroedStorage&) = delete;

  float* data() const { return mData; }
  std::size_t size() const { return mCount; }

 private:
  // Defined once per platform (ZeroedStorage_posix.cpp, ZeroedStorage_win32.cpp).
  static float* MapZeroPages(std::size_t bytes);
  static void UnmapPages(float* data, std::size_t bytes);
  void Release();

  float* mData = nullptr;
  std::size_t mCount = 0;
};
