// Build-time tool: writes the LV2 bundle's Turtle files for the effect linked into it.
//   lv2-bundle-ttl FOLDER DSP_BINARY UI_BINARY
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/lv2/Lv2TtlWriter.h"
#include "framework/vst2/IPluginVST.h"

namespace {
// A host callback with no host behind it. It answers 2400 when the version of the host is asked
// for and 0 to every other request, which is enough to create the effect outside any host.
VstIntPtr VSTCALLBACK NoHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}
}  // namespace

// The exit status is 0 after writing or after printing help, 2 on a wrong argument count, and 1
// when the effect cannot be created or a file cannot be written.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts(
        "usage: lv2-bundle-ttl FOLDER DSP_BINARY UI_BINARY\n"
        "Writes manifest.ttl, the plug-in's .ttl and presets.ttl into FOLDER.");
    return 0;
  }
  if (argc != 4) {
    std::fputs("usage: lv2-bundle-ttl FOLDER DSP_BINARY UI_BINARY (see --help)\n", stderr);
    return 2;
  }
  const Lv2Effect& effect = QmLv2Effect();
  std::unique_ptr<IPluginVST> plugin(effect.create(NoHost));
  if (!plugin) {
    std::fputs("lv2-bundle-ttl: the effect could not be created\n", stderr);
    return 1;
  }
  plugin->EnsureOnePreset();
  std::string error;
  if (!WriteLv2Bundle(effect, *plugin, {argv[1], argv[2], argv[3]}, &error)) {
    std::fprintf(stderr, "lv2-bundle-ttl: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
