// Rectangle fills.
#include "raster/RASTER_Blit.h"
#include "raster/RASTER_CopyRows.h"
#include "raster/RASTER_PixelOps.h"

using namespace raster_detail;

namespace {

// Per-pixel path for every operator except copy; the bounds are already clipped to the surface, so
// Row and the x indices stay inside.
template <class Op>
void FillRows(const Surface& dst, int left, int top, int right, int bottom, uint32_t colour, int w) {
  for (int y = top; y < bottom; ++y) {
    uint32_t* p = dst.Row(y);
    for (int x = left; x < right; ++x) p[x] = Op::Apply(p[x], colour, w);
  }
}

template <>
void FillRows<CopyOp>(const Surface& dst, int left, int top, int right, int bottom, uint32_t colour, int w) {
  // The row pointer is offset by left, so the kernel's indices run from 0 to right - left, four
  // pixels per step where SSE2 is available.
  for (int y = top; y < bottom; ++y) WeightedFillRow(dst.Row(y) + left, colour, right - left, w);
}

}  // namespace

void RASTER_FillRectangle(RASTER_IBitmap* dest, int x, int y, int w, int h, uint32_t colour, float alpha,
                          uint32_t mode) {
  Surface dst;
  if (!MakeSurface(dest, &dst)) return;
  // The colour's own alpha scales the requested one, e.g. alpha 0.5 with colour alpha 128 gives
  // 0.5 * 128 / 255, about 0.251.
  if (mode & RASTER_kSourceAlpha) alpha = alpha * float(colour >> 24) / 255.0f;
  // 64-bit edges keep x + w exact before clipping, e.g. x = 2147483000 with w = 1000 would
  // overflow int.
  int64_t left = x, top = y, right = int64_t(x) + w, bottom = int64_t(y) + h;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > dst.width) right = dst.width;
  if (bottom > dst.height) bottom = dst.height;
  const int weight = WeightFromAlpha(alpha);
  // Negative w or h, a rectangle wholly outside, or an alpha too small for any weight draws
  // nothing.
  if (left >= right || top >= bottom || weight == 0) return;
  // The operator bits pick the combiner type, and FillRows is instantiated for that type.
  VisitColourCombiner(mode & RASTER_kOperatorMask, alpha, weight, [&](auto combiner) {
    FillRows<decltype(combiner)>(dst, int(left), int(top), int(right), int(bottom), colour, weight);
  });
}
