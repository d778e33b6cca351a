// GDI text into the editor's draw bitmap (a DIB section with its own memory DC): placement by alignment,
// line breaks, the destination's alpha, and what happens without a device context or a font.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/platform/text/GdiTextRenderer_win32.h"
#include "raster/RASTER_SysBitmap.h"

namespace {

// An alpha that is neither 0x00 nor 0xFF, so AlphaKept notices any write that replaces the alpha
// byte with either extreme.
constexpr uint32_t kBackground = 0x80102030u;  // alpha 0x80, a dark colour

// A 200 x 80 bitmap, filled with kBackground, that is handed to the renderer twice over: as raw
// memory and as its device context, both leading to the same pixels that At reads.
struct TextSurface {
  RASTER_SysBitmap bitmap{200, 80};
  TextSurface() { std::fill(bitmap.PixelMemory(), bitmap.PixelMemory() + 200 * 80, kBackground); }
  ITextSurface Surface() {
    ITextSurface s;
    s.pixels = bitmap.PixelMemory();
    s.width = bitmap.Width();
    s.height = bitmap.Height();
    s.rowSpan = bitmap.RowSpan();
    s.nativeContext = bitmap.DeviceContext();
    return s;
  }
  // Indexes by RowSpan rather than width, so padding at the end of a row is skipped.
  uint32_t At(int x, int y) { return bitmap.PixelMemory()[y * bitmap.RowSpan() + x]; }
  /// Bounding box of the pixels whose colour changed; empty when none did.
  IBounds Inked() {
    // Starts inverted so that the first changed pixel sets all four edges; right stays -1 only
    // when nothing changed, which the return turns into an empty box.
    IBounds box(1 << 20, 1 << 20, -1, -1);
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 200; ++x) {
        // Only the colour bytes are compared: a pixel whose alpha alone changed is not inked,
        // since alpha is AlphaKept's concern.
        if ((At(x, y) & 0xFFFFFFu) == (kBackground & 0xFFFFFFu)) continue;
        // Right and bottom are exclusive: changed pixels at (5, 3) and (9, 7) give the box (5, 3,
        // 10, 8).
        box = IBounds(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                      std::max(box.bottom, y + 1));
      }
    }
    return box.right < 0 ? IBounds() : box;
  }
  bool AlphaKept() {
    for (int i = 0; i < 200 * 80; ++i)
      if ((bitmap.PixelMemory()[i] >> 24) != (kBackground >> 24)) return false;
    return true;
  }
};

ITextStyle Style(int orientation = 0) {
  return ITextStyle(14, IRgba(255, 255, 255, 255), "Arial", 0, 0, orientation);
}

TEST(GdiTextRenderer, PlacesTextByAlignmentAndKeepsTheDestinationAlpha) {
  const IBounds rect(20, 10, 180, 40);
  IBounds boxes[3];
  // Alignments 0, 1 and 2, each with a fresh surface and renderer, so no box sees ink from an
  // earlier pass.
  for (int align = 0; align < 3; ++align) {
    TextSurface t;
    GdiTextRenderer text;
    ASSERT_TRUE(text.SelectFont(Style()));
    text.SetTextColour(IRgba(255, 255, 255, 255));
    EXPECT_GT(text.DrawText(t.Surface(), "Hall 1", rect, align), 0) << align;
    boxes[align] = t.Inked();
    EXPECT_FALSE(boxes[align].Empty()) << align;
    EXPECT_TRUE(t.AlphaKept()) << align;
    EXPECT_GE(boxes[align].top, rect.top) << align;
    // With rect.top 10, the ink must end above row 26.
    EXPECT_LT(boxes[align].bottom, rect.top + 16) << align;  // one line of a 14-pixel font
  }
  // The left-aligned width is the reference: centred and right-aligned text must be as wide within
  // a pixel, so alignment moves the text and never squeezes it.
  const int width = boxes[0].Width();
  EXPECT_NEAR(boxes[0].left, rect.left, 3);
  EXPECT_NEAR(boxes[2].right, rect.right, 3);
  // The midpoint of the rectangle is (20 + 180) / 2 = 100.
  EXPECT_NEAR((boxes[1].left + boxes[1].right) / 2, (rect.left + rect.right) / 2, 3);
  EXPECT_NEAR(boxes[1].Width(), width, 1);
  EXPECT_NEAR(boxes[2].Width(), width, 1);
}

TEST(GdiTextRenderer, BreaksLinesOnlyAtLineBreaksAndDrawsPastTheRectangle) {
  TextSurface one, two;
  GdiTextRenderer text;
  ASSERT_TRUE(text.SelectFont(Style()));
  text.SetTextColour(IRgba(255, 255, 255, 255));
  // The rectangle is 20 x 10 pixels, far smaller than the text.
  const int single = text.DrawText(one.Surface(), "COMB NUM", IBounds(10, 10, 30, 20), 0);
  const int twoLines = text.DrawText(two.Surface(), "COMB\nNUM", IBounds(10, 10, 30, 20), 0);
  // The returned height doubles with the line break, so a space never breaks a line but each
  // newline adds one line height.
  EXPECT_EQ(twoLines, 2 * single);
  EXPECT_GT(one.Inked().right, 30) << "neither wrapped nor clipped to the rectangle";
  // The second line lies below the first one's height, even though that is past the rectangle's
  // bottom of 20.
  EXPECT_GT(two.Inked().bottom, 10 + single);
  EXPECT_TRUE(one.AlphaKept());
  EXPECT_TRUE(two.AlphaKept());
}

TEST(GdiTextRenderer, RotatedTextKeepsTheAlphaOfTheWholeBitmap) {
  TextSurface t;
  GdiTextRenderer text;
  ASSERT_TRUE(text.SelectFont(Style(90)));
  text.SetTextColour(IRgba(255, 255, 0, 0));
  EXPECT_GT(text.DrawText(t.Surface(), "GATE", IBounds(100, 60, 150, 70), 0), 0);
  const IBounds box = t.Inked();
  // Taller than wide means the glyphs run vertically.
  EXPECT_GT(box.Height(), box.Width()) << "runs upwards";
  EXPECT_TRUE(t.AlphaKept());
}

TEST(GdiTextRenderer, DrawsNothingWithoutADeviceContextOrAFont) {
  TextSurface t;
  GdiTextRenderer noFont;
  // The first of three cases that must each return 0: no font selected, no device context, and no
  // text.
  EXPECT_EQ(noFont.DrawText(t.Surface(), "x", IBounds(0, 0, 50, 20), 0), 0);
  GdiTextRenderer text;
  ASSERT_TRUE(text.SelectFont(Style()));
  ITextSurface noContext = t.Surface();
  noContext.nativeContext = nullptr;
  EXPECT_EQ(text.DrawText(noContext, "x", IBounds(0, 0, 50, 20), 0), 0);
  EXPECT_EQ(text.DrawText(t.Surface(), nullptr, IBounds(0, 0, 50, 20), 0), 0);
  // None of the three failed calls touched a pixel.
  EXPECT_TRUE(t.Inked().Empty());
}

}  // namespace
