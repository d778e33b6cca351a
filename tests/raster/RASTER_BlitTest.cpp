/*
 * Tests the raster blit, fill and pixel routines on small in-memory bitmaps. BlitOne runs a single
 * pixel through RASTER_BlitRect, so the table of operator cases can compare exact results. The
 * larger tests sweep every alpha or weight against per-channel reference rules written out in the
 * test. The rest check clipping, null and empty inputs, bottom-up bitmaps, fills, pixel access,
 * copying and masking, using the Fill, FillRandom and At helpers.
 */
#include <gtest/gtest.h>

#include "raster/RASTER_Blit.h"
#include "tests/raster/RasterTestUtil.h"

using namespace raster_test;

namespace {

// Runs one pixel through RASTER_BlitRect on 1 x 1 bitmaps and returns what the destination holds
// afterwards.
uint32_t BlitOne(uint32_t dest, uint32_t src, float alpha, uint32_t mode) {
  RASTER_MemBitmap d(1, 1), s(1, 1);
  d.PixelMemory()[0] = dest;
  s.PixelMemory()[0] = src;
  RASTER_BlitRect(&d, &s, 0, 0, 0, 0, 1, 1, alpha, mode);
  return d.PixelMemory()[0];
}

// One row of the operator table: a label printed on failure, the mode bits, the blit alpha, and
// the destination, source and expected pixels.
struct OperatorCase {
  const char* what;
  uint32_t mode;
  float alpha;
  uint32_t dest, src, expected;
};

// Expected values worked out by hand from the channel rules; "/" truncates toward zero.
const OperatorCase kOperatorCases[] = {
    {"copy full weight stores", RASTER_kOpCopy, 1.0f, 0x11223344, 0xAABBCCDD, 0xAABBCCDD},
    {"copy alpha 0.5 is the shift shortcut", RASTER_kOpCopy, 0.5f, 0x00000000, 0xFFFFFFFF, 0x7F7F7F7F},
    {"copy w 128 not exactly 0.5: 255 + (0 - 255) * 128 / 256", RASTER_kOpCopy, 0.501f, 0x00000000,
     0xFFFFFFFF, 0x80808080},
    {"copy w 64: 100 + (200 - 100) * 192 / 256", RASTER_kOpCopy, 0.25f, 0xC8C8C8C8, 0x64646464, 0xAFAFAFAF},
    {"add saturates every byte", RASTER_kOpAdd, 1.0f, 0x90909090, 0x80808080, 0xFFFFFFFF},
    {"add at half weight", RASTER_kOpAdd, 0.5f, 0x0A0A0A0A, 0x64646464, 0x3C3C3C3C},
    {"dodge by 128 doubles", RASTER_kOpDodge, 1.0f, 0x64C80000, 0x80808080, 0xC8FF0000},
    {"dodge by 255: any light saturates, black stays", RASTER_kOpDodge, 1.0f, 0x01000100, 0xFFFFFFFF,
     0xFF00FF00},
    {"multiply by 128 halves", RASTER_kOpMultiply, 1.0f, 0xC8C8C8C8, 0x80808080, 0x64646464},
    {"multiply by white keeps 254 of 255", RASTER_kOpMultiply, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFEFEFEFE},
    {"multiply by black at half weight", RASTER_kOpMultiply, 0.5f, 0xC8C8C8C8, 0x00000000, 0x64646464},
    {"overlay with 128 is neutral", RASTER_kOpOverlay, 1.0f, 0x4D10C8FF, 0x80808080, 0x4D10C8FF},
    {"overlay with white lightens, black darkens", RASTER_kOpOverlay, 1.0f, 0x64646464, 0xFF00FF00,
     0xA027A027},
    {"HSV neutral source keeps greys exactly", RASTER_kOpHsv, 1.0f, 0xFF646464, 0x80808080, 0x80646464},
    {"HSV neutral source moves other colours a step", RASTER_kOpHsv, 1.0f, 0xFFC86432, 0x80808080,
     0x80C86332},
    {"HSV red 255 turns the hue 190/384", RASTER_kOpHsv, 1.0f, 0xFFFF0000, 0xFFFF8080, 0xFF00FFF7},
    {"HSV green 0 removes saturation", RASTER_kOpHsv, 1.0f, 0xFFC86432, 0xFF800080, 0xFFC8C8C8},
    {"source alpha copy: transparent keeps", RASTER_kOpCopy | RASTER_kSourceAlpha, 1.0f, 0x12345678,
     0x00FFFFFF, 0x12345678},
    {"source alpha copy: opaque replaces", RASTER_kOpCopy | RASTER_kSourceAlpha, 1.0f, 0x12345678, 0xFFABCDEF,
     0xFFABCDEF},
    {"source alpha copy: half alpha blends alpha too", RASTER_kOpCopy | RASTER_kSourceAlpha, 1.0f, 0xFF000000,
     0x80FFFFFF, 0xBF818181},
    {"source alpha copy at w 128: w' = 128 * 129 / 256 = 64", RASTER_kOpCopy | RASTER_kSourceAlpha, 0.501f,
     0x00000000, 0x80FFFFFF, 0x20404040},
    {"source alpha multiply: transparent keeps", RASTER_kOpMultiply | RASTER_kSourceAlpha, 1.0f, 0xC8C8C8C8,
     0x00000000, 0xC8C8C8C8},
    {"source alpha add: weight follows alpha", RASTER_kOpAdd | RASTER_kSourceAlpha, 1.0f, 0x00000000,
     0x7FFFFFFF, 0x3F7F7F7F},
    {"source alpha HSV still sets alpha", RASTER_kOpHsv | RASTER_kSourceAlpha, 1.0f, 0xFF646464, 0x00808080,
     0x00646464},
    {"channel copy: red into alpha", RASTER_ChannelCopyMode(3, 2), 1.0f, 0x11223344, 0xAABBCCDD, 0xBB223344},
    {"channel copy ignores alpha", RASTER_ChannelCopyMode(0, 3), 0.1f, 0x11223344, 0xAABBCCDD, 0x112233AA},
    {"unknown operator draws nothing", 0x37, 1.0f, 0x11223344, 0xAABBCCDD, 0x11223344},
    {"zero weight draws nothing", RASTER_kOpAdd, 0.003f, 0x11223344, 0xAABBCCDD, 0x11223344},
};

}  // namespace

