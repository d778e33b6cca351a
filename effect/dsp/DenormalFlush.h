#pragma once

#include <cstdint>
#include <cstring>

// Denormals are flushed in software, by their exponent bits, so that the processor's floating-point flags
// are never touched (the host owns them).

/// Returns 0 for zero and denormal values (all exponent bits clear), the value itself otherwise.
inline float FlushDenormal(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x7F800000u) != 0 ? value : 0.0f;
}
