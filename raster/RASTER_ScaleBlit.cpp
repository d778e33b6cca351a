// Scaled blits: nearest, bilinear and box-filtered sampling in 16.16 fixed point.
#include <cmath>

#include "raster/RASTER_BilinearPair.h"
#include "raster/RASTER_Blit.h"
#include "raster/RASTER_PixelOps.h"
#include "raster/RASTER_Sampling.h"

using namespace raster_detail;

namespace {

// Walks the destination block one row and column at a time, carrying 16.16 source positions that
// start at (x0, y0) and step by (xs, ys). The integer part (pos >> 16) picks the source pixel, and
// the low 16 bits go to the sampler as the fraction. A position that is negative, or whose integer
// part reaches right or bottom, leaves its destination pixel untouched. Example: with x0 = 0 and
// xs = 0x18000 (1.5), the columns read source pixels 0, 1 (fraction 0x8000), 3 and 4.
template <class Op, class Sampler>
void ScaleRows(const Surface& dst, int dstX, int dstY, int cols, int rows, int64_t x0, int64_t y0, int64_t xs,
               int64_t ys, int right, int bottom, int w, const Sampler& sampler) {
  int64_t y = y0;
  for (int row = 0; row < rows; ++row, y += ys) {
    // A skipped row still advances y through the loop header, so the rows after it keep their own
    // source positions.
    if (y < 0 || (y >> 16) >= bottom) continue;
    const typename Sampler::Rows source = sampler.ForRow(int(y >> 16), uint32_t(y & 0xFFFF));
    uint32_t* d = dst.Row(dstY + row) + dstX;
    int64_t x = x0;
    for (int col = 0; col < cols; ++col, x += xs) {
      if (x < 0 || (x >> 16) >= right) continue;
      d[col] = Op::Apply(d[col], source.At(int(x >> 16), uint32_t(x & 0xFFFF)), w);
    }
  }
}

/// The bilinear member: samples with all four neighbours inside go two at a time.
template <class Op>
void ScaleRowsBilinear(const Surface& dst, int dstX, int dstY, int cols, int rows, int64_t x0, int64_t y0,
                       int64_t xs, int64_t ys, int right, int bottom, int w, const BilinearSampler& sampler) {
  int64_t y = y0;
  for (int row = 0; row < rows; ++row, y += ys) {
    if (y < 0 || (y >> 16) >= bottom) continue;
    const uint32_t fy = uint32_t(y & 0xFFFF);
    const BilinearSampler::Rows source = sampler.ForRow(int(y >> 16), fy);
    uint32_t* d = dst.Row(dstY + row) + dstX;
    // This is the single-sample fallback, with the same bounds test as ScaleRows.
    auto one = [&](int col, int64_t x) {
      if (x >= 0 && (x >> 16) < right)
        d[col] = Op::Apply(d[col], source.At(int(x >> 16), uint32_t(x & 0xFFFF)), w);
    };
    int64_t x = x0;
    int col = 0;
    // Pairs are formed only when the sampler gives a second row. Otherwise every column goes
    // through the tail loop below.
    if (source.row1) {
      for (; col + 1 < cols; col += 2, x += 2 * xs) {
        const int64_t x1 = x + xs;
        // Both members of the pair must have index + 1 < right, so that all four neighbours lie
        // inside. A pair that touches the edge is split into two one() calls, which use only the
        // plain bounds test.
        if (x >= 0 && x1 >= 0 && (x >> 16) + 1 < right && (x1 >> 16) + 1 < right) {
          const int ia = int(x >> 16), ib = int(x1 >> 16);
          uint32_t samples[2];
          BilinearPair(source.row0 + ia, source.row1 + ia, uint32_t(x & 0xFFFF), fy, source.row0 + ib,
                       source.row1 + ib, uint32_t(x1 & 0xFFFF), fy, samples);
          d[col] = Op::Apply(d[col], samples[0], w);
          d[col + 1] = Op::Apply(d[col + 1], samples[1], w);
        } else {
          one(col, x);
          one(col + 1, x1);
        }
      }
    }
    // This handles the odd last column, or every column when no pairs were formed.
    for (; col < cols; ++col, x += xs) one(col, x);
  }
}

// Example: 4.98 gives |4.98 - floor(5.48)| = 0.02 and counts as an integer. 4.95 gives 0.05 and
// does not.
bool NearInteger(double v) {
  return std::fabs(v - std::floor(v + 0.5)) <= 0.03;
}

// The value is saturated before the conversion, so int(v) never gets an out-of-range double.
// int(v) truncates toward zero, and the lower bound is -2147483647.
int ClampToInt(double v) {
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return int(v);
}

/// Columns (or rows) kept when positions start at `start` and step by `step` > 0: leading ones whose
/// position is negative are skipped, trailing ones reaching `limit` dropped.
void TrimPositive(int64_t* start, int64_t step, int64_t limit, int64_t* dstPos, int64_t* count) {
  // The skip is the ceiling of -start / step, so the first position kept is >= 0. Example: start =
  // -0x18000 (-1.5) and step = 0x10000 give skip = 2, start = 0x8000, dstPos + 2 and count - 2.
  if (*start < 0) {
    const int64_t skip = (-*start + step - 1) / step;
    *start += skip * step;
    *dstPos += skip;
    *count -= skip;
  }
  if (*count <= 0) return;
  // The fit is the ceiling of (limit - start) / step, which is the number of positions below
  // limit. Example: limit = 10 << 16, start = 8 << 16 and step = 1 << 16 keep 2 positions, pixels
  // 8 and 9.
  const int64_t fit = *start >= limit ? 0 : (limit - *start + step - 1) / step;
  if (fit < *count) *count = fit;
}

}  // namespace

