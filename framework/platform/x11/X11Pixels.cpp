/*
 * Copies 32-bit A R G B pixel rectangles into an X11 window, and does the flat fills that the
 * window system's own small windows draw with. PutPixels takes one of two paths. For a 24- or
 * 32-bit visual whose masks are the usual 8-bit red, green and blue, it hands the caller's buffer
 * to Xlib unchanged. For any other visual it builds a copy of just the area, scaling each channel
 * into that visual's masks. X11Canvas draws into its own vector and sends the whole buffer through
 * PutPixels.
 */
#include "framework/platform/x11/X11Pixels.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Counts the trailing zero bits, which is where the channel sits in a pixel; a zero mask gives 0.
int ShiftOfMask(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Rounds an 8-bit channel to the mask's width. Example: channel 200 into mask 0xF800 gives shift
// 11 and max 31, so (200*31+127)/255 = 24, and 24 << 11 is returned.
unsigned long ScaleChannel(uint32_t channel, unsigned long mask) {
  const int shift = ShiftOfMask(mask);
  const unsigned long max = mask >> shift;
  return ((channel * max + 127) / 255) << shift;
}

bool IsLittleEndian() {
  const uint16_t probe = 1;
  return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

}  // namespace

void PutPixels(const X11Target& t, const uint32_t* pixels, int rowSpan, int width, int height,
               const IBounds& r) {
  // The area is clipped to the buffer, so rectangles that are negative or too large copy only
  // their visible part; an empty result draws nothing.
  const IBounds area(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
                     std::min(r.bottom, height));
  if (!pixels || area.Empty() || !t.display || !t.visual) return;
  const unsigned long redMask = t.visual->red_mask, greenMask = t.visual->green_mask,
                      blueMask = t.visual->blue_mask;
  if ((t.depth == 24 || t.depth == 32) && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF) {
    // A R G B in 32-bit words is this visual's ZPixmap in the machine's byte order.
    XImage* image = XCreateImage(t.display, t.visual, unsigned(t.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), unsigned(width),
                                 unsigned(height), 32, rowSpan * 4);
    if (!image) return;
    // The image's byte order has to match how the uint32_t words lie in this machine's memory, or
    // the channels would arrive reversed.
    image->byte_order = IsLittleEndian() ? LSBFirst : MSBFirst;
    // The image spans the whole buffer, so the source and destination offsets are the same point.
    XPutImage(t.display, t.window, t.gc, image, area.left, area.top, area.left, area.top,
              unsigned(area.Width()), unsigned(area.Height()));
    // Detaching the data stops XDestroyImage from freeing a buffer it does not own.
    image->data = nullptr;  // the pixels are the caller's
    XDestroyImage(image);
    return;
  }
  // The converted image covers only the area, so it is later drawn from its own origin to the
  // area's place.
  XImage* image = XCreateImage(t.display, t.visual, unsigned(t.depth), ZPixmap, 0, nullptr,
                               unsigned(area.Width()), unsigned(area.Height()), 32, 0);
  if (!image) return;
  // bytes_per_line comes from XCreateImage for this depth and 32-bit padding, so the buffer fits
  // whatever pixel layout XPutPixel writes.
  image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(area.Height())));
  if (!image->data) {
    XDestroyImage(image);
    return;
  }
  for (int y = 0; y < area.Height(); ++y) {
    const uint32_t* row = pixels + size_t(area.top + y) * size_t(rowSpan) + area.left;
    for (int x = 0; x < area.Width(); ++x) {
      const uint32_t p = row[x];
      XPutPixel(image, x, y,
                ScaleChannel((p >> 16) & 0xFF, redMask) | ScaleChannel((p >> 8) & 0xFF, greenMask) |
                    ScaleChannel(p & 0xFF, blueMask));
    }
  }
  XPutImage(t.display, t.window, t.gc, image, 0, 0, area.left, area.top, unsigned(area.Width()),
            unsigned(area.Height()));
  XDestroyImage(image);  // frees the converted copy
}

void X11Canvas::Fill(const IBounds& r, uint32_t colour) {
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int right = std::min(r.right, width), bottom = std::min(r.bottom, height);
  if (right <= left) return;
  for (int y = top; y < bottom; ++y)
    std::fill(&pixels[size_t(y) * width + left], &pixels[size_t(y) * width + right], colour);
}

void X11Canvas::Frame(const IBounds& r, uint32_t colour) {
  // Four one-pixel strips whose corners overlap; Fill clips each strip, so a frame partly outside
  // the canvas still draws its visible sides.
  Fill(IBounds(r.left, r.top, r.right, r.top + 1), colour);
  Fill(IBounds(r.left, r.bottom - 1, r.right, r.bottom), colour);
  Fill(IBounds(r.left, r.top, r.left + 1, r.bottom), colour);
  Fill(IBounds(r.right - 1, r.top, r.right, r.bottom), colour);
}
