// Resource lookup through the module's RC resources: ids and type names as RC writes them, the bytes of
// the file that was compiled in, and the documented empty results for anything else.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster/RASTER_Resource.h"

namespace {

// Checks RASTER_FindResource, RASTER_SizeofResource and RASTER_LoadResource against RC resources
// compiled into the test executable, which GetModuleHandleA(nullptr) names. A handle from the find
// call is passed to the size and load calls, and the bytes are compared with the PNG file named at
// build time and with a fixed text. Any other id or type, a null type or an out-of-range id must
// find nothing, and a null handle yields null data and size 0.
RASTER_Module ThisModule() {
  return GetModuleHandleA(nullptr);
}

std::vector<unsigned char> FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ResourceWin32, FindsRcResourcesByIdAndTypeInAnyCase) {
  const std::vector<unsigned char> png = FileBytes(QM_TEST_PNG_FILE);
  ASSERT_FALSE(png.empty());
  // The type name is matched regardless of case: all three spellings must find id 100 and the same
  // bytes.
  for (const char* type : {"PNG", "png", "Png"}) {
    const void* handle = RASTER_FindResource(ThisModule(), 100, type);
    ASSERT_NE(handle, nullptr) << type;
    ASSERT_EQ(RASTER_SizeofResource(ThisModule(), handle), png.size());
    const unsigned char* data = RASTER_LoadResource(ThisModule(), handle);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(data, data + png.size()), png);
  }
  const void* text = RASTER_FindResource(ThisModule(), 7, "BLOB");
  ASSERT_NE(text, nullptr);
  const std::string expected = "resource seven\n";
  ASSERT_EQ(RASTER_SizeofResource(ThisModule(), text), expected.size());
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(RASTER_LoadResource(ThisModule(), text)), expected.size()),
      expected);
}

TEST(ResourceWin32, AnythingElseIsEmpty) {
  struct Case {
    int id;
    const char* type;
  };
  // Unknown id, known id with the other type, null type, id 0, a negative id, and 100 + 65536,
  // whose low 16 bits equal 100.
  for (const Case& c : {Case{101, "PNG"}, Case{100, "BLOB"}, Case{7, "PNG"}, Case{100, nullptr},
                        Case{0, "PNG"}, Case{-100, "PNG"}, Case{100 + 65536, "PNG"}}) {
    EXPECT_EQ(RASTER_FindResource(ThisModule(), c.id, c.type), nullptr)
        << c.id << " " << (c.type ? c.type : "null");
  }
  EXPECT_EQ(RASTER_LoadResource(ThisModule(), nullptr), nullptr);
  EXPECT_EQ(RASTER_SizeofResource(ThisModule(), nullptr), 0u);
}

}  // namespace
