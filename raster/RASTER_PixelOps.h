#pragma once

// Pixel operators of the raster library (internal). Each combiner is a type with
//   static uint32_t Apply(uint32_t dest, uint32_t src, int w)
// so the row loops are instantiated once per operator and weight case and carry no mode tests.
// "/" below truncates toward zero, as C++ integer division does.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "raster/RASTER_Blit.h"

namespace raster_detail {

inline int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

/// Weight w = trunc(alpha * 256) in 0 ... 256 (alpha outside [0, 1] or NaN is held inside it).
inline int WeightFromAlpha(float alpha) {
  if (!(alpha > 0.0f)) return 0;
  if (alpha >= 1.0f) return 256;
  return int(alpha * 256.0f);
}

/// Applies a per-channel rule to all four bytes of a pixel.
template <class Rule>
inline uint32_t EachChannel(uint32_t d, uint32_t s, int w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= uint32_t(Rule::Channel(int((d >> shift) & 255), int((s >> shift) & 255), w)) << shift;
  }
  return out;
}

struct CopyFullOp {
  static uint32_t Apply(uint32_t, uint32_t s, int) { return s; }
};

struct CopyOp {
  static int Channel(int d, int s, int w) { return s + (d - s) * (256 - w) / 256; }
  static uint32_t Apply(uint32_t d, uint32_t s, int w) { return EachChannel<CopyOp>(d, s, w); }
};

struct AddOp {
  static int Channel(int d, int s, int w) {
    const int v = d + s * w / 256;
    return v > 255 ? 255 : v;
  }
  static uint32_t Apply(uint32_t d, uint32_t s, int w) { return EachChannel<AddOp>(d, s, w); }
};

struct DodgeOp {
  static int Channel(int d, int s, int w) {
    const int t = s * w / 256;
    if (t > 254) return d > 0 ? 255 : 0;
    return Clamp255(d * 256 / (256 - t));
  }
  static uint32_t Apply(uint32_t d, uint32_t s, int w) { return EachChannel<DodgeOp>(d, s, w); }
};

struct MultiplyOp {
  static int Channel(int d, int s, int w) { return (s * w + (256 - w) * 256) * d / 65536; }
  static uint32_t Apply(uint32_t d, uint32_t s, int w) { return EachChannel<MultiplyOp>(d, s, w); }
};

struct OverlayOp {
  static int Channel(int d, int s, int w) {
    const int u = (256 - w) * 128;
    return Clamp255((d * (32768 - s * w - u) / 256 + s * w + u) * d / 32768);
  }
  static uint32_t Apply(uint32_t d, uint32_t s, int w) { return EachChannel<OverlayOp>(d, s, w); }
};

/// Integer HSV: hue 0 ... 383 (64 per sextant), saturation 0 ... 255, value = largest channel.
struct Hsv {
  int h, s, v;
};

/// t(0) = 0, t(i) = floor(65536 / i) - 1.
inline int HsvReciprocal(int i) {
  return i == 0 ? 0 : 65536 / i - 1;
}

inline Hsv RgbToHsv(int r, int g, int b) {
  const int v = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int delta = v - mn;
  int base, numerator;
  if (g > r && g > b) {
    base = 128, numerator = b - r;
  } else if (g > r && b >= g) {
    base = 256, numerator = r - g;
  } else if (r >= g && r > b && g >= b) {
    base = 0, numerator = g - b;
  } else if (r >= g && r > b) {
    base = 383, numerator = g - b;
  } else {
    base = 256, numerator = r - g;
  }
  return {base + numerator * (HsvReciprocal(delta) + 1) / 1024, HsvReciprocal(v) * delta / 256, v};
}

