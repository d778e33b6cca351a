// The exported entry point of the LV2 UI module: one X11 UI, the effect's editor.
#include <lv2/ui/ui.h>

#include "framework/lv2/IPluginLV2UI.h"

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? IPluginLV2UI::Descriptor() : nullptr;
}
