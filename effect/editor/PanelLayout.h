// The Quillmarrow 2 panel as data: its images, its controls with their rectangles, bindings and images, and
// the parameter ranges of its randomise and defaults buttons, each declared once. The editor is built by
// walking these tables (effect/editor/Quillmarrow2Editor.cpp); scripts/draw-artwork reads the same tables, as JSON
// written from them at build time (panel_layout_json), to print the artwork under the controls.
#pragma once

#include <string>

/// Panel size in pixels at 100 %.
constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 300;

/// The zooms the panel is shown at, in percent: every rectangle, image and text size is multiplied by one.
constexpr int kPanelScales[] = {100, 150, 200};

/// Images of the panel (resource ids of type "PNG").
enum Quillmarrow2Image {
  kImageKnob = 100,
  kImageSlider = 101,
  kImageBackground = 102,
  kImageMeter = 103,
  kImageLargeButton = 104,
  kImageBadge = 105,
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

/// Control indices in the editor's list, in attach order (0 is the background).
enum Quillmarrow2Control {
  kBackgroundControl = 0,
  kCombSlider1Control,
  kCombSlider8Control = kCombSlider1Control + 7,
  kAllpassSlider1Control,
  kAllpassSlider4Control = kAllpassSlider1Control + 3,
  kCombScaleSliderControl,
  kCombMinSliderControl,
  kSizeKnobControl,
  kDampKnobControl,
  kWidthKnobControl,
  kPreDelayKnobControl,
  kMasterKnobControl,
  kMixKnobControl,
  kTypeListControl,
  kCombNumListControl,
  kAllpassNumListControl,
  kEnableSwitchControl,
  kGateSwitchControl,
  kBassCutSwitchControl,
  kSleepSwitchControl,
  kLimitSwitchControl,
  kRandomCombsButton,
  kResetCombsButton,
  kRandomAllpassesButton,
  kResetAllpassesButton,
  kRandomAllButton,
  kResetAllButton,
  kRandomFiltersButton,
  kLeftMeterControl,
  kRightMeterControl,
  kPreviousProgramButton,
  kNextProgramButton,
  kTitleAreaControl,
  kInfoPanelControl,
  kNumEditorControls,
};

/// Visibility group of the information panel.
constexpr int kInfoPanelGroup = 1;

/// A rectangle (left, top, right, bottom) in panel pixels at 100 %; right and bottom exclusive.
struct PanelRect {
  int left, top, right, bottom;
};

/// One image resource: its file, size (all frames) and frames stacked vertically. loaded: the editor loads
/// it (the library carries two it does not use).
struct PanelImage {
  int id;
  const char* file;
  int width, height, frames;
  bool loaded;
};

/// What a control of the panel is.
enum class PanelKind {
  kBackground,  ///< the panel's image, under everything
  kFader,       ///< horizontal slider; the handle travels the rectangle's width
  kKnob,        ///< rotating pointer over a knob body printed in the background
  kList,        ///< enumeration text with step arrows (image and image2: up and down)
  kSwitch,      ///< two-frame switch bound to a parameter
  kButton,      ///< momentary button sending a command code
  kMeter,       ///< output level meter (binding 0: first output, 1: second)
};

/// One control: kind, rectangle as the control computes it from its position and image, what it is bound
/// to (a parameter, a command code, a meter side, or -1), its image(s), and what the background prints
/// for it.
struct PanelControl {
  int index;  ///< its Quillmarrow2Control: the table is in index order
  PanelKind kind;
  const char* name;  ///< stable name for the artwork and tests
  PanelRect rect;
  int binding;
  int image;
  int image2;           ///< second image (a list's down arrow), 0 for none
  int itemsPerColumn;   ///< a list's menu
  bool promptEnabled;   ///< a right-click opens the value prompt
  const char* caption;  ///< printed beside the control by the artwork, null for none
};

/// A randomise or defaults button's parameters: random values in [lo, hi] (normalised) for parameters
/// first .. last, or, for a defaults button (reset), every control bound to one of them back to its default.
struct PanelParamRange {
  Quillmarrow2Command command;
  bool reset;
  int first, last;
  float lo, hi;
};

extern const PanelImage kPanelImages[];
extern const int kNumPanelImages;
extern const PanelControl kPanelControls[kNumEditorControls];
/// In the order a command applies them (the random values come from one generator in this order).
extern const PanelParamRange kPanelParamRanges[];
extern const int kNumPanelParamRanges;

/// The image with resource id id, or null.
const PanelImage* FindPanelImage(int id);

/// The resource id and file of an image as the artwork script draws it for a zoom: the image itself at
/// 100 %, else one of its own (id + 10 x percent, "name_percent.png"), drawn for the images the editor loads.
int PanelImageId(const PanelImage& image, int percent);
std::string PanelImageFile(const PanelImage& image, int percent);
