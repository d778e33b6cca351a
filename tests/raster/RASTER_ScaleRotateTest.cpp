// Scaled and rotated blits against a reference written directly from the sampling formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "raster/RASTER_Blit.h"
#include "tests/raster/RasterTestUtil.h"

using namespace raster_test;

namespace {

// The sampling rules the reference blits can apply; the tests check which one the blitter picked.
enum class Filter { Nearest, Bilinear, Box3, Box5 };

int64_t Fixed(double v) {
  return int64_t(v * 65536.0);
}

uint32_t Px(const RASTER_IBitmap& b, int x, int y) {
  return At(b, x, y);
}

int Channel(uint32_t p, int c) {
  return int((p >> (8 * c)) & 255);
}

/// Sample at 16.16 position (x, y) with the given filter; right/bottom bound the source.
uint32_t Sample(const RASTER_IBitmap& src, int64_t x, int64_t y, Filter f, int right, int bottom) {
  // Callers only pass non-negative x and y, so the shifts give the whole pixel and the masks the
  // 16-bit fraction.
  const int ix = int(x >> 16), iy = int(y >> 16);
  const int64_t fx = x & 0xFFFF, fy = y & 0xFFFF;
  if (f == Filter::Nearest) return Px(src, ix, iy);
  if (f == Filter::Box3 || f == Filter::Box5) {
    // Box3 averages a 3 x 3 window and Box5 a 5 x 5 window around the sample pixel, skipping
    // pixels outside 0 to right and 0 to bottom; n is never zero because callers reject samples
    // whose own pixel is outside.
    const int k = f == Filter::Box3 ? 1 : 2;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      int sum = 0, n = 0;
      for (int v = iy - k; v <= iy + k; ++v) {
        for (int u = ix - k; u <= ix + k; ++u) {
          if (u < 0 || v < 0 || u >= right || v >= bottom) continue;
          sum += Channel(Px(src, u, v), c), ++n;
        }
      }
      // Integer division truncates, e.g. a sum of 1000 over 9 pixels gives 111.
      out |= uint32_t(sum / n) << (8 * c);
    }
    return out;
  }
  // Bilinear drops the neighbours at or past right/bottom and falls back to a one-dimensional
  // blend or the pixel itself, matching a blitter that never reads past the source rectangle.
  const bool hasRight = ix + 1 < right, hasBelow = iy + 1 < bottom;
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    // With p00 = 100, p10 = 200 and t = 0x8000 this gives (100 * 32768 + 200 * 32768) >> 16 = 150.
    auto lerp = [](int64_t a, int64_t b, int64_t t) { return (a * (65536 - t) + b * t) >> 16; };
    const int64_t p00 = Channel(Px(src, ix, iy), c);
    const int64_t p10 = hasRight ? Channel(Px(src, ix + 1, iy), c) : 0;
    const int64_t p01 = hasBelow ? Channel(Px(src, ix, iy + 1), c) : 0;
    const int64_t p11 = hasRight && hasBelow ? Channel(Px(src, ix + 1, iy + 1), c) : 0;
    int64_t v;
    if (hasRight && hasBelow)
      v = lerp(lerp(p00, p10, fx), lerp(p01, p11, fx), fy);
    else if (hasBelow)
      v = lerp(p00, p01, fy);
    else if (hasRight)
      v = lerp(p00, p10, fx);
    else
      v = p00;
    out |= uint32_t(v) << (8 * c);
  }
  return out;
}

// One scaled-blit call plus the filter the reference should use to reproduce its result.
struct ScaleCase {
  int dstX, dstY, dstW, dstH;
  float srcX, srcY, srcW, srcH;
  uint32_t mode;
  Filter expectedFilter;
};

