/*
 * Builds PNG and JPEG files in memory from raw samples, so the decoding tests can give the
 * decoders pixels they already know. A PngSpec carries the header fields, the packed rows and an
 * optional palette, tRNS data and interlacing. MakePng fills in the required part, and EncodePng
 * hands the whole spec to libpng, whose output arrives through AppendToVector in a byte vector.
 * EncodeJpeg writes through libjpeg's memory destination and copies the result into a vector
 * before it frees libjpeg's buffer.
 */
#pragma once

// Encoders that make the decoding tests' images (libpng and libjpeg writing into memory).

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace raster_test {

using Bytes = std::vector<unsigned char>;

// The rows must form height rows of equal length, because EncodePng finds the row length by
// dividing rows.size() by height.
struct PngSpec {
  int width, height, colourType, bitDepth;
  Bytes rows;  // raw PNG row bytes (packed low depths, big-endian 16-bit), no filter byte
  std::vector<png_color> palette;
  // When both this and transparentColour are set, EncodePng writes only this per-entry list.
  Bytes transparency;                // tRNS for palettes: alpha per entry
  png_color_16 transparentColour{};  // tRNS for grey and RGB
  bool hasTransparentColour = false;
  bool interlaced = false;
};

inline PngSpec MakePng(int width, int height, int colourType, int bitDepth, Bytes rows) {
  PngSpec spec;
  spec.width = width, spec.height = height, spec.colourType = colourType, spec.bitDepth = bitDepth;
  spec.rows = std::move(rows);
  return spec;
}

// libpng write callback: the io pointer is the Bytes passed to png_set_write_fn, and each block is
// appended in the order libpng writes it.
inline void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline Bytes EncodePng(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Any libpng error jumps back here and the encoder returns an empty vector, which the tests
  // assert against.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
  if (!spec.transparency.empty()) {
    png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
  } else if (spec.hasTransparentColour) {
    png_set_tRNS(png, info, nullptr, 0, &spec.transparentColour);
  }
  png_write_info(png, info);
  const size_t rowBytes = spec.rows.size() / size_t(spec.height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < spec.height; ++y)
    rows.push_back(const_cast<png_bytep>(spec.rows.data() + y * rowBytes));
  if (spec.interlaced) png_set_interlace_handling(png);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

/// JPEG of interleaved samples (components 1, 3 or 4 with the matching colour space).
inline Bytes EncodeJpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes& samples,
                        int quality = 100) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates buffer with malloc and sets size when compression finishes, hence the copy
  // and std::free below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // jpeg_set_defaults reads in_color_space, so the colour space has to be set first.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace raster_test