TEST(RASTER_Operators, ExactPixelsPerOperator) {
  for (const OperatorCase& c : kOperatorCases) {
    // The blit runs a second time only to print the wrong value in hex.
    EXPECT_EQ(BlitOne(c.dest, c.src, c.alpha, c.mode), c.expected)
        << c.what << std::hex << " got 0x" << BlitOne(c.dest, c.src, c.alpha, c.mode);
  }
}

// Adding the bilinear flag must not change any table result at equal sizes. Cases whose low mode
// byte is 0xF0 or more are left out.
TEST(RASTER_Operators, FiltersBitsDoNotChangeUnscaledBlits) {
  for (const OperatorCase& c : kOperatorCases) {
    if ((c.mode & 0xFF) >= 0xF0) continue;
    EXPECT_EQ(BlitOne(c.dest, c.src, c.alpha, c.mode | RASTER_kFilterBilinear), c.expected) << c.what;
  }
}

// At alpha 0.5 a plain copy must take the halving shortcut on every pixel of the 7-wide rows. Each
// byte is halved, with the bit shifted in from the next byte masked off, and the halves are added.
// So white over white gives 0x7F + 0x7F = 0xFE per channel, not 0xFF.
TEST(RASTER_Operators, HalfBlendShortcutOverWholeRows) {
  RASTER_MemBitmap d(7, 3), s(7, 3);
  FillRandom(&d, 1);
  FillRandom(&s, 2);
  RASTER_MemBitmap before(7, 3);
  RASTER_CopyBitmap(&before, &d);
  RASTER_BlitRect(&d, &s, 0, 0, 0, 0, 7, 3, 0.5f, 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(At(d, x, y), ((At(s, x, y) >> 1) & 0x7F7F7F7F) + ((At(before, x, y) >> 1) & 0x7F7F7F7F));
    }
  }
}

