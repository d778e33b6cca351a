/*
 * Implements every drawing operation of the editor by handing it to the raster library, aimed at
 * one off-screen draw bitmap that PrepareDrawing creates and Resize keeps at the editor's size.
 * ModeWord, ReducedModeWord and Weight turn blend styles into the library's mode words and
 * weights, so a null style means normal blending at weight 1. DrawMaskedRotation builds its result
 * in a scratch bitmap before blitting it to the draw bitmap. Images come from the process-wide
 * ImageCache. Loaded ones are keyed by resource id; resized and cut ones are registered through
 * HoldBitmap and released through DropBitmap.
 */
#include "framework/graphics/IGraphicsRaster.h"

#include <cmath>

#include "framework/graphics/ImageCache.h"
#include "framework/plugin/FrameworkAssert.h"
#include "raster/RASTER_Bitmap.h"
#include "raster/RASTER_Blit.h"
#include "raster/RASTER_SysBitmap.h"

IGraphicsRaster::IGraphicsRaster(IPluginBase* plugin, int width, int height, int frameRate)
    : IGraphics(plugin, width, height, frameRate) {}

IGraphicsRaster::~IGraphicsRaster() = default;

// BlendCopy is the only case without the source-alpha flag; BlendNormal and any unknown mode value
// fall to the default, which is source alpha with copy.
uint32_t IGraphicsRaster::ModeWord(const IBlendStyle* blend) {
  switch (blend ? blend->mode : IBlendStyle::BlendNormal) {
    case IBlendStyle::BlendCopy:
      return RASTER_kOpCopy;
    case IBlendStyle::BlendAdd:
      return RASTER_kSourceAlpha | RASTER_kOpAdd;
    case IBlendStyle::BlendDodge:
      return RASTER_kSourceAlpha | RASTER_kOpDodge;
    default:
      return RASTER_kSourceAlpha | RASTER_kOpCopy;
  }
}

// Same operations with no source-alpha flag, so BlendCopy, BlendNormal and unknown modes all give
// plain copy; DrawPoint and DrawArc use it.
uint32_t IGraphicsRaster::ReducedModeWord(const IBlendStyle* blend) {
  switch (blend ? blend->mode : IBlendStyle::BlendNormal) {
    case IBlendStyle::BlendAdd:
      return RASTER_kOpAdd;
    case IBlendStyle::BlendDodge:
      return RASTER_kOpDodge;
    default:
      return RASTER_kOpCopy;
  }
}

namespace {
float Weight(const IBlendStyle* blend) {
  return blend ? blend->weight : 1.0f;
}
}  // namespace

// Calling it again replaces both bitmaps and discards what was drawn. The scratch starts at zero
// size; DrawMaskedRotation fills it on each call.
bool IGraphicsRaster::PrepareDrawing() {
  mDrawBitmap.reset(new RASTER_SysBitmap(mWidth, mHeight));
  mScratchBitmap.reset(new RASTER_MemBitmap(0, 0));
  return true;
}

bool IGraphicsRaster::DrawBitmap(const IBitmapRef& bitmap, const IBounds& dest, int srcX, int srcY,
                                 const IBlendStyle* blend) {
  // Clipping to the redraw clip moves the destination's left and top edges, so the source origin
  // moves by the same amount: dest (10,20)-(60,70) with a clip starting at x 30 gives r.left 30
  // and reads the source from srcX + 20.
  const IBounds r = dest.Intersect(mDrawClip);
  if (r.Width() <= 0 || r.Height() <= 0) return true;
  RASTER_BlitRect(mDrawBitmap.get(), bitmap.bitmap, r.left, r.top, srcX + r.left - dest.left,
                  srcY + r.top - dest.top, r.Width(), r.Height(), Weight(blend), ModeWord(blend));
  return true;
}

bool IGraphicsRaster::DrawBitmapRotated(const IBitmapRef& bitmap, int centreX, int centreY, double angle,
                                        int centreOffsetY, const IBlendStyle* blend) {
  // The whole bitmap, all stacked frames included, is the source, and its top-left sits half its
  // size before the centre (integer division: width 41 starts 20 pixels left). Bilinear filtering
  // is always added to the blend's mode word, and nothing here clips to the redraw clip.
  RASTER_RotateBlit(mDrawBitmap.get(), bitmap.bitmap, centreX - bitmap.W / 2, centreY - bitmap.H / 2,
                    bitmap.W, bitmap.H, 0.0f, 0.0f, float(bitmap.W), float(bitmap.H), float(angle), false,
                    Weight(blend), ModeWord(blend) | RASTER_kFilterBilinear, 0.0f, float(centreOffsetY));
  return true;
}

