#pragma once

// Row kernel for the most common blit, copy weighted by source alpha at full weight (drawing images
// with transparency): D.c := S.c + (D.c - S.c) * (255 - S.a) / 256 on all four channels, the
// destination kept where S.a = 0. Where SSE2 is available four pixels go at once; the results are
// identical to the per-pixel rule (SourceAlphaCopyFull) in every case.

#include <cstdint>

#include "raster/RASTER_PixelOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster_detail {

inline void SourceAlphaCopyRow(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i all255 = _mm_set1_epi32(255);
  // Per 16-bit lane: S + trunc((D - S) * k / 256) as S + q or S - q with q = (|D - S| * k) >> 8;
  // |D - S| * k <= 255 * 255 fits an unsigned 16-bit lane.
  auto blend = [](__m128i s16, __m128i d16, __m128i k16) {
    const __m128i sourceAbove = _mm_cmpgt_epi16(s16, d16);
    const __m128i diff = _mm_or_si128(_mm_subs_epu16(d16, s16), _mm_subs_epu16(s16, d16));
    __m128i q = _mm_srli_epi16(_mm_mullo_epi16(diff, k16), 8);
    q = _mm_sub_epi16(_mm_xor_si128(q, sourceAbove), sourceAbove);
    return _mm_add_epi16(s16, q);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i alpha = _mm_and_si128(sv, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
      continue;
    }
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i k32 = _mm_sub_epi32(all255, _mm_srli_epi32(sv, 24));
    const __m128i kPairs = _mm_or_si128(k32, _mm_slli_epi32(k32, 16));
    const __m128i lo =
        blend(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi32(kPairs, kPairs));
    const __m128i hi =
        blend(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi32(kPairs, kPairs));
    const __m128i blended = _mm_packus_epi16(lo, hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, blended)));
  }
#endif
  for (; i < n; ++i) d[i] = SourceAlphaCopyFull::Apply(d[i], s[i], 256);
}

}  // namespace raster_detail
