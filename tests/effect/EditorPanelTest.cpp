// The effect's editor: layout, the list controls, program arrows and the commands of the panel's buttons,
// driven through the scripted window system as a user would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "effect/Quillmarrow2Params.h"
#include "effect/editor/APList.h"
#include "framework/graphics/IBitmapControls.h"
#include "tests/effect/EditorPanelFixture.h"

namespace {

using M = IWindowMessage;

// Reads a list parameter's plain value, truncated to its entry index.
int Entry(const EditorPanelFixture& f, int param) {
  return int(f.Param(param));
}
// Returns the parameter's text as the host would show it, written into a buffer of kTextBytes.
std::string Text(const EditorPanelFixture& f, int param) {
  char text[IParameter::kTextBytes];
  f.plugin->GetParam(param)->FormatForHost(text);
  return text;
}

// ---- Layout ----

IBounds BoundsOf(const PanelRect& r) {
  return IBounds(r.left, r.top, r.right, r.bottom);
}

bool Overlap(const IBounds& a, const IBounds& b) {
  // Rectangles are half-open, so two that only share an edge (a.right == b.left) do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Each table row is checked against the control that was built from it. Meters and the background
// carry no parameter (-1).
TEST(EditorLayout, TheEditorIsTheLayoutTable) {
  EditorPanelFixture f;
  EXPECT_EQ(f.editor->Width(), kPanelWidth);
  EXPECT_EQ(f.editor->Height(), kPanelHeight);
  ASSERT_EQ(f.editor->NControls(), kNumEditorControls);
  for (const PanelControl& c : kPanelControls) {
    IControl* control = f.Control(c.index);
    // The rectangle the control computes from its position and image is the one the table declares.
    EXPECT_EQ(control->GetRect(), BoundsOf(c.rect)) << c.name;
    const bool bound = c.kind != PanelKind::kMeter && c.kind != PanelKind::kBackground;
    EXPECT_EQ(control->ParamIdx(), bound ? c.binding : -1) << c.name;
    EXPECT_EQ(control->PromptDisabled(), !c.promptEnabled) << c.name;
  }
}

TEST(EditorLayout, EveryControlLiesInsideThePanelAndShownHitAreasDoNotOverlap) {
  EditorPanelFixture f;
  const IBounds panel(0, 0, kPanelWidth, kPanelHeight);
  for (const PanelControl& c : kPanelControls) {
    const IBounds r = BoundsOf(c.rect);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= panel.right && r.bottom <= panel.bottom) << c.name;
    EXPECT_TRUE(r.left < r.right && r.top < r.bottom) << c.name;
  }
  // Everything shown over the background (the information panel starts hidden and covers the left side on
  // purpose): no click may have two candidates.
  for (int i = 1; i < kNumEditorControls; ++i) {
    for (int j = i + 1; j < kNumEditorControls; ++j) {
      if (f.Control(i)->IsHidden() || f.Control(j)->IsHidden()) continue;
      EXPECT_FALSE(Overlap(f.Control(i)->GetTargetRect(), f.Control(j)->GetTargetRect()))
          << kPanelControls[i].name << " and " << kPanelControls[j].name;
    }
  }
}

TEST(EditorLayout, EveryParameterAndEveryButtonCommandIsReachableByAClick) {
  EditorPanelFixture f;
  std::vector<int> controlsOfParam(kNumParams, 0);
  for (const PanelControl& c : kPanelControls) {
    if (c.kind == PanelKind::kMeter || c.kind == PanelKind::kBackground) continue;
    const IBounds r = BoundsOf(c.rect);
    // The centre of its rectangle reaches it (the information panel once it is shown).
    if (c.index == kInfoPanelControl) f.editor->HideGroup(kInfoPanelGroup, false);
    EXPECT_EQ(f.editor->FindControlAt((r.left + r.right) / 2, (r.top + r.bottom) / 2), c.index) << c.name;
    if (c.binding >= 0) ++controlsOfParam[c.binding];
  }
  // Every parameter must be bound to exactly one clickable control. A count of 0 means it is
  // unreachable, and 2 means it is duplicated.
  for (int p = 0; p < kNumParams; ++p) EXPECT_EQ(controlsOfParam[p], 1) << "parameter " << p;
  // Every command the range table serves has its button.
  for (int i = 0; i < kNumPanelParamRanges; ++i) {
    int buttons = 0;
    for (const PanelControl& c : kPanelControls)
      buttons += c.kind == PanelKind::kButton && c.binding == kPanelParamRanges[i].command;
    EXPECT_EQ(buttons, 1) << kPanelParamRanges[i].command;
  }
}

TEST(EditorLayout, ImagesHaveTheSizesAndFramesTheTableDeclares) {
  EditorPanelFixture f;
  // The frame-showing controls (faders' and knobs' images are covered by their rectangles above).
  for (const PanelControl& c : kPanelControls) {
    // Only switches, buttons and meters are checked here. They are cast to IBitmapControl below.
    if (c.kind != PanelKind::kSwitch && c.kind != PanelKind::kButton && c.kind != PanelKind::kMeter) continue;
    const PanelImage* image = FindPanelImage(c.image);
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_TRUE(image->loaded) << c.name;
    const IBitmapRef& bitmap = static_cast<IBitmapControl*>(f.Control(c.index))->Bitmap();
    EXPECT_EQ(bitmap.W, image->width) << c.name;
    EXPECT_EQ(bitmap.H, image->height) << c.name;
    EXPECT_EQ(bitmap.N, image->frames) << c.name;
  }
}

TEST(EditorLayout, AClickOnASliderSetsItsParameter) {
  EditorPanelFixture f;
  // The value follows the click position: x = 60 gives 0.05 normalized, and x = 196 gives the top
  // of the range.
  f.Click(60, 25);
  EXPECT_NEAR(f.Normalized(kComb01), 0.05, 1e-9);
  f.Click(196, 25);
  EXPECT_DOUBLE_EQ(f.Normalized(kComb01), 1.0);
}

TEST(EditorLayout, RightClicksPromptOnlyOnTheLimitSwitch) {
  EditorPanelFixture f;
  // These are right-clicks on the first comb slider, the SIZE knob, the TYPE list text and the
  // GATE switch. None may open a text entry.
  for (auto p : {std::pair<int, int>{100, 25}, {244, 94}, {330, 238}, {222, 203}})
    f.Click(p.first, p.second, M::kRightBit);
  EXPECT_EQ(f.editor->TextEntryWindow(), nullptr);
  f.Click(372, 203, M::kRightBit);
  ASSERT_NE(f.editor->TextEntryWindow(), nullptr);
  const auto* entry = f.ws->FindEntry(f.editor->TextEntryWindow());
  // The LIMIT prompt lists the switch's two states.
  EXPECT_EQ(entry->spec.items, (std::vector<std::string>{"off", "on"}));
}

TEST(EditorLayout, SwitchesToggleAndShowTheirSecondFrame) {
  EditorPanelFixture f;
  auto* gate = static_cast<IBitmapControl*>(f.Control(kGateSwitchControl));
  // Frames count from 1: off shows frame 1 and on shows frame 2.
  f.Click(222, 203);
  EXPECT_EQ(f.Param(kGatemode), 1.0);
  EXPECT_EQ(gate->FrameForValue(), 2);
  f.Click(222, 203);
  EXPECT_EQ(f.Param(kGatemode), 0.0);
  EXPECT_EQ(gate->FrameForValue(), 1);
}

TEST(EditorLayout, TheInformationPanelStartsHiddenAndToggles) {
  EditorPanelFixture f;
  IControl* panel = f.Control(kInfoPanelControl);
  EXPECT_TRUE(panel->IsHidden());
  EXPECT_EQ(f.editor->FindControlAt(100, 25), 1);  // the slider below
  f.Click(300, 25);                                // title area: show
  EXPECT_FALSE(panel->IsHidden());
  const double comb1 = f.Param(kComb01);
  // A click on the shown panel hides it and does not reach the slider under it.
  f.Click(100, 25);  // on the panel: hides it, the slider is untouched
  EXPECT_TRUE(panel->IsHidden());
  EXPECT_EQ(f.Param(kComb01), comb1);
  f.Click(300, 25);
  // The first click shows the panel and the second hides it again.
  f.Click(300, 25);  // title again while shown: hides
  EXPECT_TRUE(panel->IsHidden());
}

TEST(EditorLayout, MetersShowFramesOneToFiftyOne) {
  EditorPanelFixture f;
  auto* left = static_cast<IBitmapControl*>(f.Control(kLeftMeterControl));
  auto* right = static_cast<IBitmapControl*>(f.Control(kRightMeterControl));
  EXPECT_EQ(left->FrameForValue(), 1);
  const struct {
    double level;
    int frame;
  } rows[] = {{0.0, 1}, {0.5, 26}, {1.0, 51}, {3.0, 51}, {-1.0, 1}, {std::nan(""), 1}};
  for (const auto& r : rows) {
    f.plugin->SetMeterLevels(r.level, 1.0 - r.level);
    f.ws->Tick();
    EXPECT_EQ(left->FrameForValue(), r.frame) << r.level;
  }
  f.plugin->SetMeterLevels(1.0, 0.5);
  f.ws->Tick();
  EXPECT_EQ(right->FrameForValue(), 26);
}

TEST(EditorLayout, MetersReadTheProcessedLevelsOnTheTimerAndRedrawOnlyThemselves) {
  EditorPanelFixture f;
  std::vector<double> left(256, 0.5), right(256, -0.25), outLeft(256), outRight(256);
  double* in[2] = {left.data(), right.data()};
  double* out[2] = {outLeft.data(), outRight.data()};
  // 256 samples of steady input give the plug-in a meter level without any timer tick.
  f.plugin->ProcessBlock(in, out, 256);
  ASSERT_GT(f.plugin->GetMeterLevel(0), 0.0);
  EXPECT_EQ(f.Control(kLeftMeterControl)->GetValue(), 0.0);  // the audio thread touches no control
  const size_t before = f.ws->presented.size();
  f.ws->Tick();
  EXPECT_EQ(f.Control(kLeftMeterControl)->GetValue(), f.plugin->GetMeterLevel(0));
  // The two meters, four pixels apart, are one paint.
  ASSERT_EQ(f.ws->presented.size(), before + 1);
  // Both meters fall inside one presented rectangle, x 372..394 and y 57..62.
  EXPECT_EQ(f.ws->presented.back(), IBounds(372, 57, 394, 62));
}

TEST(EditorLayout, AMeterLevelThatKeepsItsFrameDrawsNothing) {
  EditorPanelFixture f;
  f.plugin->SetMeterLevels(0.50, 0.0);
  f.ws->Tick();
  const size_t before = f.ws->presented.size();
  // No present may follow, even after two ticks, because neither frame changes.
  f.plugin->SetMeterLevels(0.505, 0.001);  // frames 26 and 1 still
  f.ws->Tick();
  f.ws->Tick();
  EXPECT_EQ(f.ws->presented.size(), before);
}

// ---- Defaults and randomise buttons ----

TEST(EditorCommands, CombDefaultsRestoreTheRegistrationDefaultsEvenAfterAProgramLoad) {
  EditorPanelFixture f;
  std::vector<double> registered;
  for (int i = kComb01; i <= kComb08; ++i) registered.push_back(f.Param(i));
  // The first and last comb defaults as registered, read before any click changes them.
  EXPECT_NEAR(registered.front(), 0.186, 1e-9);
  EXPECT_NEAR(registered.back(), 0.2695, 1e-9);
  f.Click(100, 25);
  f.Click(150, 140);
  f.Click(139, 10);  // next program: other comb positions
  ASSERT_NE(f.Param(kComb02), registered[1]);
  // This is the D button above the comb sliders. registered is indexed by parameter number here,
  // so this relies on kComb01 being 0.
  f.Click(55, 10);  // D above the comb sliders
  for (int i = kComb01; i <= kComb08; ++i) EXPECT_DOUBLE_EQ(f.Param(i), registered[i]) << i;
}

TEST(EditorCommands, TheKnobPanelsDefaultsLeaveLimitAlone) {
  EditorPanelFixture f;
  const double master = f.Param(kQMlevel);
  f.Click(372, 203);  // LIMIT off
  ASSERT_EQ(f.Param(kLimit), 0.0);
  f.Click(222, 203);                                          // GATE on
  f.Click(283, 243);                                          // TYPE down
  f.ws->Mouse(f.window, M::kLeftDown, 344, 94, M::kLeftBit);  // MASTER up
  f.ws->Mouse(f.window, M::kMouseMove, 344, 60, M::kLeftBit);
  f.ws->Mouse(f.window, M::kLeftUp, 344, 60, 0);
  ASSERT_NE(f.Param(kQMlevel), master);
  // The knob panel's D restores gate, type and master, but LIMIT stays off.
  f.Click(388, 76);  // D at the knob panel
  EXPECT_EQ(f.Param(kLimit), 0.0);
  EXPECT_EQ(f.Param(kGatemode), 0.0);
  // Entry 11 is HALL 1, the item shown checked in the list menu.
  EXPECT_EQ(Entry(f, kType), 11);
  EXPECT_DOUBLE_EQ(f.Param(kQMlevel), master);
}

TEST(EditorCommands, RandomiseEverythingStaysInItsIntervalsAndLeavesTheRestAlone) {
  EditorPanelFixture f;
  // A fixed seed makes the randomised values repeat from run to run.
  Quillmarrow2SeedRandom(1234);
  std::vector<double> before;
  for (int i = 0; i < kNumParams; ++i) before.push_back(f.Param(i));
  f.Click(388, 92);  // R at the knob panel (-95)
  struct Interval {
    int first, last;
    double lo, hi;
  };
  // Each group's randomised values must stay inside its normalized bounds. The 1e-6 margin allows
  // for float rounding.
  const Interval intervals[] = {{kComb01, kComb08, 0.01, 0.9},       {kAllpass01, kAllpass04, 0.01, 0.4},
                                {kComb_scale, kComb_min, 0.01, 0.6}, {kQMtime, kQMtime, 0.1, 0.65},
                                {kQMdamp, kQMdamp, 0.1, 0.9},        {kQMwidth, kQMwidth, 0.3, 0.65},
                                {kQMmix, kQMmix, 0.4, 0.8},          {kQMpreDelay, kQMpreDelay, 0.0, 0.1}};
  for (const Interval& in : intervals) {
    for (int i = in.first; i <= in.last; ++i) {
      EXPECT_GE(f.Normalized(i), in.lo - 1e-6) << i;
      EXPECT_LE(f.Normalized(i), in.hi + 1e-6) << i;
    }
  }
  EXPECT_EQ(f.Param(kQMlevel), before[kQMlevel]);
  // The master level and every parameter from kType on must be untouched by the randomise.
  for (int i = kType; i < kNumParams; ++i) EXPECT_EQ(f.Param(i), before[i]) << i;
  // The controls show the new values.
  EXPECT_NEAR(f.Control(kCombSlider1Control)->GetValue(), f.Normalized(kComb01), 1e-12);
}

TEST(EditorCommands, EachRandomiseAndResetTouchesOnlyItsParameters) {
  struct Case {
    int code;
    int first, last;  // parameters the command changes
    double lo, hi;    // interval of a randomised value; negative for a reset to the defaults
  };
  const Case cases[] = {{kCmdRandomCombs, kComb01, kComb08, 0.01, 0.9},
                        {kCmdRandomAllpasses, kAllpass01, kAllpass04, 0.01, 0.4},
                        {kCmdRandomFilters, kComb01, kComb_min, 0.01, 0.9},
                        {kCmdResetCombs, kComb01, kComb08, -1, -1},
                        {kCmdResetAllpasses, kAllpass01, kAllpass04, -1, -1}};
  for (const Case& c : cases) {
    EditorPanelFixture f;
    std::vector<double> defaults;
    for (int i = 0; i < kNumParams; ++i) defaults.push_back(f.Param(i));
    Quillmarrow2SeedRandom(99);
    // Before a reset is tried, everything is first randomised, so the reset has values to restore.
    if (c.lo < 0) f.plugin->OnParameterChange(kCmdRandomAll);  // move everything a reset could touch
    std::vector<double> before;
    for (int i = 0; i < kNumParams; ++i) before.push_back(f.Param(i));
    f.plugin->OnParameterChange(c.code);
    for (int i = 0; i < kNumParams; ++i) {
      if (i < c.first || i > c.last) {
        EXPECT_EQ(f.Param(i), before[i]) << c.code << " " << i;
      } else if (c.lo < 0) {
        EXPECT_EQ(f.Param(i), defaults[i]) << c.code << " " << i;
      } else {
        EXPECT_NE(f.Param(i), before[i]) << c.code << " " << i;
        // kCmdRandomFilters uses a different upper bound per group: 0.9 for the combs, 0.4 for the
        // allpasses, and 0.6 from kComb_scale on. This relies on that parameter order.
        const double hi =
            (c.code == kCmdRandomFilters && i >= kAllpass01) ? (i >= kComb_scale ? 0.6 : 0.4) : c.hi;
        EXPECT_GE(f.Normalized(i), c.lo - 1e-6) << c.code << " " << i;
        EXPECT_LE(f.Normalized(i), hi + 1e-6) << c.code << " " << i;
      }
    }
  }
}

TEST(EditorCommands, RandomValuesSpanTheirIntervalAndFollowTheSeed) {
  Quillmarrow2SeedRandom(7);
  const float a = Quillmarrow2RandomValue(0.01f, 0.9f);
  Quillmarrow2SeedRandom(7);
  EXPECT_EQ(Quillmarrow2RandomValue(0.01f, 0.9f), a);
  float lo = 1.0f, hi = 0.0f;
  // 2000 draws over [0, 1] must reach below 0.01 and above 0.99, and never pass 1.
  for (int i = 0; i < 2000; ++i) {
    const float v = Quillmarrow2RandomValue(0.0f, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
  EXPECT_LE(hi, 1.0f);
}

TEST(EditorCommands, TheGeneratorIsMt19937WithItsFirst37OutputsDropped) {
  // MT19937 seeded with 5489 gives 3499211612 first; its 38th and 39th outputs are 3772830893 and
  // 4120988587, which over 2^32 round to these floats.
  Quillmarrow2SeedRandom(5489);
  EXPECT_EQ(Quillmarrow2RandomValue(0.0f, 1.0f), 0.87843066f);
  EXPECT_EQ(Quillmarrow2RandomValue(0.0f, 1.0f), 0.95949244f);
}

// Shows the information panel twice and checks what the dump file at `path` then holds: the preset twice,
// written without the limiter's parameter.
void ExpectTwoPresetsDumpedTo(const std::filesystem::path& path) {
  {
    EditorPanelFixture f;
    f.plugin->OnParameterChange(kCmdShowInfoAndDump);
    EXPECT_FALSE(f.Control(kInfoPanelControl)->IsHidden());
    // The fixture's block ends before the file is read, so the plug-in and its editor are gone by
    // then.
    f.plugin->OnParameterChange(kCmdShowInfoAndDump);
  }
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  size_t count = 0;
  // Each search restarts one past the last match, so every occurrence is counted once.
  for (size_t pos = text.str().find("MakePresetFromNamedParams"); pos != std::string::npos;
       pos = text.str().find("MakePresetFromNamedParams", pos + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(text.str().find("kLimit"), std::string::npos);
}

#if defined(_WIN32)
// Windows: the dump goes to "c:dumpfile.txt".
TEST(EditorCommands, ShowInformationAppendsThePresetToTheDumpFile) {
  // The file is removed before and after, so the count of two comes from this run alone.
  std::remove("c:dumpfile.txt");
  ExpectTwoPresetsDumpedTo("c:dumpfile.txt");
  std::remove("c:dumpfile.txt");
}
#else
TEST(EditorCommands, ShowInformationAppendsThePresetToTheDumpFile) {
  // HOME is pointed at a temporary folder, and the dump file is looked for there.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "qm_editor_dump_home";
  std::filesystem::create_directories(home);
  std::filesystem::remove(home / "dumpfile.txt");
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  ExpectTwoPresetsDumpedTo(home / "dumpfile.txt");
  // No home folder: nothing is written and nothing fails.
  unsetenv("HOME");
  {
    EditorPanelFixture f;
    f.plugin->OnParameterChange(kCmdShowInfoAndDump);
  }
  // HOME is put back only if it was set before. Otherwise it stays unset.
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}
#endif

// ---- Lists ----

TEST(EditorLists, ArrowsStepAndWrapAtTheEnds) {
  EditorPanelFixture f;
  ASSERT_EQ(Text(f, kType), "HALL 1");
  // The up arrow moves to the entry before, so HALL 1 becomes ROOM 2.
  f.Click(283, 233);  // up arrow
  EXPECT_EQ(Text(f, kType), "ROOM 2");
  f.Click(283, 243);  // down arrow
  f.Click(283, 243);
  EXPECT_EQ(Text(f, kType), "HALL 2");
  f.plugin->SetParameterFromGUI(kType, 0.0);
  f.Click(283, 233);
  // From entry 0, up wraps to the last entry. Down from the last entry then wraps to entry 0.
  EXPECT_EQ(Text(f, kType), "DELAYS 4");
  f.Click(283, 247);  // below the down arrow image, still the arrow column
  EXPECT_EQ(Text(f, kType), "COMBS 1");
  auto* list = static_cast<APList*>(f.Control(kTypeListControl));
  f.ws->Mouse(f.window, M::kLeftDown, 283, 233, M::kLeftBit);
  // The arrow shows state 2 while pressed and goes back to 1 on release.
  EXPECT_EQ(list->UpState(), 2);
  f.ws->Mouse(f.window, M::kLeftUp, 283, 233, 0);
  EXPECT_EQ(list->UpState(), 1);
}

TEST(EditorLists, DraggingStepsEveryFifthEventAndStopsAtTheEnds) {
  EditorPanelFixture f;
  f.plugin->SetParameterFromGUI(kType, 0.0);
  f.ws->Mouse(f.window, M::kLeftDown, 330, 238, M::kLeftBit);
  // Choice 0 means a dismissed menu, so a menu opened by this press cannot change the entry.
  f.ws->nextMenuChoice = 0;
  int y = 238;
  for (int i = 0; i < 20; ++i) f.ws->Mouse(f.window, M::kMouseMove, 330, --y, M::kLeftBit);
  // Twenty moves upward from entry 0 stay at 0, so dragging stops at the end instead of wrapping.
  EXPECT_EQ(Entry(f, kType), 0);
  for (int i = 0; i < 12; ++i) f.ws->Mouse(f.window, M::kMouseMove, 330, ++y, M::kLeftBit);
  f.ws->Mouse(f.window, M::kLeftUp, 330, y, 0);
  // Twelve moves downward step twice (one step per five events), which gives entry 2.
  EXPECT_EQ(Text(f, kType), "COMBS 3");
}

TEST(EditorLists, TheWheelStepsOneEntryAndStopsAtTheEnds) {
  EditorPanelFixture f;
  ASSERT_EQ(Text(f, kNumcombs), "8 x COMBS");
  M wheel;
  wheel.kind = M::kWheel;
  // Wheel messages carry screen coordinates: the window's origin plus the panel position.
  wheel.x = f.ws->screenOrigin.left + 330;
  wheel.y = f.ws->screenOrigin.top + 260;
  wheel.wheelDelta = -120;
  f.ws->Send(f.window, wheel);
  // -120 at the first entry changes nothing. +120 then steps one entry.
  EXPECT_EQ(Text(f, kNumcombs), "8 x COMBS");
  wheel.wheelDelta = 120;
  f.ws->Send(f.window, wheel);
  EXPECT_EQ(Text(f, kNumcombs), "7 x COMBS");
}

TEST(EditorLists, ALeftClickOnTheTextOpensTheMenuInColumns) {
  EditorPanelFixture f;
  f.Click(293, 238);  // arrows x + 13: the text part
  ASSERT_EQ(f.ws->menus.size(), 1u);
  const auto& items = f.ws->menus[0];
  // The TYPE menu has 20 items, starts a second column at item 10, and checks the current entry.
  ASSERT_EQ(items.size(), 20u);
  EXPECT_TRUE(items[10].newColumn);
  EXPECT_TRUE(items[11].checked);
  EXPECT_EQ(items[11].text, "HALL 1");
  f.Click(330, 260);
  f.Click(330, 282);
  ASSERT_EQ(f.ws->menus.size(), 3u);
  // The shorter lists, of 8 and 5 items, open in a single column.
  EXPECT_EQ(f.ws->menus[1].size(), 8u);
  EXPECT_EQ(f.ws->menus[2].size(), 5u);
  for (size_t m = 1; m < 3; ++m)
    for (const auto& item : f.ws->menus[m]) EXPECT_FALSE(item.newColumn);
  f.ws->nextMenuChoice = 6;  // "PLATE 1"
  f.Click(330, 238);
  EXPECT_EQ(Text(f, kType), "PLATE 1");
  // A right-click on the text only writes the value again.
  f.Click(330, 238, M::kRightBit);  // a right-click on the text only writes the value again
  EXPECT_EQ(Text(f, kType), "PLATE 1");
}

TEST(EditorLists, AControlClickReturnsToTheDefaultEntryAtTheRelease) {
  EditorPanelFixture f;
  f.ws->nextMenuChoice = 6;
  f.Click(330, 238);
  ASSERT_EQ(Text(f, kType), "PLATE 1");
  for (int x : {283, 330}) {
    // Over both the arrow and the text part, a control-press keeps the value. The release returns
    // the list to its default entry.
    f.ws->Mouse(f.window, M::kLeftDown, x, 233, M::kLeftBit | M::kControlBit);
    EXPECT_EQ(Text(f, kType), "PLATE 1");
    f.ws->Mouse(f.window, M::kLeftUp, x, 233, M::kControlBit);
    EXPECT_EQ(Text(f, kType), "HALL 1");
    // The list is moved off the default (entry 5) before the next position is tried.
    f.plugin->SetParameterFromGUI(kType, f.plugin->GetParam(kType)->GetNormalized(5));
  }
}

// ---- Programs ----

TEST(EditorPrograms, ArrowsWrapBetweenTheFirstAndLastProgram) {
  EditorPanelFixture f;
  ASSERT_EQ(f.plugin->GetCurrentPresetIdx(), 0);
  f.Click(139, 10);
  EXPECT_EQ(f.plugin->GetCurrentPresetIdx(), 1);
  EXPECT_STREQ(f.plugin->GetPresetName(1), "Combs 1");
  f.Click(129, 10);
  f.Click(129, 10);
  // Going back from program 0 wraps to program 63, and going forward from 63 wraps to 0.
  EXPECT_EQ(f.plugin->GetCurrentPresetIdx(), 63);
  EXPECT_STREQ(f.plugin->GetPresetName(63), "Default");
  f.Click(139, 10);
  EXPECT_EQ(f.plugin->GetCurrentPresetIdx(), 0);
}

TEST(EditorPrograms, EditsStayWithTheirProgram) {
  EditorPanelFixture f;
  f.Click(139, 10);  // program 1
  f.Click(60, 25);
  const double edited = f.Param(kComb01);
  f.Click(139, 10);  // program 2
  // A different program shows its own value, and the edit comes back with program 1.
  EXPECT_NE(f.Param(kComb01), edited);
  f.Click(129, 10);  // back to 1
  EXPECT_EQ(f.plugin->GetCurrentPresetIdx(), 1);
  EXPECT_DOUBLE_EQ(f.Param(kComb01), edited);
  EXPECT_STREQ(f.plugin->GetPresetName(1), "Combs 1");
  EXPECT_NEAR(f.Control(kCombSlider1Control)->GetValue(), f.Normalized(kComb01), 1e-12);
}

// ---- Zoom ----

TEST(EditorZoom, EveryPixelAt200HitsTheControlItsPanelPixelHitsAt100) {
  // Both corner pixels of each 2 x 2 block at 200 % must hit the control that the panel pixel hits
  // at 100 %. This is checked with the information panel hidden and then shown.
  EditorPanelFixture small(100), large(200);
  for (bool infoShown : {false, true}) {
    if (infoShown) {
      small.Click(300, 25);
      large.Click(600, 50);
    }
    for (int y = 0; y < kPanelHeight; ++y) {
      for (int x = 0; x < kPanelWidth; ++x) {
        const int expected = small.editor->FindControlAt(x, y);
        ASSERT_EQ(large.editor->FindControlAt(2 * x, 2 * y), expected) << x << ", " << y;
        ASSERT_EQ(large.editor->FindControlAt(2 * x + 1, 2 * y + 1), expected) << x << ", " << y;
      }
    }
  }
  // Leaves the zoom, which is remembered for the process, at 100 % for later code that builds a
  // plug-in without the fixture.
  EditorPanelFixture reset(100);
}

TEST(EditorZoom, EveryControlsCentreAt150HitsIt) {
  EditorPanelFixture f(150);
  f.Click(ScaledLength(300, 150), ScaledLength(25, 150));  // shows the information panel: its controls too
  for (const PanelControl& c : kPanelControls) {
    if (c.kind == PanelKind::kBackground) continue;
    SCOPED_TRACE(c.name);
    // Hidden controls are skipped. The information panel lies over others, so it is also an
    // accepted hit.
    const IBounds r = f.Control(c.index)->GetTargetRect();
    if (f.Control(c.index)->IsHidden()) continue;
    const int hit = f.editor->FindControlAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(hit == c.index || hit == kInfoPanelControl);
  }
  EditorPanelFixture reset(100);
}

// The same gesture in panel pixels, given at a zoom in screen pixels, leaves the same values.
struct Gestures {
  double slider, knob, combs;
};
Gestures PlayGestures(int percent) {
  EditorPanelFixture f(percent);
  // The screen pixel under the centre of panel pixel v.
  const auto at = [percent](int v) { return (2 * v + 1) * percent / 200; };
  f.Click(at(120), at(42));                                           // second comb slider
  f.ws->Mouse(f.window, M::kLeftDown, at(244), at(94), M::kLeftBit);  // SIZE knob, dragged up 20 pixels
  f.ws->Mouse(f.window, M::kMouseMove, at(244), at(84), M::kLeftBit);
  f.ws->Mouse(f.window, M::kMouseMove, at(244), at(74), M::kLeftBit);
  f.ws->Mouse(f.window, M::kLeftUp, at(244), at(74), 0);
  M wheel;
  wheel.kind = M::kWheel;
  wheel.x = f.ws->screenOrigin.left + at(330);  // COMB NUM
  wheel.y = f.ws->screenOrigin.top + at(260);
  wheel.wheelDelta = 120;
  f.ws->Send(f.window, wheel);
  Gestures g{f.Normalized(kComb02), f.Normalized(kQMtime), f.Param(kNumcombs)};
  return g;
}

TEST(EditorZoom, AClickADragAndAWheelAt200SetWhatTheyDoAt100) {
  const Gestures small = PlayGestures(100), large = PlayGestures(200);
  EditorPanelFixture reset(100);
  // Each gesture must also move its value off the default; otherwise equal results would prove
  // nothing.
  EXPECT_NE(small.slider, EditorPanelFixture().Normalized(kComb02));
  EXPECT_NEAR(large.slider, small.slider, 1e-9);
  EXPECT_NE(small.knob, EditorPanelFixture().Normalized(kQMtime));
  EXPECT_NEAR(large.knob, small.knob, 1e-9);
  EXPECT_NE(small.combs, EditorPanelFixture().Param(kNumcombs));
  EXPECT_EQ(large.combs, small.combs);
}

TEST(EditorZoom, AZoomKeepsWhatTheControlsShowAndIsReportedAndRemembered) {
  {
    EditorPanelFixture f(100);
    f.Click(120, 42);
    const double value = f.Control(kCombSlider1Control + 1)->GetValue();
    const double defaultValue = f.Control(kCombSlider1Control + 1)->DefaultValue();
    f.Click(300, 25);  // information panel shown
    // 200 % doubles the panel to 800 x 600. Control values, defaults and the shown information
    // panel must survive the change.
    ASSERT_TRUE(f.plugin->SetEditorScale(200));
    EXPECT_EQ(f.editor->Width(), 800);
    EXPECT_EQ(f.editor->Height(), 600);
    EXPECT_DOUBLE_EQ(f.Control(kCombSlider1Control + 1)->GetValue(), value);
    EXPECT_DOUBLE_EQ(f.Control(kCombSlider1Control + 1)->DefaultValue(), defaultValue);
    EXPECT_FALSE(f.Control(kInfoPanelControl)->IsHidden());
    ERect* rect = nullptr;
    AEffect* effect = f.plugin->GetAEffect();
    ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect->right - rect->left, 800);
    EXPECT_EQ(rect->bottom - rect->top, 600);
    // The window grew with it and is drawn whole.
    f.Settle();
    EXPECT_EQ(f.ws->screenWidth, 800);
    EXPECT_EQ(f.ws->screenHeight, 600);
    // Zooms outside the offered ones, 125 % among them, are refused, and the zoom stays at 200 %.
    for (int bad : {0, 125, 300, -100}) EXPECT_FALSE(f.plugin->SetEditorScale(bad)) << bad;
    EXPECT_EQ(f.editor->ScalePercent(), 200);
  }
  // The next editor of the process opens at the chosen zoom.
  Quillmarrow2 next(nullptr);
  // A plug-in built without the fixture opens at the remembered 200 %.
  EXPECT_EQ(next.GetGUI()->Width(), 800);
  EXPECT_EQ(next.GetGUI()->ScalePercent(), 200);
  EditorPanelFixture reset(100);
}

TEST(EditorZoom, ARightClickOnTheBackgroundOffersTheZoomsAndOnlyThere) {
  EditorPanelFixture f(100);
  // Menu choices count from 1, so 3 picks "Zoom 200 %" and 0 dismisses the menu.
  f.ws->nextMenuChoice = 3;
  f.Click(120, 25, M::kRightBit);   // a comb slider: no menu
  f.Click(215, 100, M::kRightBit);  // the background
  ASSERT_EQ(f.ws->menus.size(), 1u);
  const std::vector<IPopupMenuItem>& items = f.ws->menus[0];
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "Zoom 100 %");
  EXPECT_EQ(items[2].text, "Zoom 200 %");
  EXPECT_TRUE(items[0].checked);
  EXPECT_FALSE(items[2].checked);
  EXPECT_EQ(f.editor->Width(), 800);
  // No control is left holding the pointer after the menu.
  EXPECT_EQ(f.editor->CapturedControl(), -1);
  f.ws->nextMenuChoice = 0;  // the menu dismissed: nothing changes
  // At 200 %, (430, 200) lies on the background.
  f.Click(430, 200, M::kRightBit);
  ASSERT_EQ(f.ws->menus.size(), 2u);
  EXPECT_TRUE(f.ws->menus[1][2].checked);
  EXPECT_EQ(f.editor->Width(), 800);
  f.ws->nextMenuChoice = 2;
  f.Click(430, 200, M::kRightBit);
  EXPECT_EQ(f.editor->Width(), 600);
  // The chosen 150 % is remembered as the process's choice.
  EXPECT_EQ(Quillmarrow2ChosenScale(), 150);
  EditorPanelFixture reset(100);
}

std::vector<std::pair<int, int>> gSizeWindowRequests;
VstIntPtr VSTCALLBACK RecordSizeWindow(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*,
                                       float) {
  // The host receives the new width as index and the new height as value.
  if (opcode == audioMasterSizeWindow) gSizeWindowRequests.emplace_back(int(index), int(value));
  return 0;
}

std::vector<VstInt32> gEditBrackets;  // begin-edit and end-edit opcodes the host saw, in order
VstIntPtr VSTCALLBACK RecordEditBrackets(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) gEditBrackets.push_back(opcode);
  return 0;
}

// The menu takes the pointer while it is open: the press's release may come over a control (where the menu
// item was). It closes no edit, as no press on that control opened one.
TEST(EditorZoom, TheReleaseOfTheRightClickThatOpenedTheMenuEndsNoEdit) {
  gEditBrackets.clear();
  {
    EditorPanelFixture f(100, RecordEditBrackets);
    f.ws->nextMenuChoice = 0;
    f.ws->Mouse(f.window, IWindowMessage::kRightDown, 215, 100, M::kRightBit);  // the background
    ASSERT_EQ(f.ws->menus.size(), 1u);
    // The release arrives over a slider that was never pressed, so no begin or end edit reaches
    // the host.
    f.ws->Mouse(f.window, IWindowMessage::kRightUp, 120, 25, 0);  // over the first comb slider
    EXPECT_TRUE(gEditBrackets.empty());
    f.Click(120, 25);  // a click there still makes its bracket
    EXPECT_EQ(gEditBrackets, (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterEndEdit}));
  }
  EditorPanelFixture reset(100);
}

TEST(EditorZoom, TheHostIsAskedToResizeItsWindowOnlyWhenTheOpenEditorChangesSize) {
  gSizeWindowRequests.clear();
  {
    EditorPanelFixture f(100, RecordSizeWindow);
    EXPECT_TRUE(gSizeWindowRequests.empty());
    f.plugin->SetEditorScale(150);
    // Asking again for the same zoom sends no second request. 150 % gives 600 x 450.
    f.plugin->SetEditorScale(150);
    ASSERT_EQ(gSizeWindowRequests.size(), 1u);
    EXPECT_EQ(gSizeWindowRequests[0], std::make_pair(600, 450));
  }
  EditorPanelFixture reset(100);
}

TEST(EditorZoom, BeforeAnyChoiceTheEditorOpensAtTheDesktopsNearestZoom) {
  // Desktop scales round to the nearest offered zoom. 125 % ties between 100 % and 150 % and takes
  // 100 %, 144 % gives 150 %, and 300 % is capped at 200 %.
  for (const auto& [desktop, expected] :
       std::vector<std::pair<int, int>>{{100, 100}, {125, 100}, {144, 150}, {192, 200}, {300, 200}}) {
    SCOPED_TRACE(desktop);
    // With no remembered choice, the zoom comes from the desktop scale.
    Quillmarrow2ForgetChosenScale();
    Quillmarrow2 plugin(nullptr);
    auto* editor = static_cast<IGraphicsWin*>(plugin.GetGUI());
    auto* ws = new FakeWindowSystem;
    ws->desktopScale = desktop;
    editor->ReplaceWindowSystem(std::unique_ptr<IWindowSystem>(ws));
    AEffect* effect = plugin.GetAEffect();
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(0x1), 0.0f), 1);
    EXPECT_EQ(editor->ScalePercent(), expected);
    ERect* rect = nullptr;
    ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect->right, ScaledLength(kPanelWidth, expected));
    // The zoom taken from the desktop is not remembered as a choice, so the chosen scale stays 0.
    EXPECT_EQ(Quillmarrow2ChosenScale(), 0);  // the desktop's zoom is not a choice
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
  }
  EditorPanelFixture reset(100);
}

}  // namespace
