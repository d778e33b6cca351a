#pragma once

#include <cstddef>

// Module resources: binary blobs compiled into a module and found by numeric id and type name (the
// editor's images are type "PNG", ids 100 ... 114). Lookup is the same three calls on every platform:
//   handle = RASTER_FindResource(module, id, "PNG");     null when there is no such resource
//   data   = RASTER_LoadResource(module, handle);        the bytes, mapped with the module
//   size   = RASTER_SizeofResource(module, handle);
// Nothing needs releasing: the bytes live as long as the module.
// On Windows `module` is the module's HMODULE and the blobs are RC resources. Elsewhere it points to a
// RASTER_ResourceTable generated at build time (cmake/EmbedResources.cmake) from the same list of ids,
// types and files. Either way qm_embed_resources() generates a function that returns the module.

/// Opaque module handle: an HMODULE on Windows, a const RASTER_ResourceTable* elsewhere.
using RASTER_Module = const void*;

struct RASTER_ResourceEntry {
  int id;
  const char* type;  // compared without regard to case, as Windows does
  const unsigned char* data;
  size_t size;
};

struct RASTER_ResourceTable {
  const RASTER_ResourceEntry* entries;
  size_t count;
};

/// Handle of resource `id` of the given type, or null.
const void* RASTER_FindResource(RASTER_Module module, int id, const char* type);
/// The resource's bytes, or null.
const unsigned char* RASTER_LoadResource(RASTER_Module module, const void* handle);
/// The resource's size in bytes (0 for a null handle).
size_t RASTER_SizeofResource(RASTER_Module module, const void* handle);
