// Circle outlines (midpoint, anti-aliased, small-radius stencils) and arcs cut from them.
#include <cmath>
#include <vector>

#include "raster/RASTER_Blit.h"
#include "raster/RASTER_PixelOps.h"

using namespace raster_detail;

namespace {

// Radii beyond this would take millions of steps for a circle that cannot be seen whole anyway.
constexpr double kMaxRadius = 1.0e6;
constexpr double kPi = double(3.1415927f);
constexpr double kEpsilon = 0.000001;

/// Truncation toward zero, held within +-1e9 (far outside any bitmap, and room to add offsets).
int TruncToInt(double v) {
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return int(v);
}

/// Pixels may only land inside [left, right) x [top, bottom), itself inside the bitmap.
struct ClipRect {
  int left, top, right, bottom;
};

struct CirclePen {
  const Surface* s;
  ClipRect clip;
  uint32_t colour;
  double cx, cy;
  /// kChecked = false for circles known to lie inside the clip rectangle.
  template <class Op, bool kChecked>
  void Plot(double x, double y, int w) const {
    const int px = TruncToInt(x), py = TruncToInt(y);
    if (w <= 0) return;
    if (kChecked && (px < clip.left || py < clip.top || px >= clip.right || py >= clip.bottom)) return;
    uint32_t* p = s->Row(py) + px;
    *p = Op::Apply(*p, colour, w);
  }
  /// The eight points symmetric to (x, y) about the centre.
  template <class Op, bool kChecked>
  void Plot8(double x, double y, int w) const {
    Plot<Op, kChecked>(cx + x, cy + y, w), Plot<Op, kChecked>(cx - x, cy + y, w);
    Plot<Op, kChecked>(cx + x, cy - y, w), Plot<Op, kChecked>(cx - x, cy - y, w);
    Plot<Op, kChecked>(cx + y, cy + x, w), Plot<Op, kChecked>(cx - y, cy + x, w);
    Plot<Op, kChecked>(cx + y, cy - x, w), Plot<Op, kChecked>(cx - y, cy - x, w);
  }
};

template <class Op, bool kChecked>
void MidpointCircle(const CirclePen& pen, double r, int w) {
  pen.Plot<Op, kChecked>(pen.cx, pen.cy + r, w), pen.Plot<Op, kChecked>(pen.cx, pen.cy - r, w);
  pen.Plot<Op, kChecked>(pen.cx + r, pen.cy, w), pen.Plot<Op, kChecked>(pen.cx - r, pen.cy, w);
  double x = 0, y = r, d = (5 - 4 * r) / 4;
  while (x < y) {
    x += 1;
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      y -= 1;
      d += 2 * (x - y) + 1;
    }
    pen.Plot8<Op, kChecked>(x, y, w);
  }
}

/// Per column the exact height of the circle; the two pixels it falls between share the weight.
template <class Op, bool kChecked>
void AntialiasedCircle(const CirclePen& pen, double r, int w) {
  double x = 0, y = r;
  while (x < y + 1) {
    const double whole = std::floor(y), f = y - whole;
    if (f == 0) {
      pen.Plot8<Op, kChecked>(x, whole, w);
    } else {
      pen.Plot8<Op, kChecked>(x, whole, int(w * (1 - f)));
      pen.Plot8<Op, kChecked>(x, whole + 1, int(w * f));
    }
    x += 1;
    y = std::sqrt(r * r - x * x);
  }
}

/// Small circles from fixed stencils: pixels at distance d from the centre get coverage
/// 1 - |d - r| (anti-aliased) or are set where |d - r| < 1/2 (plain, ties kept on the inside). Whole
/// radii centre on a pixel, half radii on a pixel corner, so both stay round and symmetric.
struct StencilTap {
  int dx, dy, coverage;  // coverage 0 ... 256
};

const std::vector<StencilTap>& Stencil(int halfSteps, bool antialias) {
  static const auto build = [](int halves, bool aa) {
    std::vector<StencilTap> taps;
    const double r = halves / 2.0, offset = (halves % 2) ? 0.5 : 0.0;
    for (int j = -5; j <= 5; ++j) {
      for (int i = -5; i <= 5; ++i) {
        const double d = std::hypot(i + offset, j + offset), miss = std::fabs(d - r);
        if (aa) {
          const int coverage = int((1.0 - miss) * 256.0 + 0.5);
          if (coverage > 0) taps.push_back({i, j, coverage > 256 ? 256 : coverage});
        } else if (miss < 0.5 || (miss == 0.5 && d < r)) {
          taps.push_back({i, j, 256});
        }
      }
    }
    return taps;
  };
  static const std::vector<StencilTap> tables[2][5] = {
      {build(4, false), build(5, false), build(6, false), build(7, false), build(8, false)},
      {build(4, true), build(5, true), build(6, true), build(7, true), build(8, true)}};
  return tables[antialias ? 1 : 0][halfSteps - 4];
}

