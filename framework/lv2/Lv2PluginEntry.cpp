// The exported entry point of the LV2 plug-in module: one plug-in, the effect linked into it.
#include <lv2/core/lv2.h>

#include "framework/lv2/IPluginLV2.h"

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? IPluginLV2::Descriptor() : nullptr;
}
