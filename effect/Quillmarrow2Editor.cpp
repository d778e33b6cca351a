#include "effect/Quillmarrow2Editor.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <string>

#include "effect/APList.h"
#include "effect/Quillmarrow2Params.h"
#include "framework/graphics/IBitmapControls.h"
#include "framework/graphics/IFaderControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/platform/IGraphicsWin.h"
#include "framework/plugin/IPluginBase.h"

namespace {

constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 300;
constexpr int kSliderLength = 147;
constexpr double kKnobMinAngle = -2.356194490192345;  // -3/4 pi
constexpr double kKnobMaxAngle = 2.356194490192345;
constexpr double kKnobGearing = 5.0;

// ---- The process-wide random generator of the randomise buttons ----

struct RandomSource {
  std::mutex lock;
  std::mt19937 generator;
  RandomSource() { Seed(unsigned(std::time(nullptr))); }
  void Seed(unsigned seed) {
    generator.seed(seed);
    generator.discard(37);
  }
};

// Seeded during static initialisation, when the library is loaded.
RandomSource gRandom;

}  // namespace

float Quillmarrow2RandomValue(float lo, float hi) {
  uint32_t bits;
  {
    std::lock_guard<std::mutex> guard(gRandom.lock);
    bits = uint32_t(gRandom.generator());
  }
  const float u = float(double(bits) / 4294967296.0);
  return lo + u * (hi - lo);
}

void Quillmarrow2SeedRandom(unsigned seed) {
  std::lock_guard<std::mutex> guard(gRandom.lock);
  gRandom.Seed(seed);
}

const char* Quillmarrow2DumpPath() {
#ifdef _WIN32
  return "c:dumpfile.txt";
#else
  static std::string path;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  path = std::string(home) + "/dumpfile.txt";
  return path.c_str();
#endif
}

