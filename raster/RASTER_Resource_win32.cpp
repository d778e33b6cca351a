// Resource lookup in the module's RC resources (Windows): the module is an HMODULE, the handle an HRSRC.
// Resource type names compare without regard to case, as the generated table does elsewhere.
#include <windows.h>

#include "raster/RASTER_Resource.h"

namespace {

HMODULE AsModule(RASTER_Module module) {
  return static_cast<HMODULE>(const_cast<void*>(module));
}
HRSRC AsResource(const void* handle) {
  return static_cast<HRSRC>(const_cast<void*>(handle));
}

}  // namespace

const void* RASTER_FindResource(RASTER_Module module, int id, const char* type) {
  if (!type || id <= 0 || id > 0xFFFF) return nullptr;  // integer ids are 1 ... 65535
  return FindResourceA(AsModule(module), MAKEINTRESOURCEA(id), type);
}

const unsigned char* RASTER_LoadResource(RASTER_Module module, const void* handle) {
  if (!handle) return nullptr;
  HGLOBAL loaded = LoadResource(AsModule(module), AsResource(handle));
  return loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
}

size_t RASTER_SizeofResource(RASTER_Module module, const void* handle) {
  return handle ? SizeofResource(AsModule(module), AsResource(handle)) : 0;
}
