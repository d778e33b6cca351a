// Rotated blits: each destination pixel samples the source at a position stepped in 16.16 fixed point.
#include <cmath>
#include <initializer_list>

#include "raster/RASTER_BilinearPair.h"
#include "raster/RASTER_Blit.h"
#include "raster/RASTER_PixelOps.h"
#include "raster/RASTER_Sampling.h"

using namespace raster_detail;

namespace {

// The destination rectangle, already clipped to the destination bitmap, plus the 16.16 source
// position of its first pixel and the steps per column and per row. A sample outside [min, max) is
// skipped, so that destination pixel keeps its value.
struct RotateGeometry {
  int left, top, cols, rows;
  int64_t x0, y0;      // source position of the first destination pixel
  int64_t colX, colY;  // per destination column
  int64_t rowX, rowY;  // per destination row
  int64_t minX, maxX;  // sampling bounds [min, max)
  int64_t minY, maxY;
};

// Each row starts from x0 + row * rowX rather than from accumulated row steps. x >> 16 is the
// source pixel and x & 0xFFFF the fraction handed to the sampler.
template <class Op, class Sampler>
void RotateRows(const Surface& dst, const RotateGeometry& g, int w, const Sampler& sample) {
  for (int row = 0; row < g.rows; ++row) {
    int64_t x = g.x0 + row * g.rowX, y = g.y0 + row * g.rowY;
    uint32_t* d = dst.Row(g.top + row) + g.left;
    for (int col = 0; col < g.cols; ++col, x += g.colX, y += g.colY) {
      if (x < g.minX || x >= g.maxX || y < g.minY || y >= g.maxY) continue;
      d[col] = Op::Apply(
          d[col], sample.At(int(x >> 16), int(y >> 16), uint32_t(x & 0xFFFF), uint32_t(y & 0xFFFF)), w);
    }
  }
}

/// The bilinear member: neighbouring destination pixels whose samples have all four neighbours inside
/// go two at a time.
template <class Op>
void RotateRowsBilinear(const Surface& dst, const Surface& src, const RotateGeometry& g, int w,
                        const BilinearSampler& sample) {
  auto inside = [&](int64_t x, int64_t y) { return x >= g.minX && x < g.maxX && y >= g.minY && y < g.maxY; };
  // Besides lying inside the bounds, an interior sample needs its right and lower neighbours
  // before the sampler's bound, so BilinearPair can read all four without edge handling.
  auto interior = [&](int64_t x, int64_t y) {
    return inside(x, y) && (x >> 16) + 1 < sample.right && (y >> 16) + 1 < sample.bottom;
  };
  for (int row = 0; row < g.rows; ++row) {
    int64_t x = g.x0 + row * g.rowX, y = g.y0 + row * g.rowY;
    uint32_t* d = dst.Row(g.top + row) + g.left;
    auto one = [&](int col, int64_t px, int64_t py) {
      if (!inside(px, py)) return;
      d[col] = Op::Apply(
          d[col], sample.At(int(px >> 16), int(py >> 16), uint32_t(px & 0xFFFF), uint32_t(py & 0xFFFF)), w);
    };
    int col = 0;
    // Columns go in pairs. If either sample of a pair lacks a neighbour or lies outside, both go
    // through the per-pixel path, which checks bounds and edges itself.
    for (; col + 1 < g.cols; col += 2, x += 2 * g.colX, y += 2 * g.colY) {
      const int64_t x1 = x + g.colX, y1 = y + g.colY;
      if (interior(x, y) && interior(x1, y1)) {
        const uint32_t* a = src.Row(int(y >> 16)) + (x >> 16);
        const uint32_t* b = src.Row(int(y1 >> 16)) + (x1 >> 16);
        // Pointer distance between consecutive image rows; it is negative for bottom-up bitmaps,
        // so a + nextRow is always the row below.
        const std::ptrdiff_t nextRow = src.Row(1) - src.Row(0);
        uint32_t samples[2];
        BilinearPair(a, a + nextRow, uint32_t(x & 0xFFFF), uint32_t(y & 0xFFFF), b, b + nextRow,
                     uint32_t(x1 & 0xFFFF), uint32_t(y1 & 0xFFFF), samples);
        d[col] = Op::Apply(d[col], samples[0], w);
        d[col + 1] = Op::Apply(d[col + 1], samples[1], w);
      } else {
        one(col, x, y);
        one(col + 1, x1, y1);
      }
    }
    // An odd last column is drawn alone.
    for (; col < g.cols; ++col, x += g.colX, y += g.colY) one(col, x, y);
  }
}

}  // namespace

