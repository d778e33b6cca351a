// The control family: value write-back, defaults, gestures and what each control draws.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/graphics/IBitmapControls.h"
#include "framework/graphics/IFaderControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ITextControls.h"
#include "tests/graphics/GraphicsTestSupport.h"

namespace {

/// An editor without a back-end that records the drawing calls controls make.
class DrawLog : public IGraphics {
 public:
  // Editor of 400×300 with no back-end. Each drawing override appends its arguments to a list and
  // returns true. A missing blend style is recorded as weight 1.
  explicit DrawLog(IPluginBase* plugin) : IGraphics(plugin, 400, 300, 0) {}
  bool PrepareDrawing() override { return true; }
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  bool DrawBitmap(const IBitmapRef&, const IBounds& dest, int srcX, int srcY,
                  const IBlendStyle* blend) override {
    bitmaps.push_back({dest, srcX, srcY, blend ? blend->weight : 1.0f});
    return true;
  }
  bool DrawBitmapRotated(const IBitmapRef&, int cx, int cy, double angle, int, const IBlendStyle*) override {
    rotations.push_back({cx, cy, angle});
    return true;
  }
  bool DrawLine(const IRgba&, float x1, float y1, float x2, float y2, const IBlendStyle*, bool) override {
    lines.push_back({x1, y1, x2, y2});
    return true;
  }
  bool DrawText(const ITextStyle&, const char* text, const IBounds&) override {
    texts.push_back(text);
    return true;
  }
  // Records every address tried and reports failure while failUrls is set, so the fallback order
  // can be checked.
  bool OpenWebAddress(const char* url, const char*, const char*, const char*) override {
    urls.push_back(url);
    return !failUrls;
  }
  // Records the parameter instead of opening an entry field.
  void PromptTextEntry(IControl*, IParameter* param) override { prompts.push_back(param); }

  struct Blit {
    IBounds dest;
    int srcX, srcY;
    float weight;
  };
  struct Rotation {
    int cx, cy;
    double angle;
  };
  struct Line {
    float x1, y1, x2, y2;
  };
  std::vector<Blit> bitmaps;
  std::vector<Rotation> rotations;
  std::vector<Line> lines;
  std::vector<std::string> texts, urls;
  std::vector<IParameter*> prompts;
  bool failUrls = false;
};

// A new plug-in and editor for each test. Attach gives the control to the editor and returns it
// with its own type, so the test can still drive it.
struct ControlFixture : ::testing::Test {
  TestPlugin plugin;
  DrawLog* editor = new DrawLog(&plugin);
  template <typename T>
  T* Attach(T* control) {
    editor->AddControl(control);
    return control;
  }
  void AttachEditor() { plugin.AttachEditor(editor); }
  // An attached editor belongs to the plug-in; one never attached is the test's.
  ~ControlFixture() override {
    // After AttachEditor the plug-in's GUI is this editor and the plug-in deletes it. Deleting it
    // here as well would free it twice.
    if (plugin.GetGUI() != editor) delete editor;
  }
};

// Mouse states for the gestures. kShift and kControl hold the left button as well as their
// modifier.
const IMouseKeys kLeft(true, false, false, false, false);
const IMouseKeys kRight(false, true, false, false, false);
const IMouseKeys kShift(true, false, true, false, false);
const IMouseKeys kControl(true, false, false, true, false);

using ControlValues = ControlFixture;

// The first ReceiveValue sets the default. Two MarkClean calls clear the dirty state, and
// receiving the same value again does not set it. The double click puts the default back in the
// control and the parameter, and reports it to the host.
TEST_F(ControlValues, TheFirstReceivedValueBecomesTheDefaultAndADoubleClickRestoresIt) {
  auto* c = Attach(new IInvisibleSwitchControl(&plugin, IBounds(0, 0, 10, 10), 0));
  c->OnMouseDblClick(1, 1, kLeft);  // no default known yet: nothing
  EXPECT_TRUE(plugin.log.empty());
  c->ReceiveValue(0.4);
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.4);
  EXPECT_DOUBLE_EQ(c->DefaultValue(), 0.4);
  c->MarkClean();
  c->MarkClean();
  c->ReceiveValue(0.4);  // same value: not dirty
  EXPECT_FALSE(c->IsDirty());
  c->SetValue(0.9);
  c->OnMouseDblClick(1, 1, kLeft);
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.4);
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->Value(), 0.4);
  EXPECT_DOUBLE_EQ(plugin.lastReported, 0.4);
}