/// Reference scaled blit (copy at full weight): destination pixel i of the (mirrored) rectangle samples
/// at trunc(srcX * 65536) + i * trunc(step * 65536); samples left of 0 or at or past the source
/// rectangle's right/bottom edge leave the pixel.
void ReferenceScale(RASTER_IBitmap* dest, const RASTER_IBitmap& src, const ScaleCase& c, Filter f) {
  // Works in double so the source edges and steps are computed exactly before the fixed-point
  // conversion.
  double sx = c.srcX, sy = c.srcY, sw = c.srcW, sh = c.srcH;
  int dx = c.dstX, dy = c.dstY, dw = c.dstW, dh = c.dstH;
  // A negative destination size mirrors: for dstX 20, width -16, source x 1, width 8, the
  // rectangle becomes x 4, width 16, source start 9, width -8, so columns step backwards through
  // the source.
  if (dw < 0) dx += dw, dw = -dw, sx += sw, sw = -sw;
  if (dh < 0) dy += dh, dh = -dh, sy += sh, sh = -sh;
  // The sampling limit is the source rectangle's far edge rounded up and clamped to the bitmap;
  // with a negative source width only the start counts, e.g. start 9 gives right = 9.
  const int right = std::min(int(std::ceil(sx + std::max(sw, 0.0))), src.Width());
  const int bottom = std::min(int(std::ceil(sy + std::max(sh, 0.0))), src.Height());
  // Steps are truncated to 16.16 once, and position i is x0 + i * step, so errors do not build up
  // along a row.
  const int64_t x0 = Fixed(sx), y0 = Fixed(sy), xs = Fixed(sw / dw), ys = Fixed(sh / dh);
  for (int j = 0; j < dh; ++j) {
    for (int i = 0; i < dw; ++i) {
      const int px = dx + i, py = dy + j;
      if (px < 0 || py < 0 || px >= dest->Width() || py >= dest->Height()) continue;
      const int64_t x = x0 + i * xs, y = y0 + j * ys;
      // A sample left of 0 or whose whole pixel is at or past right/bottom leaves the destination
      // pixel as it was.
      if (x < 0 || y < 0 || (x >> 16) >= right || (y >> 16) >= bottom) continue;
      dest->PixelMemory()[py * dest->RowSpan() + px] = Sample(src, x, y, f, right, bottom);
    }
  }
}

// Counts every pixel whose ChannelDistance exceeds the tolerance but reports only the first three,
// keeping a broken case from flooding the log.
void ExpectSame(const RASTER_IBitmap& a, const RASTER_IBitmap& b, const char* what, int tolerance = 0) {
  int mismatches = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (ChannelDistance(At(a, x, y), At(b, x, y)) > tolerance && ++mismatches <= 3) {
        ADD_FAILURE() << what << ": pixel " << x << "," << y << std::hex << " 0x" << At(a, x, y) << " vs 0x"
                      << At(b, x, y);
      }
    }
  }
}

}  // namespace

TEST(RASTER_ScaleBlit, MatchesTheReference) {
  // Steps chosen exact in binary where the destination is clipped, so the reference may step from
  // the unclipped start.
  const ScaleCase cases[] = {
      {1, 2, 26, 22, 0, 0, 13, 11, RASTER_kFilterBilinear, Filter::Bilinear},  // 2x up
      {0, 0, 17, 15, 0, 0, 13, 11, RASTER_kFilterBilinear, Filter::Bilinear},  // odd up
      {3, 1, 9, 8, 0.25f, 0.5f, 12, 10, RASTER_kFilterBilinear, Filter::Bilinear},
      {-4, -3, 26, 22, 0, 0, 13, 11, RASTER_kFilterBilinear, Filter::Bilinear},  // clipped top-left
      {10, 12, 26, 22, 0, 0, 13, 11, 0, Filter::Nearest},                        // clipped bottom-right
      {2, 2, 16, 12, 2, 1, 8, 6, 0, Filter::Nearest},                            // sub-rectangle, nearest
      {2, 2, 16, 12, 2, 1, 8, 6, RASTER_kFilterBilinear, Filter::Bilinear},      // stops at its edges
      {0, 0, 6, 5, 0, 0, 12, 10, RASTER_kFilterBilinear, Filter::Box3},          // step 2.0
      {0, 0, 3, 2, 0, 0, 12, 10, RASTER_kFilterBilinear, Filter::Box5},          // step 4.0 / 5.0
      {0, 0, 3, 2, 0, 0, 12, 10, 0, Filter::Nearest},
      {20, 0, -16, 12, 1, 0, 8, 6, RASTER_kFilterBilinear, Filter::Bilinear},  // mirrored horizontally
      {0, 18, 16, -12, 1, 0, 8, 6, 0, Filter::Nearest},                        // mirrored vertically
      {0, 0, 16, 12, 9, 0, -8, 6, 0, Filter::Nearest},                         // negative source width
      {1, 1, 10, 10, -3, -2, 5, 5, RASTER_kFilterBilinear, Filter::Bilinear},  // source starts outside
  };
  // Both destinations start from the same random content, so pixels the blit must leave alone are
  // compared as well.
  RASTER_MemBitmap src(13, 11);
  FillRandom(&src, 11);
  for (const ScaleCase& c : cases) {
    RASTER_MemBitmap got(24, 20), want(24, 20);
    FillRandom(&got, 12);
    RASTER_CopyBitmap(&want, &got);
    RASTER_ScaleBlit(&got, &src, c.dstX, c.dstY, c.dstW, c.dstH, c.srcX, c.srcY, c.srcW, c.srcH, 1.0f,
                     c.mode);
    ReferenceScale(&want, src, c, c.expectedFilter);
    ExpectSame(got, want, "scaled blit");
  }
}

