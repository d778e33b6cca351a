// The drawing back-end: clipping, one-pixel lines, the mode-word mapping, the image cache and text.
#include <gtest/gtest.h>

#include "framework/graphics/IBitmapControls.h"
#include "framework/graphics/ImageCache.h"
#include "img/ImageResources.h"
#include "raster/RASTER_Bitmap.h"
#include "raster/RASTER_Blit.h"
#include "tests/graphics/GraphicsTestSupport.h"

namespace {

/// A 40 x 30 editor drawing into its own bitmap, with the clip under the test's control and the image
/// decodes counted.
class RasterEditor : public IGraphicsWin {
 public:
  // Fills the whole 40 x 30 area with opaque black, so every pixel starts as 0xFF000000; the tests
  // below count or compare against that value to see what a draw changed.
  explicit RasterEditor(IPluginBase* plugin)
      : IGraphicsWin(plugin, 40, 30, 0, const_cast<void*>(QM_ImageResources()),
                     std::unique_ptr<IWindowSystem>(new FakeWindowSystem)) {
    PrepareDrawing();
    FillRect(IRgba(255, 0, 0, 0), IBounds(0, 0, 40, 30), nullptr);
  }
  // Writes the draw clip directly, so each draw call after this is limited to this rectangle until
  // the next SetClip.
  void SetClip(const IBounds& r) { mDrawClip = r; }
  // Counts every decode before delegating, so the image tests can tell a fresh decode from a cache
  // hit.
  RASTER_IBitmap* LoadImageResource(int id, const char* name) override {
    ++decodes;
    return IGraphicsWin::LoadImageResource(id, name);
  }
  // Packs alpha into the top byte, then red, green and blue: IRgba(255, 1, 2, 3) reads back as
  // 0xFF010203.
  uint32_t At(int x, int y) { return GetPixel(x, y).Packed(); }
  int decodes = 0;
};

/// A w x h bitmap of one opaque colour, with column x coloured (0xFF000000 | x) when striped.
std::unique_ptr<RASTER_MemBitmap> MakeBitmap(int w, int h, uint32_t colour, bool striped = false) {
  std::unique_ptr<RASTER_MemBitmap> b(new RASTER_MemBitmap(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b->PixelMemory()[y * b->RowSpan() + x] = striped ? (0xFF000000u | uint32_t(x)) : colour;
  return b;
}

// The plugin is declared before the editor so it is constructed first, and the editor's
// initializer gets a live pointer.
struct RasterFixture : ::testing::Test {
  TestPlugin plugin;
  RasterEditor editor{&plugin};
  // Scans all 40 x 30 pixels; 1200 means the colour covers the whole editor.
  int CountPixels(uint32_t colour) {
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) n += editor.At(x, y) == colour;
    return n;
  }
};

using RasterDrawing = RasterFixture;

// The clip (15,0,40,30) cuts destination columns 10..14. Source column = x - 10, so x = 15 shows
// column 5 and x = 29 shows column 19 (0x13). Column 30 lies on the right edge of the rectangle
// and is not drawn.
TEST_F(RasterDrawing, BitmapsClipToTheRedrawClipAndKeepTheirSourceAligned) {
  auto stripes = MakeBitmap(20, 10, 0, true);
  IBitmapRef ref(stripes.get(), 20, 10);
  editor.SetClip(IBounds(0, 0, 5, 5));
  editor.DrawBitmap(ref, IBounds(10, 10, 30, 20), 0, 0);  // outside the clip
  EXPECT_EQ(CountPixels(0xFF000000u), 40 * 30);
  editor.SetClip(IBounds(15, 0, 40, 30));
  editor.DrawBitmap(ref, IBounds(10, 10, 30, 20), 0, 0);  // left 5 columns clipped
  EXPECT_EQ(editor.At(14, 12), 0xFF000000u);
  EXPECT_EQ(editor.At(15, 12), 0xFF000005u);  // source column 5, as an unclipped draw would show it
  EXPECT_EQ(editor.At(29, 19), 0xFF000013u);
  EXPECT_EQ(editor.At(30, 19), 0xFF000000u);
}

// The 4 x 6 strip with N = 2 gives frames 3 rows high: rows 0..2 are blue and rows 3..5 green.
// Frame numbers start at 1, so frame 2 shows green and frame 1 shows blue down to its last row (y
// = 2).
TEST_F(RasterDrawing, FramesComeFromTheirRowsOfTheStrip) {
  auto strip = MakeBitmap(4, 6, 0xFF0000FFu);
  for (int x = 0; x < 4; ++x)
    for (int y = 3; y < 6; ++y) strip->PixelMemory()[y * 4 + x] = 0xFF00FF00u;
  editor.SetClip(IBounds(0, 0, 40, 30));
  editor.DrawBitmapFrame(IBitmapRef(strip.get(), 4, 6, 2), IBounds(0, 0, 4, 3), 2);
  EXPECT_EQ(editor.At(0, 0), 0xFF00FF00u);
  editor.DrawBitmapFrame(IBitmapRef(strip.get(), 4, 6, 2), IBounds(0, 0, 4, 3), 1);
  EXPECT_EQ(editor.At(3, 2), 0xFF0000FFu);
}

// Alpha 128 is stored as it stands, not blended over the black. The vertical call clamps x = -5 to
// column 0 and fills rows 2..4 inclusive. The horizontal call clamps y = 100 to row 29 and x
// 38..99 to 38..39. DrawRect draws only the outline and includes the (10, 8) corner.
TEST_F(RasterDrawing, OnePixelLinesClampTheirEndsAndStoreTheColourUnblended) {
  const IRgba half(128, 255, 0, 0);
  EXPECT_TRUE(editor.DrawVerticalLine(half, -5, 2, 4));
  EXPECT_EQ(editor.At(0, 2), half.Packed());
  EXPECT_EQ(editor.At(0, 4), half.Packed());
  EXPECT_EQ(editor.At(0, 5), 0xFF000000u);
  EXPECT_TRUE(editor.DrawVerticalLine(half, 3, 9, 2));  // yHi < yLo: nothing, still true
  EXPECT_EQ(editor.At(3, 5), 0xFF000000u);
  EXPECT_TRUE(editor.DrawHorizontalLine(half, 100, 38, 99));
  EXPECT_EQ(editor.At(38, 29), half.Packed());
  EXPECT_EQ(editor.At(39, 29), half.Packed());
  editor.DrawRect(IRgba(255, 0, 255, 0), IBounds(5, 5, 10, 8));
  EXPECT_EQ(editor.At(10, 8), 0xFF00FF00u);
  EXPECT_EQ(editor.At(7, 6), 0xFF000000u);
}

// (2.4, 3.6) rounds to (2, 4). Reads outside the bitmap give all-zero, not opaque black.
// WritePixel reports true even when it drops the pixel.
TEST_F(RasterDrawing, PointsRoundAndPixelsOutsideReadAsZero) {
  editor.DrawPoint(IRgba(255, 255, 255, 255), 2.4f, 3.6f);
  EXPECT_EQ(editor.At(2, 4), 0xFFFFFFFFu);
  EXPECT_EQ(CountPixels(0xFFFFFFFFu), 1);
  EXPECT_EQ(editor.GetPixel(-1, 0), IRgba(0, 0, 0, 0));
  EXPECT_EQ(editor.GetPixel(40, 0), IRgba(0, 0, 0, 0));
  EXPECT_TRUE(editor.WritePixel(IRgba(255, 1, 2, 3), 40, 30));  // outside: ignored
  EXPECT_TRUE(editor.WritePixel(IRgba(255, 1, 2, 3), 39, 29));
  EXPECT_EQ(editor.At(39, 29), 0xFF010203u);
}

// Each row pairs a blend mode with its full and reduced words. The unknown mode 7 maps like
// normal, and so does a null style.
TEST_F(RasterDrawing, ModeWordsFollowTheBlendStyle) {
  struct Case {
    int mode;
    uint32_t word, reduced;
  };
  const Case cases[] = {{IBlendStyle::BlendNormal, 0x10000, 0},
                        {IBlendStyle::BlendCopy, 0x00000, 0},
                        {IBlendStyle::BlendAdd, 0x10001, 1},
                        {IBlendStyle::BlendDodge, 0x10002, 2},
                        {7, 0x10000, 0}};
  for (const Case& c : cases) {
    IBlendStyle style(c.mode);
    EXPECT_EQ(IGraphicsRaster::ModeWord(&style), c.word) << c.mode;
    EXPECT_EQ(IGraphicsRaster::ReducedModeWord(&style), c.reduced) << c.mode;
  }
  EXPECT_EQ(IGraphicsRaster::ModeWord(nullptr), 0x10000u);
  // Copy ignores the source's alpha; normal blends by it.
  auto translucent = MakeBitmap(2, 2, 0x00FF0000u);
  editor.SetClip(IBounds(0, 0, 40, 30));
  IBlendStyle copy(IBlendStyle::BlendCopy);
  editor.DrawBitmap(IBitmapRef(translucent.get(), 2, 2), IBounds(0, 0, 2, 2), 0, 0, nullptr);
  EXPECT_EQ(editor.At(0, 0) & 0xFFFFFF, 0u);
  editor.DrawBitmap(IBitmapRef(translucent.get(), 2, 2), IBounds(0, 0, 2, 2), 0, 0, &copy);
  EXPECT_EQ(editor.At(0, 0) & 0xFFFFFF, 0xFF0000u);
}

// At angle 0 the 6 x 6 images sit at (10,10), and (12,12) shows the opaque red top. The second
// draw at (20,20) falls outside the clip (0,0,5,5), so (22,22) stays black.
TEST_F(RasterDrawing, MaskedRotationComposesTopOverTheBaseInsideTheClip) {
  auto base = MakeBitmap(6, 6, 0xFF0000FFu);
  auto mask = MakeBitmap(6, 6, 0x00000000u);
  auto top = MakeBitmap(6, 6, 0xFFFF0000u);
  editor.SetClip(IBounds(0, 0, 40, 30));
  editor.DrawMaskedRotation(IBitmapRef(base.get(), 6, 6), IBitmapRef(mask.get(), 6, 6),
                            IBitmapRef(top.get(), 6, 6), 10, 10, 0.0);
  EXPECT_EQ(editor.At(12, 12) & 0xFFFFFF, 0xFF0000u);
  editor.SetClip(IBounds(0, 0, 5, 5));
  editor.DrawMaskedRotation(IBitmapRef(base.get(), 6, 6), IBitmapRef(mask.get(), 6, 6),
                            IBitmapRef(top.get(), 6, 6), 20, 20, 45.0);
  EXPECT_EQ(editor.At(22, 22), 0xFF000000u);
}

using RasterImages = RasterFixture;

// The cache is shared across the process, so an earlier test may already have decoded this image.
// A second editor asking for the same id under another name gets the same bitmap pointer with its
// own frame count, and decodes nothing.
TEST_F(RasterImages, EachImageIsDecodedOncePerProcessAndSharedByEveryEditor) {
  const IBitmapRef first = editor.LoadBitmap(106, "img/up.png", 2);
  EXPECT_EQ(first.W, 15);
  EXPECT_EQ(first.H, 16);
  EXPECT_EQ(first.N, 2);
  const int decodes = editor.decodes;
  EXPECT_LE(decodes, 1);  // 0 when an earlier test in this process already loaded it
  RasterEditor other(&plugin);
  const IBitmapRef again = other.LoadBitmap(106, "another-name.png", 1);
  EXPECT_EQ(again.bitmap, first.bitmap);
  EXPECT_EQ(again.N, 1);
  EXPECT_EQ(other.decodes, 0);
}

// Each resized or cut bitmap adds one cache entry. The cut (5,5,15,10) is 10 x 5 and starts at
// source pixel (5,5). Dropping removes the entry, and a second drop of the same bitmap changes
// nothing.
TEST_F(RasterImages, DerivedBitmapsAreHeldByTheCacheUntilDropped) {
  const IBitmapRef knob = editor.LoadBitmap(100, "img/knob08.png", 1);
  const int count = ImageCache::Instance().Count();
  const IBitmapRef small = editor.ResizeBitmap(knob, 10, 12);
  EXPECT_EQ(small.W, 10);
  EXPECT_EQ(small.H, 12);
  const IBitmapRef cut = editor.CutBitmap(knob, IBounds(5, 5, 15, 10));
  EXPECT_EQ(cut.W, 10);
  EXPECT_EQ(cut.H, 5);
  EXPECT_EQ(RASTER_ReadPixel(cut.bitmap, 0, 0), RASTER_ReadPixel(knob.bitmap, 5, 5));
  EXPECT_EQ(ImageCache::Instance().Count(), count + 2);
  editor.DropBitmap(small);
  editor.DropBitmap(cut);
  editor.DropBitmap(cut);  // not cached any more: nothing
  EXPECT_EQ(ImageCache::Instance().Count(), count);
}

// The background is inserted at index 0 and the switch added earlier moves to 1. Its rectangle
// takes the image's 400 x 300 size, larger than the 40 x 30 editor, and it draws with copy.
TEST_F(RasterImages, SetBackgroundPutsAnOpaqueImageUnderEveryControl) {
  editor.AddControl(new IInvisibleSwitchControl(&plugin, IBounds(0, 0, 5, 5), 0));
  editor.SetBackground(102, "img/background13.png");
  ASSERT_EQ(editor.NControls(), 2);
  EXPECT_EQ(editor.GetControl(0)->GetRect(), IBounds(0, 0, 400, 300));
  EXPECT_EQ(editor.GetControl(0)->Blend().mode, IBlendStyle::BlendCopy);
  EXPECT_EQ(editor.GetControl(1)->ParamIdx(), 0);
}

// Loading an id that the resources lack ends the process. The message must match the pattern on
// the last line.
TEST(RasterImagesDeathTest, AMissingImageStopsWithImgResourceFound) {
  EXPECT_DEATH(
      {
        TestPlugin plugin;
        RasterEditor editor(&plugin);
        editor.LoadBitmap(999, "img/missing.png", 1);
      },
      "imgResourceFound.*framework/IGraphicsRaster");
}

// The bold call is expected to give exactly the plain call's coverage, so the font chosen by the
// first call is kept and only the colour changes. The second rectangle is shifted by (-16, 11).
// Pixel (x, y) of the red glyph is therefore compared with (x - 16, y + 11) of the green one, for
// x >= 16 so the second read stays inside. A null text is accepted and returns true.
TEST(RasterText, TheFirstStyleSetsTheFontForGoodAndTheColourFollowsEachCall) {
  TestPlugin plugin;
  RasterEditor editor(&plugin);
  const ITextStyle plain(8, IRgba(255, 255, 0, 0), "Lucida Console", 0, 0, 0);
  const ITextStyle bold(8, IRgba(255, 0, 255, 0), "Lucida Console", 1, 0, 0);
  EXPECT_TRUE(editor.DrawText(plain, "W", IBounds(0, 0, 20, 15)));    // laid out at (16, 4)
  EXPECT_TRUE(editor.DrawText(bold, "W", IBounds(-16, 11, 20, 30)));  // same glyph at (0, 15)
  EXPECT_TRUE(editor.DrawText(plain, nullptr, IBounds(0, 0, 5, 5)));
  int redPixels = 0;
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 40; ++x) {
      const IRgba first = editor.GetPixel(x, y);
      const IRgba second = editor.GetPixel(x - 16, y + 11);
      if (first.R > 0) ++redPixels;
      if (x >= 16) {
        EXPECT_EQ(first.R, second.G) << x << "," << y;  // same coverage: the plain font, in green
        EXPECT_EQ(second.R, 0);
      }
    }
  }
  // More than 10 red pixels proves a glyph was actually drawn, so the matching loop above is not
  // trivially satisfied.
  EXPECT_GT(redPixels, 10);
  EXPECT_EQ(editor.At(0, 0), 0xFF000000u);  // nothing left of the 16-pixel indent
}

}  // namespace