TEST(RASTER_Operators, SourceAlphaBlendMatchesTheRuleForEveryAlphaAndChannelPair) {
  // Every (S.a, S.c, D.c) combination through the blit's row kernel, at odd row lengths so that
  // grouped and single pixels both run: D.c := S.c + (D.c - S.c) * (255 - S.a) / 256, kept at S.a = 0.
  const int pixels = 65536 / 3 + 1;
  RASTER_MemBitmap src(pixels, 1), dest(pixels, 1);
  for (int a = 0; a < 256; ++a) {
    for (int j = 0; j < pixels; ++j) {
      // The destination alpha steps by 7 per pixel, and the rule blends the alpha byte too.
      uint32_t sp = uint32_t(a) << 24, dp = uint32_t(j * 7 & 255) << 24;
      for (int c = 0; c < 3; ++c) {
        const int pair = (3 * j + c) & 0xFFFF;
        sp |= uint32_t(pair >> 8) << (8 * c);
        dp |= uint32_t(pair & 255) << (8 * c);
      }
      src.PixelMemory()[j] = sp;
      dest.PixelMemory()[j] = dp;
    }
    RASTER_MemBitmap before(pixels, 1);
    RASTER_CopyBitmap(&before, &dest);
    // Trimming 0 to 3 pixels varies the row length with the alpha, so the pixels past width must
    // come out untouched.
    const int width = pixels - (a % 4);
    RASTER_BlitRect(&dest, &src, 0, 0, 0, 0, width, 1, 1.0f, RASTER_kOpCopy | RASTER_kSourceAlpha);
    int failures = 0;
    for (int j = 0; j < pixels && failures < 3; ++j) {
      const uint32_t sp = src.PixelMemory()[j], dp = before.PixelMemory()[j];
      uint32_t expected = dp;
      // Example at S.a = 128 with S.c = 255 and D.c = 0: 255 + (-255) * 127 / 256 = 255 - 126 =
      // 129, since the division truncates toward zero.
      if (a != 0 && j < width) {
        expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const int sc = int(sp >> shift & 255), dc = int(dp >> shift & 255);
          expected |= uint32_t(sc + (dc - sc) * (255 - a) / 256) << shift;
        }
      }
      if (dest.PixelMemory()[j] != expected) {
        ++failures;
        ADD_FAILURE() << "alpha " << a << " pixel " << j << std::hex << " got 0x" << dest.PixelMemory()[j]
                      << " want 0x" << expected;
      }
    }
  }
}

