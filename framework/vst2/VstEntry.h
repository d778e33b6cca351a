// Defines the exported entry points of a VST 2 plug-in library for one effect class:
// VSTPluginMain, and main for hosts older than VST 2.4. Use once, in the effect's source:
//   QM_VST_ENTRY(Quillmarrow2)
#pragma once

#include <new>

#include "framework/vst2/IPluginVST.h"

#if defined(_WIN32)
#define QM_VST_EXPORT __declspec(dllexport)
// dllexport on the asm-labelled alias makes the linker look for "__main"; main is exported by its plain
// name through the module definition file qm_add_vst_plugin writes.
#define QM_VST_ALIAS_EXPORT
#if defined(_WIN64)
#define QM_VST_MAIN_SYMBOL "main"
#else
#define QM_VST_MAIN_SYMBOL "_main"  // C names carry a leading underscore on 32-bit Windows
#endif
#else
#define QM_VST_EXPORT __attribute__((visibility("default")))
#define QM_VST_ALIAS_EXPORT QM_VST_EXPORT
#define QM_VST_MAIN_SYMBOL "main"
#endif

// A C++ function cannot be called main with this signature, so the alias gets the symbol name directly.
#define QM_VST_ENTRY(EffectClass)                                                                       \
  static IPluginVST* QmCreateEffect(audioMasterCallback host) {                                         \
    return new (std::nothrow) EffectClass(host);                                                        \
  }                                                                                                     \
  extern "C" QM_VST_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host) {               \
    return IPluginVST::CreateInstance(host, QmCreateEffect);                                            \
  }                                                                                                     \
  extern "C" QM_VST_ALIAS_EXPORT AEffect* VSTCALLBACK QmVstMainAlias(audioMasterCallback host) __asm__( \
      QM_VST_MAIN_SYMBOL);                                                                              \
  extern "C" AEffect* VSTCALLBACK QmVstMainAlias(audioMasterCallback host) {                            \
    return VSTPluginMain(host);                                                                         \
  }
