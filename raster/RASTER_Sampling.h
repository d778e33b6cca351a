#pragma once

// Source samplers shared by the scaled and rotated blits (internal). Positions are 16.16 fixed point;
// callers have checked that the sample's own pixel lies inside [0, right) x [0, bottom).
// Each sampler can sample anywhere (At) or, for row-wise walks, hand out the rows one destination row
// needs (ForRow) so that the inner loop works on local pointers only.

#include <cstdint>

#include "raster/RASTER_PixelOps.h"

namespace raster_detail {

/// Two channels of a pixel spread into the low bytes of two 32-bit lanes: B and R, or (from p >> 8)
/// G and A. Interpolating both lanes with one multiply is exact: a lane never exceeds 255 * 65536.
inline uint64_t SpreadLanes(uint32_t p) {
  return (p & 0xFFu) | (uint64_t(p & 0xFF0000u) << 16);
}
inline uint64_t LerpLanes(uint64_t a, uint64_t b, uint64_t f) {
  return ((a * (65536 - f) + b * f) >> 16) & 0x000000FF000000FFull;
}
inline uint32_t JoinLanes(uint64_t br, uint64_t ga) {
  return uint32_t((br & 0xFF) | ((br >> 16) & 0xFF0000) | ((ga & 0xFF) << 8) | ((ga >> 8) & 0xFF000000u));
}

/// Per channel (a * (65536 - f) + b * f) >> 16.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  return JoinLanes(LerpLanes(SpreadLanes(a), SpreadLanes(b), f),
                   LerpLanes(SpreadLanes(a >> 8), SpreadLanes(b >> 8), f));
}

/// Four neighbours: horizontal pairs at fx, then the two results at fy.
inline uint32_t Lerp4(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
  const uint64_t br = LerpLanes(LerpLanes(SpreadLanes(p00), SpreadLanes(p10), fx),
                                LerpLanes(SpreadLanes(p01), SpreadLanes(p11), fx), fy);
  const uint64_t ga = LerpLanes(LerpLanes(SpreadLanes(p00 >> 8), SpreadLanes(p10 >> 8), fx),
                                LerpLanes(SpreadLanes(p01 >> 8), SpreadLanes(p11 >> 8), fx), fy);
  return JoinLanes(br, ga);
}

struct NearestSampler {
  const Surface* src;
  uint32_t At(int ix, int iy, uint32_t, uint32_t) const { return src->Row(iy)[ix]; }

  struct Rows {
    const uint32_t* row;
    uint32_t At(int ix, uint32_t) const { return row[ix]; }
  };
  Rows ForRow(int iy, uint32_t) const { return {src->Row(iy)}; }
};

/// Four neighbours weighted by the fractions; in the last column only the vertical pair, in the last
/// row only the horizontal pair, the bottom-right pixel as it is.
struct BilinearSampler {
  const Surface* src;
  int right, bottom;
  uint32_t At(int ix, int iy, uint32_t fx, uint32_t fy) const {
    const uint32_t* r0 = src->Row(iy) + ix;
    const bool hasRight = ix + 1 < right, hasBelow = iy + 1 < bottom;
    if (hasBelow) {
      const uint32_t* r1 = src->Row(iy + 1) + ix;
      if (hasRight) return Lerp4(r0[0], r0[1], r1[0], r1[1], fx, fy);
      return Lerp(r0[0], r1[0], fy);
    }
    return hasRight ? Lerp(r0[0], r0[1], fx) : r0[0];
  }

  struct Rows {
    const uint32_t* row0;
    const uint32_t* row1;  // null in the last row
    int right;
    uint32_t fy;
    uint32_t At(int ix, uint32_t fx) const {
      const bool hasRight = ix + 1 < right;
      if (row1) {
        if (hasRight) return Lerp4(row0[ix], row0[ix + 1], row1[ix], row1[ix + 1], fx, fy);
        return Lerp(row0[ix], row1[ix], fy);
      }
      return hasRight ? Lerp(row0[ix], row0[ix + 1], fx) : row0[ix];
    }
  };
  Rows ForRow(int iy, uint32_t fy) const {
    return {src->Row(iy), iy + 1 < bottom ? src->Row(iy + 1) : nullptr, right, fy};
  }
};

/// Mean of the (2 * radius + 1)^2 pixels centred on the sampled one; taps outside [0, right) x
/// [0, bottom) are left out of both the sums and the count.
struct BoxSampler {
  const Surface* src;
  int right, bottom, radius;

  struct Rows {
    const uint32_t* rows[5];
    int rowCount, right, radius;
    uint32_t At(int ix, uint32_t) const {
      const int x0 = ix - radius < 0 ? 0 : ix - radius, x1 = ix + radius >= right ? right - 1 : ix + radius;
      uint64_t br = 0, ga = 0;  // channel sums, two per word (at most 25 * 255 each)
      for (int y = 0; y < rowCount; ++y) {
        const uint32_t* row = rows[y];
        for (int x = x0; x <= x1; ++x) br += SpreadLanes(row[x]), ga += SpreadLanes(row[x] >> 8);
      }
      // sum / count as sum * (2^20 / count + 1) >> 20, exact for sums up to 25 * 255.
      const uint64_t m = (uint64_t(1) << 20) / uint64_t((x1 - x0 + 1) * rowCount) + 1;
      auto mean = [m](uint64_t sum) { return uint32_t(((sum & 0xFFFFFFFFu) * m) >> 20); };
      return (mean(ga >> 32) << 24) | (mean(br >> 32) << 16) | (mean(ga) << 8) | mean(br);
    }
  };
  Rows ForRow(int iy, uint32_t) const {
    Rows r{{}, 0, right, radius};
    const int y0 = iy - radius < 0 ? 0 : iy - radius, y1 = iy + radius >= bottom ? bottom - 1 : iy + radius;
    for (int y = y0; y <= y1; ++y) r.rows[r.rowCount++] = src->Row(y);
    return r;
  }
};

}  // namespace raster_detail
