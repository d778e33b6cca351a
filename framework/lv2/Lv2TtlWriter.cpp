/*
 * Builds the three Turtle texts of an LV2 bundle as strings from one plug-in instance, then writes
 * them into the bundle folder. WriteLv2Bundle first derives unique port symbols from the parameter
 * names. It then builds the manifest, the plug-in description with its ports in Lv2PortLayout
 * order, and the presets, which load each program into the plug-in in turn. The order matters
 * because the description takes its port defaults from the parameters' current values, before any
 * program is loaded. Nothing is written until all three texts exist, and writing stops at the
 * first file that fails.
 */
#include "framework/lv2/Lv2TtlWriter.h"

#include <serd/serd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "framework/plugin/IPluginBase.h"

namespace {

// Shared by all three files. rdf: is not in it: only the plug-in file adds that prefix, because
// its scale points use rdf:value.
const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

/// A Turtle string literal.
std::string Quoted(const std::string& text) {
  // Only double quotes and backslashes get a backslash in front of them, so a"b becomes "a\"b".
  // Every other character is copied unchanged.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

/// Numbers as Turtle decimals that read back as the same float (ports are single precision).
std::string Number(double value) {
  char text[64];
  // The value is rounded to float first, so the text matches what a single-precision port holds.
  // Nine significant digits read back as the same float: 0.1 prints as 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(static_cast<float>(value)));
  std::string s = text;
  // %g drops the point for whole values ("5"), which Turtle reads as an integer, so ".0" is
  // appended to give "5.0". Exponent forms such as "1e+10" already read as doubles and are left as
  // they are.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

/// The units vocabulary term for a unit label, or "" when it has none.
std::string UnitFor(const char* label) {
  static const struct {
    const char* label;
    const char* unit;
  } kUnits[] = {{"dB", "units:db"}, {"Hz", "units:hz"}, {"kHz", "units:khz"}, {"ms", "units:ms"},
                {"s", "units:s"},   {"%", "units:pc"},  {"ct", "units:cent"}, {"st", "units:semitone12TET"}};
  // The match is exact and case-sensitive over the whole label: "db" or "dB " finds nothing, and
  // such a port gets no units:unit.
  for (const auto& entry : kUnits) {
    if (std::string(label) == entry.label) return entry.unit;
  }
  return "";
}

/// Unique symbols for the parameters, in index order.
std::vector<std::string> ParamSymbols(const IPluginBase& plugin) {
  std::vector<std::string> symbols;
  // Seeded with the fixed audio and latency symbols so that no parameter symbol can take them.
  std::set<std::string> taken = {"in_l", "in_r", "out_l", "out_r", "latency"};
  for (int i = 0; i < plugin.NParams(); ++i) {
    std::string symbol = Lv2Symbol(plugin.GetParam(i)->GetName());
    // An empty or already taken symbol gets its index appended. A parameter named "Latency" at
    // index 3 becomes "latency_3", a second "Mix" at index 5 becomes "mix_5", and a name of only
    // punctuation at index 2 becomes "_2".
    if (symbol.empty() || taken.count(symbol)) symbol += "_" + std::to_string(i);
    taken.insert(symbol);
    symbols.push_back(symbol);
  }
  return symbols;
}

// The default is the parameter's current value, so the result depends on which program is loaded
// when this is called.
std::string ControlPort(const IParameter& param, int index, const std::string& symbol) {
  std::ostringstream port;
  port << "  [\n    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index " << index << " ;\n    lv2:symbol "
       << Quoted(symbol) << " ;\n    lv2:name " << Quoted(param.GetName()) << " ;\n    lv2:default "
       << Number(param.Value()) << " ;\n    lv2:minimum " << Number(param.GetMin()) << " ;\n    lv2:maximum "
       << Number(param.GetMax());
  // Bools are marked toggled and integer. Enums and ints are integer, and become enumerations only
  // when they have display texts. Other kinds get no port property.
  switch (param.GetKind()) {
    case IParameter::KindBool:
      port << " ;\n    lv2:portProperty lv2:toggled, lv2:integer";
      break;
    case IParameter::KindEnum:
    case IParameter::KindInt:
      port << " ;\n    lv2:portProperty lv2:integer";
      if (param.NDisplayTexts() > 0) {
        port << ", lv2:enumeration";
        // One scale point is written per integer from the truncated minimum to the truncated
        // maximum, each labelled with that value's display text. Values whose text is null or
        // empty are skipped.
        for (int v = static_cast<int>(param.GetMin()); v <= static_cast<int>(param.GetMax()); ++v) {
          const char* text = param.GetDisplayText(v);
          if (!text || !*text) continue;
          port << " ;\n    lv2:scalePoint [ rdfs:label " << Quoted(text) << " ; rdf:value " << v << " ]";
        }
      }
      break;
    default:
      break;
  }
  const std::string unit = UnitFor(param.GetLabel());
  if (!unit.empty()) port << " ;\n    units:unit " << unit;
  port << "\n  ]";
  return port.str();
}

std::string AudioPort(const char* direction, int index, const char* symbol, const char* name) {
  std::ostringstream port;
  port << "  [\n    a lv2:" << direction << ", lv2:AudioPort ;\n    lv2:index " << index
       << " ;\n    lv2:symbol " << Quoted(symbol) << " ;\n    lv2:name " << Quoted(name) << "\n  ]";
  return port.str();
}

// serd encodes the bytes as base64 without line breaks (the false argument). Its buffer is copied
// into the string and then freed.
std::string Base64(const IStateChunk& chunk) {
  SerdNode node = serd_node_new_blob(chunk.Data(), static_cast<size_t>(chunk.Size()), false);
  std::string text(reinterpret_cast<const char*>(node.buf), node.n_bytes);
  serd_node_free(&node);
  return text;
}

std::string PresetUri(const Lv2Effect& effect, int program) {
  char suffix[32];
  // Programs are zero-padded to two digits: 0 and 7 give "#preset-00" and "#preset-07", and from
  // 100 up the suffix just grows. Both the manifest and presets.ttl build their URIs here, so the
  // two files agree.
  std::snprintf(suffix, sizeof suffix, "#preset-%02d", program);
  return std::string(effect.uri) + suffix;
}

bool WriteFile(const std::string& path, const std::string& text, std::string* error) {
  // Any existing file is truncated. Closing before testing the stream also catches errors raised
  // when the buffered text is flushed, not only on opening.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace

// Each character that isalnum accepts is lowered. Any run of other characters becomes one '_', but
// never at the start, and trailing '_' are removed afterwards. "  Mix!" gives "mix", and "2nd
// Band" gives "p2nd_band" through the 'p' added before a leading digit. A name of only punctuation
// gives "", which ParamSymbols then replaces.
std::string Lv2Symbol(const char* name) {
  std::string symbol;
  for (const char* c = name; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (std::isalnum(u)) {
      symbol += static_cast<char>(std::tolower(u));
    } else if (!symbol.empty() && symbol.back() != '_') {
      symbol += '_';
    }
  }
  while (!symbol.empty() && symbol.back() == '_') symbol.pop_back();
  if (!symbol.empty() && std::isdigit(static_cast<unsigned char>(symbol[0]))) symbol = "p" + symbol;
  return symbol;
}

namespace {

// Wraps the URI in angle brackets as it is, without escaping.
std::string Iri(const char* uri) {
  return "<" + std::string(uri) + ">";
}

/// manifest.ttl: what hosts read when they scan; the rest is loaded on demand.
std::string ManifestTtl(const Lv2Effect& effect, const IPluginBase& plugin, const Lv2BundleFiles& files,
                        const std::string& pluginTtl) {
  // The manifest names the plug-in and UI binaries and points both to the plug-in file. It lists
  // one preset per NPresets, the same count PresetsTtl loops over, so each listed preset has a
  // body in presets.ttl.
  const std::string uri = Iri(effect.uri);
  std::ostringstream manifest;
  manifest << kPrefixes << uri << "\n  a lv2:Plugin ;\n  lv2:binary <" << files.dspBinary
           << "> ;\n  rdfs:seeAlso <" << pluginTtl << "> .\n\n"
           << Iri(effect.uiUri) << "\n  a ui:X11UI ;\n  ui:binary <" << files.uiBinary
           << "> ;\n  rdfs:seeAlso <" << pluginTtl << "> .\n";
  for (int p = 0; p < plugin.NPresets(); ++p) {
    manifest << "\n<" << PresetUri(effect, p) << ">\n  a pset:Preset ;\n  lv2:appliesTo " << uri
             << " ;\n  rdfs:seeAlso <presets.ttl> .\n";
  }
  return manifest.str();
}

/// Every port in the binding's layout: the parameters, the audio, the latency and the meters.
std::vector<std::string> PluginPorts(const Lv2Effect& effect, const IPluginBase& plugin,
                                     const std::vector<std::string>& symbols) {
  // Indices come from Lv2PortLayout so that they match the binding. With 3 parameters and 2
  // meters, the controls are 0 to 2, the inputs 3 and 4, the outputs 5 and 6, the latency port 7,
  // and the meters 8 and 9.
  const Lv2PortLayout layout{plugin.NParams()};
  std::vector<std::string> ports;
  for (int i = 0; i < plugin.NParams(); ++i) ports.push_back(ControlPort(*plugin.GetParam(i), i, symbols[i]));
  ports.push_back(AudioPort("InputPort", layout.AudioIn(0), "in_l", "Input Left"));
  ports.push_back(AudioPort("InputPort", layout.AudioIn(1), "in_r", "Input Right"));
  ports.push_back(AudioPort("OutputPort", layout.AudioOut(0), "out_l", "Output Left"));
  ports.push_back(AudioPort("OutputPort", layout.AudioOut(1), "out_r", "Output Right"));
  ports.push_back(
      "  [\n    a lv2:OutputPort, lv2:ControlPort ;\n    lv2:index " + std::to_string(layout.Latency()) +
      " ;\n    lv2:symbol \"latency\" ;\n    lv2:name \"Latency\" ;\n"
      "    lv2:designation lv2:latency ;\n    lv2:portProperty lv2:reportsLatency, lv2:integer ;\n"
      "    lv2:minimum 0 ;\n    lv2:maximum 192000 ;\n    units:unit units:frame\n  ]");
  for (int m = 0; m < effect.nMeters; ++m) {
    // Meter symbols come from Lv2Symbol applied to the meter names, the same derivation PluginTtl
    // uses for the UI's port notifications, so the two sets of names agree.
    ports.push_back("  [\n    a lv2:OutputPort, lv2:ControlPort ;\n    lv2:index " +
                    std::to_string(layout.Meter(m)) + " ;\n    lv2:symbol " +
                    Quoted(Lv2Symbol(effect.meterNames[m])) + " ;\n    lv2:name " +
                    Quoted(effect.meterNames[m]) + " ;\n    lv2:minimum 0.0 ;\n    lv2:maximum 1.0\n  ]");
  }
  return ports;
}

/// The plug-in's own file: identity, features, ports, its UI.
std::string PluginTtl(const Lv2Effect& effect, const IPluginBase& plugin, const Lv2BundleFiles& files,
                      const std::vector<std::string>& symbols) {
  const std::string uri = Iri(effect.uri), uiUri = Iri(effect.uiUri);
  std::ostringstream description;
  // The minor and micro versions are bits 8 to 15 and 0 to 7 of the effect version: 0x0203 gives
  // minorVersion 2 and microVersion 3. Higher bits are not written.
  const int version = plugin.GetEffectVersion(false);
  description << kPrefixes << "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n"
              << uri << "\n  a lv2:Plugin, lv2:ReverbPlugin ;\n  doap:name " << Quoted(plugin.GetEffectName())
              << " ;\n  doap:maintainer [ foaf:name " << Quoted(plugin.GetVendorName())
              << " ] ;\n  lv2:minorVersion " << ((version >> 8) & 0xFF) << " ;\n  lv2:microVersion "
              << (version & 0xFF) << " ;\n  lv2:optionalFeature urid:map ;\n"
              << "  lv2:extensionData state:interface ;\n  ui:ui " << uiUri << " ;\n  lv2:port\n";
  const std::vector<std::string> ports = PluginPorts(effect, plugin, symbols);
  // Ports are separated by commas, and the last one closes the lv2:port statement with a period.
  for (size_t i = 0; i < ports.size(); ++i)
    description << ports[i] << (i + 1 < ports.size() ? ",\n" : " .\n");
  description << "\n"
              << uiUri << "\n  a ui:X11UI ;\n  ui:binary <" << files.uiBinary
              << "> ;\n  lv2:requiredFeature ui:parent ;\n  lv2:optionalFeature ui:resize, ui:touch ;\n"
              << "  lv2:extensionData ui:idleInterface ;\n  lv2:requiredFeature ui:idleInterface";
  // Each meter gets a notification, so the host sends that output port's values to the UI as
  // floats, matched by the same symbol as its port.
  for (int m = 0; m < effect.nMeters; ++m) {
    description << " ;\n  ui:portNotification [ ui:plugin " << uri << " ; lv2:symbol "
                << Quoted(Lv2Symbol(effect.meterNames[m])) << " ; ui:protocol ui:floatProtocol ]";
  }
  description << " .\n";
  return description.str();
}

/// presets.ttl: one preset per program, its port values and its state as the same chunk bytes the plug-in
/// saves, so loading a preset gives the program's exact values. Loads each program into plugin.
std::string PresetsTtl(const Lv2Effect& effect, IPluginBase& plugin,
                       const std::vector<std::string>& symbols) {
  std::ostringstream presets;
  presets << kPrefixes;
  IStateChunk chunk;
  // For each program, the program is loaded first. The chunk then gets a header followed by the
  // saved state, and the port values are read from the parameters as that load left them. The one
  // chunk object is given its header again for every program.
  for (int p = 0; p < plugin.NPresets(); ++p) {
    plugin.LoadPreset(p);
    IPluginBase::WriteChunkHeader(&chunk);
    plugin.SaveState(&chunk);
    presets << "<" << PresetUri(effect, p) << ">\n  a pset:Preset ;\n  lv2:appliesTo " << Iri(effect.uri)
            << " ;\n  rdfs:label " << Quoted(plugin.GetPresetName(p)) << " ;\n  lv2:port ";
    for (int i = 0; i < plugin.NParams(); ++i) {
      presets << (i ? ", " : "") << "[ lv2:symbol " << Quoted(symbols[i]) << " ; pset:value "
              << Number(plugin.GetParam(i)->Value()) << " ]";
    }
    // The state's key is the plug-in URI with "#chunk" appended, and its value is the chunk as a
    // base64Binary-typed literal.
    presets << " ;\n  state:state [ <" << effect.uri << "#chunk> \"" << Base64(chunk)
            << "\"^^xsd:base64Binary ] .\n\n";
  }
  return presets.str();
}

}  // namespace

bool WriteLv2Bundle(const Lv2Effect& effect, IPluginBase& plugin, const Lv2BundleFiles& files,
                    std::string* error) {
  // The effect name is used unchanged as the file name. The same string is the file written and
  // the manifest's rdfs:seeAlso target.
  const std::string pluginTtl = std::string(plugin.GetEffectName()) + ".ttl";
  const std::vector<std::string> symbols = ParamSymbols(plugin);
  // The plug-in's file describes the default values: it is made before the programs are loaded.
  const std::string manifest = ManifestTtl(effect, plugin, files, pluginTtl);
  const std::string description = PluginTtl(effect, plugin, files, symbols);
  const std::string presets = PresetsTtl(effect, plugin, symbols);
  // && stops at the first failed write, leaving any earlier files written, and error then names
  // the failing path.
  return WriteFile(files.folder + "/manifest.ttl", manifest, error) &&
         WriteFile(files.folder + "/" + pluginTtl, description, error) &&
         WriteFile(files.folder + "/presets.ttl", presets, error);
}
