/*
 * Describes the whole editor panel as constant tables: the images with their files and whether the
 * editor loads them, one control record per editor control stored at the index equal to its id,
 * and the parameter ranges each random or reset command acts on. Builder helpers fix each kind's
 * size and image from a position, so most rows differ only in place, name and parameter. A
 * compile-time check keeps the control table in id order, and the functions at the end look images
 * up by id and derive the id and file name of a zoomed copy.
 */
#include "effect/editor/PanelLayout.h"

#include "effect/Quillmarrow2Params.h"

// In the order the editor loads them (the background first), then the two it does not load.
const PanelImage kPanelImages[] = {
    {kImageBackground, "img/background13.png", 400, 300, 1, true},
    {kImageMeter, "img/VU-meter_sm.png", 9, 300, 51, true},
    {kImageSlider, "img/slider-05.png", 7, 17, 1, true},
    {kImageKnob, "img/knob08.png", 35, 35, 1, true},
    {kImageUp, "img/up.png", 15, 16, 2, true},
    {kImageDown, "img/down.png", 15, 16, 2, true},
    {kImageSwitch, "img/button07.png", 16, 32, 2, true},
    {kImageRandom, "img/r2.png", 15, 30, 2, true},
    {kImageDefaults, "img/d.png", 15, 30, 2, true},
    {kImageInfoPanel, "img/Info-Panel.png", 203, 295, 1, true},
    {kImageTitleArea, "img/logoHit.png", 173, 41, 1, true},
    {kImageLeftArrow, "img/leftArrow.png", 8, 30, 2, true},
    {kImageRightArrow, "img/rightArrow.png", 8, 30, 2, true},
    {kImageLargeButton, "img/button-large.png", 26, 52, 2, false},
    {kImageBadge, "img/badge.png", 94, 16, 1, false},
};
// Counted from the table itself, so adding an image row needs no other change.
const int kNumPanelImages = int(sizeof kPanelImages / sizeof kPanelImages[0]);

namespace {

using K = PanelKind;

// Faders share one column from 50 to 197 and are 17 high; the comb and all-pass rows below are
// spaced exactly 17 apart, so neighbouring faders touch.
constexpr PanelControl Fader(int index, const char* name, int y, int param) {
  return {index, K::kFader, name, {50, y, 197, y + 17}, param, kImageSlider, 0, 0, false, nullptr};
}
// A knob is a 35-by-35 square from its top-left corner.
constexpr PanelControl Knob(int index, const char* name, int x, int y, int param, const char* caption) {
  return {index, K::kKnob, name, {x, y, x + 35, y + 35}, param, kImageKnob, 0, 0, false, caption};
}
// Lists all sit from 280 to 390, 18 high, and carry both arrow images; itemsPerColumn is the
// number of menu entries per column.
constexpr PanelControl List(int index, const char* name, int y, int param, int itemsPerColumn,
                            const char* caption) {
  return {index,          K::kList, name,   {280, y, 390, y + 18}, param, kImageUp, kImageDown,
          itemsPerColumn, false,    caption};
}
constexpr PanelControl Switch(int index, const char* name, int x, int y, int param, const char* caption,
                              bool promptEnabled = false) {
  return {index, K::kSwitch, name, {x, y, x + 16, y + 16}, param, kImageSwitch, 0, 0, promptEnabled, caption};
}
// Buttons put their command id in the parameter slot, so for this kind that field holds a command.
constexpr PanelControl Button(int index, const char* name, PanelRect rect, int command, int image) {
  return {index, K::kButton, name, rect, command, image, 0, 0, true, nullptr};
}
// Meters share the strip from 57 to 62 and use the parameter slot for the side, passed below as 0
// for left and 1 for right.
constexpr PanelControl Meter(int index, const char* name, int x, int side) {
  return {index, K::kMeter, name, {x, 57, x + 9, 62}, side, kImageMeter, 0, 0, true, nullptr};
}

// Aliases of the first comb and all-pass slider ids; kComb + i names the i-th slider, and the
// index-order check below holds each to its row.
constexpr int kComb = kCombSlider1Control, kAllpass = kAllpassSlider1Control;

}  // namespace

