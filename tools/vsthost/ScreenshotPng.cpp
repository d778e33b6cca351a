// Screenshots of editor windows as PNG files, written with libpng.
#include <png.h>

#include <cstdio>
#include <vector>

#include "tools/vsthost/EditorWindow.h"
#include "tools/vsthost/HostError.h"

namespace vsthost {
namespace {

// libpng reports errors through longjmp; this keeps the file closed on every path.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

}  // namespace

void WriteScreenshotPng(const std::string& path, const uint32_t* pixels, int width, int height, int rowSpan) {
  if (!pixels || width <= 0 || height <= 0 || rowSpan < width) {
    throw HostError("cannot write screenshot '" + path + "': empty image");
  }
  // Rows as R, G, B bytes, prepared before libpng starts so no C++ object lives across its longjmp.
  std::vector<png_byte> rgb(size_t(width) * size_t(height) * 3);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    png_byte* out = &rgb[size_t(y) * size_t(width) * 3];
    rows[size_t(y)] = out;
    const uint32_t* in = pixels + size_t(y) * size_t(rowSpan);
    for (int x = 0; x < width; ++x) {
      out[3 * x] = png_byte(in[x] >> 16);
      out[3 * x + 1] = png_byte(in[x] >> 8);
      out[3 * x + 2] = png_byte(in[x]);
    }
  }

  FileCloser file{std::fopen(path.c_str(), "wb")};
  if (!file.file) throw HostError("cannot write screenshot '" + path + "'");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool written = false;  // read after a longjmp
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file.file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!written || std::fflush(file.file) != 0) throw HostError("cannot write screenshot '" + path + "'");
}

}  // namespace vsthost