// SetDirty(true) clamps the value to 0..1 and writes it through to the plug-in. The control with
// the negative index -93 writes nothing to the plug-in's log.
TEST_F(ControlValues, SetDirtyClampsAndPushesOnlyBoundControls) {
  auto* bound = Attach(new IInvisibleSwitchControl(&plugin, IBounds(0, 0, 10, 10), 1));
  auto* command = Attach(new IInvisibleSwitchControl(&plugin, IBounds(0, 0, 10, 10), -93));
  struct Case {
    double value, stored;
  };
  for (const Case& c : {Case{1.3, 1.0}, Case{-0.2, 0.0}, Case{0.5, 0.5}}) {
    bound->SetValue(c.value);
    bound->SetDirty(true);
    EXPECT_DOUBLE_EQ(bound->GetValue(), c.stored);
    EXPECT_DOUBLE_EQ(plugin.lastReported, c.stored);
  }
  plugin.log.clear();
  command->SetValue(1.0);
  command->SetDirty(true);
  EXPECT_TRUE(plugin.log.empty());
}

// One notch moves 0.01, or 0.001 with shift or control held. The step is multiplied by the notch
// count, so -3 notches move -0.03.
TEST_F(ControlValues, WheelStepsByAHundredthOrAThousandthWithAModifier) {
  auto* c = Attach(new IKnobLineControl(&plugin, IBounds(0, 0, 20, 20), 0, IRgba()));
  struct Case {
    IMouseKeys keys;
    int notches;
    double delta;
  };
  const Case cases[] = {{kLeft, 1, 0.01}, {kShift, 1, 0.001}, {kControl, 1, 0.001}, {kLeft, -3, -0.03}};
  for (const Case& k : cases) {
    c->SetValue(0.5);
    c->OnMouseWheel(0, 0, k.keys, k.notches);
    EXPECT_NEAR(c->GetValue(), 0.5 + k.delta, 1e-12);
  }
}

// With no default known, the reset does nothing. After a reset the control stays dirty through one
// MarkClean and is clean after the second, so it is drawn on two passes.
TEST_F(ControlValues, ResetToDefaultWritesTheDefaultAndRedrawsTwice) {
  auto* c = Attach(new IInvisibleSwitchControl(&plugin, IBounds(0, 0, 10, 10), 2));
  c->ResetToDefault();  // unknown default: nothing
  EXPECT_TRUE(plugin.log.empty());
  c->ReceiveValue(0.3);
  c->SetValue(0.8);
  c->MarkClean();
  c->MarkClean();
  c->ResetToDefault();
  EXPECT_DOUBLE_EQ(plugin.GetParam(2)->Value(), 0.3);
  c->MarkClean();
  EXPECT_TRUE(c->IsDirty());
  c->MarkClean();
  EXPECT_FALSE(c->IsDirty());
}

