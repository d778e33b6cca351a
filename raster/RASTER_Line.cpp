// Lines: clipped spans, diagonals and general lines drawn from both ends towards the middle.
#include <cstdlib>

#include "raster/RASTER_Blit.h"
#include "raster/RASTER_PixelOps.h"

using namespace raster_detail;

namespace {

// Outcode bits: one bit per side of the clip rectangle that a point lies beyond.
enum : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int OutCode(int64_t x, int64_t y, int64_t maxX, int64_t maxY) {
  int code = 0;
  if (x < 0) code |= kLeft;
  if (x > maxX) code |= kRight;
  if (y < 0) code |= kTop;
  if (y > maxY) code |= kBottom;
  return code;
}

/// Cohen-Sutherland clipping to [0, maxX] x [0, maxY] with truncated cut points; false when nothing
/// of the segment is inside.
bool ClipSegment(int64_t* x1, int64_t* y1, int64_t* x2, int64_t* y2, int64_t maxX, int64_t maxY) {
  // Each pass moves one end point onto a boundary; after 16 passes the segment counts as outside
  // and nothing is drawn.
  for (int pass = 0; pass < 16; ++pass) {
    const int c1 = OutCode(*x1, *y1, maxX, maxY), c2 = OutCode(*x2, *y2, maxX, maxY);
    if ((c1 | c2) == 0) return true;
    if (c1 & c2) return false;
    // The outside end point is moved, the first one when both are outside.
    const int out = c1 ? c1 : c2;
    const int64_t dx = *x2 - *x1, dy = *y2 - *y1;
    int64_t x, y;
    if (out & kBottom) {
      x = *x1 + dx * (maxY - *y1) / dy, y = maxY;
    } else if (out & kTop) {
      // dy is nonzero here, since both ends beyond the same side already returned; division
      // truncates, e.g. (0,-5) to (10,15) cuts at x = 10 * 5 / 20 = 2, y = 0.
      x = *x1 + dx * (0 - *y1) / dy, y = 0;
    } else if (out & kRight) {
      y = *y1 + dy * (maxX - *x1) / dx, x = maxX;
    } else {
      y = *y1 + dy * (0 - *x1) / dx, x = 0;
    }
    if (out == c1) {
      *x1 = x, *y1 = y;
    } else {
      *x2 = x, *y2 = y;
    }
  }
  return false;
}

struct Pen {
  const Surface* s;
  uint32_t colour;
  template <class Op>
  void Plot(int x, int y, int w) const {
    // Anti-aliased edges can produce zero weights and off-surface neighbours; both are skipped
    // here.
    if (!s->Inside(x, y) || w <= 0) return;
    uint32_t* p = s->Row(y) + x;
    *p = Op::Apply(*p, colour, w);
  }
};

template <class Op>
void Span(const Pen& pen, int x, int y, int stepX, int stepY, int count, int w) {
  // No bounds check: callers pass only clipped end points and a count that stays on the segment.
  for (int i = 0; i < count; ++i, x += stepX, y += stepY) {
    uint32_t* p = pen.s->Row(y) + x;
    *p = Op::Apply(*p, pen.colour, w);
  }
}

/// Steps along the major axis from both ends; `flip` swaps the axes so that the loop always walks x.
struct LineWalk {
  int ax, ay, bx, by;  // current pixels at the start and end sides, in (major, minor) order
  int majorDir, minorDir;
  int major, slope;  // major length and 16.16 |minor| / major
  bool flip;
};

template <class Op>
void PlotMajorMinor(const Pen& pen, const LineWalk& l, int m, int n, int w) {
  if (l.flip)
    pen.Plot<Op>(n, m, w);
  else
    pen.Plot<Op>(m, n, w);
}

template <class Op>
void GeneralLine(const Pen& pen, LineWalk l, int w) {
  int e = 0;
  // Two pixels per step, one from each end, e.g. major 5 gives 3 steps and all 6 pixels; an even
  // major leaves the middle pixel for the final plot.
  const int steps = (l.major + 1) / 2;
  for (int k = 0; k < steps; ++k) {
    PlotMajorMinor<Op>(pen, l, l.ax, l.ay, w);
    PlotMajorMinor<Op>(pen, l, l.bx, l.by, w);
    l.ax += l.majorDir, l.bx -= l.majorDir;
    // The minor coordinate moves once the error reaches half a pixel; with slope 0x8000 it moves
    // on the first step, then on every second step.
    if (e + l.slope >= 0x8000) {
      // Both ends move in mirror image, so the two halves of the line are symmetric.
      l.ay += l.minorDir, l.by -= l.minorDir;
      e += l.slope - 0x10000;
    } else {
      e += l.slope;
    }
  }
  if (l.major % 2 == 0) PlotMajorMinor<Op>(pen, l, l.ax, l.ay, w);
}

template <class Op>
void AntialiasedLine(const Pen& pen, LineWalk l, int w) {
  // Below full weight the coverage is scaled by w / 256, e.g. coverage 200 at w 128 gives 100; at
  // 256 it is used as is.
  auto scaled = [w](int weight) { return w < 256 ? weight * w / 256 : weight; };
  PlotMajorMinor<Op>(pen, l, l.ax, l.ay, w);
  PlotMajorMinor<Op>(pen, l, l.bx, l.by, w);
  int f = l.slope;
  auto step = [&](bool bothEnds) {
    l.ax += l.majorDir, l.bx -= l.majorDir;
    // f / 256 is the fraction across in 0..255, e.g. f = 0x4000 gives across 64 and onLine 191.
    const int onLine = scaled(255 - f / 256), across = scaled(f / 256);
    PlotMajorMinor<Op>(pen, l, l.ax, l.ay, onLine);
    PlotMajorMinor<Op>(pen, l, l.ax, l.ay + l.minorDir, across);
    if (bothEnds) {
      PlotMajorMinor<Op>(pen, l, l.bx, l.by, onLine);
      PlotMajorMinor<Op>(pen, l, l.bx, l.by - l.minorDir, across);
    }
    if (f + l.slope >= 0x10000) {
      l.ay += l.minorDir, l.by -= l.minorDir;
      f += l.slope - 0x10000;
    } else {
      f += l.slope;
    }
  };
  // The end pixels are already plotted, so the loop covers inner pairs, e.g. major 5 gives 2 steps
  // covering pixels 1, 2, 3 and 4.
  for (int k = 0; k < (l.major - 1) / 2; ++k) step(true);
  // With an even major one middle pixel is left, e.g. major 4 leaves pixel 2, plotted from the
  // start side only.
  if (l.major % 2 == 0 && l.major > 0) step(false);
}

}  // namespace

