// Unscaled blits, single pixels and whole-bitmap helpers.
#include "raster/RASTER_Blit.h"

#include <cstring>

#include "raster/RASTER_CopyRows.h"
#include "raster/RASTER_PixelOps.h"

using namespace raster_detail;

namespace {

// Generic row loop: each destination pixel is combined with the source pixel at the same offset by
// Op::Apply at weight w.
template <class Op>
void BlitRows(const Surface& dst, const Surface& src, int dstX, int dstY, int srcX, int srcY, int width,
              int height, int w) {
  for (int row = 0; row < height; ++row) {
    uint32_t* d = dst.Row(dstY + row) + dstX;
    const uint32_t* s = src.Row(srcY + row) + srcX;
    for (int i = 0; i < width; ++i) d[i] = Op::Apply(d[i], s[i], w);
  }
}

// The copy-operator members go through the four-pixels-at-once row kernels.
template <>
void BlitRows<SourceAlphaCopyFull>(const Surface& dst, const Surface& src, int dstX, int dstY, int srcX,
                                   int srcY, int width, int height, int) {
  // The full-weight source-alpha copy needs no weight, so its last parameter is unnamed.
  for (int row = 0; row < height; ++row) {
    SourceAlphaCopyRow(dst.Row(dstY + row) + dstX, src.Row(srcY + row) + srcX, width);
  }
}

template <>
void BlitRows<SourceAlpha<CopyOp, true>>(const Surface& dst, const Surface& src, int dstX, int dstY, int srcX,
                                         int srcY, int width, int height, int w) {
  for (int row = 0; row < height; ++row) {
    SourceAlphaWeightedCopyRow(dst.Row(dstY + row) + dstX, src.Row(srcY + row) + srcX, width, w);
  }
}

template <>
void BlitRows<CopyOp>(const Surface& dst, const Surface& src, int dstX, int dstY, int srcX, int srcY,
                      int width, int height, int w) {
  for (int row = 0; row < height; ++row) {
    WeightedCopyRow(dst.Row(dstY + row) + dstX, src.Row(srcY + row) + srcX, width, w);
  }
}

// Copies one byte per pixel and keeps the other three bytes of the destination. For
// RASTER_ChannelCopyMode(3, 2) = 0xFE, toShift is 24, fromShift is 16 and keep is 0x00FFFFFF, so
// each destination alpha takes the source red. The weight and the source-alpha flag are ignored.
void ChannelCopyRows(const Surface& dst, const Surface& src, int dstX, int dstY, int srcX, int srcY,
                     int width, int height, uint32_t mode) {
  const int toShift = int((mode >> 2) & 3) * 8;
  const int fromShift = int(mode & 3) * 8;
  const uint32_t keep = ~(uint32_t(0xFF) << toShift);
  for (int row = 0; row < height; ++row) {
    uint32_t* d = dst.Row(dstY + row) + dstX;
    const uint32_t* s = src.Row(srcY + row) + srcX;
    for (int i = 0; i < width; ++i) d[i] = (d[i] & keep) | (((s[i] >> fromShift) & 0xFF) << toShift);
  }
}

}  // namespace

