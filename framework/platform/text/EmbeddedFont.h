// The monospace font file compiled into the library (DejaVu Sans Mono; its licence permits embedding).
#pragma once

#include <cstddef>

extern const unsigned char kEmbeddedMonoFont[];
extern const size_t kEmbeddedMonoFontSize;
