/*
 * Owns one zero-filled page mapping: the constructor maps count floats, a move hands pointer and
 * count over and leaves the source empty, and Release unmaps once.
 */
#include "effect/dsp/ZeroedStorage.h"

#include <utility>

ZeroedStorage::ZeroedStorage(std::size_t count) {
  // A zero count maps nothing and the object stays empty.
  if (count == 0) return;
  mData = MapZeroPages(count * sizeof(float));
  mCount = count;
}

ZeroedStorage::~ZeroedStorage() {
  Release();
}

ZeroedStorage::ZeroedStorage(ZeroedStorage&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mCount(std::exchange(other.mCount, 0)) {}

ZeroedStorage& ZeroedStorage::operator=(ZeroedStorage&& other) noexcept {
  if (this != &other) {
    Release();
    mData = std::exchange(other.mData, nullptr);
    mCount = std::exchange(other.mCount, 0);
  }
  return *this;
}

void ZeroedStorage::Release() {
  if (mData) UnmapPages(mData, mCount * sizeof(float));
  mData = nullptr;
  mCount = 0;
}
