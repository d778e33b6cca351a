// The editor's images as compiled into the plug-in: every image, at every zoom, is there
// and decodes to the size the panel's controls read their frames from.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "effect/editor/PanelLayout.h"
#include "framework/graphics/IGraphicsTypes.h"
#include "img/ImageResources.h"
#include "raster/RASTER_ImageLoad.h"

namespace {

struct ExpectedImage {
  int id;
  std::string file;  // as in the resource list: without the folder
  int width, height;
};

std::string BaseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Every image the library carries, at every zoom: the images the editor shows and the two it carries unused.
// At a zoom, each frame of a framed image is a whole number of pixels high.
std::vector<ExpectedImage> ImagesTheLibraryCarries() {
  std::vector<ExpectedImage> images;
  for (int i = 0; i < kNumPanelImages; ++i) {
    const PanelImage& image = kPanelImages[i];
    for (int percent : kPanelScales) {
      const int height =
          percent == 100 ? image.height : image.frames * ScaledLength(image.height / image.frames, percent);
      images.push_back({PanelImageId(image, percent), BaseName(PanelImageFile(image, percent)),
                        ScaledLength(image.width, percent), height});
    }
  }
  return images;
}

TEST(RASTER_EditorImages, EveryImageIsThereAtEveryZoomAndDecodesToItsSize) {
  const RASTER_Module module = QM_ImageResources();
  const std::vector<ExpectedImage> images = ImagesTheLibraryCarries();
  ASSERT_FALSE(images.empty());
  for (const ExpectedImage& expected : images) {
    SCOPED_TRACE(expected.file + " (resource " + std::to_string(expected.id) + ")");
    if (!RASTER_FindResource(module, expected.id, "PNG")) {
      ADD_FAILURE() << expected.file << " is not compiled in";
      continue;
    }
    std::unique_ptr<RASTER_IBitmap> image(RASTER_PngFromResource(module, expected.id, nullptr));
    if (!image) {
      ADD_FAILURE() << expected.file << " does not decode";
      continue;
    }
    EXPECT_EQ(image->Width(), expected.width) << expected.file;
    EXPECT_EQ(image->Height(), expected.height) << expected.file;
  }
}

// The resource list names exactly these images, each under its own id: a stray, renumbered or missing line
// fails naming the file.
TEST(RASTER_EditorImages, ResourceListNamesExactlyTheseImages) {
  std::set<std::pair<int, std::string>> expected;
  for (const ExpectedImage& image : ImagesTheLibraryCarries()) expected.insert({image.id, image.file});

  std::ifstream list(QM_IMAGE_RESOURCE_LIST);
  ASSERT_TRUE(list) << QM_IMAGE_RESOURCE_LIST;
  std::set<std::pair<int, std::string>> listed;
  for (std::string line; std::getline(list, line);) {
    std::istringstream fields(line);
    int id = 0;
    std::string type, file;
    if (!(fields >> id >> type >> file)) continue;
    EXPECT_EQ(type, "PNG") << file;
    EXPECT_TRUE(expected.count({id, file}))
        << file << " listed as " << id << " but not one of the editor's images";
    listed.insert({id, file});
  }
  for (const auto& image : expected) {
    EXPECT_TRUE(listed.count(image)) << image.second << " (" << image.first << ") missing from the list";
  }
}

}  // namespace
