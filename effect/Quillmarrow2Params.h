#pragma once

class IPluginBase;

/// The effect's parameters, in host order.
enum Quillmarrow2Param {
  kComb01 = 0,
  kComb02,
  kComb03,
  kComb04,
  kComb05,
  kComb06,
  kComb07,
  kComb08,
  kAllpass01,
  kAllpass02,
  kAllpass03,
  kAllpass04,
  kComb_scale,
  kComb_min,
  kQMtime,
  kQMdamp,
  kQMwidth,
  kQMmix,
  kQMlevel,
  kQMpreDelay,
  kType,
  kNumcombs,
  kNumallpass,
  kEnable,
  kGatemode,
  kBass_cut,
  kSleepAmt,
  kLimit,
  kNumParams
};

/// The identifiers above as texts, one per parameter index (used when writing presets as source).
extern const char* const kQuillmarrow2ParamIdentifiers[kNumParams];

/// Registers the 28 parameters with their names, defaults, ranges, shapes and display texts, in index order.
void DefineQuillmarrow2Params(IPluginBase& plugin);

/// Creates the 21 factory programs in slots 0 .. 20 (the current values stay as they are).
void MakeQuillmarrow2FactoryPresets(IPluginBase& plugin);