TEST(RASTER_Operators, WeightedCopyKernelsMatchTheRulesAtEveryWeight) {
  // Blits and fills of random pixels at every weight, with and without the source-alpha flag, at an
  // odd width so that grouped and single pixels both run.
  const int width = 67;
  RASTER_MemBitmap src(width, 4), start(width, 4);
  FillRandom(&src, 41);
  FillRandom(&start, 42);
  // The first 4 of every 16 source pixels become fully transparent and the last 4 fully opaque.
  for (int i = 0; i < width; ++i) {  // runs of clear and opaque pixels as images have them
    if (i % 16 < 4) src.PixelMemory()[i] &= 0x00FFFFFF;
    if (i % 16 >= 12) src.PixelMemory()[i] |= 0xFF000000;
  }
  // Reference rule for a weight w out of 256. For w = 255, source 255 over 0 gives 255 + (-255) *
  // 1 / 256 = 255.
  auto copyRule = [](uint32_t d, uint32_t s, int w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int sc = int(s >> shift & 255), dc = int(d >> shift & 255);
      out |= uint32_t(sc + (dc - sc) * (256 - w) / 256) << shift;
    }
    return out;
  };
  for (int w = 1; w < 256; ++w) {
    // (w + 0.5) / 256 lies midway between steps, so the blit's weight comes out as w; in the same
    // way, 0.3 (76.8 steps) gives w = 76 in the fill cases.
    const float alpha = (float(w) + 0.5f) / 256.0f;  // not one of the exact shortcut weights
    for (bool sourceAlpha : {false, true}) {
      RASTER_MemBitmap dest(width, 4);
      RASTER_CopyBitmap(&dest, &start);
      RASTER_BlitRect(&dest, &src, 0, 0, 0, 0, width, 4, alpha, sourceAlpha ? RASTER_kSourceAlpha : 0);
      for (int i = 0; i < width * 4; ++i) {
        const uint32_t s = src.PixelMemory()[i], d = start.PixelMemory()[i];
        // With the flag, the pixel's weight is w * (S.a + 1) / 256. An opaque source keeps w,
        // while a clear one gets weight 0 and keeps the destination.
        const int pixelWeight = sourceAlpha ? w * int((s >> 24) + 1) / 256 : w;
        const uint32_t expected = sourceAlpha && (s >> 24) == 0 ? d : copyRule(d, s, pixelWeight);
        ASSERT_EQ(dest.PixelMemory()[i], expected) << "w " << w << " flag " << sourceAlpha << " pixel " << i;
      }
    }
    RASTER_MemBitmap filled(width, 4);
    RASTER_CopyBitmap(&filled, &start);
    // Mode 0 carries no source-alpha flag, so every pixel of the fill uses the same weight w for
    // the constant colour.
    RASTER_FillRectangle(&filled, 0, 0, width, 4, 0x80C0FF01, alpha, 0);
    for (int i = 0; i < width * 4; ++i) {
      ASSERT_EQ(filled.PixelMemory()[i], copyRule(start.PixelMemory()[i], 0x80C0FF01, w)) << "fill w " << w;
    }
  }
}

TEST(RASTER_BlitRect, SourceRectangleOutsideTheSourceMovesTheDestination) {
  RASTER_MemBitmap src(4, 4), dest(10, 10);
  FillRandom(&src, 3);
  Fill(&dest, 0);
  // Source starts at (-3, -2): the visible 3 x 3 part lands 3 right and 2 down of (1, 1).
  RASTER_BlitRect(&dest, &src, 1, 1, -3, -2, 6, 5, 1.0f, 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Source column 0 is 3 past the rectangle's start and source row 0 is 2 below it, so that
      // pixel lands at (1 + 3, 1 + 2) = (4, 3). The 3 x 3 visible part therefore covers x 4 to 6
      // and y 3 to 5.
      const bool inside = x >= 4 && x < 7 && y >= 3 && y < 6;
      EXPECT_EQ(At(dest, x, y), inside ? At(src, x - 4, y - 3) : 0u) << x << "," << y;
    }
  }
}

TEST(RASTER_BlitRect, DestinationOutsideMovesTheSourceStart) {
  RASTER_MemBitmap src(6, 6), dest(5, 5);
  FillRandom(&src, 4);
  Fill(&dest, 0);
  // Two columns fall off the left edge, so the source start moves from column 1 to 3, and only 2
  // of the 5 destination rows remain from y = 3. Adding onto black leaves the source values, so
  // the expectation is the same as for a copy.
  RASTER_BlitRect(&dest, &src, -2, 3, 1, 0, 6, 6, 1.0f, RASTER_kOpAdd);  // add: a second code path
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool inside = x < 3 && y >= 3;  // source columns 3 ... 5, rows 0 ... 1
      EXPECT_EQ(At(dest, x, y), inside ? At(src, x + 3, y - 3) : 0u) << x << "," << y;
    }
  }
}

