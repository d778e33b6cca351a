// Image decoding from memory, as the editor decodes its images: any input gives a bitmap within the size
// limit or null, without a crash, leak, hang or huge allocation. Built twice: QM_FUZZ_DECODER is
// RASTER_PngFromMemory (fuzz_png) or RASTER_JpegFromMemory (fuzz_jpeg).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzInput.h"
#include "raster/RASTER_ImageLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<RASTER_IBitmap> bitmap(QM_FUZZ_DECODER(data, size));
  if (bitmap && (bitmap->Width() < 1 || bitmap->Height() < 1 ||
                 static_cast<long long>(bitmap->Width()) * bitmap->Height() > RASTER_kMaxImagePixels)) {
    fuzz::Fail("a decoded image has an impossible size");
  }
  return 0;
}