// Only the bound knob's right click records a prompt, for parameter 6, and it leaves a redraw
// pending. The unbound knob records none.
TEST_F(ControlValues, PromptsOpenOnRightClickUnlessDisabledOrUnbound) {
  auto* knob = Attach(new IKnobLineControl(&plugin, IBounds(0, 0, 20, 20), 6, IRgba()));
  auto* unbound = Attach(new IKnobLineControl(&plugin, IBounds(0, 0, 20, 20), -1, IRgba()));
  auto* invisible = Attach(new IInvisibleSwitchControl(&plugin, IBounds(0, 0, 10, 10), 6));
  AttachEditor();
  knob->OnMouseDown(0, 0, kRight);
  unbound->OnMouseDown(0, 0, kRight);
  invisible->OpenValuePrompt();  // prompting disabled by construction
  ASSERT_EQ(editor->prompts.size(), 1u);
  EXPECT_EQ(editor->prompts[0], plugin.GetParam(6));
  EXPECT_TRUE(knob->RedrawPending());
}

using ControlGestures = ControlFixture;

// A two-frame switch toggles between 0 and 1. A three-frame switch steps by 1/(3 - 1) = 0.5 and
// wraps from 1 back to 0. The last value of the switch bound to parameter 4 is written there.
TEST_F(ControlGestures, SwitchesStepThroughTheirFramesAndWrap) {
  auto* two = Attach(new ISwitchControl(&plugin, 0, 0, 4, IBitmapRef(nullptr, 16, 32, 2)));
  auto* three = Attach(new ISwitchControl(&plugin, 0, 0, 0, IBitmapRef(nullptr, 16, 48, 3)));
  std::vector<double> seenTwo, seenThree;
  for (int i = 0; i < 3; ++i) {
    two->OnMouseDown(0, 0, kLeft);
    seenTwo.push_back(two->GetValue());
  }
  for (int i = 0; i < 4; ++i) {
    three->OnMouseDown(0, 0, kLeft);
    seenThree.push_back(three->GetValue());
  }
  EXPECT_EQ(seenTwo, (std::vector<double>{1.0, 0.0, 1.0}));
  EXPECT_EQ(seenThree, (std::vector<double>{0.5, 1.0, 0.0, 0.5}));
  EXPECT_DOUBLE_EQ(plugin.GetParam(4)->Value(), 1.0);
}

// Pressing shows frame 2 and releasing shows frame 1. The press and the double click each send
// change -89 through OnParameterChange. The rect is the position plus 15 wide and 30/2 = 15 tall.
TEST_F(ControlGestures, AContactSendsItsCodeOnEveryPressAndShowsFrameTwoWhileHeld) {
  auto* contact = Attach(new IContactControl(&plugin, 10, 10, -89, IBitmapRef(nullptr, 15, 30, 2)));
  contact->OnMouseDown(12, 12, kLeft);
  EXPECT_EQ(contact->FrameForValue(), 2);
  contact->OnMouseUp(12, 12, kLeft);
  EXPECT_EQ(contact->FrameForValue(), 1);
  contact->OnMouseDblClick(12, 12, kRight);  // any button
  EXPECT_EQ(plugin.Count("change -89"), 2);
  EXPECT_EQ(plugin.Count("report -89"), 0);  // never writes a parameter
  EXPECT_EQ(contact->GetRect(), IBounds(10, 10, 25, 25));
}

// The rect height is 300/51 = 5 with integer division. The frame is value × 50 rounded, plus 1, so
// 0.5 gives 26. srcY is (frame - 1) × 300 / 51, so frame 26 gives 7500/51 = 147 and frame 51 gives
// 294. A value of 1.7 stays at the last frame.
TEST_F(ControlGestures, BitmapFramesFollowTheValue) {
  auto* meter = Attach(new IBitmapControl(&plugin, 0, 0, IBitmapRef(nullptr, 9, 300, 51)));
  EXPECT_EQ(meter->GetRect(), IBounds(0, 0, 9, 5));
  struct Case {
    double value;
    int frame, srcY;
  };
  for (const Case& c : {Case{0.0, 1, 0}, Case{0.5, 26, 147}, Case{1.0, 51, 294}, Case{1.7, 51, 294}}) {
    meter->SetValue(c.value);
    EXPECT_EQ(meter->FrameForValue(), c.frame);
    editor->bitmaps.clear();
    meter->Draw(editor);
    ASSERT_EQ(editor->bitmaps.size(), 1u);
    EXPECT_EQ(editor->bitmaps[0].srcY, c.srcY) << c.value;
  }
}