// Null, empty or zero-sized bitmaps, zero or negative alpha, a negative width and a destination
// start at the right edge must each leave the destination as it was filled.
TEST(RASTER_BlitRect, NullEmptyAndZeroAlphaDrawNothing) {
  RASTER_MemBitmap src(2, 2), dest(2, 2), empty(0, 0);
  Fill(&src, 0xFFFFFFFF);
  Fill(&dest, 0x01020304);
  RASTER_BlitRect(&dest, nullptr, 0, 0, 0, 0, 2, 2, 1.0f, 0);
  RASTER_BlitRect(nullptr, &src, 0, 0, 0, 0, 2, 2, 1.0f, 0);
  RASTER_BlitRect(&dest, &empty, 0, 0, 0, 0, 2, 2, 1.0f, 0);
  RASTER_BlitRect(&dest, &src, 0, 0, 0, 0, 2, 2, 0.0f, 0);
  RASTER_BlitRect(&dest, &src, 0, 0, 0, 0, -2, 2, 1.0f, 0);
  RASTER_BlitRect(&dest, &src, 2, 0, 0, 0, 2, 2, 1.0f, 0);
  RASTER_BlitRect(&dest, &src, 0, 0, 0, 0, 2, 2, -1.0f, RASTER_kOpAdd);
  RASTER_BlitRect(&empty, &src, 0, 0, 0, 0, 2, 2, 1.0f, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dest.PixelMemory()[i], 0x01020304u);
  // Far-away coordinates clip instead of overflowing.
  RASTER_BlitRect(&dest, &src, 2147483000, 0, -2147483000, 0, 2147483647, 2, 1.0f, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dest.PixelMemory()[i], 0x01020304u);
}

// Copying into a bottom-up bitmap and back must keep every pixel where it was in logical
// coordinates.
TEST(RASTER_BlitRect, BottomUpBitmapsShowTheSamePicture) {
  RASTER_MemBitmap src(3, 4), top(3, 4);
  FillRandom(&src, 5);
  BottomUpBitmap bottom(3, 4);
  RASTER_BlitRect(&bottom, &src, 0, 0, 0, 0, 3, 4, 1.0f, 0);
  RASTER_BlitRect(&top, &bottom, 0, 0, 0, 0, 3, 4, 1.0f, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(bottom.Logical(x, y), At(src, x, y));
      EXPECT_EQ(At(top, x, y), At(src, x, y));
    }
  }
  RASTER_PlotPixel(&bottom, 0, 0, 0xDEADBEEF, 1.0f, 0);
  EXPECT_EQ(bottom.PixelMemory()[3 * 3], 0xDEADBEEFu);  // logical row 0 is the last row in memory
  EXPECT_EQ(RASTER_ReadPixel(&bottom, 0, 0), 0xDEADBEEFu);
}

// Weights 0.5, 0.25 and 0.75 take shift shortcuts. For 0.75 with white, the test expects 0x7F +
// 0x3F plus a quarter of the destination per channel, as with RASTER_PlotPixel below, so over
// black that is 0xBE.
TEST(RASTER_Fill, ShortcutsAtExactWeightsAndOperatorsOtherwise) {
  struct Case {
    float alpha;
    uint32_t mode, colour, dest, expected;
  } cases[] = {
      {1.0f, 0, 0x80FF0000, 0x12345678, 0x80FF0000},
      {0.5f, 0, 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
      {0.25f, 0, 0xFFFFFFFF, 0x00000000, 0x3F3F3F3F},  // the weighted rule would give 0x40
      {0.75f, 0, 0xFFFFFFFF, 0x00000000, 0xBEBEBEBE},  // the weighted rule would give 0xC0
      {0.3f, 0, 0xFFFFFFFF, 0x00000000, 0x4C4C4C4C},   // w = 76: 255 - 255 * 180 / 256
      {1.0f, RASTER_kOpAdd, 0x01010101, 0xFEFEFEFE, 0xFFFFFFFF},
      // Source alpha scales the weight: 1.0 * 128 / 255 -> w = 128, then the plain operator.
      {1.0f, RASTER_kOpAdd | RASTER_kSourceAlpha, 0x80404040, 0x00000000, 0x40202020},
      {1.0f, RASTER_kOpAdd | RASTER_kSourceAlpha, 0x00FFFFFF, 0x00000000, 0x00000000},
  };
  for (const Case& c : cases) {
    RASTER_MemBitmap d(3, 2);
    Fill(&d, c.dest);
    RASTER_FillRectangle(&d, 0, 0, 3, 2, c.colour, c.alpha, c.mode);
    // Every case fills the whole 3 x 2 bitmap, so the corner pixel (2, 1) stands for all of them.
    EXPECT_EQ(At(d, 2, 1), c.expected) << c.alpha << std::hex << " 0x" << At(d, 2, 1);
  }
}

TEST(RASTER_Fill, ClipsToTheBitmap) {
  RASTER_MemBitmap d(4, 3);
  Fill(&d, 0);
  // Starting at x = -2 with width 4 leaves columns 0 and 1, and height 100 from y = 1 is cut to
  // rows 1 and 2.
  RASTER_FillRectangle(&d, -2, 1, 4, 100, 0xFFFFFFFF, 1.0f, 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(d, x, y), (x < 2 && y >= 1) ? 0xFFFFFFFFu : 0u);
  }
  RASTER_FillRectangle(&d, 0, 0, 2147483647, 2147483647, 0x12345678, 1.0f, 0);
  EXPECT_EQ(At(d, 3, 2), 0x12345678u);
}