/// Draws the outline through the pen's clip rectangle; stencils only when asked for.
void DrawOutline(const CirclePen& pen, double r, int w, uint32_t op, bool antialias, bool useStencils) {
  const double halves = r * 2;
  if (useStencils && halves >= 4 && halves <= 8 && halves == std::floor(halves)) {
    const int halfSteps = int(halves);
    // Whole radii anchor on the pixel holding the centre, half radii on the nearest pixel corner.
    const int ax = TruncToInt(std::floor(halfSteps % 2 ? pen.cx + 0.5 : pen.cx));
    const int ay = TruncToInt(std::floor(halfSteps % 2 ? pen.cy + 0.5 : pen.cy));
    const auto& taps = Stencil(halfSteps, antialias);
    VisitAnyWeightOperator(op, [&](auto combiner) {
      using Op = decltype(combiner);
      for (const StencilTap& t : taps) {
        const int x = ax + t.dx, y = ay + t.dy;
        const int weight = antialias ? w * t.coverage / 256 : w;
        if (weight <= 0 || x < pen.clip.left || y < pen.clip.top || x >= pen.clip.right ||
            y >= pen.clip.bottom)
          continue;
        uint32_t* p = pen.s->Row(y) + x;
        *p = Op::Apply(*p, pen.colour, weight);
      }
    });
    return;
  }
  // A circle at least one pixel inside the clip rectangle on every side needs no per-pixel checks.
  const ClipRect& c = pen.clip;
  const bool inside = std::fabs(r) + 2 < 1e9 && pen.cx - std::fabs(r) - 1 >= c.left + 1 &&
                      pen.cy - std::fabs(r) - 1 >= c.top + 1 && pen.cx + std::fabs(r) + 2 <= c.right - 1 &&
                      pen.cy + std::fabs(r) + 2 <= c.bottom - 1;
  if (antialias) {
    VisitAnyWeightOperator(op, [&](auto combiner) {
      using Op = decltype(combiner);
      inside ? AntialiasedCircle<Op, false>(pen, r, w) : AntialiasedCircle<Op, true>(pen, r, w);
    });
  } else {
    VisitOutlineCombiner(op, w, [&](auto combiner) {
      using Op = decltype(combiner);
      inside ? MidpointCircle<Op, false>(pen, r, w) : MidpointCircle<Op, true>(pen, r, w);
    });
  }
}

bool PrepareOutline(RASTER_IBitmap* dest, float cx, float cy, float r, float alpha, uint32_t mode,
                    Surface* dst, int* w) {
  if (!MakeSurface(dest, dst)) return false;
  *w = WeightFromAlpha(alpha);
  if (*w == 0 || !KnownOperator(mode & RASTER_kOperatorMask)) return false;
  return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r) && std::fabs(r) <= kMaxRadius;
}

/// An arc piece: the full outline clipped to the rectangle that its start and end points cut from the
/// bitmap, as the quadrants of the two angles decide.
void DrawArcPiece(const CirclePen& base, double r, double a1, double a2, int w, uint32_t op, bool antialias) {
  const double turn = 2 * kPi;
  a1 = std::fmod(a1, turn), a2 = std::fmod(a2, turn);
  if (a1 < 0) a1 += turn;
  if (a2 < 0) a2 += turn;
  if (a1 >= turn) a1 = 0;
  if (a2 >= turn) a2 = 0;

  CirclePen pen = base;
  ClipRect& c = pen.clip;
  const int xs = TruncToInt(pen.cx + r * std::sin(a1)), ys = TruncToInt(pen.cy - r * std::cos(a1));
  if (a1 < kEpsilon && xs >= 0) c.left = xs;
  if (a1 < kPi / 2 + kEpsilon) {
    if (ys >= 0) c.top = ys;
  } else if (a1 < kPi + kEpsilon) {
    if (xs <= c.right) c.right = xs;
  } else if (a1 < 3 * kPi / 2 + kEpsilon) {
    if (ys <= c.bottom) c.bottom = ys;
  } else if (xs > c.left) {
    c.left = xs;
  }
  const int xe = TruncToInt(pen.cx + r * std::sin(a2)), ye = TruncToInt(pen.cy - r * std::cos(a2));
  if (a2 < kPi / 2 - kEpsilon) {
    if (xe < c.right) c.right = xe;
  } else if (a2 < kPi - kEpsilon) {
    if (ye < c.bottom) c.bottom = ye;
  } else if (a2 < 3 * kPi / 2 - kEpsilon) {
    if (xe > c.left) c.left = xe;
  } else if (ye > c.top) {
    c.top = ye;
  }
  DrawOutline(pen, r, w, op, antialias, false);
}

}  // namespace

void RASTER_DrawCircle(RASTER_IBitmap* dest, float cx, float cy, float r, uint32_t colour, float alpha,
                       uint32_t mode, bool antialias) {
  Surface dst;
  int w;
  if (!PrepareOutline(dest, cx, cy, r, alpha, mode, &dst, &w)) return;
  const CirclePen pen{&dst, {0, 0, dst.width, dst.height}, colour, cx, cy};
  DrawOutline(pen, r, w, mode & RASTER_kOperatorMask, antialias, true);
}

void RASTER_DrawArc(RASTER_IBitmap* dest, float cx, float cy, float r, float startAngle, float endAngle,
                    uint32_t colour, float alpha, uint32_t mode, bool antialias) {
  Surface dst;
  int w;
  if (!PrepareOutline(dest, cx, cy, r, alpha, mode, &dst, &w)) return;
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  const uint32_t op = mode & RASTER_kOperatorMask;
  const CirclePen pen{&dst, {0, 0, dst.width, dst.height}, colour, cx, cy};
  double start = startAngle;
  const double end = endAngle;
  // Spans over half a turn are cut at the next multiple of pi; every piece moves the start forward.
  for (int piece = 0; end - start > kPi; ++piece) {
    if (end - start >= 2 * kPi || piece > 4) {
      DrawOutline(pen, r, w, op, antialias, false);
      return;
    }
    double cut = (std::floor(start / kPi) + 1) * kPi;
    if (cut <= start) cut += kPi;
    DrawArcPiece(pen, r, start, cut, w, op, antialias);
    start = cut;
  }
  DrawArcPiece(pen, r, start, end, w, op, antialias);
}