// Every control but the LIMIT switch and the buttons and meters (which have no prompt of their own) ignores
// right-clicks: LIMIT offers its "off" / "on" prompt.
constexpr PanelControl kPanelControls[kNumEditorControls] = {
    {kBackgroundControl,
     K::kBackground,
     "background",
     {0, 0, 400, 300},
     -1,
     kImageBackground,
     0,
     0,
     false,
     nullptr},
    Fader(kComb + 0, "comb1", 20, kComb01),
    Fader(kComb + 1, "comb2", 37, kComb02),
    Fader(kComb + 2, "comb3", 54, kComb03),
    Fader(kComb + 3, "comb4", 71, kComb04),
    Fader(kComb + 4, "comb5", 88, kComb05),
    Fader(kComb + 5, "comb6", 105, kComb06),
    Fader(kComb + 6, "comb7", 122, kComb07),
    Fader(kComb + 7, "comb8", 139, kComb08),
    Fader(kAllpass + 0, "allpass1", 173, kAllpass01),
    Fader(kAllpass + 1, "allpass2", 190, kAllpass02),
    Fader(kAllpass + 2, "allpass3", 207, kAllpass03),
    Fader(kAllpass + 3, "allpass4", 224, kAllpass04),
    Fader(kCombScaleSliderControl, "scale", 258, kComb_scale),
    Fader(kCombMinSliderControl, "min", 275, kComb_min),
    Knob(kSizeKnobControl, "size", 227, 77, kQMtime, "SIZE"),
    Knob(kDampKnobControl, "damp", 277, 77, kQMdamp, "DAMP"),
    Knob(kWidthKnobControl, "width", 227, 137, kQMwidth, "WIDTH"),
    Knob(kPreDelayKnobControl, "pre-delay", 277, 137, kQMpreDelay, "PRE-DLY"),
    Knob(kMasterKnobControl, "master", 327, 77, kQMlevel, "MASTER"),
    Knob(kMixKnobControl, "mix", 327, 137, kQMmix, "MIX"),
    List(kTypeListControl, "type", 230, kType, 10, "TYPE"),
    List(kCombNumListControl, "comb-num", 252, kNumcombs, 12, "COMB NUM"),
    List(kAllpassNumListControl, "ap-num", 274, kNumallpass, 12, "AP NUM"),
    Switch(kEnableSwitchControl, "enable", 380, 114, kEnable, "ON"),
    Switch(kGateSwitchControl, "gate", 215, 196, kGatemode, "GATE"),
    Switch(kBassCutSwitchControl, "bass-cut", 265, 196, kBass_cut, "BASS CUT"),
    Switch(kSleepSwitchControl, "sleep", 315, 196, kSleepAmt, "SLEEP"),
    Switch(kLimitSwitchControl, "limit", 365, 196, kLimit, "LIMIT", true),
    Button(kRandomCombsButton, "random-combs", {183, 4, 198, 19}, kCmdRandomCombs, kImageRandom),
    Button(kResetCombsButton, "reset-combs", {48, 4, 63, 19}, kCmdResetCombs, kImageDefaults),
    Button(kRandomAllpassesButton, "random-allpasses", {183, 157, 198, 172}, kCmdRandomAllpasses,
           kImageRandom),
    Button(kResetAllpassesButton, "reset-allpasses", {48, 157, 63, 172}, kCmdResetAllpasses, kImageDefaults),
    Button(kRandomAllButton, "random-all", {381, 85, 396, 100}, kCmdRandomAll, kImageRandom),
    Button(kResetAllButton, "reset-all", {381, 69, 396, 84}, kCmdResetAll, kImageDefaults),
    Button(kRandomFiltersButton, "random-filters", {167, 4, 182, 19}, kCmdRandomFilters, kImageRandom),
    Meter(kLeftMeterControl, "meter-left", 372, 0),
    Meter(kRightMeterControl, "meter-right", 385, 1),
    Button(kPreviousProgramButton, "previous-program", {125, 4, 133, 19}, kCmdPreviousProgram,
           kImageLeftArrow),
    Button(kNextProgramButton, "next-program", {135, 4, 143, 19}, kCmdNextProgram, kImageRightArrow),
    Button(kTitleAreaControl, "title", {225, 6, 398, 47}, kCmdToggleInfo, kImageTitleArea),
    Button(kInfoPanelControl, "info", {2, 3, 205, 298}, kCmdHideInfo, kImageInfoPanel),
};

