// Programs and parameters named by the user: by name or index, values by display text or normalised number.
#include <gtest/gtest.h>

#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginSettings.h"

namespace vsthost {
namespace {

TEST(PluginSettings, FindsProgramsByNameOrIndex) {
  auto plugin = PluginInstance::Load(GAIN_PLUGIN);
  EXPECT_EQ(FindProgram(*plugin, "Half"), 1);
  EXPECT_EQ(FindProgram(*plugin, " inverted "), 2);
  EXPECT_EQ(FindProgram(*plugin, "2"), 2);
  for (const char* unknown : {"Loud", "3", "-1", "1.5", ""}) {
    EXPECT_THROW(FindProgram(*plugin, unknown), HostError) << unknown;
  }
}

TEST(PluginSettings, FindsParametersByNameOrIndex) {
  auto plugin = PluginInstance::Load(GAIN_PLUGIN);
  EXPECT_EQ(FindParameter(*plugin, "Gain"), 0);
  EXPECT_EQ(FindParameter(*plugin, "POLARITY"), 1);
  EXPECT_EQ(FindParameter(*plugin, "1"), 1);
  try {
    FindParameter(*plugin, "Volume");
    ADD_FAILURE();
  } catch (const HostError& error) {
    EXPECT_STREQ(
        error.what(),
        "unknown parameter 'Volume': the plug-in has 2 parameters (see 'vsthost info' for their names)");
  }
  EXPECT_THROW(FindParameter(*plugin, "2"), HostError);
}

TEST(PluginSettings, ResolvesDisplayTextsBeforeNormalisedNumbers) {
  auto plugin = PluginInstance::Load(GAIN_PLUGIN);
  const struct {
    const char* assignment;
    int index;
    std::string display;
  } cases[] = {
      {"Gain=1.500", 0, "1.500"},  // exact display text
      {"Gain=1.5", 0, "1.500"},    // numbers compare by value
      {"gain=1.5 x", 0, "1.500"},  // with the unit label
      {"Gain=1.5x", 0, "1.500"},
      {"Gain=0.25", 0, "0.250"},  // a display text wins over the normalised reading
      {"Gain=1.2345", 0,
       "1.234"},  // between grid points: found by bisection (1.2345 shows as 1.234 or 1.235)
      {"Polarity=invert", 1, "invert"},
      {"Polarity=NORMAL", 1, "normal"},
      {"Polarity=1", 1, "invert"},  // no display "1": normalised
      {"1=0.2", 1, "normal"},       // by index, normalised
  };
  for (const auto& c : cases) {
    plugin->SetParam(0, 0.5f);
    plugin->SetParam(1, 0.0f);
    ApplyAssignment(*plugin, c.assignment);
    if (std::string(c.assignment) == "Gain=1.2345") {
      const std::string shown = plugin->ParamDisplay(0);
      EXPECT_TRUE(shown == "1.234" || shown == "1.235") << shown;
    } else {
      EXPECT_EQ(plugin->ParamDisplay(c.index), c.display) << c.assignment;
    }
  }
  // A switch's text lands in the middle of its range, far from the threshold.
  EXPECT_EQ(ResolveParameterValue(*plugin, 1, "invert"), 0.75f);
}

TEST(PluginSettings, UnknownValuesAreRefusedAndLeaveTheParameterAlone) {
  auto plugin = PluginInstance::Load(GAIN_PLUGIN);
  plugin->SetParam(1, 0.25f);
  try {
    ApplyAssignment(*plugin, "Polarity=sideways");
    ADD_FAILURE();
  } catch (const HostError& error) {
    EXPECT_STREQ(
        error.what(),
        "unknown value 'sideways' for parameter 'Polarity': give a display text ('normal', 'invert') or a "
        "normalised number from 0 to 1");
  }
  EXPECT_EQ(plugin->GetParam(1), 0.25f);
  EXPECT_THROW(ApplyAssignment(*plugin, "Gain=7"), HostError);  // beyond every display and above 1
  EXPECT_THROW(ApplyAssignment(*plugin, "Gain=-0.1"), HostError);
  EXPECT_THROW(ApplyAssignment(*plugin, "Gain"), UsageError);
  EXPECT_THROW(ApplyAssignment(*plugin, "=1"), UsageError);
  EXPECT_EQ(plugin->GetParam(0), 0.5f);
}

}  // namespace
}  // namespace vsthost