bool IGraphicsRaster::DrawMaskedRotation(const IBitmapRef& base, const IBitmapRef& mask,
                                         const IBitmapRef& top, int x, int y, double angleDeg,
                                         const IBlendStyle* blend) {
  // Recreates the scratch if PrepareDrawing has not run yet.
  if (!mScratchBitmap) mScratchBitmap.reset(new RASTER_MemBitmap(0, 0));
  RASTER_MemBitmap* scratch = mScratchBitmap.get();
  // The composite is built base-sized in this order: base first, then the mask added, then top
  // copied over, so top covers the mask where they overlap. All three steps run at weight 1, and
  // the caller's blend applies only to the final blit.
  RASTER_CopyBitmap(scratch, base.bitmap);
  RASTER_MaskRect(scratch, 0, 0, base.W, base.H, 0x00FFFFFFu, 0u);
  // Degrees to radians (pi / 180), since the rotation call takes radians.
  const float angle = float(angleDeg * 0.017453292519943295);
  // For an odd width the rotation centre moves half a pixel left (width 41 gives -0.5); even
  // widths need no shift.
  const float centreOffsetX = (base.W % 2) ? -0.5f : 0.0f;
  RASTER_RotateBlit(scratch, mask.bitmap, 0, 0, base.W, base.H, 0.0f, 0.0f, float(base.W), float(base.H),
                    angle, true, 1.0f, RASTER_kSourceAlpha | RASTER_kFilterBilinear | RASTER_kOpAdd,
                    centreOffsetX, 0.0f);
  RASTER_RotateBlit(scratch, top.bitmap, 0, 0, base.W, base.H, 0.0f, 0.0f, float(base.W), float(base.H),
                    angle, true, 1.0f, RASTER_kSourceAlpha | RASTER_kFilterBilinear | RASTER_kOpCopy,
                    centreOffsetX, 0.0f);
  // Only the final blit is clipped, with the source offset moved as in DrawBitmap.
  const IBounds r = IBounds(x, y, x + base.W, y + base.H).Intersect(mDrawClip);
  if (r.Width() <= 0 || r.Height() <= 0) return true;
  RASTER_BlitRect(mDrawBitmap.get(), scratch, r.left, r.top, r.left - x, r.top - y, r.Width(), r.Height(),
                  Weight(blend), ModeWord(blend));
  return true;
}

bool IGraphicsRaster::DrawPoint(const IRgba& colour, float x, float y, const IBlendStyle* blend, bool) {
  // Adding 0.5 before truncation rounds positive coordinates to the nearest pixel: 3.6 gives 4,
  // 3.4 gives 3.
  RASTER_PlotPixel(mDrawBitmap.get(), int(x + 0.5f), int(y + 0.5f), colour.Packed(), Weight(blend),
                   ReducedModeWord(blend));
  return true;
}

bool IGraphicsRaster::WritePixel(const IRgba& colour, int x, int y) {
  RASTER_WritePixel(mDrawBitmap.get(), x, y, colour.Packed());
  return true;
}

bool IGraphicsRaster::DrawLine(const IRgba& colour, float x1, float y1, float x2, float y2,
                               const IBlendStyle* blend, bool antialias) {
  // Unlike DrawPoint, end points are truncated: 3.9 becomes 3.
  RASTER_DrawLine(mDrawBitmap.get(), int(x1), int(y1), int(x2), int(y2), colour.Packed(), Weight(blend),
                  ModeWord(blend), antialias);
  return true;
}

bool IGraphicsRaster::DrawArc(const IRgba& colour, float cx, float cy, float r, float minAngle,
                              float maxAngle, const IBlendStyle* blend, bool antialias) {
  RASTER_DrawArc(mDrawBitmap.get(), cx, cy, r, minAngle, maxAngle, colour.Packed(), Weight(blend),
                 ReducedModeWord(blend), antialias);
  return true;
}

bool IGraphicsRaster::DrawCircle(const IRgba& colour, float cx, float cy, float r, const IBlendStyle* blend,
                                 bool antialias) {
  RASTER_DrawCircle(mDrawBitmap.get(), cx, cy, r, colour.Packed(), Weight(blend), ModeWord(blend), antialias);
  return true;
}

bool IGraphicsRaster::FillRect(const IRgba& colour, const IBounds& r, const IBlendStyle* blend) {
  // Draws r as given, without intersecting it with the redraw clip.
  RASTER_FillRectangle(mDrawBitmap.get(), r.left, r.top, r.Width(), r.Height(), colour.Packed(),
                       Weight(blend), ModeWord(blend));
  return true;
}

IRgba IGraphicsRaster::GetPixel(int x, int y) {
  // Also covers the time before PrepareDrawing, when no draw bitmap exists yet.
  if (!mDrawBitmap || x < 0 || y < 0 || x >= mDrawBitmap->Width() || y >= mDrawBitmap->Height())
    return IRgba(0, 0, 0, 0);
  return IRgba::FromPacked(RASTER_ReadPixel(mDrawBitmap.get(), x, y));
}

uint32_t* IGraphicsRaster::GetDrawBits() {
  return mDrawBitmap ? mDrawBitmap->PixelMemory() : nullptr;
}

int IGraphicsRaster::DrawRowSpan() const {
  return mDrawBitmap ? mDrawBitmap->RowSpan() : 0;
}