inline uint32_t HsvToPixel(Hsv c, uint32_t alpha) {
  const int v = c.v, s = c.s, h = c.h;
  const int m = v * (256 - s) / 256;
  auto q = [&](int d) { return v * (16384 - d * s) / 16384; };
  int r, g, b;
  if (h < 64) {
    r = v, g = q(64 - h), b = m;
  } else if (h < 128) {
    r = q(h - 64), g = v, b = m;
  } else if (h < 192) {
    r = m, g = v, b = q(192 - h);
  } else if (h < 256) {
    r = m, g = q(h - 192), b = v;
  } else if (h < 320) {
    r = q(320 - h), g = m, b = v;
  } else {
    r = v, g = m, b = q(h - 320);
  }
  return (alpha << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

/// Source red turns the hue, green the saturation, blue the value; 128 in each is neutral.
struct HsvOp {
  static uint32_t Apply(uint32_t d, uint32_t s, int w) {
    Hsv c = RgbToHsv(int((d >> 16) & 255), int((d >> 8) & 255), int(d & 255));
    const int sr = int((s >> 16) & 255), sg = int((s >> 8) & 255), sb = int(s & 255);
    c.h = (c.h + (sr + sr / 2 - 192) * w / 256) % 384;
    if (c.h < 0) c.h += 384;
    c.s = Clamp255(c.s + (sg - 128) * w / 128);
    c.v = Clamp255(c.v + (sb - 128) * w / 128);
    return HsvToPixel(c, s >> 24);
  }
};

/// Source-alpha form: the weight becomes w * (S.a + 1) / 256. Copy, add and multiply leave the pixel
/// untouched where the source is fully transparent.
template <class Op, bool kSkipTransparent>
struct SourceAlpha {
  static uint32_t Apply(uint32_t d, uint32_t s, int w) {
    const uint32_t sa = s >> 24;
    if (kSkipTransparent && sa == 0) return d;
    return Op::Apply(d, s, w * int(sa + 1) / 256);
  }
};

/// Copy weighted by source alpha at full weight: the common "draw an image with transparency" case.
/// Opaque pixels replace the destination, transparent ones leave it, the rest blend with 255 - S.a.
struct SourceAlphaCopyFull {
  static uint32_t Apply(uint32_t d, uint32_t s, int) {
    const uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    return CopyOp::Apply(d, s, int(sa) + 1);
  }
};

// Four-channels-at-once shortcuts of the copy operator at exact weights.
inline uint32_t HalfBlend(uint32_t d, uint32_t s) {
  return ((s >> 1) & 0x7F7F7F7Fu) + ((d >> 1) & 0x7F7F7F7Fu);
}
inline uint32_t QuarterBlend(uint32_t d, uint32_t s) {
  return ((s >> 2) & 0x3F3F3F3Fu) + ((d >> 2) & 0x3F3F3F3Fu) + ((d >> 1) & 0x7F7F7F7Fu);
}
inline uint32_t ThreeQuarterBlend(uint32_t d, uint32_t s) {
  return ((s >> 1) & 0x7F7F7F7Fu) + ((s >> 2) & 0x3F3F3F3Fu) + ((d >> 2) & 0x3F3F3F3Fu);
}

struct HalfOp {
  static uint32_t Apply(uint32_t d, uint32_t s, int) { return HalfBlend(d, s); }
};
struct QuarterOp {
  static uint32_t Apply(uint32_t d, uint32_t s, int) { return QuarterBlend(d, s); }
};
struct ThreeQuarterOp {
  static uint32_t Apply(uint32_t d, uint32_t s, int) { return ThreeQuarterBlend(d, s); }
};

/// Calls visit(Combiner{}) with the combiner for the mode's operator and source-alpha flag at weight w
/// (the 14 members: copy at w = 256, copy below, add, dodge, multiply, overlay, HSV, each with and
/// without the flag). Returns false for operators the library does not know (nothing is drawn).
template <class Visitor>
bool VisitCombiner(uint32_t mode, int w, Visitor&& visit) {
  const bool sourceAlpha = (mode & RASTER_kSourceAlpha) != 0;
  switch (mode & RASTER_kOperatorMask) {
    case RASTER_kOpCopy:
      if (sourceAlpha) {
        if (w == 256)
          visit(SourceAlphaCopyFull{});
        else
          visit(SourceAlpha<CopyOp, true>{});
      } else {
        if (w == 256)
          visit(CopyFullOp{});
        else
          visit(CopyOp{});
      }
      return true;
    case RASTER_kOpAdd:
      sourceAlpha ? visit(SourceAlpha<AddOp, true>{}) : visit(AddOp{});
      return true;
    case RASTER_kOpDodge:
      sourceAlpha ? visit(SourceAlpha<DodgeOp, false>{}) : visit(DodgeOp{});
      return true;
    case RASTER_kOpMultiply:
      sourceAlpha ? visit(SourceAlpha<MultiplyOp, true>{}) : visit(MultiplyOp{});
      return true;
    case RASTER_kOpOverlay:
      sourceAlpha ? visit(SourceAlpha<OverlayOp, false>{}) : visit(OverlayOp{});
      return true;
    case RASTER_kOpHsv:
      sourceAlpha ? visit(SourceAlpha<HsvOp, false>{}) : visit(HsvOp{});
      return true;
    default:
      return false;
  }
}

/// Combiner for drawing a colour (fills, spans, single pixels): the copy operator takes the shift
/// shortcuts at exactly 0.25, 0.5, 0.75 and 1.0; everything else runs the operator at weight w.
template <class Visitor>
bool VisitColourCombiner(uint32_t mode, float alpha, int w, Visitor&& visit) {
  if ((mode & RASTER_kOperatorMask) == RASTER_kOpCopy) {
    if (alpha == 1.0f) return visit(CopyFullOp{}), true;
    if (alpha == 0.5f) return visit(HalfOp{}), true;
    if (alpha == 0.25f) return visit(QuarterOp{}), true;
    if (alpha == 0.75f) return visit(ThreeQuarterOp{}), true;
  }
  return VisitCombiner(mode & RASTER_kOperatorMask, w, visit);
}

/// Combiner for outlines drawn at one weight (general lines, circles, arcs): copy at w = 256 stores and
/// at w = 128 takes the half-blend shortcut.
template <class Visitor>
bool VisitOutlineCombiner(uint32_t mode, int w, Visitor&& visit) {
  if ((mode & RASTER_kOperatorMask) == RASTER_kOpCopy && w == 128) return visit(HalfOp{}), true;
  return VisitCombiner(mode & RASTER_kOperatorMask, w, visit);
}

/// Copy whose weight may change from pixel to pixel (anti-aliased outlines).
struct CopyAnyWeightOp {
  static uint32_t Apply(uint32_t d, uint32_t s, int w) { return w >= 256 ? s : CopyOp::Apply(d, s, w); }
};

/// Calls visit(Combiner{}) for an operator whose weight is given per pixel (anti-aliased outlines).
template <class Visitor>
bool VisitAnyWeightOperator(uint32_t op, Visitor&& visit) {
  switch (op) {
    case RASTER_kOpCopy:
      return visit(CopyAnyWeightOp{}), true;
    case RASTER_kOpAdd:
      return visit(AddOp{}), true;
    case RASTER_kOpDodge:
      return visit(DodgeOp{}), true;
    case RASTER_kOpMultiply:
      return visit(MultiplyOp{}), true;
    case RASTER_kOpOverlay:
      return visit(OverlayOp{}), true;
    case RASTER_kOpHsv:
      return visit(HsvOp{}), true;
    default:
      return false;
  }
}

inline bool KnownOperator(uint32_t op) {
  return op <= RASTER_kOpHsv;
}

/// Row access that honours bottom-up bitmaps; callers have checked that the bitmap holds pixels.
struct Surface {
  uint32_t* base = nullptr;
  int width = 0;
  int height = 0;
  int span = 0;
  bool bottomUp = false;

  uint32_t* Row(int y) const { return base + std::ptrdiff_t(bottomUp ? height - 1 - y : y) * span; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

/// False for null or empty bitmaps.
inline bool MakeSurface(const RASTER_IBitmap* bitmap, Surface* out) {
  if (!bitmap) return false;
  const uint32_t* pixels = bitmap->PixelMemory();
  const int w = bitmap->Width(), h = bitmap->Height();
  if (!pixels || w <= 0 || h <= 0) return false;
  out->base = const_cast<uint32_t*>(pixels);
  out->width = w;
  out->height = h;
  out->span = bitmap->RowSpan();
  out->bottomUp = bitmap->BottomUp();
  return true;
}

/// 16.16 fixed point of a finite value, held within +-2^22 pixels so that stepping across any bitmap
/// (fewer than 2^24 pixels a side) cannot overflow 64 bits; such positions are outside every source.
inline int64_t ToFixed(double v) {
  const double limit = 274877906944.0;  // 2^38
  v *= 65536.0;
  if (v > limit) v = limit;
  if (v < -limit) v = -limit;
  return int64_t(v);
}

}  // namespace raster_detail
