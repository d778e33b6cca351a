// Reads a fuzzer's input front to back as the values a harness needs. Past the end every read gives zeros,
// so any input is a complete program. The front-to-back order keeps seed files easy to write by a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

/// Stops the run with a message naming a broken invariant; libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : mData(data), mLeft(size) {}

  bool Empty() const { return mLeft == 0; }
  size_t Left() const { return mLeft; }

  uint8_t U8() { return Take<uint8_t>(); }
  uint16_t U16() { return Take<uint16_t>(); }
  uint32_t U32() { return Take<uint32_t>(); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() { return Take<float>(); }
  /// A whole number in lo .. hi.
  int Range(int lo, int hi) { return lo + static_cast<int>(U32() % static_cast<uint32_t>(hi - lo + 1)); }

  /// Up to maxBytes bytes, the count given by the input.
  std::vector<uint8_t> Bytes(size_t maxBytes) {
    size_t n = U16() % (maxBytes + 1);
    if (n > mLeft) n = mLeft;
    std::vector<uint8_t> bytes(mData, mData + n);
    Skip(n);
    return bytes;
  }
  /// Everything not read yet.
  std::vector<uint8_t> Rest() {
    std::vector<uint8_t> bytes(mData, mData + mLeft);
    Skip(mLeft);
    return bytes;
  }
  /// A text of up to maxBytes characters (stops at the first zero byte).
  std::string Text(size_t maxBytes) {
    std::vector<uint8_t> bytes = Bytes(maxBytes);
    std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find('\0'));
  }

 private:
  template <typename T>
  T Take() {
    T value{};
    const size_t n = sizeof(T) < mLeft ? sizeof(T) : mLeft;
    std::memcpy(&value, mData, n);
    Skip(n);
    return value;
  }
  void Skip(size_t n) {
    mData += n;
    mLeft -= n;
  }

  const uint8_t* mData;
  size_t mLeft;
};

}  // namespace fuzz
