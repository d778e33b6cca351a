// The generated-table form of module resources (systems without RC resources): a table built at run
// time stands in for a module, so decoding from resources can be checked with images made here.
#include <gtest/gtest.h>

#include <memory>

#include "raster/RASTER_ImageLoad.h"
#include "tests/raster/ImageEncoders.h"

using namespace raster_test;

TEST(RASTER_ResourceTable, DecodesPngAndJpegEntries) {
  const Bytes png = EncodePng(MakePng(1, 1, PNG_COLOR_TYPE_RGBA, 8, Bytes{10, 20, 30, 40}));
  const Bytes jpeg = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 200));
  const RASTER_ResourceEntry entries[] = {{1, "PNG", png.data(), png.size()},
                                          {2, "jpg", jpeg.data(), jpeg.size()}};
  const RASTER_ResourceTable table{entries, 2};
  std::unique_ptr<RASTER_IBitmap> a(RASTER_PngFromResource(&table, 1, nullptr));
  std::unique_ptr<RASTER_IBitmap> b(RASTER_JpegFromResource(&table, 2, nullptr));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->PixelMemory()[0], 0x280A141Eu);
  EXPECT_EQ(b->PixelMemory()[0], 0xFFC8C8C8u);
  EXPECT_EQ(RASTER_JpegFromResource(&table, 1, nullptr), nullptr);
  EXPECT_EQ(RASTER_PngFromResource(nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(RASTER_FindResource(nullptr, 1, "PNG"), nullptr);
}
