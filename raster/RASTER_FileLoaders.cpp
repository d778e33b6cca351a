// The file-loader registry with its two built-in entries.
#include <cctype>
#include <cstring>

#include "raster/RASTER_ImageLoad.h"

namespace {

/// The name's suffix from its last '.', '/' or '\\', compared without regard to case.
bool HasSuffix(const char* fileName, const char* const* accepted) {
  // suffix ends up at the last '.', '/' or '\\', so for "dir.v2/file" it is "/file" and matches
  // nothing; a name with no separator at all is refused.
  const char* suffix = nullptr;
  for (const char* p = fileName; *p; ++p) {
    if (*p == '.' || *p == '/' || *p == '\\') suffix = p;
  }
  if (!suffix) return false;
  for (; *accepted; ++accepted) {
    const char* a = *accepted;
    const char* s = suffix;
    while (*a && *s && std::tolower(static_cast<unsigned char>(*s)) == *a) ++a, ++s;
    // Both strings must end together, so ".pngx" or ".pn" do not pass for ".png".
    if (!*a && !*s) return true;
  }
  return false;
}

RASTER_IBitmap* LoadPng(const char* fileName, bool checkExtension, RASTER_IBitmap* dest) {
  static const char* const kSuffixes[] = {".png", nullptr};
  // A null name returns null before any check; without checkExtension every name goes straight to
  // the decoder, which then decides.
  if (!fileName || (checkExtension && !HasSuffix(fileName, kSuffixes))) return nullptr;
  return RASTER_PngFromFile(fileName, dest);
}

RASTER_IBitmap* LoadJpeg(const char* fileName, bool checkExtension, RASTER_IBitmap* dest) {
  static const char* const kSuffixes[] = {".jpg", ".jpeg", ".jfif", nullptr};
  if (!fileName || (checkExtension && !HasSuffix(fileName, kSuffixes))) return nullptr;
  return RASTER_JpegFromFile(fileName, dest);
}

const char* DescribePng() {
  return "PNG files (*.PNG)";
}
const char* DescribeJpeg() {
  return "JPEG files (*.JPG;*.JPEG;*.JFIF)";
}

// Linked statically, so the built-in entries exist before any code runs.
RASTER_FileLoader jpegLoader{LoadJpeg, DescribeJpeg, nullptr};
// The list starts as PNG followed by JPEG, so a walk from RASTER_FirstFileLoader tries PNG first.
RASTER_FileLoader pngLoader{LoadPng, DescribePng, &jpegLoader};
RASTER_FileLoader* firstLoader = &pngLoader;

}  // namespace

RASTER_FileLoader* RASTER_FirstFileLoader() {
  return firstLoader;
}

void RASTER_RegisterFileLoader(RASTER_FileLoader* loader) {
  if (!loader) return;
  // The entry's next is overwritten with the old head, so the most recently registered loader is
  // tried first.
  loader->next = firstLoader;
  firstLoader = loader;
}