TEST(RASTER_ScaleBlit, FilterChoiceFollowsTheReduction) {
  // 40 -> 10 steps 4.0: 5 x 5 box; 40 -> 20 steps 2.0: 3 x 3 box; 40 -> 30 steps 1.33: bilinear.
  RASTER_MemBitmap src(40, 40);
  FillRandom(&src, 13);
  const struct {
    int size;
    Filter filter;
  } cases[] = {{10, Filter::Box5}, {20, Filter::Box3}, {30, Filter::Bilinear}};
  for (const auto& c : cases) {
    RASTER_MemBitmap got(c.size, c.size);
    Fill(&got, 0);
    // 40 to 10 steps 4.0 and 40 to 20 steps 2.0; the result is then compared with all four
    // reference filters, and only the expected one may match exactly.
    RASTER_ScaleBlit(&got, &src, 0, 0, c.size, c.size, 0, 0, 40, 40, 1.0f, RASTER_kFilterBilinear);
    const ScaleCase sc{0, 0, c.size, c.size, 0, 0, 40, 40, RASTER_kFilterBilinear, c.filter};
    for (Filter other : {Filter::Nearest, Filter::Bilinear, Filter::Box3, Filter::Box5}) {
      RASTER_MemBitmap want(c.size, c.size);
      Fill(&want, 0);
      ReferenceScale(&want, src, sc, other);
      const bool same =
          std::equal(got.PixelMemory(), got.PixelMemory() + c.size * c.size, want.PixelMemory());
      EXPECT_EQ(same, other == c.filter) << "size " << c.size << " filter " << int(other);
    }
  }
}

TEST(RASTER_ScaleBlit, SameSizeIsAnUnscaledBlitUnlessBilinearMustInterpolate) {
  RASTER_MemBitmap src(30, 8);
  FillRandom(&src, 14);
  // Same-size scaling: 12 x 6 from a 12 x 6 source rectangle whose start differs only in x and in
  // filter.
  auto scaled = [&](float srcX, uint32_t mode) {
    auto out = std::make_unique<RASTER_MemBitmap>(12, 6);
    Fill(out.get(), 0);
    RASTER_ScaleBlit(out.get(), &src, 0, 0, 12, 6, srcX, 1.0f, 12.0f, 6.0f, 1.0f, mode);
    return out;
  };
  auto blit = [&](int srcX) {
    auto out = std::make_unique<RASTER_MemBitmap>(12, 6);
    Fill(out.get(), 0);
    RASTER_BlitRect(out.get(), &src, 0, 0, srcX, 1, 12, 6, 1.0f, 0);
    return out;
  };
  // A start of 10.02 with bilinear must equal a plain blit from column 10, and 10.6 with nearest
  // must equal a blit from column 11.
  ExpectSame(*scaled(10.02f, RASTER_kFilterBilinear), *blit(10), "10.02 bilinear");
  ExpectSame(*scaled(10.6f, 0), *blit(11), "10.6 nearest rounds");

  // At 10.5 the fraction is large enough that bilinear must interpolate, matching the reference
  // exactly.
  auto half = scaled(10.5f, RASTER_kFilterBilinear);
  RASTER_MemBitmap want(12, 6);
  Fill(&want, 0);
  ReferenceScale(&want, src, {0, 0, 12, 6, 10.5f, 1, 12, 6, RASTER_kFilterBilinear, Filter::Bilinear},
                 Filter::Bilinear);
  ExpectSame(*half, want, "10.5 bilinear");
}

