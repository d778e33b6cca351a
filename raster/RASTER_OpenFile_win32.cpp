/*
 * Opens a UTF-8 named file for binary reading with _wfopen after converting the name to UTF-16. If
 * conversion fails (invalid UTF-8, or more than 2048 units) or _wfopen fails, it tries narrow
 * fopen with the same bytes.
 */
#include <windows.h>

#include <cwchar>

#include "raster/RASTER_OpenFile.h"

std::FILE* RASTER_OpenFileForReading(const char* utf8Name) {
  if (!utf8Name) return nullptr;
  wchar_t wide[2049];
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Name, -1, wide, 2049);
  if (length > 0) {
    if (std::FILE* file = _wfopen(wide, L"rb")) return file;
  }
  return std::fopen(utf8Name, "rb");
}
