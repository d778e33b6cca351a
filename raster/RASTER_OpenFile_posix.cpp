#include "raster/RASTER_OpenFile.h"

// File names are UTF-8 bytes already.
std::FILE* RASTER_OpenFileForReading(const char* utf8Name) {
  return utf8Name ? std::fopen(utf8Name, "rb") : nullptr;
}
