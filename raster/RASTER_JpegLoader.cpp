// JPEG decoding with libjpeg: input from memory or a file, one scanline at a time into the bitmap.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "raster/RASTER_ImageLoad.h"
#include "raster/RASTER_OpenFile.h"
#include "raster/RASTER_PixelOps.h"

using namespace raster_detail;

namespace {

struct ErrorManager {
  // pub stays the first member because ErrorExit casts the err pointer, which points at pub, back
  // to the whole ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf recovery;
};

// Warnings and messages are suppressed entirely; a fatal error returns to the recovery point.
void ErrorExit(j_common_ptr cinfo) {
  // libjpeg requires error_exit not to return; the jump lands at the setjmp in Decode, which then
  // returns false.
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->recovery, 1);
}
void OutputMessage(j_common_ptr) {}
void EmitMessage(j_common_ptr, int) {}
void ResetErrorManager(j_common_ptr cinfo) {
  cinfo->err->num_warnings = 0;
  cinfo->err->msg_code = 0;
}

const JOCTET kEndOfImage[2] = {0xFF, 0xD9};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}
/// The data has run out: hand over an end-of-image marker so that truncated data ends the image.
boolean FillWithEndOfImage(j_decompress_ptr cinfo) {
  // Each time the buffer runs dry it is pointed at the same two static bytes again, so repeated
  // requests keep ending the image.
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}
void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  // The skip is limited to what is left, e.g. count 100 with 30 bytes buffered skips 30; the next
  // read then gets the end-of-image bytes.
  const size_t n = size_t(count) < cinfo->src->bytes_in_buffer ? size_t(count) : cinfo->src->bytes_in_buffer;
  cinfo->src->next_input_byte += n;
  cinfo->src->bytes_in_buffer -= n;
}

/// Everything a decode owns, kept outside the frame that calls setjmp (see the PNG loader).
struct JpegJob {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  // Records whether jpeg_create_decompress ran, so cleanup destroys the struct only when it
  // exists, even after a jump out of Decode.
  bool created = false;
  RASTER_IBitmap* dest = nullptr;
  RASTER_IBitmap* createdBitmap = nullptr;
  RASTER_IBitmap* result = nullptr;
};

template <class AttachInput>
bool Decode(JpegJob* job, AttachInput& attachInput) {
  jpeg_decompress_struct* cinfo = &job->cinfo;
  // setjmp returns 0 on the first pass; after a fatal libjpeg error it returns 1 and the decode
  // fails. Anything that must be cleaned up is stored in job, not in locals.
  if (setjmp(job->errors.recovery)) return false;
  jpeg_create_decompress(cinfo);
  job->created = true;
  attachInput(cinfo);
  jpeg_read_header(cinfo, TRUE);
  // Checked after the header and before any pixel allocation: 8000 x 8000 = 64,000,000 exceeds
  // 2^25 = 33,554,432 and is refused.
  if ((long long)cinfo->image_width * cinfo->image_height > RASTER_kMaxImagePixels) return false;
  jpeg_start_decompress(cinfo);

  const int w = int(cinfo->output_width), h = int(cinfo->output_height);
  const int components = cinfo->output_components;
  // One row of samples from libjpeg's image pool; libjpeg frees it, not this code.
  JSAMPARRAY buffer = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                  JDIMENSION(w * components), 1);
  RASTER_IBitmap* bitmap = job->dest;
  if (bitmap) {
    bitmap->SetSize(w, h);
  } else {
    // Stored in job at once so that every later failure, including a jump from libjpeg, deletes
    // the new bitmap.
    bitmap = job->createdBitmap = new (std::nothrow) RASTER_MemBitmap(w, h);
  }
  Surface target;
  // A caller's dest that does not report exactly the decoded size after SetSize abandons the
  // decode.
  if (!MakeSurface(bitmap, &target) || target.width != w || target.height != h) return false;

  for (int y = 0; y < h; ++y) {
    jpeg_read_scanlines(cinfo, buffer, 1);
    uint32_t* row = target.Row(y);
    const JSAMPLE* s = buffer[0];
    if (components == 3) {
      for (int x = 0; x < w; ++x, s += 3)
        row[x] = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    } else if (components == 1) {
      // Multiplying by 0x010101 copies the grey value into all three colour bytes, e.g. 0x80
      // becomes 0xFF808080.
      for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | uint32_t(s[x]) * 0x010101u;
    } else {
      // Other component counts, such as four-channel images, give transparent black rows.
      std::memset(row, 0, size_t(w) * 4);
    }
  }
  jpeg_finish_decompress(cinfo);
  job->result = bitmap;
  return true;
}

template <class AttachInput>
RASTER_IBitmap* DecodeWith(RASTER_IBitmap* dest, AttachInput attachInput) {
  // The job lives on the heap so that its state is outside the frame that setjmp saves.
  JpegJob* job = new (std::nothrow) JpegJob();
  if (!job) return nullptr;
  job->dest = dest;
  job->cinfo.err = jpeg_std_error(&job->errors.pub);
  job->errors.pub.error_exit = ErrorExit;
  job->errors.pub.output_message = OutputMessage;
  job->errors.pub.emit_message = EmitMessage;
  job->errors.pub.reset_error_mgr = ResetErrorManager;
  const bool ok = Decode(job, attachInput);
  // On failure only a bitmap created here is deleted; a dest passed in by the caller is left to
  // the caller.
  if (job->created) jpeg_destroy_decompress(&job->cinfo);
  RASTER_IBitmap* result = ok ? job->result : nullptr;
  if (!ok) delete job->createdBitmap;
  delete job;
  return result;
}

}  // namespace

RASTER_IBitmap* RASTER_JpegFromMemory(const unsigned char* data, size_t size, RASTER_IBitmap* dest) {
  // Null data or fewer than 8 bytes is refused before libjpeg is set up.
  if (!data || size < 8) return nullptr;
  return DecodeWith(dest, [data, size](j_decompress_ptr cinfo) {
    // Allocated from libjpeg's permanent pool, so it lives as long as cinfo and is released by
    // jpeg_destroy_decompress.
    auto* source = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    source->init_source = InitSource;
    source->fill_input_buffer = FillWithEndOfImage;
    source->skip_input_data = SkipInput;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = TermSource;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
    cinfo->src = source;
  });
}

RASTER_IBitmap* RASTER_JpegFromResource(RASTER_Module module, int id, RASTER_IBitmap* dest) {
  const void* handle = RASTER_FindResource(module, id, "JPG");
  if (!handle) return nullptr;
  const size_t size = RASTER_SizeofResource(module, handle);
  if (size < 8) return nullptr;
  return RASTER_JpegFromMemory(RASTER_LoadResource(module, handle), size, dest);
}

RASTER_IBitmap* RASTER_JpegFromFile(const char* fileName, RASTER_IBitmap* dest) {
  std::FILE* file = RASTER_OpenFileForReading(fileName);
  if (!file) return nullptr;
  RASTER_IBitmap* result = DecodeWith(dest, [file](j_decompress_ptr cinfo) { jpeg_stdio_src(cinfo, file); });
  // The file is closed only after DecodeWith returns, because jpeg_stdio_src reads from it during
  // the decode; it is closed whether decoding succeeded or not.
  std::fclose(file);
  return result;
}
