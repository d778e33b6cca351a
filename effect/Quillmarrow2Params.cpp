/*
 * Registers the effect's 28 parameters in index order. The first twenty are continuous, taken from
 * a name-and-default table, with Time given a curved shape. Three enumerated lists follow, each
 * taking its value count from its text array. The five switches come last, read from a table
 * indexed from kEnable. The file also holds the parameter identifiers as texts, in the same order
 * as the enum.
 */
#include "effect/Quillmarrow2Params.h"

#include "framework/plugin/IPluginBase.h"

// This array is indexed by parameter index, so it must follow the enum's order. Extra entries fail
// to compile; missing trailing entries stay null.
const char* const kQuillmarrow2ParamIdentifiers[kNumParams] = {
    "kComb01",   "kComb02",     "kComb03",    "kComb04",    "kComb05",    "kComb06",     "kComb07",
    "kComb08",   "kAllpass01",  "kAllpass02", "kAllpass03", "kAllpass04", "kComb_scale", "kComb_min",
    "kQMtime",   "kQMdamp",     "kQMwidth",   "kQMmix",     "kQMlevel",   "kQMpreDelay", "kType",
    "kNumcombs", "kNumallpass", "kEnable",    "kGatemode",  "kBass_cut",  "kSleepAmt",   "kLimit",
};

namespace {

struct ContinuousParam {
  const char* name;
  double defaultValue;
};

// Parameters 0 .. 19: all 0..1 in steps of 0.001, no unit.
constexpr ContinuousParam kContinuous[kType] = {
    {"Comb 1", 0.186},   {"Comb 2", 0.198},  {"Comb 3", 0.212833}, {"Comb 4", 0.226},   {"Comb 5", 0.237},
    {"Comb 6", 0.2485},  {"Comb 7", 0.2595}, {"Comb 8", 0.2695},   {"AP 1", 0.1853334}, {"AP 2", 0.147},
    {"AP 3", 0.1136666}, {"AP 4", 0.075},    {"Comb Scale", 0.1},  {"Comb Min", 0.05},  {"Time", 0.8},
    {"Damp", 0.5},       {"Width", 0.6},     {"Mix", 0.6},         {"Master", 0.8},     {"Pre-Delay", 0.0},
};

// There is one text per size type; the default of 11 shows "HALL 1".
constexpr const char* kTypeTexts[] = {
    "COMBS 1",  "COMBS 2",  "COMBS 3",  "COMBS 4",  "COMBS 5",  "PLATE 1",  "PLATE 2",
    "SPRING 1", "SPRING 2", "ROOM 1",   "ROOM 2",   "HALL 1",   "HALL 2",   "CANYON 1",
    "CANYON 2", "ECHOES 1", "DELAYS 1", "DELAYS 2", "DELAYS 3", "DELAYS 4",
};
// Value v displays v + 1 combs, so the default of 7 shows "8 x COMBS".
constexpr const char* kNumCombsTexts[] = {
    "1 x COMB", "2 x COMBS", "3 x COMBS", "4 x COMBS", "5 x COMBS", "6 x COMBS", "7 x COMBS", "8 x COMBS",
};
// The value equals the number of all-passes, so the default of 4 shows "4 x ALLPASS".
constexpr const char* kNumAllpassTexts[] = {
    "NONE", "1 x ALLPASS", "2 x ALLPASS", "3 x ALLPASS", "4 x ALLPASS",
};

struct SwitchParam {
  const char* name;
  bool defaultValue;
};
// The order must match kEnable .. kLimit, since the table is read at i - kEnable. For example,
// kSleepAmt (26) - kEnable (23) = 3 gives "Sleep".
constexpr SwitchParam kSwitches[] = {
    {"Quillmarrow On", true}, {"Gate On", false}, {"Bass Cut", true}, {"Sleep", true}, {"Limit", true},
};

// N is deduced from the text array, so the value count and the display texts cannot disagree.
template <int N>
void DefineEnum(IPluginBase& plugin, int paramIdx, const char* name, int defaultValue,
                const char* const (&texts)[N]) {
  IParameter* param = plugin.GetParam(paramIdx);
  param->DefineEnum(name, defaultValue, N);
  for (int value = 0; value < N; ++value) param->SetDisplayText(value, texts[value]);
}

}  // namespace

void DefineQuillmarrow2Params(IPluginBase& plugin) {
  // kType (20) bounds both this loop and the kContinuous table, covering parameters 0 .. 19.
  for (int i = 0; i < kType; ++i) {
    plugin.GetParam(i)->DefineContinuous(kContinuous[i].name, kContinuous[i].defaultValue, 0.0, 1.0, 0.001,
                                         "");
    // "Time" is spread towards long decays: plain = normalised^0.2.
    if (i == kQMtime) plugin.GetParam(i)->SetShape(0.2);
  }
  DefineEnum(plugin, kType, "Max Size", 11, kTypeTexts);
  DefineEnum(plugin, kNumcombs, "Num Comb Filters", 7, kNumCombsTexts);
  DefineEnum(plugin, kNumallpass, "Num Allpass Filters", 4, kNumAllpassTexts);
  for (int i = kEnable; i <= kLimit; ++i) {
    plugin.GetParam(i)->DefineBool(kSwitches[i - kEnable].name, kSwitches[i - kEnable].defaultValue);
  }
}
