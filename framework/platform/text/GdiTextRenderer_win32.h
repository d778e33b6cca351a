// Text on Win32: GDI DrawTextA into the draw bitmap's memory device context (a DIB section), with the
// system's fonts.
#pragma once

#include <cstdint>

#include "framework/platform/ITextRenderer.h"

/// Draws with one GDI font into ITextSurface::nativeContext (an HDC whose bitmap is the surface's pixels).
class GdiTextRenderer : public ITextRenderer {
 public:
  GdiTextRenderer() = default;
  ~GdiTextRenderer() override;
  GdiTextRenderer(const GdiTextRenderer&) = delete;
  GdiTextRenderer& operator=(const GdiTextRenderer&) = delete;

  /// CreateFontA: height = size, escapement and orientation in tenths of a degree, weight 700 for bold,
  /// italic for style 2, the style's face (GDI substitutes a face the system lacks).
  bool SelectFont(const ITextStyle& style) override;
  void SetTextColour(const IRgba& colour) override;
  /// DrawTextA without clipping or word wrapping, background transparent. GDI clears the alpha byte of the
  /// pixels it writes; the surface's alpha in the rows the text covers is put back afterwards.
  int DrawText(const ITextSurface& surface, const char* text, const IBounds& rect, int align) override;

 private:
  void* mFont = nullptr;  // HFONT
  uint32_t mColour = 0;   // COLORREF
  bool mRotated = false;
};
