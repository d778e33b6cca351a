// The plug-in library's exported entry points (VSTPluginMain and main); only the module target compiles this.
#include "effect/Quillmarrow2.h"
#include "framework/vst2/VstEntry.h"

QM_VST_ENTRY(Quillmarrow2)