// A dimmed control blits at weight 0.25, and an undimmed one at the full 1.0.
TEST_F(ControlGestures, GreyedControlsDrawAtAQuarterWeight) {
  auto* c = Attach(new IBitmapControl(&plugin, 0, 0, 0, IBitmapRef(nullptr, 10, 10, 1)));
  c->Dim(true);
  c->Draw(editor);
  c->Dim(false);
  c->Draw(editor);
  EXPECT_FLOAT_EQ(editor->bitmaps[0].weight, 0.25f);
  EXPECT_FLOAT_EQ(editor->bitmaps[1].weight, 1.0f);
}

// Travel is 147 - 7 = 140 pixels. The value is (x - 50 - 3) / 140, so 53 gives 0, 193 gives 1 and
// 60 gives 7/140 = 0.05. Dragging past the left end clamps to 0. The handle left edge for 0.5 is
// 50 + 70 = 120.
TEST_F(ControlGestures, FaderHandleFollowsThePointerAndFineModeStepsOncePerEvent) {
  // Horizontal, length 147, 7-pixel handle, left edge 50 (the effect's sliders).
  auto* f = Attach(new IFaderControl(&plugin, 50, 20, 147, 0, IBitmapRef(nullptr, 7, 17), 1));
  EXPECT_EQ(f->GetRect(), IBounds(50, 20, 197, 37));
  struct Click {
    int x;
    double value;
  };
  for (const Click& c : {Click{53, 0.0}, Click{193, 1.0}, Click{123, 0.5}, Click{60, 0.05}}) {
    f->OnMouseDown(c.x, 25, kLeft);
    EXPECT_NEAR(f->GetValue(), c.value, 1e-12) << c.x;
  }
  f->OnMouseDrag(20, 25, -40, 0, kLeft);
  EXPECT_DOUBLE_EQ(f->GetValue(), 0.0);
  EXPECT_EQ(f->HandleBounds(0.5), IBounds(120, 20, 127, 37));

  f->SetValue(0.5);
  // In fine mode each drag event moves 0.01 in the drag direction, whether it covers 1 pixel or
  // 40. Control gives 0.001 instead. Mouse up leaves fine mode.
  f->OnMouseDown(100, 25, kShift);  // enters fine mode, value stays
  EXPECT_TRUE(f->FineMode());
  EXPECT_DOUBLE_EQ(f->GetValue(), 0.5);
  f->OnMouseDrag(101, 25, 1, 0, kShift);
  EXPECT_NEAR(f->GetValue(), 0.51, 1e-12);
  f->OnMouseDrag(141, 25, 40, 0, kShift);
  EXPECT_NEAR(f->GetValue(), 0.52, 1e-12);
  f->OnMouseDrag(140, 25, -1, 0, kControl);
  EXPECT_NEAR(f->GetValue(), 0.519, 1e-12);
  f->OnMouseDrag(139, 25, -1, 0, kLeft);  // modifier released: keeps the last fine step
  EXPECT_NEAR(f->GetValue(), 0.518, 1e-12);
  f->OnMouseUp(139, 25, kLeft);
  EXPECT_FALSE(f->FineMode());
}

