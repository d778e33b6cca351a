// libpng input from memory: the reader behind RASTER_PngFromMemory, on its own so that it can be tested.
#pragma once

#include <png.h>

#include <cstddef>

namespace raster_detail {

/// Next unread byte of the compressed data and the count left.
struct PngMemoryReader {
  const unsigned char* next;
  size_t left;
};

/// libpng read function over the PngMemoryReader given as libpng's io pointer. A request for more bytes
/// than are left is a libpng error (it does not return): a chunk may declare up to 2 GB, and libpng skips
/// over chunks it does not keep by reading them, so feeding it anything past the end would keep it busy for
/// seconds before the data is found broken.
void ReadPngFromMemory(png_structp png, png_bytep out, png_size_t length);

}  // namespace raster_detail
