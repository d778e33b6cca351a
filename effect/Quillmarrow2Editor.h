// The Quillmarrow 2 editor: a 400 x 300 panel of images, 41 controls over a background, the hidden
// information panel, and the commands its buttons send (-99 .. -88).
#pragma once

#include "framework/graphics/RelaxedAtomic.h"

class IPluginBase;
class IGraphics;

/// Images of the panel (resource ids of type "PNG").
enum Quillmarrow2Image {
  kImageKnob = 100,
  kImageSlider = 101,
  kImageBackground = 102,
  kImageMeter = 103,
  kImageUp = 106,
  kImageDown = 107,
  kImageSwitch = 108,
  kImageRandom = 109,
  kImageDefaults = 110,
  kImageInfoPanel = 111,
  kImageTitleArea = 112,
  kImageLeftArrow = 113,
  kImageRightArrow = 114,
};

/// Command codes the panel's buttons send to OnParameterChange in place of a parameter index.
enum Quillmarrow2Command {
  kCmdRandomCombs = -99,
  kCmdResetCombs = -98,
  kCmdRandomAllpasses = -97,
  kCmdResetAllpasses = -96,
  kCmdRandomAll = -95,
  kCmdResetAll = -94,
  kCmdRandomFilters = -93,
  kCmdShowInfoAndDump = -92,
  kCmdHideInfo = -91,
  kCmdToggleInfo = -90,
  kCmdPreviousProgram = -89,
  kCmdNextProgram = -88,
};

/// Control indices of the layout (0 is the background).
enum Quillmarrow2Control {
  kFirstCombSliderControl = 1,
  kFirstAllpassSliderControl = 9,
  kFirstKnobControl = 15,
  kTypeListControl = 21,
  kCombNumListControl = 22,
  kAllpassNumListControl = 23,
  kLimitSwitchControl = 28,
  kLeftMeterControl = 36,
  kRightMeterControl = 37,
  kInfoPanelControl = 41,
  kNumEditorControls = 42,
};

/// Visibility group of the information panel.
constexpr int kInfoPanelGroup = 1;

/// The levels (linear, 0 .. 1) the two output meters show: published by the effect, read by the meters on
/// the editor's timer. Not owned; they outlive the editor.
struct PanelMeterLevels {
  const RelaxedAtomic<double>* left = nullptr;
  const RelaxedAtomic<double>* right = nullptr;
};

/// Builds the editor with moduleInstance for its image resources and attaches it to plugin (which owns it
/// from then on). Returns the editor.
IGraphics* MakeQuillmarrow2Editor(IPluginBase& plugin, void* moduleInstance, const PanelMeterLevels& meters);

/// A random value in [lo, hi] from the process-wide generator (MT19937 seeded from the time at load, the
/// first 37 outputs discarded). Thread-safe.
float Quillmarrow2RandomValue(float lo, float hi);

/// Re-seeds the process-wide generator (tests), discarding the first 37 outputs as at load.
void Quillmarrow2SeedRandom(unsigned seed);

/// Where the preset dump goes: "c:dumpfile.txt" on Windows, dumpfile.txt in the user's home folder
/// elsewhere; empty when there is no such folder.
const char* Quillmarrow2DumpPath();