// The handle is 20 tall, so travel is 100 - 20 = 80 and larger values sit higher. A fine drag
// upwards at 1.0 stays clamped, and 5 pixels down makes one 0.01 step.
TEST_F(ControlGestures, VerticalFaderRisesUpwards) {
  auto* f = Attach(new IFaderControl(&plugin, 0, 0, 100, 0, IBitmapRef(nullptr, 10, 20), 0));
  EXPECT_EQ(f->GetRect(), IBounds(0, 0, 10, 100));
  f->OnMouseDown(5, 10, kLeft);  // handle centre at the top
  EXPECT_DOUBLE_EQ(f->GetValue(), 1.0);
  EXPECT_EQ(f->HandleBounds(), IBounds(0, 0, 10, 20));
  f->OnMouseDown(5, 50, kShift);
  f->OnMouseDrag(5, 45, 0, -5, kShift);
  EXPECT_DOUBLE_EQ(f->GetValue(), 1.0);  // clamped
  f->OnMouseDrag(5, 50, 0, 5, kShift);
  EXPECT_NEAR(f->GetValue(), 0.99, 1e-12);
}

TEST_F(ControlGestures, KnobGearingSetsTheTravelForTheWholeRange) {
  // 35 pixels tall, gearing 5: 175 pixels upwards from 0 to 1; with control 875.
  IBitmapRef knobImage(nullptr, 35, 35);
  auto* knob = Attach(
      new IKnobRotaterControl(&plugin, 0, 0, 0, knobImage, -2.356194490192345, 2.356194490192345, 0, 0, 5.0));
  struct Case {
    IMouseKeys keys;
    int pixels;
  };
  // Shift doubles the travel, from 175 to 350 pixels.
  for (const Case& c : {Case{kLeft, 175}, Case{kControl, 875}, Case{kShift, 350}}) {
    knob->SetValue(0.0);
    for (int i = 0; i < c.pixels; ++i) knob->OnMouseDrag(0, 0, 0, -1, c.keys);
    EXPECT_NEAR(knob->GetValue(), 1.0, 1e-9);
  }
  // The rotation centre is 35/2 = 17. Value 0.5 is midway between the ±2.356 rad limits, so the
  // angle is 0.
  knob->SetValue(0.5);
  knob->Draw(editor);
  ASSERT_EQ(editor->rotations.size(), 1u);
  EXPECT_EQ(editor->rotations[0].cx, 17);
  EXPECT_NEAR(editor->rotations[0].angle, 0.0, 1e-12);
}

TEST_F(ControlGestures, KnobLineDrawsAlongItsRadius) {
  auto* knob =
      Attach(new IKnobLineControl(&plugin, IBounds(0, 0, 40, 40), 0, IRgba(), 5.0, 0.0, 0.0, M_PI, 1, 2.0));
  // The inner radius is 5 from centre 20, so the line starts at x = 25.
  knob->SetValue(0.5);  // a quarter turn: pointing right
  knob->Draw(editor);
  ASSERT_EQ(editor->lines.size(), 1u);
  EXPECT_NEAR(editor->lines[0].x1, 25.0f, 1e-4);
  EXPECT_NEAR(editor->lines[0].x2, 40.0f, 1e-4);  // outer radius 0 becomes half the width
  EXPECT_NEAR(editor->lines[0].y2, 20.0f, 1e-4);
  knob->SetValue(0.0);
  knob->OnMouseDrag(0, 0, 20, 0, kLeft);  // horizontal: 40 px * gearing 2 per unit
  EXPECT_NEAR(knob->GetValue(), 0.25, 1e-12);
}

