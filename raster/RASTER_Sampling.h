#pragma once

// Source samplers shared by the scaled and rotated blits (internal). Positions are 16.16 fixed point;
// callers have checked that the sample's own pixel lies inside [0, right) x [0, bottom).

#include <cstdint>

#include "raster/RASTER_PixelOps.h"

namespace raster_detail {

/// Per channel a + (b - a) * f / 65536, as (a * (65536 - f) + b * f) >> 16.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 65536 - f;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= ((((a >> shift) & 255) * g + ((b >> shift) & 255) * f) >> 16) << shift;
  }
  return out;
}

struct NearestSampler {
  const Surface* src;
  uint32_t operator()(int ix, int iy, uint32_t, uint32_t) const { return src->Row(iy)[ix]; }
};

/// Four neighbours weighted by the fractions; in the last column only the vertical pair, in the last
/// row only the horizontal pair, the bottom-right pixel as it is.
struct BilinearSampler {
  const Surface* src;
  int right, bottom;
  uint32_t operator()(int ix, int iy, uint32_t fx, uint32_t fy) const {
    const uint32_t* r0 = src->Row(iy) + ix;
    const bool hasRight = ix + 1 < right, hasBelow = iy + 1 < bottom;
    if (hasBelow) {
      const uint32_t* r1 = src->Row(iy + 1) + ix;
      if (hasRight) return Lerp(Lerp(r0[0], r0[1], fx), Lerp(r1[0], r1[1], fx), fy);
      return Lerp(r0[0], r1[0], fy);
    }
    return hasRight ? Lerp(r0[0], r0[1], fx) : r0[0];
  }
};

/// Mean of the (2 * radius + 1)^2 pixels centred on the sampled one; taps outside [0, right) x
/// [0, bottom) are left out of both the sums and the count.
struct BoxSampler {
  const Surface* src;
  int right, bottom, radius;
  uint32_t operator()(int ix, int iy, uint32_t, uint32_t) const {
    const int x0 = ix - radius < 0 ? 0 : ix - radius, x1 = ix + radius >= right ? right - 1 : ix + radius;
    const int y0 = iy - radius < 0 ? 0 : iy - radius, y1 = iy + radius >= bottom ? bottom - 1 : iy + radius;
    uint32_t b = 0, g = 0, r = 0, a = 0;
    for (int y = y0; y <= y1; ++y) {
      const uint32_t* row = src->Row(y);
      for (int x = x0; x <= x1; ++x) {
        const uint32_t p = row[x];
        b += p & 255, g += (p >> 8) & 255, r += (p >> 16) & 255, a += p >> 24;
      }
    }
    const uint32_t count = uint32_t((x1 - x0 + 1) * (y1 - y0 + 1));
    return ((a / count) << 24) | ((r / count) << 16) | ((g / count) << 8) | (b / count);
  }
};

}  // namespace raster_detail