void IGraphicsRaster::Resize(int w, int h) {
  // The base class goes first; before PrepareDrawing there is no draw bitmap, so only the base
  // class acts.
  IGraphics::Resize(w, h);
  if (mDrawBitmap) mDrawBitmap->SetSize(w, h);
}

bool IGraphicsRaster::DrawVerticalLine(const IRgba& colour, int x, int yLo, int yHi) {
  // Without this test a zero-size bitmap would make the clamps below produce -1.
  if (!mDrawBitmap || mDrawBitmap->Width() <= 0 || mDrawBitmap->Height() <= 0) return true;
  const int w = mDrawBitmap->Width(), h = mDrawBitmap->Height();
  // Ends are clamped, not cut, so both ends are inclusive and an off-bitmap line is drawn on the
  // nearest edge: height 100 with yLo -5 and yHi 120 writes rows 0 to 99, and x -3 draws at column
  // 0.
  x = std::min(std::max(x, 0), w - 1);
  yLo = std::min(std::max(yLo, 0), h - 1);
  yHi = std::min(std::max(yHi, 0), h - 1);
  if (yHi < yLo) return true;
  const uint32_t packed = colour.Packed();
  for (int y = yLo; y <= yHi; ++y) RASTER_WritePixel(mDrawBitmap.get(), x, y, packed);
  return true;
}

bool IGraphicsRaster::DrawHorizontalLine(const IRgba& colour, int y, int xLo, int xHi) {
  if (!mDrawBitmap || mDrawBitmap->Width() <= 0 || mDrawBitmap->Height() <= 0) return true;
  const int w = mDrawBitmap->Width(), h = mDrawBitmap->Height();
  y = std::min(std::max(y, 0), h - 1);
  xLo = std::min(std::max(xLo, 0), w - 1);
  xHi = std::min(std::max(xHi, 0), w - 1);
  if (xHi < xLo) return true;
  const uint32_t packed = colour.Packed();
  for (int x = xLo; x <= xHi; ++x) RASTER_WritePixel(mDrawBitmap.get(), x, y, packed);
  return true;
}

// Decodes nothing; with this version LoadBitmap reaches the failed check for every resource id not
// yet cached.
RASTER_IBitmap* IGraphicsRaster::LoadImageResource(int, const char*) {
  return nullptr;
}

IBitmapRef IGraphicsRaster::LoadBitmap(int resourceId, const char* fileName, int frames) {
  ImageCache& cache = ImageCache::Instance();
  // The cache is keyed by resource id only, so fileName matters just on the first load, and a
  // later call with another frame count shares the same bitmap.
  RASTER_IBitmap* bitmap = cache.Find(resourceId);
  if (!bitmap) {
    bitmap = LoadImageResource(resourceId, fileName);
    // A missing editor image is a defect of the build; the editor cannot be shown without it.
    QM_CHECK(bitmap != nullptr, "imgResourceFound", "framework/IGraphicsRaster");
    cache.Add(resourceId, bitmap);
  }
  // The reference carries the full image height; FrameHeight divides it by frames.
  return IBitmapRef(bitmap, bitmap->Width(), bitmap->Height(), frames);
}

IBitmapRef IGraphicsRaster::ResizeBitmap(const IBitmapRef& bitmap, int w, int h) {
  // Scales the whole source, all frames included, to w x h with bilinear filtering, and the result
  // keeps the source's frame count.
  RASTER_MemBitmap* resized = new RASTER_MemBitmap(w, h);
  RASTER_ScaleBlit(resized, bitmap.bitmap, 0, 0, w, h, 0.0f, 0.0f, float(bitmap.W), float(bitmap.H), 1.0f,
                   RASTER_kFilterBilinear | RASTER_kOpCopy);
  IBitmapRef result(resized, resized->Width(), resized->Height(), bitmap.N);
  // Hands the new bitmap to the cache; DropBitmap removes it again.
  HoldBitmap(result);
  return result;
}

IBitmapRef IGraphicsRaster::CutBitmap(const IBitmapRef& bitmap, const IBounds& r) {
  RASTER_MemBitmap* cut = new RASTER_MemBitmap(r.Width(), r.Height());
  // Copies rectangle r of the source to the new bitmap's origin; the frame count is taken
  // unchanged from the source.
  RASTER_BlitRect(cut, bitmap.bitmap, 0, 0, r.left, r.top, r.Width(), r.Height(), 1.0f, RASTER_kOpCopy);
  IBitmapRef result(cut, cut->Width(), cut->Height(), bitmap.N);
  HoldBitmap(result);
  return result;
}

void IGraphicsRaster::HoldBitmap(const IBitmapRef& bitmap) {
  // Every held bitmap is added under the key -1 rather than under a resource id.
  ImageCache::Instance().Add(-1, bitmap.bitmap);
}

void IGraphicsRaster::DropBitmap(const IBitmapRef& bitmap) {
  ImageCache::Instance().Drop(bitmap.bitmap);
}
