// The editor's images as compiled into the plug-in: every id decodes to the size its header states.
#include <gtest/gtest.h>

#include <memory>

#include "img/ImageResources.h"
#include "raster/RASTER_ImageLoad.h"

namespace {

int BigEndian32(const unsigned char* p) {
  return int((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}

}  // namespace

TEST(RASTER_EditorImages, EveryImageResourceDecodes) {
  const RASTER_Module module = QM_ImageResources();
  int found = 0;
  for (int id = 100; id <= 114; ++id) {
    const void* handle = RASTER_FindResource(module, id, "PNG");
    if (!handle) continue;  // the artwork list may still be growing
    ++found;
    const unsigned char* data = RASTER_LoadResource(module, handle);
    ASSERT_GE(RASTER_SizeofResource(module, handle), 24u) << id;
    std::unique_ptr<RASTER_IBitmap> image(RASTER_PngFromResource(module, id, nullptr));
    ASSERT_NE(image, nullptr) << "image " << id;
    EXPECT_EQ(image->Width(), BigEndian32(data + 16)) << id;  // IHDR width and height
    EXPECT_EQ(image->Height(), BigEndian32(data + 20)) << id;
  }
  EXPECT_GT(found, 0);
}