void RASTER_BlitRect(RASTER_IBitmap* dest, const RASTER_IBitmap* src, int dstX, int dstY, int srcX, int srcY,
                     int width, int height, float alpha, uint32_t mode) {
  Surface dst, source;
  // Null bitmaps and a zero alpha return before any clipping.
  if (!MakeSurface(dest, &dst) || !MakeSurface(src, &source) || alpha == 0.0f) return;
  const int w = WeightFromAlpha(alpha);
  // Alphas below 1/256 truncate to weight 0 and draw nothing.
  if (w == 0) return;

  // Cut the source rectangle to the source; the destination moves with its visible part. 64-bit so
  // that far-away coordinates cannot overflow.
  int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, cw = width, ch = height;
  // Example: srcX -10, dstX 5, width 30 becomes sx 0, dx 15, cw 20, so the visible part keeps its
  // place.
  if (sx < 0) dx -= sx, cw += sx, sx = 0;
  if (sy < 0) dy -= sy, ch += sy, sy = 0;
  if (sx + cw > source.width) cw = source.width - sx;
  if (sy + ch > source.height) ch = source.height - sy;
  // The destination cut then moves the source start by the same amount, which keeps the two
  // rectangles aligned.
  if (dx < 0) sx -= dx, cw += dx, dx = 0;
  if (dy < 0) sy -= dy, ch += dy, dy = 0;
  if (dx + cw > dst.width) cw = dst.width - dx;
  if (dy + ch > dst.height) ch = dst.height - dy;
  // Nothing is left when the rectangle lies wholly outside either bitmap or has a size of zero or
  // less.
  if (cw <= 0 || ch <= 0) return;
  // After clipping, every value lies inside a bitmap, so narrowing to int cannot overflow.
  const int x0 = int(dx), y0 = int(dy), sx0 = int(sx), sy0 = int(sy), n = int(cw), rows = int(ch);

  const uint32_t op = mode & RASTER_kOperatorMask;
  // Any operator byte from 0xF0 to 0xFF takes the channel-copy path.
  if (op >= RASTER_kOpChannelCopy) {
    ChannelCopyRows(dst, source, x0, y0, sx0, sy0, n, rows, mode);
    return;
  }
  // Plain copy without source alpha: alpha 1 copies whole rows, 0.5 uses the halving combiner, and
  // any other alpha uses the weighted copy kernel.
  if ((mode & (RASTER_kOperatorMask | RASTER_kSourceAlpha)) == 0) {
    if (alpha == 1.0f) {
      for (int row = 0; row < rows; ++row) {
        // memmove allows source and destination to overlap within a row when both are the same
        // bitmap.
        std::memmove(dst.Row(y0 + row) + x0, source.Row(sy0 + row) + sx0, size_t(n) * 4);
      }
    } else if (alpha == 0.5f) {
      BlitRows<HalfOp>(dst, source, x0, y0, sx0, sy0, n, rows, w);
    } else {
      BlitRows<CopyOp>(dst, source, x0, y0, sx0, sy0, n, rows, w);
    }
    return;
  }
  // Every other operator, or the source-alpha flag, selects a combiner type from the mode and
  // weight, and BlitRows is instantiated for that type.
  VisitCombiner(mode, w, [&](auto combiner) {
    BlitRows<decltype(combiner)>(dst, source, x0, y0, sx0, sy0, n, rows, w);
  });
}

void RASTER_PlotPixel(RASTER_IBitmap* dest, int x, int y, uint32_t colour, float alpha, uint32_t mode) {
  Surface dst;
  if (!MakeSurface(dest, &dst) || !dst.Inside(x, y)) return;
  const int w = WeightFromAlpha(alpha);
  if (w == 0) return;
  uint32_t* p = dst.Row(y) + x;
  // Only the operator byte is passed on, so the source-alpha flag has no effect here.
  VisitColourCombiner(mode & RASTER_kOperatorMask, alpha, w,
                      [&](auto combiner) { *p = decltype(combiner)::Apply(*p, colour, w); });
}

uint32_t RASTER_ReadPixel(const RASTER_IBitmap* bitmap, int x, int y) {
  Surface s;
  if (!MakeSurface(bitmap, &s) || !s.Inside(x, y)) return 0;
  return s.Row(y)[x];
}

bool RASTER_WritePixel(RASTER_IBitmap* dest, int x, int y, uint32_t colour) {
  Surface s;
  if (!MakeSurface(dest, &s) || !s.Inside(x, y)) return false;
  s.Row(y)[x] = colour;
  return true;
}

void RASTER_CopyBitmap(RASTER_IBitmap* dest, const RASTER_IBitmap* src) {
  if (!dest || !src) return;
  // The result of SetSize is not checked; the blit below clips to whatever size dest ends up with.
  dest->SetSize(src->Width(), src->Height());
  // Copy at alpha 1 with no source-alpha flag takes the memmove path.
  RASTER_BlitRect(dest, src, 0, 0, 0, 0, src->Width(), src->Height(), 1.0f, RASTER_kOpCopy);
}

void RASTER_MaskRect(RASTER_IBitmap* dest, int x, int y, int w, int h, uint32_t andMask, uint32_t orValue) {
  Surface dst;
  if (!MakeSurface(dest, &dst)) return;
  // The right and bottom edges are computed in 64 bits, so x + w cannot overflow; a negative w or
  // h leaves an empty loop.
  int64_t left = x, top = y, right = int64_t(x) + w, bottom = int64_t(y) + h;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > dst.width) right = dst.width;
  if (bottom > dst.height) bottom = dst.height;
  for (int64_t row = top; row < bottom; ++row) {
    uint32_t* p = dst.Row(int(row));
    for (int64_t i = left; i < right; ++i) p[i] = (p[i] & andMask) | orValue;
  }
}
