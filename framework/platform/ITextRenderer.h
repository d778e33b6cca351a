// Text output into the editor's draw bitmap. GDI on Win32; FreeType with an embedded monospace font
// elsewhere, so text looks the same on every machine.
#pragma once

#include <cstdint>

#include "framework/graphics/IGraphicsTypes.h"

/// The pixels text is drawn into (the draw bitmap), plus the native drawing context where one exists.
struct ITextSurface {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int rowSpan = 0;                ///< pixels per row
  void* nativeContext = nullptr;  ///< e.g. the draw bitmap's device context on Win32
};

/// Draws text with one font chosen once. Colours are opaque RGB; the destination's alpha is kept.
class ITextRenderer {
 public:
  virtual ~ITextRenderer() = default;
  /// Creates the font from the style: cell height = size, bold for style 1, italic for style 2,
  /// rotated by orientation degrees (counter-clockwise). A face the system lacks maps to the default one.
  virtual bool SelectFont(const ITextStyle& style) = 0;
  virtual void SetTextColour(const IRgba& colour) = 0;
  /// Lays text out from the top of rect, without clipping or word wrapping (lines break only at '\n'),
  /// aligned left (0), centred (1) or right (2) between rect.left and rect.right. Returns the text's
  /// height in pixels (0 when nothing could be laid out).
  virtual int DrawText(const ITextSurface& surface, const char* text, const IBounds& rect, int align) = 0;
};