TEST(RASTER_Pixels, ReadPlotAndWriteStayInside) {
  RASTER_MemBitmap b(3, 2);
  Fill(&b, 0x10203040);
  EXPECT_EQ(RASTER_ReadPixel(&b, -1, 0), 0u);
  EXPECT_EQ(RASTER_ReadPixel(&b, 3, 0), 0u);
  EXPECT_EQ(RASTER_ReadPixel(&b, 0, 2), 0u);
  EXPECT_EQ(RASTER_ReadPixel(nullptr, 0, 0), 0u);
  EXPECT_EQ(RASTER_ReadPixel(&b, 2, 1), 0x10203040u);

  EXPECT_FALSE(RASTER_WritePixel(&b, 3, 1, 0xFFFFFFFF));
  EXPECT_FALSE(RASTER_WritePixel(&b, 0, -1, 0xFFFFFFFF));
  EXPECT_FALSE(RASTER_WritePixel(nullptr, 0, 0, 0xFFFFFFFF));
  EXPECT_TRUE(RASTER_WritePixel(&b, 1, 1, 0xCAFEBABE));
  EXPECT_EQ(RASTER_ReadPixel(&b, 1, 1), 0xCAFEBABEu);

  // A plot outside the bitmap is dropped.
  RASTER_PlotPixel(&b, 5, 0, 0xFFFFFFFF, 1.0f, 0);
  RASTER_PlotPixel(&b, 0, 0, 0xFFFFFFFF, 0.75f, RASTER_kSourceAlpha);  // flag unused: the 0.75 shortcut
  // For the 0x40 channel this is 0x7F + 0x3F + 0x10 = 0xCE.
  EXPECT_EQ(RASTER_ReadPixel(&b, 0, 0), 0x7F7F7F7Fu + 0x3F3F3F3Fu + ((0x10203040u >> 2) & 0x3F3F3F3Fu));
  RASTER_PlotPixel(&b, 2, 0, 0x10101010, 1.0f, RASTER_kOpAdd);
  EXPECT_EQ(RASTER_ReadPixel(&b, 2, 0), 0x20304050u);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(RASTER_ReadPixel(&b, x, 1), x == 1 ? 0xCAFEBABEu : 0x10203040u);
}

// The 1 x 1 destination is resized to 5 x 3 by the copy.
TEST(RASTER_CopyBitmap, TakesSizeAndPixels) {
  RASTER_MemBitmap src(5, 3), dest(1, 1);
  FillRandom(&src, 6);
  RASTER_CopyBitmap(&dest, &src);
  ASSERT_EQ(dest.Width(), 5);
  ASSERT_EQ(dest.Height(), 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(dest, x, y), At(src, x, y));
  }
}

TEST(RASTER_MaskRect, AndThenOrInsideTheClippedRectangle) {
  RASTER_MemBitmap b(4, 4);
  Fill(&b, 0xAABBCCDD);
  // Width 10 from x = 2 leaves columns 2 and 3, and height 3 from y = -1 leaves rows 0 and 1. The
  // AND clears the alpha byte and the OR sets it to 0x01.
  RASTER_MaskRect(&b, 2, -1, 10, 3, 0x00FFFFFF, 0x01000000);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(b, x, y), (x >= 2 && y < 2) ? 0x01BBCCDDu : 0xAABBCCDDu);
  }
}