// Maps the destination rectangle onto the source rectangle (srcX, srcY, srcW, srcH). A negative
// destination width or height mirrors the image along that axis.
void RASTER_ScaleBlit(RASTER_IBitmap* dest, const RASTER_IBitmap* src, int dstX, int dstY, int dstW, int dstH,
                      float srcX, float srcY, float srcW, float srcH, float alpha, uint32_t mode) {
  Surface dst, source;
  // Nothing is drawn when either surface cannot be made, when the destination size is zero, or
  // when alpha is zero.
  if (!MakeSurface(dest, &dst) || !MakeSurface(src, &source) || dstW == 0 || dstH == 0 || alpha == 0.0f)
    return;
  if (!std::isfinite(srcX) || !std::isfinite(srcY) || !std::isfinite(srcW) || !std::isfinite(srcH)) return;
  const bool bilinear = (mode & RASTER_kFilterMask) == RASTER_kFilterBilinear;

  // Same size: an unscaled blit, unless bilinear filtering must place the source between pixels.
  if (dstW > 0 && dstH > 0 && std::fabs(double(srcW) - dstW) < 0.001 &&
      std::fabs(double(srcH) - dstH) < 0.001 && (!bilinear || (NearInteger(srcX) && NearInteger(srcY)))) {
    // The source origin is rounded by adding 0.5 and truncating, so 3.6 becomes 4 for non-negative
    // positions. Alpha and mode pass through unchanged.
    RASTER_BlitRect(dest, src, dstX, dstY, ClampToInt(double(srcX) + 0.5), ClampToInt(double(srcY) + 0.5),
                    dstW, dstH, alpha, mode);
    return;
  }
  const int w = WeightFromAlpha(alpha);
  if (w == 0) return;

  double sx = srcX, sy = srcY, sw = srcW, sh = srcH;
  int64_t dx = dstX, dy = dstY, dw = dstW, dh = dstH;
  // A mirrored axis moves the destination start to its near edge and the source start to its far
  // edge with a negative size, so the step walks backwards. Example: dstX = 100, dstW = -50, sx =
  // 10 and sw = 20 become dx = 50, dw = 50, sx = 30 and sw = -20, so stepX = -0.4.
  if (dw < 0) dx += dw, dw = -dw, sx += sw, sw = -sw;
  if (dh < 0) dy += dh, dh = -dh, sy += sh, sh = -sh;

  // Sampling stops at the source rectangle's right and bottom edges (rounded up), so a frame of an
  // image strip never pulls in its neighbour.
  const double rightEdge = std::ceil(sx + (sw > 0 ? sw : 0.0));
  const double bottomEdge = std::ceil(sy + (sh > 0 ? sh : 0.0));
  // The edge is clamped to [0, source.width]. Example: sx = 2.5 and sw = 3 give ceil(5.5) = 6.
  const int right = rightEdge < source.width ? int(rightEdge < 0 ? 0 : rightEdge) : source.width;
  const int bottom = bottomEdge < source.height ? int(bottomEdge < 0 ? 0 : bottomEdge) : source.height;
  if (right < 1 || bottom < 1) return;

  // The step is source pixels per destination pixel. Example: srcW = 200 over dstW = 100 gives
  // 2.0.
  const double stepX = sw / double(dw), stepY = sh / double(dh);
  // Clipping on the left or top moves the source start by the skipped pixels times the step, so
  // the remaining pixels keep their mapping.
  if (dx < 0) sx += stepX * double(-dx), dw += dx, dx = 0;
  if (dy < 0) sy += stepY * double(-dy), dh += dy, dy = 0;
  if (dx + dw > dst.width) dw = dst.width - dx;
  if (dy + dh > dst.height) dh = dst.height - dy;
  if (dw <= 0 || dh <= 0) return;

  int64_t x0 = ToFixed(sx), y0 = ToFixed(sy);
  const int64_t xs = ToFixed(stepX), ys = ToFixed(stepY);
  // Trimming runs only for positive steps. Negative or zero steps rely on the per-pixel bounds
  // tests in the row loops.
  if (xs > 0) TrimPositive(&x0, xs, int64_t(source.width) << 16, &dx, &dw);
  if (ys > 0) TrimPositive(&y0, ys, int64_t(source.height) << 16, &dy, &dh);
  if (dw <= 0 || dh <= 0) return;
  const int cols = int(dw), rows = int(dh), left = int(dx), top = int(dy);

  auto run = [&](auto combiner, const auto& sampler) {
    ScaleRows<decltype(combiner)>(dst, left, top, cols, rows, x0, y0, xs, ys, right, bottom, w, sampler);
  };
  const NearestSampler nearest{&source};
  // This is the fast path, for no operator or source-alpha bits, nearest sampling, and w of
  // exactly 256 (CopyFullOp) or 128 (HalfOp).
  if ((mode & (RASTER_kOperatorMask | RASTER_kSourceAlpha)) == 0 && !bilinear && (w == 128 || w == 256)) {
    if (w == 256)
      run(CopyFullOp{}, nearest);
    else
      run(HalfOp{}, nearest);
    return;
  }
  // When bilinear filtering shrinks by 1.7 or more on both axes, the box sampler replaces it. The
  // last argument is 1 when the larger step is at most 3, else 2. Example: steps of 2.5 and 4 give
  // 2.
  if (bilinear && stepX >= 1.7 && stepY >= 1.7) {
    const BoxSampler box{&source, right, bottom, (stepX > stepY ? stepX : stepY) <= 3.0 ? 1 : 2};
    VisitCombiner(mode, w, [&](auto combiner) { run(combiner, box); });
  } else if (bilinear) {
    const BilinearSampler filtered{&source, right, bottom};
    VisitCombiner(mode, w, [&](auto combiner) {
      ScaleRowsBilinear<decltype(combiner)>(dst, left, top, cols, rows, x0, y0, xs, ys, right, bottom, w,
                                            filtered);
    });
  } else {
    VisitCombiner(mode, w, [&](auto combiner) { run(combiner, nearest); });
  }
}