namespace {
// The array has exactly kNumEditorControls entries, so a row left out leaves trailing records
// value-initialised with index 0, and a row out of place breaks the order; either fails this check
// at compile time.
constexpr bool InIndexOrder() {
  for (int i = 0; i < kNumEditorControls; ++i) {
    if (kPanelControls[i].index != i) return false;
  }
  return true;
}
static_assert(InIndexOrder(), "every control of the panel sits at its own index");
}  // namespace

// A command may own several rows, as kCmdRandomAll does with eight covering all-passes, combs,
// scale to min and five knobs. Reset rows carry the true flag and zeros for both numbers; the
// others carry a low and a high bound, such as 0.01 and 0.9 for the combs. A single parameter is
// given as its own first and last.
constexpr PanelParamRange kPanelParamRanges[] = {
    {kCmdRandomCombs, false, kComb01, kComb08, 0.01f, 0.9f},
    {kCmdResetCombs, true, kComb01, kComb08, 0.0f, 0.0f},
    {kCmdRandomAllpasses, false, kAllpass01, kAllpass04, 0.01f, 0.4f},
    {kCmdResetAllpasses, true, kAllpass01, kAllpass04, 0.0f, 0.0f},
    {kCmdRandomAll, false, kAllpass01, kAllpass04, 0.01f, 0.4f},
    {kCmdRandomAll, false, kComb01, kComb08, 0.01f, 0.9f},
    {kCmdRandomAll, false, kComb_scale, kComb_min, 0.01f, 0.6f},
    {kCmdRandomAll, false, kQMtime, kQMtime, 0.1f, 0.65f},
    {kCmdRandomAll, false, kQMdamp, kQMdamp, 0.1f, 0.9f},
    {kCmdRandomAll, false, kQMwidth, kQMwidth, 0.3f, 0.65f},
    {kCmdRandomAll, false, kQMmix, kQMmix, 0.4f, 0.8f},
    {kCmdRandomAll, false, kQMpreDelay, kQMpreDelay, 0.0f, 0.1f},
    // Every parameter's control but LIMIT's.
    {kCmdResetAll, true, kComb01, kSleepAmt, 0.0f, 0.0f},
    {kCmdRandomFilters, false, kAllpass01, kAllpass04, 0.01f, 0.4f},
    {kCmdRandomFilters, false, kComb01, kComb08, 0.01f, 0.9f},
    {kCmdRandomFilters, false, kComb_scale, kComb_min, 0.01f, 0.6f},
};
// Counted from the table, like the images.
const int kNumPanelParamRanges = int(sizeof kPanelParamRanges / sizeof kPanelParamRanges[0]);

// Linear search; an id absent from the table gives nullptr.
const PanelImage* FindPanelImage(int id) {
  for (const PanelImage& image : kPanelImages) {
    if (image.id == id) return &image;
  }
  return nullptr;
}

// Zoomed copies get ids offset by ten times the percent: kImageKnob at 200 becomes kImageKnob +
// 2000, while 100 keeps the base id.
int PanelImageId(const PanelImage& image, int percent) {
  return percent == 100 ? image.id : image.id + 10 * percent;
}

std::string PanelImageFile(const PanelImage& image, int percent) {
  std::string file = image.file;
  if (percent == 100) return file;
  // The percent goes before the last dot: img/knob08.png at 150 becomes img/knob08_150.png.
  const size_t dot = file.rfind('.');
  return file.substr(0, dot) + "_" + std::to_string(percent) + file.substr(dot);
}
