// Small value types shared by the editor core, the controls, the drawing back-end and the window layer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

class RASTER_IBitmap;

/// Integer rectangle in editor pixels; right and bottom are exclusive. All four zero means empty.
struct IBounds {
  int left = 0, top = 0, right = 0, bottom = 0;

  IBounds() = default;
  IBounds(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool operator==(const IBounds& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const IBounds& o) const { return !(*this == o); }

  /// Overlap test used for redraw decisions: an edge that touches the other's left or top edge counts.
  bool Intersects(const IBounds& o) const {
    return !Empty() && !o.Empty() && right >= o.left && left < o.right && bottom >= o.top && top < o.bottom;
  }
  /// Smallest rectangle covering both; an empty operand yields the other.
  IBounds Union(const IBounds& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IBounds(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                   std::max(bottom, o.bottom));
  }
  /// Common part; width or height may come out zero or negative when there is none.
  IBounds Intersect(const IBounds& o) const {
    return IBounds(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                   std::min(bottom, o.bottom));
  }
  /// Point test: left and top inclusive, right and bottom exclusive.
  bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

/// length, in pixels at 100 %, at a zoom of percent, rounded to the nearest pixel.
inline int ScaledLength(int length, int percent) {
  return (length * percent + (length < 0 ? -50 : 50)) / 100;
}

/// Colour with components 0..255 in the order alpha, red, green, blue.
struct IRgba {
  int A = 255, R = 0, G = 0, B = 0;

  IRgba() = default;
  IRgba(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}

  /// The raster library's pixel: A << 24 | R << 16 | G << 8 | B.
  uint32_t Packed() const {
    return (uint32_t(A & 255) << 24) | (uint32_t(R & 255) << 16) | (uint32_t(G & 255) << 8) |
           uint32_t(B & 255);
  }
  static IRgba FromPacked(uint32_t p) {
    return IRgba(int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255));
  }
  bool operator==(const IRgba& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IRgba& o) const { return !(*this == o); }
};

/// Font request for DrawText. Style: 0 normal, 1 bold, 2 italic. Alignment: 0 left, 1 centre, 2 right.
struct ITextStyle {
  enum { kFaceSize = 32 };
  char face[kFaceSize] = "Arial";
  int size = 14;  ///< cell height in pixels
  IRgba colour;
  int style = 0;
  int align = 0;
  int orientation = 0;  ///< degrees

  ITextStyle() = default;
  ITextStyle(int sizePx, const IRgba& c, const char* faceName, int styleCode, int alignment,
             int orientationDeg)
      : size(sizePx), colour(c), style(styleCode), align(alignment), orientation(orientationDeg) {
    SetFace(faceName);
  }
  void SetFace(const char* faceName) {
    std::memset(face, 0, sizeof(face));
    if (faceName) std::strncpy(face, faceName, kFaceSize - 1);
  }
};

/// Buttons and modifiers held during a mouse event.
struct IMouseKeys {
  bool left = false, right = false, shift = false, control = false, alt = false;

  IMouseKeys() = default;
  IMouseKeys(bool l, bool r, bool s, bool c, bool a) : left(l), right(r), shift(s), control(c), alt(a) {}
};

/// How a drawing operation combines its source with the draw bitmap. A null pointer means normal, weight 1.
struct IBlendStyle {
  enum Mode { BlendNormal = 0, BlendCopy = 1, BlendAdd = 2, BlendDodge = 3 };
  int mode = BlendNormal;
  float weight = 1.0f;

  IBlendStyle() = default;
  IBlendStyle(int m, float w = 1.0f) : mode(m), weight(w) {}
};

/// A bitmap of the image cache (not owned) with its size and the number of frames stacked vertically.
struct IBitmapRef {
  RASTER_IBitmap* bitmap = nullptr;
  int W = 0, H = 0, N = 1;

  IBitmapRef() = default;
  IBitmapRef(RASTER_IBitmap* b, int w, int h, int frames = 1) : bitmap(b), W(w), H(h), N(frames) {}
  /// Height of one frame (integer division, as the layout computes rectangles).
  int FrameHeight() const { return N > 0 ? H / N : H; }
};
