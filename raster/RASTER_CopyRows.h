#pragma once

// Row kernels for the copy operator below full weight, the blits the editor draws most (images with
// transparency, faded images): per channel D.c := S.c + (D.c - S.c) * k / 256 with k = 256 - weight.
//   WeightedCopyRow       k = 256 - w for the whole row (WeightedFillRow: one colour)
//   SourceAlphaCopyRow    k = 255 - S.a (w = 256), destination kept where S.a = 0
//   SourceAlphaWeightedCopyRow  k = 256 - w * (S.a + 1) / 256, destination kept where S.a = 0
// Where SSE2 is available four pixels go at once; the results are identical to the per-pixel rules
// (CopyOp, SourceAlphaCopyFull, SourceAlpha<CopyOp>) in every case.

#include <cstdint>

#include "raster/RASTER_PixelOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster_detail {

#if defined(__SSE2__)
/// Per 16-bit lane S + trunc((D - S) * k / 256), computed as S + q or S - q with
/// q = (|D - S| * k) >> 8; |D - S| * k <= 255 * 255 fits an unsigned 16-bit lane.
inline __m128i BlendLanes(__m128i s16, __m128i d16, __m128i k16) {
  const __m128i sourceAbove = _mm_cmpgt_epi16(s16, d16);
  const __m128i diff = _mm_or_si128(_mm_subs_epu16(d16, s16), _mm_subs_epu16(s16, d16));
  const __m128i q = _mm_srli_epi16(_mm_mullo_epi16(diff, k16), 8);
  return _mm_add_epi16(s16, _mm_sub_epi16(_mm_xor_si128(q, sourceAbove), sourceAbove));
}

/// Blends four pixels; k32 holds each pixel's k in its 32-bit lane.
inline __m128i BlendFour(__m128i sv, __m128i dv, __m128i k32) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i kPairs = _mm_or_si128(k32, _mm_slli_epi32(k32, 16));
  const __m128i lo = BlendLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero),
                                _mm_unpacklo_epi32(kPairs, kPairs));
  const __m128i hi = BlendLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero),
                                _mm_unpackhi_epi32(kPairs, kPairs));
  return _mm_packus_epi16(lo, hi);
}

inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

/// Weighted copy, 0 < w < 256.
inline void WeightedCopyRow(uint32_t* d, const uint32_t* s, int n, int w) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i k32 = _mm_set1_epi32(256 - w);
  for (; i + 4 <= n; i += 4) Store(d + i, BlendFour(Load(s + i), Load(d + i), k32));
#endif
  for (; i < n; ++i) d[i] = CopyOp::Apply(d[i], s[i], w);
}

/// Weighted copy of one colour over a row (fills), 0 < w < 256.
inline void WeightedFillRow(uint32_t* d, uint32_t colour, int n, int w) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i k32 = _mm_set1_epi32(256 - w);
  const __m128i sv = _mm_set1_epi32(int(colour));
  for (; i + 4 <= n; i += 4) Store(d + i, BlendFour(sv, Load(d + i), k32));
#endif
  for (; i < n; ++i) d[i] = CopyOp::Apply(d[i], colour, w);
}

/// Source-alpha copy at full weight: opaque pixels replace, transparent ones keep, the rest blend.
inline void SourceAlphaCopyRow(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i all255 = _mm_set1_epi32(255);
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    const __m128i alpha = _mm_and_si128(sv, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
      Store(d + i, sv);
      continue;
    }
    const __m128i clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    const __m128i dv = Load(d + i);
    const __m128i blended = BlendFour(sv, dv, _mm_sub_epi32(all255, _mm_srli_epi32(sv, 24)));
    Store(d + i, _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, blended)));
  }
#endif
  for (; i < n; ++i) d[i] = SourceAlphaCopyFull::Apply(d[i], s[i], 256);
}

/// Source-alpha copy at weight 0 < w < 256: the pixel weight is w * (S.a + 1) / 256.
inline void SourceAlphaWeightedCopyRow(uint32_t* d, const uint32_t* s, int n, int w) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i weight = _mm_set1_epi32(w);
  const __m128i all256 = _mm_set1_epi32(256);
  const __m128i one = _mm_set1_epi32(1);
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    const __m128i a32 = _mm_srli_epi32(sv, 24);
    const __m128i clear = _mm_cmpeq_epi32(a32, _mm_setzero_si128());
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    // (S.a + 1) * w <= 256 * 255 fits the low 16 bits of each 32-bit lane.
    const __m128i pixelWeight = _mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(a32, one), weight), 8);
    const __m128i dv = Load(d + i);
    const __m128i blended = BlendFour(sv, dv, _mm_sub_epi32(all256, pixelWeight));
    Store(d + i, _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, blended)));
  }
#endif
  for (; i < n; ++i) d[i] = SourceAlpha<CopyOp, true>::Apply(d[i], s[i], w);
}

}  // namespace raster_detail
