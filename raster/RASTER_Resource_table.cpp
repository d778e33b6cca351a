// Resource lookup in a table generated at build time (systems without RC resources).
#include <cctype>

#include "raster/RASTER_Resource.h"

namespace {

// Compares two names byte by byte through toupper, ignoring case. The unsigned char cast keeps
// bytes above 127 from reaching toupper as negative values. After the loop the names match only if
// both ended together, so "PN" does not match "PNG".
bool SameTypeName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  }
  return *a == *b;
}

}  // namespace

const void* RASTER_FindResource(RASTER_Module module, int id, const char* type) {
  const auto* table = static_cast<const RASTER_ResourceTable*>(module);
  // A null module or type finds nothing. Otherwise a linear scan returns the first entry whose id
  // and type both match, and that entry's address is the handle.
  if (!table || !type) return nullptr;
  for (size_t i = 0; i < table->count; ++i) {
    const RASTER_ResourceEntry& entry = table->entries[i];
    if (entry.id == id && entry.type && SameTypeName(entry.type, type)) return &entry;
  }
  return nullptr;
}

const unsigned char* RASTER_LoadResource(RASTER_Module, const void* handle) {
  return handle ? static_cast<const RASTER_ResourceEntry*>(handle)->data : nullptr;
}

size_t RASTER_SizeofResource(RASTER_Module, const void* handle) {
  return handle ? static_cast<const RASTER_ResourceEntry*>(handle)->size : 0;
}