TEST(RASTER_ScaleBlit, PlainCopyShortcutsAndOperators) {
  RASTER_MemBitmap src(4, 4), got(8, 8);
  FillRandom(&src, 15);
  Fill(&got, 0xFFFFFFFF);
  // Weight 0.5 on white: each channel becomes half the source channel (shifted, masked to seven
  // bits) plus 0x7F, the half of white.
  RASTER_ScaleBlit(&got, &src, 0, 0, 8, 8, 0, 0, 4, 4, 0.5f, 0);  // w = 128: half blend, nearest
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(got, x, y), ((At(src, x / 2, y / 2) >> 1) & 0x7F7F7F7F) + 0x7F7F7F7F);
    }
  }
  Fill(&got, 0);
  // Add with source alpha onto black: the weight is alpha + 1, e.g. alpha 0x7F gives 128, so a
  // channel of 200 becomes 100, and alpha 0 adds nothing.
  RASTER_ScaleBlit(&got, &src, 0, 0, 8, 8, 0, 0, 4, 4, 1.0f, RASTER_kOpAdd | RASTER_kSourceAlpha);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint32_t s = At(src, x / 2, y / 2);
      uint32_t expected = 0;
      if (s >> 24) {
        const int w = 256 * int((s >> 24) + 1) / 256;
        for (int c = 0; c < 4; ++c) expected |= uint32_t(std::min(255, Channel(s, c) * w / 256)) << (8 * c);
      }
      EXPECT_EQ(At(got, x, y), expected);
    }
  }
  RASTER_MemBitmap untouched(8, 8);
  Fill(&untouched, 0x55555555);
  // The channel-copy operator, a zero width, a NaN source x and a source x of 1e30 must each leave
  // all 64 pixels at 0x55555555.
  RASTER_ScaleBlit(&untouched, &src, 0, 0, 8, 8, 0, 0, 4, 4, 1.0f, RASTER_kOpChannelCopy);
  RASTER_ScaleBlit(&untouched, &src, 0, 0, 0, 8, 0, 0, 4, 4, 1.0f, 0);
  RASTER_ScaleBlit(&untouched, &src, 0, 0, 8, 8, NAN, 0, 4, 4, 1.0f, 0);
  RASTER_ScaleBlit(&untouched, &src, 0, 0, 8, 8, 1e30f, 0, 4, 4, 1.0f, 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(untouched.PixelMemory()[i], 0x55555555u);
}