// The buttons start at 0, 20, 40 and 60. x = 45 falls in button 2, giving 2/(4 - 1). x = 35 lies
// in the gap from 30 to 40. The selected button draws from srcY 8, one frame height down.
TEST_F(ControlGestures, RadioButtonsSelectTheButtonUnderThePointer) {
  // Four buttons 10 wide, frame height 8, in a row over 70 pixels: gap 10.
  auto* radio = Attach(
      new IRadioButtonsControl(&plugin, IBounds(0, 0, 70, 8), 0, 4, IBitmapRef(nullptr, 10, 16, 2), 1));
  EXPECT_EQ(radio->Buttons()[2], IBounds(40, 0, 50, 8));
  radio->OnMouseDown(45, 3, kLeft);
  EXPECT_NEAR(radio->GetValue(), 2.0 / 3.0, 1e-12);
  radio->OnMouseDown(35, 3, kLeft);  // in a gap: value kept, still written
  EXPECT_NEAR(radio->GetValue(), 2.0 / 3.0, 1e-12);
  radio->Draw(editor);
  ASSERT_EQ(editor->bitmaps.size(), 4u);
  EXPECT_EQ(editor->bitmaps[2].srcY, 8);  // frame 2 for the selected one
  EXPECT_EQ(editor->bitmaps[1].srcY, 0);
  // With one button, count - 1 is 0, and the value comes out as 0.
  auto* column =
      Attach(new IRadioButtonsControl(&plugin, IBounds(0, 0, 10, 8), 0, 1, IBitmapRef(nullptr, 10, 16, 2)));
  column->OnMouseDown(5, 5, kLeft);  // a single button: no division by zero
  EXPECT_DOUBLE_EQ(column->GetValue(), 0.0);
}

// ReplaceText with an unchanged string leaves the control clean. The caption shows parameter 6 as
// its value and label. The empty text control draws nothing yet still returns true, so only two
// texts are logged.
TEST_F(ControlGestures, TextControlsShowTextsAndParameterValues) {
  ITextStyle style;
  auto* text = Attach(new ITextControl(&plugin, IBounds(0, 0, 50, 10), style, "hello"));
  auto* caption = Attach(new ICaptionControl(&plugin, IBounds(0, 0, 50, 10), 6, style, true));
  auto* spinner = Attach(new ISpinnerControl(&plugin, IBounds(0, 0, 50, 10), 6, style));
  auto* empty = Attach(new ITextControl(&plugin, IBounds(0, 0, 50, 10), style, ""));
  AttachEditor();
  text->MarkClean();
  text->ReplaceText("hello");
  EXPECT_FALSE(text->IsDirty());
  text->ReplaceText("world");
  EXPECT_TRUE(text->IsDirty());
  text->Draw(editor);
  caption->Draw(editor);
  EXPECT_TRUE(empty->Draw(editor));
  EXPECT_EQ(editor->texts, (std::vector<std::string>{"world", "5 dB"}));

  // The spinner's wheel steps by the parameter's step (1 of 0..10 in normalised form: whole units).
  spinner->SetValue(0.5);
  spinner->OnMouseWheel(0, 0, kLeft, -1);
  EXPECT_DOUBLE_EQ(spinner->GetValue(), 0.0);  // 0.5 - 1 clamped
  EXPECT_DOUBLE_EQ(plugin.GetParam(6)->Value(), 0.0);
}

// The right click tries only the first address. When opening fails, the first address is tried and
// then the second.
TEST_F(ControlGestures, UrlControlFallsBackToTheSecondAddress) {
  auto* url =
      Attach(new IURLControl(&plugin, IBounds(0, 0, 10, 10), "http://first", "http://second", "Title"));
  AttachEditor();
  url->OnMouseDown(1, 1, kRight);
  EXPECT_EQ(editor->urls, (std::vector<std::string>{"http://first"}));
  editor->failUrls = true;
  url->OnMouseDown(1, 1, kLeft);
  EXPECT_EQ(editor->urls, (std::vector<std::string>{"http://first", "http://first", "http://second"}));
}

// A default IBounds is empty, so it is never hit. The target's right and bottom edges are
// exclusive, so (5,4) and (4,5) miss.
TEST_F(ControlGestures, EmptyTargetsAreNeverHit) {
  auto* c = Attach(new IInvisibleSwitchControl(&plugin, IBounds(), 0));
  EXPECT_FALSE(c->IsHit(0, 0));
  c->SetTargetRect(IBounds(0, 0, 5, 5));
  EXPECT_TRUE(c->IsHit(4, 4));
  EXPECT_FALSE(c->IsHit(5, 4));
  EXPECT_FALSE(c->IsHit(4, 5));
}

}  // namespace
