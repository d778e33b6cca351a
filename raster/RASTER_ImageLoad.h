#pragma once

#include "raster/RASTER_Bitmap.h"
#include "raster/RASTER_Resource.h"

// PNG and JPEG decoding into bitmaps (libpng with zlib, libjpeg). Colours are stored as decoded, not
// premultiplied; images without alpha get alpha 255; grey and palette images expand to full colour.
//
// Destination rule (all four loaders): a given `dest` is resized to the image and must then report
// exactly the image's size, otherwise decoding is abandoned and null returned; on success `dest` is the
// result. Without `dest` a new RASTER_MemBitmap is returned and the caller owns it.
// Any failure (missing resource, bad data, decoder error, an image of more than
// RASTER_kMaxImagePixels) returns null, releases everything and prints nothing.

/// Images larger than this are refused instead of allocating gigabytes for a corrupt header.
constexpr long long RASTER_kMaxImagePixels = 1LL << 25;

/// Decodes resource `id` of type "PNG" of the module.
RASTER_IBitmap* RASTER_PngFromResource(RASTER_Module module, int id, RASTER_IBitmap* dest = nullptr);
/// Decodes resource `id` of type "JPG" of the module. Truncated data ends the image rather than failing.
RASTER_IBitmap* RASTER_JpegFromResource(RASTER_Module module, int id, RASTER_IBitmap* dest = nullptr);
/// Decodes a PNG file; the name is UTF-8.
RASTER_IBitmap* RASTER_PngFromFile(const char* fileName, RASTER_IBitmap* dest = nullptr);
/// Decodes a JPEG file; the name is UTF-8.
RASTER_IBitmap* RASTER_JpegFromFile(const char* fileName, RASTER_IBitmap* dest = nullptr);

/// Decoders from memory, used by the resource loaders (and by tests).
RASTER_IBitmap* RASTER_PngFromMemory(const unsigned char* data, size_t size, RASTER_IBitmap* dest = nullptr);
RASTER_IBitmap* RASTER_JpegFromMemory(const unsigned char* data, size_t size, RASTER_IBitmap* dest = nullptr);

/// Process-wide list of file loaders. The PNG loader ("PNG files (*.PNG)") and the JPEG loader
/// ("JPEG files (*.JPG;*.JPEG;*.JFIF)") are in it from the start. With checkExtension a loader first
/// requires its own file-name suffix (compared without regard to case) and returns null otherwise.
struct RASTER_FileLoader {
  RASTER_IBitmap* (*load)(const char* fileName, bool checkExtension, RASTER_IBitmap* dest);
  const char* (*description)();
  RASTER_FileLoader* next;
};

/// First entry of the registry.
RASTER_FileLoader* RASTER_FirstFileLoader();
/// Links an entry (owned by the caller, alive for the process) at the front of the registry.
void RASTER_RegisterFileLoader(RASTER_FileLoader* loader);
