#pragma once

// Two bilinear samples at once (internal), both fully inside the source: the four neighbours of each
// are p00 = r0[0], p10 = r0[1], p01 = r1[0], p11 = r1[1]. Results are identical to Lerp4: per channel
// a + floor((b - a) * f / 65536), i.e. (a * (65536 - f) + b * f) >> 16, horizontally then vertically.

#include <cstdint>

#include "raster/RASTER_Sampling.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster_detail {

#if defined(__SSE2__)
/// Per 16-bit lane a + floor((b - a) * f / 65536) with f unsigned: |b - a| * f is formed from its
/// high and low halves, rounding toward minus infinity where b < a.
inline __m128i LerpLanes16(__m128i a, __m128i b, __m128i f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i negative = _mm_cmpgt_epi16(a, b);
  const __m128i magnitude = _mm_or_si128(_mm_subs_epu16(b, a), _mm_subs_epu16(a, b));
  const __m128i high = _mm_mulhi_epu16(magnitude, f);
  const __m128i inexact = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_mullo_epi16(magnitude, f), zero), negative);
  const __m128i q = _mm_sub_epi16(high, inexact);  // + 1 where a negative product had a remainder
  return _mm_add_epi16(a, _mm_sub_epi16(_mm_xor_si128(q, negative), negative));
}
#endif

inline void BilinearPair(const uint32_t* a0, const uint32_t* a1, uint32_t fxA, uint32_t fyA,
                         const uint32_t* b0, const uint32_t* b1, uint32_t fxB, uint32_t fyB, uint32_t* out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto pairs = [&](const uint32_t* pa, const uint32_t* pb) {
    // 32-bit lanes: left of A, left of B, right of A, right of B.
    return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pa)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pb)));
  };
  const __m128i fx = _mm_set_epi16(short(fxB), short(fxB), short(fxB), short(fxB), short(fxA), short(fxA),
                                   short(fxA), short(fxA));
  const __m128i fy = _mm_set_epi16(short(fyB), short(fyB), short(fyB), short(fyB), short(fyA), short(fyA),
                                   short(fyA), short(fyA));
  const __m128i top = pairs(a0, b0), bottom = pairs(a1, b1);
  const __m128i upper = LerpLanes16(_mm_unpacklo_epi8(top, zero), _mm_unpackhi_epi8(top, zero), fx);
  const __m128i lower = LerpLanes16(_mm_unpacklo_epi8(bottom, zero), _mm_unpackhi_epi8(bottom, zero), fx);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(LerpLanes16(upper, lower, fy), zero));
#else
  out[0] = Lerp4(a0[0], a0[1], a1[0], a1[1], fxA, fyA);
  out[1] = Lerp4(b0[0], b0[1], b1[0], b1[1], fxB, fyB);
#endif
}

}  // namespace raster_detail