IGraphics* MakeQuillmarrow2Editor(IPluginBase& plugin, void* moduleInstance, const PanelMeterLevels& meters) {
  IPluginBase* p = &plugin;
  IGraphicsWin* editor = new IGraphicsWin(p, kEditorWidth, kEditorHeight, 0, moduleInstance);
  editor->SetBackground(kImageBackground, "img/background13.png");

  const IBitmapRef meter = editor->LoadBitmap(kImageMeter, "img/VU-meter_sm.png", 51);
  const IBitmapRef slider = editor->LoadBitmap(kImageSlider, "img/slider-05.png", 1);
  const IBitmapRef knob = editor->LoadBitmap(kImageKnob, "img/knob08.png", 1);
  const IBitmapRef up = editor->LoadBitmap(kImageUp, "img/up.png", 2);
  const IBitmapRef down = editor->LoadBitmap(kImageDown, "img/down.png", 2);
  const IBitmapRef switchImage = editor->LoadBitmap(kImageSwitch, "img/button07.png", 2);
  const IBitmapRef random = editor->LoadBitmap(kImageRandom, "img/r2.png", 2);
  const IBitmapRef defaults = editor->LoadBitmap(kImageDefaults, "img/d.png", 2);
  const IBitmapRef infoPanel = editor->LoadBitmap(kImageInfoPanel, "img/Info-Panel.png", 1);
  const IBitmapRef titleArea = editor->LoadBitmap(kImageTitleArea, "img/logoHit.png", 1);
  const IBitmapRef leftArrow = editor->LoadBitmap(kImageLeftArrow, "img/leftArrow.png", 2);
  const IBitmapRef rightArrow = editor->LoadBitmap(kImageRightArrow, "img/rightArrow.png", 2);

  // Sliders: eight combs, four all-passes, comb scale and minimum.
  static const int kCombRows[8] = {20, 37, 54, 71, 88, 105, 122, 139};
  static const int kAllpassRows[4] = {173, 190, 207, 224};
  for (int i = 0; i < 8; ++i)
    editor->AddControl(new IFaderControl(p, 50, kCombRows[i], kSliderLength, kComb01 + i, slider, 1));
  for (int i = 0; i < 4; ++i)
    editor->AddControl(new IFaderControl(p, 50, kAllpassRows[i], kSliderLength, kAllpass01 + i, slider, 1));
  editor->AddControl(new IFaderControl(p, 50, 258, kSliderLength, kComb_scale, slider, 1));
  editor->AddControl(new IFaderControl(p, 50, 275, kSliderLength, kComb_min, slider, 1));

  // Knobs: SIZE, DAMP, WIDTH, PRE-DLY, MASTER, MIX.
  struct KnobPlace {
    int x, y, param;
  };
  static const KnobPlace kKnobs[6] = {{227, 77, kQMtime},      {277, 77, kQMdamp},  {227, 137, kQMwidth},
                                      {277, 137, kQMpreDelay}, {327, 77, kQMlevel}, {327, 137, kQMmix}};
  for (const KnobPlace& k : kKnobs) {
    editor->AddControl(new IKnobRotaterControl(p, k.x, k.y, k.param, knob, kKnobMinAngle, kKnobMaxAngle, 0, 0,
                                               kKnobGearing));
  }

  // Lists: TYPE, COMB NUM, AP NUM.
  const ITextStyle listStyle(12, IRgba(255, 180, 180, 180), "Lucida Console", 0, 0, 0);
  editor->AddControl(new APList(p, IBounds(280, 230, 390, 248), kType, listStyle, up, down, "", 10, true));
  editor->AddControl(
      new APList(p, IBounds(280, 252, 390, 270), kNumcombs, listStyle, up, down, "", 12, true));
  editor->AddControl(
      new APList(p, IBounds(280, 274, 390, 292), kNumallpass, listStyle, up, down, "", 12, true));

  // Switches: on/off, GATE, BASS CUT, SLEEP, LIMIT.
  editor->AddControl(new ISwitchControl(p, 380, 114, kEnable, switchImage, 0));
  editor->AddControl(new ISwitchControl(p, 215, 196, kGatemode, switchImage, 0));
  editor->AddControl(new ISwitchControl(p, 265, 196, kBass_cut, switchImage, 0));
  editor->AddControl(new ISwitchControl(p, 315, 196, kSleepAmt, switchImage, 0));
  editor->AddControl(new ISwitchControl(p, 365, 196, kLimit, switchImage, 0));

  // Randomise (R) and defaults (D) buttons.
  editor->AddControl(new IContactControl(p, 183, 4, kCmdRandomCombs, random, 0));
  editor->AddControl(new IContactControl(p, 48, 4, kCmdResetCombs, defaults, 0));
  editor->AddControl(new IContactControl(p, 183, 157, kCmdRandomAllpasses, random, 0));
  editor->AddControl(new IContactControl(p, 48, 157, kCmdResetAllpasses, defaults, 0));
  editor->AddControl(new IContactControl(p, 381, 85, kCmdRandomAll, random, 0));
  editor->AddControl(new IContactControl(p, 381, 69, kCmdResetAll, defaults, 0));
  editor->AddControl(new IContactControl(p, 167, 4, kCmdRandomFilters, random, 0));

  // Output meters, reading the levels the effect publishes.
  editor->AddControl(new ILevelMeterControl(p, 372, 57, meter, meters.left, 0));
  editor->AddControl(new ILevelMeterControl(p, 385, 57, meter, meters.right, 0));

  // Program arrows, the title area and the information panel (topmost, hidden at start).
  editor->AddControl(new IContactControl(p, 125, 4, kCmdPreviousProgram, leftArrow, 0));
  editor->AddControl(new IContactControl(p, 135, 4, kCmdNextProgram, rightArrow, 0));
  editor->AddControl(new IContactControl(p, 225, 6, kCmdToggleInfo, titleArea, 0));
  editor->AddControl(new IContactControl(p, 2, 3, kCmdHideInfo, infoPanel, 0));

  // No right-click value prompt on the background, sliders, knobs, lists and the first four switches; the
  // LIMIT switch keeps its "off"/"on" prompt.
  for (int i = 0; i < kLimitSwitchControl; ++i) editor->GetControl(i)->SetPromptDisabled(true);

  plugin.AttachEditor(editor);

  editor->BuildVisibilityTable(kNumParams, -99, -87);
  editor->SetVisibilityGroup(kCmdHideInfo, kInfoPanelGroup);
  editor->HideGroup(kInfoPanelGroup, true);
  return editor;
}
