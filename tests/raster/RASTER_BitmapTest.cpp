/*
 * Checks how the two bitmap kinds resize. The memory bitmap grows with a quarter of headroom and
 * keeps its allocation when it shrinks, and invalid or empty sizes leave it empty with null
 * memory. The system bitmap keeps a larger allocation and its row span until a wider size forces a
 * new one. Both are checked to report false for an unchanged size.
 */
#include <gtest/gtest.h>

#include "raster/RASTER_Bitmap.h"
#include "raster/RASTER_SysBitmap.h"

TEST(RASTER_MemBitmap, GrowsWithHeadroomAndKeepsMemoryWhenShrinking) {
  RASTER_MemBitmap b(10, 10);
  EXPECT_EQ(b.AllocatedBytes(), 400);
  EXPECT_TRUE(b.SetSize(20, 20));
  // At 4 bytes per pixel, 20 x 20 needs 1600 bytes, and a quarter more gives 2000.
  EXPECT_EQ(b.AllocatedBytes(), 2000);  // 1600 + 25 %
  EXPECT_EQ(b.Width(), 20);
  EXPECT_EQ(b.RowSpan(), 20);
  EXPECT_TRUE(b.SetSize(10, 10));
  EXPECT_EQ(b.AllocatedBytes(), 2000);
  EXPECT_TRUE(b.SetSize(22, 22));  // 1936 bytes still fit
  EXPECT_EQ(b.AllocatedBytes(), 2000);
  EXPECT_FALSE(b.SetSize(22, 22));
}

TEST(RASTER_MemBitmap, EmptyAndImpossibleSizesLeaveAValidEmptyBitmap) {
  RASTER_MemBitmap empty(0, 0);
  EXPECT_EQ(empty.PixelMemory(), nullptr);
  EXPECT_EQ(empty.Width(), 0);

  RASTER_MemBitmap b(4, 4);
  EXPECT_TRUE(b.SetSize(0, 7));
  EXPECT_EQ(b.PixelMemory(), nullptr);
  EXPECT_EQ(b.AllocatedBytes(), 0);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);

  RASTER_MemBitmap negative(-3, 5);
  EXPECT_EQ(negative.PixelMemory(), nullptr);
  EXPECT_EQ(negative.Width(), 0);
  EXPECT_TRUE(b.SetSize(-1, 100));
  EXPECT_EQ(b.Width(), 0);
}

TEST(RASTER_SysBitmap, KeepsTheLargerAllocationWhenShrinking) {
  RASTER_SysBitmap b(40, 30);
  ASSERT_NE(b.PixelMemory(), nullptr);
  EXPECT_EQ(b.RowSpan(), 40);
  uint32_t* memory = b.PixelMemory();
  EXPECT_TRUE(b.SetSize(20, 10));
  EXPECT_EQ(b.Width(), 20);
  EXPECT_EQ(b.Height(), 10);
  EXPECT_EQ(b.RowSpan(), 40);
  EXPECT_EQ(b.PixelMemory(), memory);
  EXPECT_FALSE(b.SetSize(20, 10));

  EXPECT_TRUE(b.SetSize(50, 10));  // wider than the allocation: a new bitmap of exactly that size
  EXPECT_EQ(b.RowSpan(), 50);
  // On the system bitmap an empty size reports false, even though the pixel memory goes away.
  EXPECT_FALSE(b.SetSize(0, 10));
  EXPECT_EQ(b.PixelMemory(), nullptr);
}
