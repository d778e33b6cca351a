// vsthost state save|load: the plug-in's state as a raw chunk or as standard .fxp/.fxb preset files.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vsthost/CommandLine.h"
#include "tools/vsthost/Commands.h"
#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginInstance.h"
#include "tools/vsthost/StateFile.h"

namespace vsthost {

const char* const kStateHelp =
    "usage: vsthost state save PLUGIN FILE [--fxp|--fxb] [--state IN] [--program N|NAME] [--set "
    "NAME=VALUE]...\n"
    "       vsthost state load PLUGIN FILE [--fxp|--fxb]\n"
    "\n"
    "save  writes the plug-in's state, after the optional --state/--program/--set changes, to FILE:\n"
    "        by default its own bank chunk (effGetChunk), byte for byte;\n"
    "        --fxp (or FILE ending in .fxp): a VST 2 program file of the current program;\n"
    "        --fxb (or FILE ending in .fxb): a VST 2 bank file of every program.\n"
    "      Plug-ins that keep their state in chunks get the chunk variants (FPCh/FBCh), others the\n"
    "      parameter variants (FxCk/FxBk), as other hosts write them.\n"
    "load  loads FILE (a chunk, .fxp or .fxb, recognised from its contents) into the plug-in, reports\n"
    "      whether the plug-in accepted it and prints the resulting program and parameters.\n"
    "      --fxp/--fxb insist on that kind of file.\n"
    "\n"
    "'vsthost render --state FILE' takes the same files.\n";

namespace {

// Only text is lowered, so the suffix must be given in lower case; "PRESET.FXP" matches ".fxp".
bool EndsWith(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i])
      return false;
  }
  return true;
}

// Chunk, and any value outside the switch, fall through to "state chunk".
const char* FormatName(StateFormat format) {
  switch (format) {
    case StateFormat::Fxp:
      return "program file (.fxp)";
    case StateFormat::Fxb:
      return "bank file (.fxb)";
    case StateFormat::Chunk:
      break;
  }
  return "state chunk";
}

}  // namespace

int RunState(const std::vector<std::string>& args) {
  // --fxp and --fxb take no value; the plug-in options take one each.
  const CommandLine line(args, "state", {"--fxp", "--fxb"}, kPluginOptions);
  line.ExpectPositional({"save|load", "PLUGIN", "FILE"});
  // These are references into line's positional arguments, which live until RunState returns.
  const std::string& action = line.Positional()[0];
  const std::string& pluginPath = line.Positional()[1];
  const std::string& file = line.Positional()[2];
  if (action != "save" && action != "load") {
    throw UsageError("'vsthost state' expects save or load, got '" + action + "'");
  }
  if (line.Has("--fxp") && line.Has("--fxb")) throw UsageError("give --fxp or --fxb, not both");
  StateFormat format = StateFormat::Chunk;
  // A flag wins over the extension: "bank.fxb --fxp" gives Fxp, because the next line looks at the
  // extension only without --fxp. With no flag, .fxp or .fxb picks the format and anything else
  // stays Chunk.
  if (line.Has("--fxp") || (!line.Has("--fxb") && EndsWith(file, ".fxp"))) format = StateFormat::Fxp;
  if (line.Has("--fxb") || (!line.Has("--fxp") && EndsWith(file, ".fxb"))) format = StateFormat::Fxb;

  if (action == "save") {
    auto plugin = PluginInstance::Load(pluginPath);
    // Options are applied before SaveState, so the file holds the changed state.
    ApplyPluginOptions(*plugin, line);
    const std::vector<uint8_t> bytes = SaveState(*plugin, format);
    WriteFileBytes(file, bytes);
    std::printf("saved %s of '%s' to '%s' (%zu bytes)\n", FormatName(format), plugin->EffectName().c_str(),
                file.c_str(), bytes.size());
    return 0;
  }

  // Load rejects the plug-in options that save accepts.
  if (!line.Values("--state").empty() || line.Value("--program") || !line.Values("--set").empty()) {
    throw UsageError("'vsthost state load' takes no --state, --program or --set");
  }
  // The file is read before the plug-in is loaded, so a missing file fails before any plug-in code
  // runs.
  const std::vector<uint8_t> bytes = ReadFileBytes(file, "state file");
  auto plugin = PluginInstance::Load(pluginPath);
  const StateFormat found = LoadState(*plugin, bytes, file);
  // LoadState tells the format from the bytes. Only an explicit flag makes a mismatch an error, so
  // "x.fxp" holding a bank is not refused for its extension.
  if ((line.Has("--fxp") || line.Has("--fxb")) && found != format) {
    throw HostError("'" + file + "' is a " + FormatName(found) + ", not a " + FormatName(format));
  }
  std::printf("loaded %s '%s' (%zu bytes) into '%s'\n", FormatName(found), file.c_str(), bytes.size(),
              plugin->EffectName().c_str());
  // Prints what the plug-in now reports, showing whether the loaded state took effect.
  std::printf("program %d '%s'\n", plugin->Program(), plugin->ProgramName().c_str());
  for (int i = 0; i < plugin->NumParams(); ++i) {
    std::printf("  %3d  %-24s %s %s\n", i, plugin->ParamName(i).c_str(), plugin->ParamDisplay(i).c_str(),
                plugin->ParamLabel(i).c_str());
  }
  return 0;
}

}  // namespace vsthost
