/*
 * Tests line, circle and arc drawing by painting into small black bitmaps and reading back the set
 * of non-zero pixels with Drawn, then comparing it with exact pixel sets, mirror symmetry or
 * distance bounds. Counting, used together with RASTER_kOpAdd and colour 0x01010101, makes each
 * plot add one per channel, so a pixel drawn twice reads 0x02020202 instead of 0x01010101.
 * Degenerate inputs (NaN, infinities, coordinates beyond int range, a null bitmap) are checked to
 * leave the bitmap blank or only required to return.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "raster/RASTER_Blit.h"
#include "tests/raster/RasterTestUtil.h"

using namespace raster_test;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Scans every pixel row by row and keeps the (x, y) of those that are not zero, so it assumes the
// bitmap was filled with 0 before drawing.
PixelSet Drawn(const RASTER_IBitmap& b) {
  PixelSet set;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      if (At(b, x, y) != 0) set.insert({x, y});
    }
  }
  return set;
}

/// Counts how often each pixel was plotted: add 1 per plot onto black.
RASTER_MemBitmap* Counting(int w, int h) {
  // The caller owns the returned bitmap; the tests wrap it in std::unique_ptr.
  auto* b = new RASTER_MemBitmap(w, h);
  Fill(b, 0);
  return b;
}

}  // namespace

TEST(RASTER_DrawLine, ClippedSegments) {
  RASTER_MemBitmap b(4, 4);
  Fill(&b, 0);
  // Row 5 lies below the 4 x 4 bitmap, so this segment draws nothing; the next one at row 1 is
  // clipped to columns 0 to 3.
  RASTER_DrawLine(&b, -10, 5, 10, 5, 0xFFFFFFFF, 1.0f, 0, false);
  EXPECT_TRUE(Drawn(b).empty());
  RASTER_DrawLine(&b, -10, 1, 10, 1, 0xFFFFFFFF, 1.0f, 0, false);
  EXPECT_EQ(Drawn(b), (PixelSet{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));

  Fill(&b, 0);
  // Endpoints near the int limits must still clip to the visible part of the diagonal without
  // overflow, leaving exactly the four pixels (0, 0) to (3, 3).
  RASTER_DrawLine(&b, -2147483647, -2147483647, 2147483647, 2147483647, 0xFFFFFFFF, 1.0f, 0, false);
  EXPECT_EQ(Drawn(b), (PixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(RASTER_DrawLine, EveryPixelOnceFromEndToEnd) {
  struct Case {
    int x1, y1, x2, y2;
    PixelSet expected;
  } cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},  // major 4: 5 pixels
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},          // major 3: 4 pixels
      {4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},  // the middle pixel comes from the start side
      {1, 0, 2, 5, {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}}},
      {2, 2, 2, 2, {{2, 2}}},
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {5, 1, 1, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
  };
  // Each case gets a fresh counting bitmap, so a pixel plotted twice would read 0x02020202 and
  // fail the second check.
  for (const Case& c : cases) {
    std::unique_ptr<RASTER_MemBitmap> b(Counting(7, 7));
    RASTER_DrawLine(b.get(), c.x1, c.y1, c.x2, c.y2, 0x01010101, 1.0f, RASTER_kOpAdd, false);
    EXPECT_EQ(Drawn(*b), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    for (const auto& p : c.expected) EXPECT_EQ(At(*b, p.first, p.second), 0x01010101u) << "plotted twice";
  }
}

// For 0,0 to 4,1 the line rises 1/4 per column: at x = 1 the fraction is 64, giving 0xBF on row 0
// and 0x40 on row 1; at x = 2 it is 128, giving 0x7F and 0x80.
TEST(RASTER_DrawLine, AntialiasedWeights) {
  RASTER_MemBitmap b(5, 2);
  Fill(&b, 0);
  RASTER_DrawLine(&b, 0, 0, 4, 1, 0xFFFFFFFF, 1.0f, 0, true);
  // Ends at full weight; inside, 255 - f/256 on the line and f/256 across (copy of white on black).
  const uint32_t expected[2][5] = {{0xFFFFFFFF, 0xBFBFBFBF, 0x7F7F7F7F, 0x40404040, 0},
                                   {0, 0x40404040, 0x80808080, 0xBFBFBFBF, 0xFFFFFFFF}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(At(b, x, y), expected[y][x]) << x << "," << y << std::hex << At(b, x, y);
  }

  RASTER_MemBitmap d(3, 3);
  Fill(&d, 0);
  // On the exact diagonal the tested weights are 0xC0 on the line, including both ends, and 0x40
  // on the two neighbours of each pixel.
  RASTER_DrawLine(&d, 0, 0, 2, 2, 0xFFFFFFFF, 1.0f, 0, true);
  const uint32_t diagonal[3][3] = {
      {0xC0C0C0C0, 0x40404040, 0}, {0x40404040, 0xC0C0C0C0, 0x40404040}, {0, 0x40404040, 0xC0C0C0C0}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(d, x, y), diagonal[y][x]) << x << "," << y;
  }
}

TEST(RASTER_DrawLine, SpansUseTheCopyShortcutsAndIgnoreTheSourceAlphaFlag) {
  RASTER_MemBitmap b(4, 4);
  Fill(&b, 0);
  // Weight 0.25 on white over black gives 0x3F in every channel; the same white at weight 0.75 on
  // the next line gives 0xBE.
  RASTER_DrawLine(&b, 0, 0, 3, 0, 0xFFFFFFFF, 0.25f, RASTER_kSourceAlpha, false);
  RASTER_DrawLine(&b, 0, 1, 0, 3, 0xFFFFFFFF, 0.75f, 0, false);
  // Alpha of this colour is 0, yet the pixel at (2, 2) receives the colour as it is, so the
  // source-alpha flag has no effect on lines.
  RASTER_DrawLine(&b, 1, 1, 3, 3, 0x00FFFFFF, 1.0f, RASTER_kSourceAlpha, false);  // flag ignored: stores
  EXPECT_EQ(At(b, 2, 0), 0x3F3F3F3Fu);
  EXPECT_EQ(At(b, 0, 3), 0xBEBEBEBEu);
  EXPECT_EQ(At(b, 2, 2), 0x00FFFFFFu);
  // Weight 0 and, on the next line, the mode value 0x42 both leave (0, 0) at the 0x3F3F3F3F
  // written earlier.
  RASTER_DrawLine(&b, 0, 0, 3, 3, 0xFFFFFFFF, 0.0f, 0, false);
  RASTER_DrawLine(&b, 0, 0, 3, 3, 0xFFFFFFFF, 1.0f, 0x42, false);
  EXPECT_EQ(At(b, 0, 0), 0x3F3F3F3Fu);
}

namespace {

/// Every drawn pixel has its mirror images about the centre pixel (whole radii on integer centres).
void ExpectRoundAbout(const PixelSet& set, int cx, int cy, const char* what) {
  // Checking the x mirror, the y mirror and the diagonal swap for every pixel of the set covers
  // all eight octant images, because each mirrored pixel is itself checked in turn.
  for (const auto& p : set) {
    const int dx = p.first - cx, dy = p.second - cy;
    for (const auto& q : {std::make_pair(-dx, dy), std::make_pair(dx, -dy), std::make_pair(dy, dx)}) {
      EXPECT_TRUE(set.count({cx + q.first, cy + q.second}))
          << what << " misses the mirror of " << dx << "," << dy;
    }
  }
}

}  // namespace

TEST(RASTER_DrawCircle, MidpointCircleIsRoundAndClosed) {
  for (bool antialias : {false, true}) {
    RASTER_MemBitmap b(31, 31);
    Fill(&b, 0);
    // Centre 15, radius 9: pixels must lie between distance 7.9 and 10.1 from the centre, and
    // columns 6 to 24 (15 minus and plus 9) must each have a pixel in the upper half.
    RASTER_DrawCircle(&b, 15, 15, 9.0f, 0xFFFFFFFF, 1.0f, 0, antialias);
    const PixelSet set = Drawn(b);
    ExpectRoundAbout(set, 15, 15, antialias ? "anti-aliased r 9" : "r 9");
    for (const auto& p : set) {
      const double d = std::hypot(p.first - 15, p.second - 15);
      EXPECT_GT(d, 7.9);
      EXPECT_LT(d, 10.1);
    }
    for (int x = 6; x <= 24; ++x) {  // every column of the circle has a pixel in the upper half
      bool found = false;
      for (int y = 0; y <= 15; ++y) found = found || set.count({x, y});
      EXPECT_TRUE(found) << "gap at column " << x;
    }
  }
  RASTER_MemBitmap one(11, 11);
  Fill(&one, 0);
  // A radius of 1 yields only the four pixels next to the centre, not the diagonals.
  RASTER_DrawCircle(&one, 5, 5, 1.0f, 0xFFFFFFFF, 1.0f, 0, false);
  EXPECT_EQ(Drawn(one), (PixelSet{{5, 4}, {4, 5}, {6, 5}, {5, 6}}));
}

TEST(RASTER_DrawCircle, SmallRadiiStayRound) {
  for (float r : {2.0f, 2.5f, 3.0f, 3.5f, 4.0f}) {
    for (bool antialias : {false, true}) {
      RASTER_MemBitmap b(21, 21);
      Fill(&b, 0);
      const bool half = r != std::floor(r);
      // Whole radii are centred at 10.5, the middle of pixel 10, so x mirrors to 20 - x; half
      // radii are centred on the pixel corner 10.0, so x mirrors to 19 - x.
      RASTER_DrawCircle(&b, half ? 10.0f : 10.5f, half ? 10.0f : 10.5f, r, 0xFFFFFFFF, 1.0f, 0, antialias);
      PixelSet set = Drawn(b);
      ASSERT_FALSE(set.empty());
      // Half radii centre on the corner at (10, 10): mirror pixel x about 9.5, i.e. x -> 19 - x.
      for (const auto& p : set) {
        const int mx = half ? 19 - p.first : 20 - p.first, my = half ? 19 - p.second : 20 - p.second;
        EXPECT_TRUE(set.count({mx, p.second}) && set.count({p.first, my}) && set.count({p.second, p.first}))
            << "r " << r << " aa " << antialias << " at " << p.first << "," << p.second;
        const double c = half ? 9.5 : 10.0;
        // Pixel distance to the centre must match the radius within 0.51 without anti-aliasing and
        // within 1.0 with it, where the blended fringe sits one pixel further out.
        EXPECT_LT(std::fabs(std::hypot(p.first - c, p.second - c) - r), antialias ? 1.0 : 0.51) << r;
        if (antialias) {
          // With anti-aliasing, the weight at (x, y) must equal that at (y, x), so the blending is
          // symmetric about the diagonal, not just the set of pixels.
          const int channel = int(At(b, p.first, p.second) & 255);
          const int mirrored = int(At(b, p.second, p.first) & 255);
          EXPECT_EQ(channel, mirrored);
        }
      }
    }
  }
}

TEST(RASTER_DrawCircle, ClipsAtTheEdgesAndRejectsNonsense) {
  RASTER_MemBitmap b(8, 8);
  Fill(&b, 0);
  // Circles centred on the corners are partly outside the 8 x 8 bitmap and must still draw their
  // visible part.
  RASTER_DrawCircle(&b, 0, 0, 5.0f, 0xFFFFFFFF, 1.0f, 0, false);
  RASTER_DrawCircle(&b, 7, 7, 3.0f, 0xFFFFFFFF, 1.0f, 0, true);
  EXPECT_FALSE(Drawn(b).empty());
  Fill(&b, 0);
  // Each of these calls has a NaN centre, an infinite or huge radius, a near-zero weight or a
  // centre far outside int range, and together they must leave the bitmap black.
  RASTER_DrawCircle(&b, NAN, 4, 3.0f, 0xFFFFFFFF, 1.0f, 0, false);
  RASTER_DrawCircle(&b, 4, 4, INFINITY, 0xFFFFFFFF, 1.0f, 0, false);
  RASTER_DrawCircle(&b, 4, 4, 1e20f, 0xFFFFFFFF, 1.0f, 0, true);
  RASTER_DrawCircle(&b, 4, 4, 3.0f, 0xFFFFFFFF, 0.001f, 0, false);
  RASTER_DrawCircle(&b, 1e30f, -1e30f, 2.0f, 0xFFFFFFFF, 1.0f, 0, true);  // stencil far away
  RASTER_DrawCircle(&b, 3e9f, 4, 5.0f, 0xFFFFFFFF, 1.0f, 0, false);
  RASTER_DrawArc(&b, -3e9f, 4, 5.0f, 0.0f, 1.0f, 0xFFFFFFFF, 1.0f, 0, true);
  EXPECT_TRUE(Drawn(b).empty());
}

TEST(RASTER_DrawArc, QuarterArcStaysInItsQuadrant) {
  RASTER_MemBitmap b(41, 41);
  Fill(&b, 0);
  // Angle 0 to pi/2 must stay right of and above the centre, so angles start at the top and grow
  // clockwise on screen.
  RASTER_DrawArc(&b, 20, 20, 12, 0.0f, 1.5707964f, 0xFFFFFFFF, 1.0f, 0, false);
  const PixelSet set = Drawn(b);
  ASSERT_GT(set.size(), 10u);
  for (const auto& p : set) {
    EXPECT_GE(p.first, 20);
    EXPECT_LE(p.second, 20);
  }
}

TEST(RASTER_DrawArc, KnobRangeLeavesTheBottomGapOpen) {
  // -135 to +135 degrees: drawn in pieces, together the outline without its bottom quarter.
  RASTER_MemBitmap b(41, 41);
  Fill(&b, 0);
  // The expected pixels are 12 from the centre at the top, left and right, while no pixel may lie
  // below row 29 within 8 columns of the centre.
  RASTER_DrawArc(&b, 20, 20, 12, -2.3561945f, 2.3561945f, 0xFFFFFFFF, 1.0f, 0, true);
  const PixelSet set = Drawn(b);
  EXPECT_TRUE(set.count({20, 8}));   // the top
  EXPECT_TRUE(set.count({8, 20}));   // left
  EXPECT_TRUE(set.count({32, 20}));  // right
  for (const auto& p : set)
    EXPECT_FALSE(p.second > 29 && std::abs(p.first - 20) < 8) << p.first << "," << p.second;
}

TEST(RASTER_DrawArc, WholeTurnsAreCirclesAndEveryAnglePairReturns) {
  RASTER_MemBitmap circle(41, 41), arc(41, 41);
  Fill(&circle, 0);
  Fill(&arc, 0);
  RASTER_DrawCircle(&circle, 20, 20, 12, 0xFFFFFFFF, 1.0f, 0, true);
  // A span of 20 radians covers more than a whole turn and must produce exactly the full circle's
  // pixel set.
  RASTER_DrawArc(&arc, 20, 20, 12, -10.0f, 10.0f, 0xFFFFFFFF, 1.0f, 0, true);
  EXPECT_EQ(Drawn(arc), Drawn(circle));

  // Spans over half a turn starting past pi are split into pieces; all of these must finish.
  const float pairs[][2] = {{3.5f, 7.0f},   {-4.0f, -0.5f}, {-7.0f, -3.5f},     {6.0f, 9.2f},
                            {1e30f, 1e30f}, {2.0f, 1.0f},   {0.0f, 3.1415927f}, {-3.1415927f, 0.1f}};
  // These calls make no pixel checks; they include reversed, huge and beyond-half-turn spans,
  // which must all return.
  for (const auto& p : pairs) {
    Fill(&arc, 0);
    RASTER_DrawArc(&arc, 20, 20, 12, p[0], p[1], 0xFFFFFFFF, 1.0f, RASTER_kOpAdd, false);
  }
  Fill(&arc, 0);
  RASTER_DrawArc(&arc, 20, 20, 12, 3.5f, 7.0f, 0xFFFFFFFF, 1.0f, 0, false);
  EXPECT_FALSE(Drawn(arc).empty());
  // A NaN start angle and a null bitmap are only required to return.
  RASTER_DrawArc(&arc, 20, 20, 12, NAN, 1.0f, 0xFFFFFFFF, 1.0f, 0, false);
  RASTER_DrawArc(nullptr, 20, 20, 12, 0.0f, 1.0f, 0xFFFFFFFF, 1.0f, 0, false);
}
