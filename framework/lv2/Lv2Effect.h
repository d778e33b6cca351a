// What the LV2 binding needs to know about one effect beyond its plug-in base: how to create it, its URIs,
// and the level meters it publishes. The port layout is fixed by the parameter table: one control input per
// parameter in index order, then the stereo audio ports, the latency output and one control output per meter.
// The plug-in, its UI and the generated Turtle description all read it from here.
#pragma once

#include <string>

#include "framework/vst2/VstAbi.h"

class IPluginBase;
class IPluginVST;

/// One effect as the LV2 binding presents it.
struct Lv2Effect {
  static constexpr int kMaxMeters = 4;

  const char* uri;    ///< the plug-in's URI
  const char* uiUri;  ///< its X11 UI's URI
  /// Creates an instance; the binding answers its host calls through hostCallback. Null on failure.
  IPluginVST* (*create)(audioMasterCallback hostCallback);
  int nMeters;
  const char* meterNames[kMaxMeters];
  /// The smoothed linear level of meter i (0 .. nMeters - 1). Any thread.
  double (*meterLevel)(const IPluginBase& plugin, int meter);
  /// Publishes level as meter i's in the UI's own instance, whose editor shows it (the meter ports feed it).
  void (*showMeterLevel)(IPluginBase& plugin, int meter, double level);
};

/// The effect linked into this module (defined once, beside the effect's LV2 entry).
const Lv2Effect& QmLv2Effect();

/// Port indices of an effect with nParams parameters.
struct Lv2PortLayout {
  int nParams;
  int AudioIn(int channel) const { return nParams + channel; }
  int AudioOut(int channel) const { return nParams + 2 + channel; }
  int Latency() const { return nParams + 4; }
  int Meter(int meter) const { return nParams + 5 + meter; }
  int Count(int nMeters) const { return nParams + 5 + nMeters; }
};

/// A port symbol made from a parameter name: lower case letters and digits, other runs of characters as
/// one '_', never starting with a digit ("Pre-Delay" gives "pre_delay", "Comb 1" gives "comb_1").
std::string Lv2Symbol(const char* name);