namespace {

// One rotated-blit call, including the clip flag and the offsets that shift where the source
// centre lands.
struct RotateCase {
  int dstX, dstY, dstW, dstH;
  float srcX, srcY, srcW, srcH, angle;
  bool clip;
  uint32_t mode;
  float offsetX, offsetY;
};

/// Reference rotated blit (copy at full weight) from the start-position and step formulas.
void ReferenceRotate(RASTER_IBitmap* dest, const RASTER_IBitmap& src, const RotateCase& c) {
  // Samples are bounded by the whole source bitmap, or with clip by the source rectangle
  // intersected with the bitmap.
  double minX = 0, maxX = src.Width(), minY = 0, maxY = src.Height();
  if (c.clip) {
    minX = std::max<double>(c.srcX, 0), maxX = std::min<double>(double(c.srcX) + c.srcW, src.Width());
    minY = std::max<double>(c.srcY, 0), maxY = std::min<double>(double(c.srcY) + c.srcH, src.Height());
  }
  const double co = std::cos(double(c.angle)), si = std::sin(double(c.angle));
  double sx = c.srcX, sy = c.srcY, sw = c.srcW, sh = c.srcH;
  int dx = c.dstX, dy = c.dstY, dw = c.dstW, dh = c.dstH;
  if (dw < 0) dx += dw, dw = -dw, sx += sw, sw = -sw;
  if (dh < 0) dy += dh, dh = -dh, sy += sh, sh = -sh;
  const double scaleX = sw / dw, scaleY = sh / dh;
  // Places the start so the rotated destination is centred on the source rectangle, then shifts it
  // by the offsets; at angle 0 with equal sizes x0 reduces to srcX + offsetX.
  const double x0 = sx - ((dh * si * scaleX + dw * co * scaleX - sw) / 2 - c.offsetX);
  const double y0 = sy - ((-dw * si * scaleY + dh * co * scaleY - sh) / 2 - c.offsetY);
  const int64_t X0 = Fixed(x0), Y0 = Fixed(y0);
  // cx and cy step one destination column, rx and ry one destination row, each truncated to 16.16
  // once.
  const int64_t cx = Fixed(co * scaleX), cy = Fixed(-si * scaleY), rx = Fixed(si * scaleX),
                ry = Fixed(co * scaleY);
  const int64_t bx0 = Fixed(minX), bx1 = Fixed(maxX), by0 = Fixed(minY), by1 = Fixed(maxY);
  // Only the filter bits of the mode decide the filter; anything else samples nearest.
  const Filter f = (c.mode & 0xFF00) == RASTER_kFilterBilinear ? Filter::Bilinear : Filter::Nearest;
  for (int j = 0; j < dh; ++j) {
    for (int i = 0; i < dw; ++i) {
      // No destination clipping here: every case keeps its rectangle inside the 20 x 20 bitmap.
      const int64_t x = X0 + i * cx + j * rx, y = Y0 + i * cy + j * ry;
      if (x < bx0 || x >= bx1 || y < by0 || y >= by1) continue;
      const int px = dx + i, py = dy + j;
      dest->PixelMemory()[py * dest->RowSpan() + px] =
          Sample(src, x, y, f, int((bx1 + 65535) >> 16), int((by1 + 65535) >> 16));
    }
  }
}

}  // namespace

TEST(RASTER_RotateBlit, MatchesTheReference) {
  const RotateCase cases[] = {
      {2, 2, 12, 10, 0, 0, 12, 10, 0.3f, false, RASTER_kFilterBilinear, 0, 0},
      {2, 2, 12, 10, 0, 0, 12, 10, 0.3f, false, 0, 0, 0},
      {1, 1, 16, 14, 2, 1, 8, 7, -1.2f, true, RASTER_kFilterBilinear, 0, 0},
      {1, 1, 16, 14, 2, 1, 8, 7, 2.5f, false, 0, 1.5f, -2.0f},
      {3, 0, 14, 16, 0, 0, 12, 10, 1.5707964f, true, RASTER_kFilterBilinear, 0, 0},
      {18, 2, -14, 16, 0, 0, 12, 10, 0.7f, true, 0, 0, 0},
      {1, 18, 14, -16, 0, 0, 12, 10, 0.7f, true, RASTER_kFilterBilinear, 0, 3.0f},
  };
  RASTER_MemBitmap src(12, 10);
  FillRandom(&src, 21);
  for (const RotateCase& c : cases) {
    RASTER_MemBitmap got(20, 20), want(20, 20);
    FillRandom(&got, 22);
    RASTER_CopyBitmap(&want, &got);
    RASTER_RotateBlit(&got, &src, c.dstX, c.dstY, c.dstW, c.dstH, c.srcX, c.srcY, c.srcW, c.srcH, c.angle,
                      c.clip, 1.0f, c.mode, c.offsetX, c.offsetY);
    ReferenceRotate(&want, src, c);
    ExpectSame(got, want, "rotated blit");
  }
}

