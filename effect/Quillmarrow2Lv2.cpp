// The effect as the LV2 binding presents it: URIs, creation and the two output meters. Linked into the LV2
// plug-in, its UI and the bundle tool.
#include <new>

#include "effect/Quillmarrow2.h"
#include "framework/lv2/Lv2Effect.h"

namespace {

IPluginVST* CreateQuillmarrow2(audioMasterCallback host) {
  return new (std::nothrow) Quillmarrow2(host);
}

double MeterLevel(const IPluginBase& plugin, int meter) {
  return static_cast<const Quillmarrow2&>(plugin).GetMeterLevel(meter);
}

void ShowMeterLevel(IPluginBase& plugin, int meter, double level) {
  static_cast<Quillmarrow2&>(plugin).SetMeterLevel(meter, level);
}

}  // namespace

const Lv2Effect& QmLv2Effect() {
  static const Lv2Effect effect = {"urn:orvantil:quillmarrow2",
                                   "urn:orvantil:quillmarrow2#ui",
                                   CreateQuillmarrow2,
                                   2,
                                   {"Meter Left", "Meter Right"},
                                   MeterLevel,
                                   ShowMeterLevel};
  return effect;
}
