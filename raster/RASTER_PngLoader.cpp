// PNG decoding with libpng: input from memory or a file, output transformed to four bytes per pixel.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "raster/RASTER_ImageLoad.h"
#include "raster/RASTER_OpenFile.h"
#include "raster/RASTER_PixelOps.h"
#include "raster/RASTER_PngMemoryReader.h"

using namespace raster_detail;

void raster_detail::ReadPngFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
  if (length > reader->left) png_error(png, "read past the end of the data");
  std::memcpy(out, reader->next, length);
  reader->next += length;
  reader->left -= length;
}

namespace {

// Failures are results, not messages: warnings are dropped and errors return to the recovery point.
void SilentWarning(png_structp, png_const_charp) {}
void ErrorToRecoveryPoint(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

/// Everything a decode owns, kept outside the frame that calls setjmp so that it is still valid (and
/// can be released) after libpng jumps back on an error.
struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  RASTER_IBitmap* dest = nullptr;     // given by the caller
  RASTER_IBitmap* created = nullptr;  // made here, deleted on failure
  png_bytep* rows = nullptr;
  RASTER_IBitmap* result = nullptr;
};

/// Output transformations: palette, low-depth grey and transparency chunks expand; 16 bits keep their
/// high byte; grey becomes RGB; then either the alpha moves in front or an opaque filler goes there,
/// so every colour type arrives as A, R, G, B bytes.
void ChooseTransformations(png_structp png, png_infop info, int bitDepth, int colourType) {
  bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  const bool grey = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (grey && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    hasAlpha = true;
  }
  if (bitDepth == 16) png_set_strip_16(png);
  if (bitDepth < 8) png_set_packing(png);
  if (grey) png_set_gray_to_rgb(png);
  if (hasAlpha)
    png_set_swap_alpha(png);
  else
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

bool Decode(PngJob* job) {
  if (setjmp(png_jmpbuf(job->png))) return false;
  // Only the image and its transparency matter here. Every other ancillary chunk (texts, profiles, Exif)
  // is skipped unread: libpng would allocate whatever length such a chunk declares, up to 2 GB.
  png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(job->png, job->info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(job->png, job->info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  if (width == 0 || height == 0 || (long long)width * height > RASTER_kMaxImagePixels) return false;
  ChooseTransformations(job->png, job->info, bitDepth, colourType);
  if (png_get_rowbytes(job->png, job->info) != size_t(width) * 4) return false;

  const int w = int(width), h = int(height);
  RASTER_IBitmap* bitmap = job->dest;
  if (bitmap) {
    bitmap->SetSize(w, h);
  } else {
    bitmap = job->created = new (std::nothrow) RASTER_MemBitmap(w, h);
  }
  Surface target;
  if (!MakeSurface(bitmap, &target) || target.width != w || target.height != h) return false;

  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(h)));
  if (!job->rows) return false;
  for (int y = 0; y < h; ++y) job->rows[y] = reinterpret_cast<png_bytep>(target.Row(y));
  png_read_image(job->png, job->rows);

  for (int y = 0; y < h; ++y) {
    uint32_t* row = target.Row(y);
    const unsigned char* bytes = job->rows[y];
    for (int x = 0; x < w; ++x, bytes += 4) {
      row[x] = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    }
  }
  job->result = bitmap;
  return true;
}

/// Creates the decoder, lets `attachInput` connect it to the data, decodes and releases everything.
template <class AttachInput>
RASTER_IBitmap* DecodeWith(RASTER_IBitmap* dest, AttachInput attachInput) {
  PngJob job;
  job.dest = dest;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorToRecoveryPoint, SilentWarning);
  if (!job.png) return nullptr;
  job.info = png_create_info_struct(job.png);
  bool ok = false;
  if (job.info) {
    attachInput(job.png);
    ok = Decode(&job);
  }
  png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
  std::free(job.rows);
  if (!ok) {
    delete job.created;
    return nullptr;
  }
  return job.result;
}

}  // namespace

RASTER_IBitmap* RASTER_PngFromMemory(const unsigned char* data, size_t size, RASTER_IBitmap* dest) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
  PngMemoryReader reader{data, size};
  return DecodeWith(dest, [&](png_structp png) { png_set_read_fn(png, &reader, ReadPngFromMemory); });
}

RASTER_IBitmap* RASTER_PngFromResource(RASTER_Module module, int id, RASTER_IBitmap* dest) {
  const void* handle = RASTER_FindResource(module, id, "PNG");
  if (!handle) return nullptr;
  const size_t size = RASTER_SizeofResource(module, handle);
  if (size < 8) return nullptr;
  return RASTER_PngFromMemory(RASTER_LoadResource(module, handle), size, dest);
}

RASTER_IBitmap* RASTER_PngFromFile(const char* fileName, RASTER_IBitmap* dest) {
  std::FILE* file = RASTER_OpenFileForReading(fileName);
  if (!file) return nullptr;
  RASTER_IBitmap* result = DecodeWith(dest, [&](png_structp png) { png_init_io(png, file); });
  std::fclose(file);
  return result;
}