void RASTER_DrawLine(RASTER_IBitmap* dest, int x1, int y1, int x2, int y2, uint32_t colour, float alpha,
                     uint32_t mode, bool antialias) {
  Surface dst;
  if (!MakeSurface(dest, &dst)) return;
  const int w = WeightFromAlpha(alpha);
  const uint32_t op = mode & RASTER_kOperatorMask;
  if (w == 0 || !KnownOperator(op)) return;
  int64_t cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
  if (!ClipSegment(&cx1, &cy1, &cx2, &cy2, dst.width - 1, dst.height - 1)) return;
  // Clipped coordinates lie on the surface, so they fit int.
  const int ax = int(cx1), ay = int(cy1), bx = int(cx2), by = int(cy2);
  const int dx = bx - ax, dy = by - ay;
  const int adx = std::abs(dx), ady = std::abs(dy);
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const Pen pen{&dst, colour};

  if (dy == 0 || dx == 0 || (adx == ady && !antialias)) {
    // Spans: horizontal, vertical or exactly diagonal, both end points included.
    const int count = (adx > ady ? adx : ady) + 1;
    const int stepX = dx == 0 ? 0 : sx, stepY = dy == 0 ? 0 : sy;
    VisitColourCombiner(
        op, alpha, w, [&](auto combiner) { Span<decltype(combiner)>(pen, ax, ay, stepX, stepY, count, w); });
    return;
  }
  if (adx == ady) {
    // Anti-aliased diagonal: the pixels beside each step share a quarter of the weight.
    VisitAnyWeightOperator(op, [&](auto combiner) {
      using Op = decltype(combiner);
      for (int i = 0, x = ax, y = ay; i <= adx; ++i, x += sx, y += sy) {
        // The line pixel takes three quarters and each side neighbour a quarter, e.g. w 256 gives
        // 192 and 64.
        pen.Plot<Op>(x, y, 3 * w / 4);
        // Stops before the last pixel's neighbours so nothing is drawn past the end point.
        if (i == adx) break;
        pen.Plot<Op>(x + sx, y, w / 4);
        pen.Plot<Op>(x, y + sy, w / 4);
      }
    });
    return;
  }

  LineWalk l;
  l.flip = ady > adx;
  l.major = l.flip ? ady : adx;
  const int minor = l.flip ? adx : ady;
  // minor < major here, so slope < 0x10000; e.g. major 10 and minor 3 gives (3 << 16) / 10 =
  // 19660.
  l.slope = int((int64_t(minor) << 16) / l.major);
  l.majorDir = l.flip ? sy : sx;
  l.minorDir = l.flip ? sx : sy;
  // With flip set the coordinates are swapped, so ax holds the y of the start point and the walk
  // runs along y.
  l.ax = l.flip ? ay : ax, l.ay = l.flip ? ax : ay;
  l.bx = l.flip ? by : bx, l.by = l.flip ? bx : by;
  if (antialias) {
    VisitAnyWeightOperator(op, [&](auto combiner) { AntialiasedLine<decltype(combiner)>(pen, l, w); });
  } else {
    VisitOutlineCombiner(op, w, [&](auto combiner) { GeneralLine<decltype(combiner)>(pen, l, w); });
  }
}
