// Serialised state: a growable byte buffer with bounds-tested reads, and the program slots that hold one.
// Numbers are stored little-endian, as the machines this plug-in runs on store them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

/// Growable byte buffer used for program states and host chunks.
class IStateChunk {
 public:
  int Size() const { return static_cast<int>(mBytes.size()); }
  uint8_t* Data() { return mBytes.data(); }
  const uint8_t* Data() const { return mBytes.data(); }
  /// Resizes to n bytes (new bytes are zero, negative n counts as 0) and returns the old size.
  int Resize(int n);
  void Clear() { mBytes.clear(); }
  /// Appends n bytes and returns the new size.
  int PutBytes(const void* data, int n);
  /// Reads n bytes at pos into out. Returns the position after them, or -1 when they lie beyond the end.
  int GetBytes(void* out, int n, int pos) const;

  template <typename T>
  int Put(const T& value) {
    return PutBytes(&value, static_cast<int>(sizeof(T)));
  }
  template <typename T>
  int Get(T* value, int pos) const {
    return GetBytes(value, static_cast<int>(sizeof(T)), pos);
  }

 private:
  std::vector<uint8_t> mBytes;
};

/// One program: a name and a serialised copy of all parameter values.
struct IProgramSlot {
  static constexpr int kNameBytes = 256;

  bool initialised = false;
  char name[kNameBytes] = "";
  IStateChunk state;
};

/// Host chunk header: "tffp" magic and the format version.
constexpr int32_t ChunkMagic = 0x70666674;
constexpr int32_t ChunkVersion = 0x00010000;
