// vsthost's preset file reader (.fxp and .fxb in all four kinds, or a raw chunk) on hostile files, loading
// into the built plug-in. A file the reader refuses must leave the plug-in as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginInstance.h"
#include "tools/vsthost/StateFile.h"

namespace {
std::unique_ptr<vsthost::PluginInstance> gPlugin;
std::vector<uint8_t> gStartState;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  try {
    gPlugin = vsthost::PluginInstance::Load(QM_FUZZ_PLUGIN_PATH);
  } catch (const vsthost::HostError& error) {
    std::fprintf(stderr, "fuzz: %s\n", error.what());
    std::exit(1);
  }
  gStartState = gPlugin->GetChunk(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vsthost::PluginInstance& plugin = *gPlugin;
  // Every input starts from the same sound and program.
  plugin.SetProgram(0);
  if (!plugin.SetChunk(true, gStartState)) fuzz::Fail("the plug-in refused its own chunk");
  const std::vector<uint8_t> before = plugin.GetChunk(false);
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    vsthost::LoadState(plugin, bytes, "fuzzed preset");
  } catch (const vsthost::HostError&) {
    if (plugin.GetChunk(false) != before || plugin.Program() != 0)
      fuzz::Fail("a refused file changed the state");
  }
  return 0;
}