void RASTER_RotateBlit(RASTER_IBitmap* dest, const RASTER_IBitmap* src, int dstX, int dstY, int dstW,
                       int dstH, float srcX, float srcY, float srcW, float srcH, float angle,
                       bool clipToSource, float alpha, uint32_t mode, float centreOffsetX,
                       float centreOffsetY) {
  Surface dst, source;
  // Zero sizes or an empty bitmap draw nothing. Negative sizes are allowed and mirror the image
  // further down.
  if (!MakeSurface(dest, &dst) || !MakeSurface(src, &source) || dstW == 0 || dstH == 0) return;
  const int w = WeightFromAlpha(alpha);
  if (w == 0) return;
  // A NaN would pass ToFixed's clamps unchanged, so any non-finite geometry draws nothing.
  for (float v : {srcX, srcY, srcW, srcH, angle, centreOffsetX, centreOffsetY}) {
    if (!std::isfinite(v)) return;
  }

  RotateGeometry g;
  // With clipToSource, sampling is limited to the source rectangle intersected with the bitmap;
  // otherwise it covers the whole bitmap. For example, srcX = -5 and srcW = 20 on a 10-wide source
  // give [0, 10) pixels, that is [0, 655360) in fixed point.
  if (clipToSource) {
    g.minX = ToFixed(srcX > 0 ? double(srcX) : 0.0);
    g.maxX = ToFixed(double(srcX) + srcW < source.width ? double(srcX) + srcW : double(source.width));
    g.minY = ToFixed(srcY > 0 ? double(srcY) : 0.0);
    g.maxY = ToFixed(double(srcY) + srcH < source.height ? double(srcY) + srcH : double(source.height));
  } else {
    g.minX = 0, g.maxX = int64_t(source.width) << 16;
    g.minY = 0, g.maxY = int64_t(source.height) << 16;
  }
  // Empty bounds, such as a source rectangle wholly left of the bitmap, draw nothing.
  if (g.maxX <= g.minX || g.maxY <= g.minY) return;

  const double c = std::cos(double(angle)), s = std::sin(double(angle));
  double sx = srcX, sy = srcY, sw = srcW, sh = srcH;
  int64_t dx = dstX, dy = dstY, dw = dstW, dh = dstH;
  // A negative width moves the rectangle to start at dx + dw and walks the source backwards from
  // its right edge. For example, dstX = 50 and dstW = -20 give dx = 30, dw = 20, sx = srcX + srcW
  // and sw = -srcW.
  if (dw < 0) dx += dw, dw = -dw, sx += sw, sw = -sw;
  if (dh < 0) dy += dh, dh = -dh, sy += sh, sh = -sh;
  // These are source pixels per destination pixel. The angle then rotates them: a column step
  // becomes (c, -s) scaled and a row step becomes (s, c) scaled.
  const double scaleX = sw / double(dw), scaleY = sh / double(dh);
  const double colX = c * scaleX, colY = -s * scaleY, rowX = s * scaleX, rowY = c * scaleY;
  // Start so that the destination centre lands on the source rectangle's (offset) centre.
  double px = sx - ((double(dh) * s * scaleX + double(dw) * c * scaleX - sw) / 2 - centreOffsetX);
  double py = sy - ((-double(dw) * s * scaleY + double(dh) * c * scaleY - sh) / 2 - centreOffsetY);

  // Clipping at the left or top advances the start position by the skipped columns or rows, so the
  // visible part samples as it would unclipped. The right and bottom edges only shorten the
  // rectangle.
  if (dx < 0) px += colX * double(-dx), py += colY * double(-dx), dw += dx, dx = 0;
  if (dy < 0) px += rowX * double(-dy), py += rowY * double(-dy), dh += dy, dy = 0;
  if (dx + dw > dst.width) dw = dst.width - dx;
  if (dy + dh > dst.height) dh = dst.height - dy;
  if (dw <= 0 || dh <= 0) return;
  g.left = int(dx), g.top = int(dy), g.cols = int(dw), g.rows = int(dh);
  g.x0 = ToFixed(px), g.y0 = ToFixed(py);
  g.colX = ToFixed(colX), g.colY = ToFixed(colY), g.rowX = ToFixed(rowX), g.rowY = ToFixed(rowY);

  // Any filter other than bilinear takes the nearest pixel. For bilinear, a bound of 10.5 pixels
  // (688128) rounds up to right = 11, so pixel 10 can serve as a neighbour.
  if ((mode & RASTER_kFilterMask) == RASTER_kFilterBilinear) {
    // A neighbour is available while it starts before the (rounded up) bound.
    const BilinearSampler filtered{&source, int((g.maxX + 65535) >> 16), int((g.maxY + 65535) >> 16)};
    // The visitor instantiates the row loop for the chosen combiner. An unknown operator makes
    // VisitCombiner return false without calling it, so nothing is drawn.
    VisitCombiner(
        mode, w, [&](auto combiner) { RotateRowsBilinear<decltype(combiner)>(dst, source, g, w, filtered); });
  } else {
    const NearestSampler nearest{&source};
    VisitCombiner(mode, w, [&](auto combiner) { RotateRows<decltype(combiner)>(dst, g, w, nearest); });
  }
}
