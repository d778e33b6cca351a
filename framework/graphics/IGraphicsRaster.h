// The drawing back-end: every drawing operation of the editor onto one off-screen 32-bit draw bitmap,
// images from the process-wide cache.
#pragma once

#include <memory>

#include "framework/graphics/IGraphics.h"

class RASTER_IBitmap;
class RASTER_MemBitmap;
class RASTER_SysBitmap;

/// Draws onto the draw bitmap (width x height) through the raster library. Only DrawBitmap and
/// DrawMaskedRotation clip to the redraw clip; everything else is limited by the bitmap's edges only.
class IGraphicsRaster : public IGraphics {
 public:
  IGraphicsRaster(IPluginBase* plugin, int width, int height, int frameRate);
  ~IGraphicsRaster() override;

  /// Creates the draw bitmap and an empty scratch bitmap.
  bool PrepareDrawing() override;
  bool DrawBitmap(const IBitmapRef& bitmap, const IBounds& dest, int srcX, int srcY,
                  const IBlendStyle* blend = nullptr) override;
  bool DrawBitmapRotated(const IBitmapRef& bitmap, int centreX, int centreY, double angle,
                         int centreOffsetY = 0, const IBlendStyle* blend = nullptr) override;
  bool DrawMaskedRotation(const IBitmapRef& base, const IBitmapRef& mask, const IBitmapRef& top, int x, int y,
                          double angleDeg, const IBlendStyle* blend = nullptr) override;
  bool DrawPoint(const IRgba& colour, float x, float y, const IBlendStyle* blend = nullptr,
                 bool antialias = false) override;
  /// Writes the colour unblended; a point outside the draw bitmap is ignored.
  bool WritePixel(const IRgba& colour, int x, int y) override;
  bool DrawLine(const IRgba& colour, float x1, float y1, float x2, float y2,
                const IBlendStyle* blend = nullptr, bool antialias = false) override;
  bool DrawArc(const IRgba& colour, float cx, float cy, float r, float minAngle, float maxAngle,
               const IBlendStyle* blend = nullptr, bool antialias = false) override;
  bool DrawCircle(const IRgba& colour, float cx, float cy, float r, const IBlendStyle* blend = nullptr,
                  bool antialias = false) override;
  bool FillRect(const IRgba& colour, const IBounds& r, const IBlendStyle* blend = nullptr) override;
  /// Components all 0 outside the draw bitmap.
  IRgba GetPixel(int x, int y) override;
  uint32_t* GetDrawBits() override;
  /// Pixels from one row of the draw bitmap to the next.
  int DrawRowSpan() const;
  RASTER_SysBitmap* DrawBitmapSurface() const { return mDrawBitmap.get(); }
  /// Also resizes the draw bitmap.
  void Resize(int w, int h) override;
  /// Loads an image resource once per process; a missing image stops with "imgResourceFound".
  IBitmapRef LoadBitmap(int resourceId, const char* fileName, int frames = 1) override;
  IBitmapRef ResizeBitmap(const IBitmapRef& bitmap, int w, int h) override;
  IBitmapRef CutBitmap(const IBitmapRef& bitmap, const IBounds& r) override;
  /// One-pixel lines stored without blending; end points clamped to the bitmap.
  bool DrawVerticalLine(const IRgba& colour, int x, int yLo, int yHi) override;
  bool DrawHorizontalLine(const IRgba& colour, int y, int xLo, int xHi) override;
  void HoldBitmap(const IBitmapRef& bitmap) override;
  void DropBitmap(const IBitmapRef& bitmap) override;
  /// Decodes an image resource of the module by the name's extension; null when it cannot. The caller
  /// owns the result. Supplied by the window layer.
  virtual RASTER_IBitmap* LoadImageResource(int resourceId, const char* fileName);

  /// The raster library's mode word for a blend style (null: normal).
  static uint32_t ModeWord(const IBlendStyle* blend);
  /// The reduced mode word of point and arc drawing (no source-alpha flag).
  static uint32_t ReducedModeWord(const IBlendStyle* blend);

 protected:
  std::unique_ptr<RASTER_SysBitmap> mDrawBitmap;
  std::unique_ptr<RASTER_MemBitmap> mScratchBitmap;
};
