// Text rendering with FreeType and the monospace font compiled into the library.
#pragma once

#include <memory>

#include "framework/platform/ITextRenderer.h"

/// Renders with DejaVu Sans Mono (embedded), grey-scale anti-aliased, blended over the destination's colour.
class FreeTypeTextRenderer : public ITextRenderer {
 public:
  FreeTypeTextRenderer();
  ~FreeTypeTextRenderer() override;
  bool SelectFont(const ITextStyle& style) override;
  void SetTextColour(const IRgba& colour) override;
  int DrawText(const ITextSurface& surface, const char* text, const IBounds& rect, int align) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};