// At angle 0 with equal sizes the rotated blit must reproduce the source exactly.
TEST(RASTER_RotateBlit, ZeroAngleIsACopyAndClippingKeepsThePicture) {
  RASTER_MemBitmap src(10, 8), got(10, 8), want(10, 8);
  FillRandom(&src, 23);
  Fill(&got, 0);
  RASTER_RotateBlit(&got, &src, 0, 0, 10, 8, 0, 0, 10, 8, 0.0f, false, 1.0f, 0, 0, 0);
  ExpectSame(got, src, "zero angle");

  // The same rotation drawn partly outside equals the inside part of a fully visible one (the start
  // moves in floating point, so bilinear values may differ by one step).
  RASTER_MemBitmap whole(30, 30), part(12, 12);
  Fill(&whole, 0);
  Fill(&part, 0);
  RASTER_RotateBlit(&whole, &src, 8, 8, 14, 14, 0, 0, 10, 8, 0.9f, false, 1.0f, RASTER_kFilterBilinear, 0, 0);
  RASTER_RotateBlit(&part, &src, -4, -5, 14, 14, 0, 0, 10, 8, 0.9f, false, 1.0f, RASTER_kFilterBilinear, 0,
                    0);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      // part is drawn at (-4, -5) and whole at (8, 8), so part pixel (x, y) corresponds to whole
      // pixel (x + 12, y + 13).
      const uint32_t inWhole = y + 13 < 30 && x + 12 < 30 ? At(whole, x + 12, y + 13) : 0;
      EXPECT_LE(ChannelDistance(At(part, x, y), inWhole), 1) << x << "," << y;
    }
  }
}

TEST(RASTER_RotateBlit, SourceAlphaAddAndCopyAsTheMaskedRotationUsesThem) {
  RASTER_MemBitmap src(6, 6), got(6, 6);
  Fill(&src, 0x00FFFFFF);
  // Index 14 is (2, 2), the only opaque pixel; with copy and source alpha only it is written, and
  // every other pixel keeps 0x11111111.
  src.PixelMemory()[2 * 6 + 2] = 0xFF102030;
  Fill(&got, 0x11111111);
  RASTER_RotateBlit(&got, &src, 0, 0, 6, 6, 0, 0, 6, 6, 0.0f, true, 1.0f,
                    RASTER_kOpCopy | RASTER_kSourceAlpha, 0, 0);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(got.PixelMemory()[i], i == 14 ? 0xFF102030u : 0x11111111u);
  // Weight 0.001 gives weight 0, so even the opaque source pixel leaves the destination as it was.
  RASTER_RotateBlit(&got, &src, 0, 0, 6, 6, 0, 0, 6, 6, 0.0f, true, 0.001f, 0, 0, 0);  // w = 0
  EXPECT_EQ(got.PixelMemory()[0], 0x11111111u);
}

TEST(RASTER_ScaleBlit, BottomUpSourcesSampleTheSamePicture) {
  RASTER_MemBitmap top(12, 10);
  FillRandom(&top, 51);
  BottomUpBitmap bottom(12, 10);
  // bottom receives the same picture as top, stored with its rows the other way up, so any
  // difference in the results comes from how the blitters address rows.
  RASTER_BlitRect(&bottom, &top, 0, 0, 0, 0, 12, 10, 1.0f, 0);
  for (uint32_t mode : {RASTER_kFilterBilinear, 0u}) {
    RASTER_MemBitmap a(17, 15), b(17, 15);
    Fill(&a, 0);
    Fill(&b, 0);
    RASTER_ScaleBlit(&a, &top, 0, 0, 17, 15, 0, 0, 12, 10, 1.0f, mode);
    RASTER_ScaleBlit(&b, &bottom, 0, 0, 17, 15, 0, 0, 12, 10, 1.0f, mode);
    ExpectSame(a, b, "scaled from bottom-up");
    RASTER_RotateBlit(&a, &top, 0, 0, 17, 15, 0, 0, 12, 10, 0.4f, false, 1.0f, mode, 0, 0);
    RASTER_RotateBlit(&b, &bottom, 0, 0, 17, 15, 0, 0, 12, 10, 0.4f, false, 1.0f, mode, 0, 0);
    ExpectSame(a, b, "rotated from bottom-up");
  }
}
