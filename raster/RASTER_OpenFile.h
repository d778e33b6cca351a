#pragma once

#include <cstdio>

/// Opens a file named in UTF-8 for binary reading; null when it cannot be opened. On Windows the name
/// is converted to UTF-16 (invalid UTF-8 or names over 2048 characters fall back to the narrow name).
std::FILE* RASTER_OpenFileForReading(const char* utf8Name);
