// vsthost info: everything a host learns about a plug-in, as text or JSON.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vsthost/CommandLine.h"
#include "tools/vsthost/Commands.h"
#include "tools/vsthost/PluginInstance.h"

namespace vsthost {

const char* const kInfoHelp =
    "usage: vsthost info PLUGIN [--json] [--programs] [--state FILE] [--program N|NAME] [--set "
    "NAME=VALUE]...\n"
    "\n"
    "Loads PLUGIN (a VST 2 .so/.dll) and prints its unique id, version, flags, inputs and outputs, latency,\n"
    "every parameter (index, name, normalised value, display text, label) and every program name.\n"
    "\n"
    "  --json              the same as one JSON object\n"
    "  --programs          only the programs, one 'INDEX<TAB>NAME' line each (for scripts)\n"
    "  --state, --program, --set   configure the plug-in first, as 'vsthost render' does\n";

namespace {

// One parameter as read at gather time: value is the normalised float from getParameter, and
// display and label are the plug-in's own text for it.
struct ParamInfo {
  std::string name, label, display;
  float value;
};

// A snapshot of all the values both printers use, so text and JSON output come from the same
// calls, each made once.
struct PluginInfo {
  std::string path, effect, vendor, product;
  int uniqueId, version, vendorVersion, vstVersion, category, flags, inputs, outputs, latency, currentProgram;
  std::vector<ParamInfo> params;
  std::vector<std::string> programs;
};

// Reads the plug-in in a fixed order. ProgramNames may switch through every program and back, so
// the current program is read after it and reports the restored one.
PluginInfo Gather(PluginInstance& plugin) {
  PluginInfo info;
  info.path = plugin.Path();
  info.effect = plugin.EffectName();
  info.vendor = plugin.VendorName();
  info.product = plugin.ProductName();
  info.uniqueId = plugin.UniqueId();
  info.version = plugin.Version();
  info.vendorVersion = plugin.VendorVersion();
  info.vstVersion = plugin.VstVersion();
  info.category = plugin.Category();
  info.flags = plugin.Flags();
  info.inputs = plugin.NumInputs();
  info.outputs = plugin.NumOutputs();
  info.latency = plugin.Latency();
  for (int i = 0; i < plugin.NumParams(); ++i) {
    info.params.push_back(
        {plugin.ParamName(i), plugin.ParamLabel(i), plugin.ParamDisplay(i), plugin.GetParam(i)});
  }
  info.programs = plugin.ProgramNames();
  info.currentProgram = plugin.Program();
  return info;
}

// Names the set bits in table order and gathers every bit the table does not know into one hex
// entry. For example, 17 gives HasEditor and CanReplacing, and 81 (17 plus 64) adds 0x40 at the
// end.
std::vector<std::string> FlagNames(int flags) {
  static const struct {
    int bit;
    const char* name;
  } kFlags[] = {{1, "HasEditor"},
                {2, "HasClip"},
                {4, "HasVu"},
                {8, "CanMono"},
                {16, "CanReplacing"},
                {32, "ProgramChunks"},
                {256, "IsSynth"},
                {512, "NoSoundInStop"},
                {1024, "ExtIsAsync"},
                {2048, "ExtHasBuffer"},
                {4096, "CanDoubleReplacing"}};
  std::vector<std::string> names;
  int known = 0;
  for (const auto& flag : kFlags) {
    known |= flag.bit;
    if (flags & flag.bit) names.push_back(flag.name);
  }
  if (flags & ~known) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%X", static_cast<unsigned>(flags & ~known));
    names.push_back(text);
  }
  return names;
}

// Only the twelve values 0 to 11 have names; any other value, such as 12 or -1, gives other.
const char* CategoryName(int category) {
  static const char* const kNames[] = {"unknown",     "effect",      "synth",   "analysis",
                                       "mastering",   "spacializer", "room fx", "surround fx",
                                       "restoration", "offline",     "shell",   "generator"};
  return category >= 0 && category < 12 ? kNames[category] : "other";
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Writes the JSON by hand. Each array element is preceded by a newline, with a comma from the
// second element on, and the closing bracket gets its own indented line only when the array has
// elements, so empty arrays print as [].
void PrintJson(const PluginInfo& info) {
  std::printf("{\n  \"path\": %s,\n  \"effect\": %s,\n  \"vendor\": %s,\n  \"product\": %s,\n",
              Json(info.path).c_str(), Json(info.effect).c_str(), Json(info.vendor).c_str(),
              Json(info.product).c_str());
  std::printf(
      "  \"uniqueId\": %s,\n  \"uniqueIdNumber\": %d,\n  \"version\": %d,\n  \"vendorVersion\": %d,\n",
      Json(FourCharacters(info.uniqueId)).c_str(), info.uniqueId, info.version, info.vendorVersion);
  std::printf("  \"vstVersion\": %d,\n  \"category\": %s,\n  \"flags\": %d,\n  \"flagNames\": [",
              info.vstVersion, Json(CategoryName(info.category)).c_str(), info.flags);
  const std::vector<std::string> flags = FlagNames(info.flags);
  for (size_t i = 0; i < flags.size(); ++i) std::printf("%s%s", i ? ", " : "", Json(flags[i]).c_str());
  std::printf("],\n  \"inputs\": %d,\n  \"outputs\": %d,\n  \"latency\": %d,\n  \"parameters\": [",
              info.inputs, info.outputs, info.latency);
  for (size_t i = 0; i < info.params.size(); ++i) {
    const ParamInfo& p = info.params[i];
    char value[32] = "null";  // JSON has no NaN or infinity
    // Nine significant digits are enough to carry any float value exactly.
    if (std::isfinite(p.value)) std::snprintf(value, sizeof(value), "%.9g", p.value);
    std::printf("%s\n    {\"index\": %zu, \"name\": %s, \"label\": %s, \"display\": %s, \"value\": %s}",
                i ? "," : "", i, Json(p.name).c_str(), Json(p.label).c_str(), Json(p.display).c_str(), value);
  }
  std::printf("%s],\n  \"currentProgram\": %d,\n  \"programs\": [", info.params.empty() ? "" : "\n  ",
              info.currentProgram);
  for (size_t i = 0; i < info.programs.size(); ++i) {
    std::printf("%s\n    {\"index\": %zu, \"name\": %s}", i ? "," : "", i, Json(info.programs[i]).c_str());
  }
  std::printf("%s]\n}\n", info.programs.empty() ? "" : "\n  ");
}

// Picks the string field through the member pointer and returns the longest value, but never less
// than the header, which is why callers pass 4 for name and 7 for display.
int Width(const std::vector<ParamInfo>& params, std::string ParamInfo::*field, int minimum) {
  size_t width = static_cast<size_t>(minimum);
  for (const ParamInfo& p : params) width = std::max(width, (p.*field).size());
  return static_cast<int>(width);
}

// Field names are padded to one column. The parameter table's name and display columns are as wide
// as their widest entry, so every row lines up under its header.
void PrintText(const PluginInfo& info) {
  std::string flags;
  for (const std::string& name : FlagNames(info.flags)) flags += " " + name;
  std::printf("plug-in      %s\n", info.path.c_str());
  std::printf("effect       %s\n", info.effect.c_str());
  std::printf("vendor       %s\n", info.vendor.c_str());
  std::printf("product      %s\n", info.product.c_str());
  std::printf("unique id    '%s' (0x%08X)\n", FourCharacters(info.uniqueId).c_str(),
              static_cast<unsigned>(info.uniqueId));
  std::printf("version      %d (vendor version %d)\n", info.version, info.vendorVersion);
  std::printf("VST version  %d\n", info.vstVersion);
  std::printf("category     %s (%d)\n", CategoryName(info.category), info.category);
  std::printf("flags        0x%X%s\n", static_cast<unsigned>(info.flags), flags.c_str());
  std::printf("channels     %d in, %d out\n", info.inputs, info.outputs);
  std::printf("latency      %d samples\n", info.latency);
  std::printf("parameters   %zu\n", info.params.size());
  if (!info.params.empty()) {
    const int nameWidth = Width(info.params, &ParamInfo::name, 4);
    const int displayWidth = Width(info.params, &ParamInfo::display, 7);
    std::printf("  %5s  %-*s  %-8s  %-*s  %s\n", "index", nameWidth, "name", "value", displayWidth, "display",
                "label");
    for (size_t i = 0; i < info.params.size(); ++i) {
      const ParamInfo& p = info.params[i];
      // A row longer than the buffer is cut short by snprintf rather than written past it.
      char row[1024];
      std::snprintf(row, sizeof(row), "  %5zu  %-*s  %-8.6f  %-*s  %s", i, nameWidth, p.name.c_str(), p.value,
                    displayWidth, p.display.c_str(), p.label.c_str());
      std::string line = row;
      line.erase(line.find_last_not_of(' ') + 1);  // no trailing blanks when the label is empty
      std::printf("%s\n", line.c_str());
    }
  }
  std::printf("programs     %zu (current %d)\n", info.programs.size(), info.currentProgram);
  for (size_t i = 0; i < info.programs.size(); ++i) std::printf("  %5zu  %s\n", i, info.programs[i].c_str());
}

}  // namespace

// Loads the plug-in and applies the configuring options before any read, so the output shows the
// configured state. --programs takes precedence over --json: it prints only index and name lines
// and returns without gathering anything else.
int RunInfo(const std::vector<std::string>& args) {
  std::set<std::string> valued = kPluginOptions;
  const CommandLine line(args, "info", {"--json", "--programs"}, valued);
  line.ExpectPositional({"PLUGIN"});
  auto plugin = PluginInstance::Load(line.Positional()[0]);
  ApplyPluginOptions(*plugin, line);
  if (line.Has("--programs")) {
    const std::vector<std::string> names = plugin->ProgramNames();
    for (size_t i = 0; i < names.size(); ++i) std::printf("%zu\t%s\n", i, names[i].c_str());
    return 0;
  }
  const PluginInfo info = Gather(*plugin);
  if (line.Has("--json")) {
    PrintJson(info);
  } else {
    PrintText(info);
  }
  return 0;
}

// Only arguments before a bare -- are checked, so a -h after it does not count as a help request.
bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return true;
    if (arg == "--") break;
  }
  return false;
}

}  // namespace vsthost
