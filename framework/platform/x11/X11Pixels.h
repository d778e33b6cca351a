// Copying 32-bit A R G B pixels to X11 windows, whatever the window's visual, and the small amount of drawing
// the window system does itself (its menus and value entries).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"

/// Where pixels go: a window with its graphics context and visual.
struct X11Target {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
};

/// Copies rectangle area of pixels (rowSpan pixels per row, width x height) to the same place of the window.
/// A 24/32-bit TrueColor visual with 8-bit channels takes the pixels as they are; any other is converted.
void PutPixels(const X11Target& target, const uint32_t* pixels, int rowSpan, int width, int height,
               const IBounds& area);

/// A pixel buffer for the window system's own small windows.
struct X11Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  X11Canvas(int w, int h) : width(w), height(h), pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0)) {}
  void Fill(const IBounds& r, uint32_t colour);
  /// A one-pixel frame just inside r.
  void Frame(const IBounds& r, uint32_t colour);
  void Show(const X11Target& target) const {
    PutPixels(target, pixels.data(), width, width, height, IBounds(0, 0, width, height));
  }
};
