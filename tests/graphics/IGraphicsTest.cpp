// The editor core: mouse routing and redraw rules, driven through the scripted window system.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/graphics/IBitmapControls.h"
#include "tests/graphics/GraphicsTestSupport.h"

namespace {

using M = IWindowMessage;

// Background (0,0,100,100), control A bound to parameter 0 at (10,10,30,30), control B bound to parameter 1
// at (20,20,50,50) above A.
struct RoutingFixture : EditorFixture {
  // Controls are indexed in the order they are added (bg 0, A 1, B 2), and a later control lies
  // above an earlier one when hit-testing.
  RoutingFixture() {
    Add(IBounds(0, 0, 100, 100), -1, "bg");
    Add(IBounds(10, 10, 30, 30), 0, "A");
    Add(IBounds(20, 20, 50, 50), 1, "B");
    AttachAndOpen();
  }
};

// (12,12) is inside A only, since B starts at 20. Each drag delta is measured from the last
// forwarded position: 90 - 12 = 78 and 95 - 12 = 83, then -40 - 90 = -130 and 300 - 95 = 205. The
// repeated move is dropped. The release releases both the control and the window capture.
TEST(IGraphicsRouting, TheCapturingControlGetsDragsAndTheReleaseWhereverThePointerGoes) {
  RoutingFixture f;
  f.Mouse(M::kLeftDown, 12, 12);
  EXPECT_EQ(f.editor->CapturedControl(), 1);
  EXPECT_EQ(f.ws->captured, f.window);
  f.Mouse(M::kMouseMove, 90, 95);    // far outside A, over the background
  f.Mouse(M::kMouseMove, 90, 95);    // same place again: not forwarded
  f.Mouse(M::kMouseMove, -40, 300);  // outside the window
  f.Mouse(M::kLeftUp, -40, 300, 0);
  const std::vector<std::string> expected = {"down A 12,12", "drag A 90,95 d78,83",
                                             "drag A -40,300 d-130,205", "up A -40,300"};
  EXPECT_EQ(f.events, expected);
  EXPECT_EQ(f.plugin.log, (std::vector<std::string>{"begin 0", "end 0"}));
  EXPECT_EQ(f.editor->CapturedControl(), -1);
  EXPECT_EQ(f.ws->captured, nullptr);
}

// The switch writes its value during the press, and the log shows BeginEdit arriving before that
// write and EndEdit after the release.
TEST(IGraphicsRouting, BeginEditPrecedesWhateverThePressWrites) {
  EditorFixture f;
  IBitmapRef oneFrame(nullptr, 16, 16, 2);
  f.editor->AddControl(new ISwitchControl(&f.plugin, 0, 0, 4, oneFrame));
  f.AttachAndOpen();
  f.Mouse(M::kLeftDown, 5, 5);
  f.Mouse(M::kLeftUp, 5, 5, 0);
  EXPECT_EQ(f.plugin.log, (std::vector<std::string>{"begin 4", "report 4", "change 4", "end 4"}));
}

// Closing ends the open edit and clears the capture, so a later abandon has nothing to end and
// logs nothing.
TEST(IGraphicsRouting, ClosingTheWindowMidGestureEndsTheEdit) {
  RoutingFixture f;
  f.Mouse(M::kLeftDown, 12, 12);
  f.editor->CloseWindow();
  EXPECT_EQ(f.plugin.log, (std::vector<std::string>{"begin 0", "end 0"}));
  EXPECT_EQ(f.editor->CapturedControl(), -1);
  f.plugin.log.clear();
  f.editor->AbandonMouseCapture();  // nothing held any more: nothing to end
  EXPECT_TRUE(f.plugin.log.empty());
}

// (40,40) hits B. With no press before it, the release is still forwarded, and an EndEdit is
// logged with no matching BeginEdit.
TEST(IGraphicsRouting, AReleaseWithoutAPressStillReachesTheControlAndEndsItsEdit) {
  RoutingFixture f;
  f.Mouse(M::kLeftUp, 40, 40, 0);
  EXPECT_EQ(f.events, (std::vector<std::string>{"up B 40,40"}));
  EXPECT_EQ(f.plugin.log, (std::vector<std::string>{"end 1"}));
}

// HideControl and DimControl select a control by its parameter: parameter 1 is B at index 2, and
// parameter 0 is A at index 1. Dimming sets A's blend weight to 0.25, and undimming restores 1.0.
TEST(IGraphicsRouting, HiddenAndGreyedControlsAreNeverHitTheOneBelowIs) {
  RoutingFixture f;
  EXPECT_EQ(f.editor->FindControlAt(25, 25), 2);
  f.editor->HideControl(1, true);  // B
  EXPECT_EQ(f.editor->FindControlAt(25, 25), 1);
  f.editor->DimControl(0, true);                  // A
  EXPECT_EQ(f.editor->FindControlAt(25, 25), 0);  // the background takes part like any control
  EXPECT_FLOAT_EQ(f.editor->GetControl(1)->Blend().weight, 0.25f);
  f.editor->DimControl(0, false);
  EXPECT_FLOAT_EQ(f.editor->GetControl(1)->Blend().weight, 1.0f);
  // Right and bottom edges are outside.
  EXPECT_EQ(f.editor->FindControlAt(30, 15), 0);
  EXPECT_EQ(f.editor->FindControlAt(15, 30), 0);
}

// With no background here, a press at (60,60) hits nothing, and a move over A afterwards is not
// forwarded.
TEST(IGraphicsRouting, APressOnEmptySpaceCapturesNothingAndStartsNoEdit) {
  EditorFixture f;
  f.Add(IBounds(10, 10, 30, 30), 0, "A");
  f.AttachAndOpen();
  f.Mouse(M::kLeftDown, 60, 60);
  f.Mouse(M::kMouseMove, 15, 15);
  EXPECT_EQ(f.editor->CapturedControl(), -1);
  EXPECT_TRUE(f.events.empty());
  EXPECT_TRUE(f.plugin.log.empty());
}

// A plain double-click reaches A as "dbl" inside a begin/end pair. With SetDblClickAsClick it
// becomes a press on B: B takes the capture, and its edit stays open because no release follows.
TEST(IGraphicsRouting, DoubleClickGoesToTheControlOrActsAsAPressWhenItAsksSo) {
  RoutingFixture f;
  f.Mouse(M::kLeftDblClick, 12, 12);
  f.Mouse(M::kLeftUp, 12, 12, 0);
  EXPECT_EQ(f.events, (std::vector<std::string>{"dbl A", "up A 12,12"}));
  // What the double-click writes lies inside a begin/end bracket, closed by the release that follows.
  EXPECT_EQ(f.plugin.log, (std::vector<std::string>{"begin 0", "end 0"}));

  f.events.clear();
  f.plugin.log.clear();
  f.editor->GetControl(2)->SetDblClickAsClick(true);
  f.Mouse(M::kLeftDblClick, 40, 40);
  EXPECT_EQ(f.events, (std::vector<std::string>{"down B 40,40"}));
  EXPECT_EQ(f.editor->CapturedControl(), 2);
  EXPECT_EQ(f.ws->captured, f.window);
  EXPECT_EQ(f.plugin.log, (std::vector<std::string>{"begin 1"}));
}

// With the window at screen (300,400), the wheel at (340,440) lands at (40,40) on B. The deltas
// divide by 120 and truncate toward zero: 240 gives 2, -120 gives -1 and 60 gives 0. The key goes
// to A under the cursor at (12,12), and 12 is the code for '7'.
TEST(IGraphicsRouting, WheelAndKeysGoToTheControlUnderThePointer) {
  RoutingFixture f;
  f.ws->screenOrigin = IBounds(300, 400, 0, 0);
  M wheel;
  wheel.kind = M::kWheel;
  wheel.x = 340;
  wheel.y = 440;
  for (int delta : {240, -120, 60}) {
    wheel.wheelDelta = delta;
    f.ws->Send(f.window, wheel);
  }
  M key;
  key.kind = M::kKeyDown;
  key.virtualKey = '7';
  f.ws->cursorX = f.ws->cursorY = 12;
  f.ws->Send(f.window, key);
  EXPECT_EQ(f.events, (std::vector<std::string>{"wheel B 2", "wheel B -1", "wheel B 0", "key A 12"}));
}

// Without tracking, OnMouseOver returns false and a move neither asks for leave notification nor
// sets a hover control. With tracking on, the same move hovers A and asks once.
TEST(IGraphicsRouting, HoverIsNotTrackedUnlessAsked) {
  RoutingFixture f;
  EXPECT_FALSE(f.editor->OnMouseOver(12, 12, IMouseKeys()));
  f.Mouse(M::kMouseMove, 12, 12, 0);
  EXPECT_EQ(f.ws->CountCalls("TrackPointerLeave"), 0);
  EXPECT_EQ(f.editor->HoverControl(), -1);
  f.editor->SetTrackHover(true);
  f.Mouse(M::kMouseMove, 12, 12, 0);
  EXPECT_EQ(f.editor->HoverControl(), 1);
  EXPECT_EQ(f.ws->CountCalls("TrackPointerLeave"), 1);
}

// ---- Redraw ----

TEST(IGraphicsRedraw, ExactModeDrawsWhatTheAreaTouchesAndCleansThoseControls) {
  // In exact mode the drawing clip is the whole dirty area, the union of A and B. Every control
  // touching it is cleaned, including hidden B, which is not drawn.
  RoutingFixture f;
  f.editor->HideControl(1, true);            // B hidden (and dirty)
  f.editor->GetControl(1)->SetDirty(false);  // A dirty
  f.ws->Tick();
  // Union of A and B: background, A drawn; hidden B only cleaned.
  EXPECT_EQ(f.ws->presented.back(), IBounds(10, 10, 50, 50));
  EXPECT_EQ(f.events, (std::vector<std::string>{"bg", "clean bg", "A", "clean A", "clean B"}));
  EXPECT_EQ(f.Recorder(1)->clipAtDraw, IBounds(10, 10, 50, 50));
}

// One ShowParameterValue call draws A on exactly two ticks. The third tick neither draws nor
// presents, and A's value stays 0.7.
TEST(IGraphicsRedraw, AValueFromThePluginIsDrawnOnTwoConsecutiveTicksThenNothing) {
  RoutingFixture f;
  f.editor->ShowParameterValue(0, 0.7, true);
  int drawsOfA = 0;
  for (int tick = 0; tick < 3; ++tick) {
    f.events.clear();
    const size_t presentedBefore = f.ws->presented.size();
    f.ws->Tick();
    const bool drawn = std::count(f.events.begin(), f.events.end(), "A") == 1;
    drawsOfA += drawn;
    EXPECT_EQ(drawn, tick < 2) << "tick " << tick;
    EXPECT_EQ(f.ws->presented.size(), presentedBefore + (tick < 2 ? 1 : 0));
  }
  EXPECT_EQ(drawsOfA, 2);
  EXPECT_DOUBLE_EQ(f.editor->GetControl(1)->GetValue(), 0.7);
}

// After a full redraw, only B is dirty. The background and A are redrawn clipped to B's rectangle
// (20,20,50,50), but they are not cleaned, because only B was dirty.
TEST(IGraphicsRedraw, ClippedModeRedrawsOverlappingNeighboursInsideTheDirtyControlOnly) {
  RoutingFixture f;
  f.editor->SetExactRedraw(false);  // marks everything dirty
  f.ws->Tick();
  // A dirty background redraws every visible control and cleans them.
  EXPECT_EQ(f.events, (std::vector<std::string>{"bg", "clean bg", "A", "clean A", "B", "clean B"}));

  f.events.clear();
  f.editor->GetControl(2)->SetDirty(false);  // B only
  f.ws->Tick();
  // Background and A overlap B: drawn inside B's rectangle, not cleaned.
  EXPECT_EQ(f.events, (std::vector<std::string>{"bg", "A", "B", "clean B"}));
  EXPECT_EQ(f.Recorder(0)->clipAtDraw, IBounds(20, 20, 50, 50));
}

// The dirty background redraws and cleans only visible controls, so hidden B is still dirty after
// the tick.
TEST(IGraphicsRedraw, ClippedModeWithDirtyBackgroundLeavesHiddenControlsDirty) {
  RoutingFixture f;
  f.editor->SetExactRedraw(false);
  f.editor->HideControl(1, true);
  f.ws->Tick();
  EXPECT_EQ(f.events, (std::vector<std::string>{"bg", "clean bg", "A", "clean A"}));
  EXPECT_TRUE(f.editor->GetControl(2)->IsDirty());
}

// A and B overlap and merge into (10,10,30,30). C and D are three pixels apart, and they merge
// into (80,80,99,90) instead of being presented separately. The two areas are far apart, so each
// gets its own present, and every control ends clean.
TEST(IGraphicsRedraw, DirtyAreasApartArePaintedAndPresentedEachOnItsOwn) {
  EditorFixture f;
  f.Add(IBounds(0, 0, 100, 100), -1, "bg");
  f.Add(IBounds(10, 10, 20, 20), 0, "A");
  f.Add(IBounds(15, 15, 30, 30), 1, "B");  // overlaps A: one area with it
  f.Add(IBounds(80, 80, 90, 90), 2, "C");
  f.Add(IBounds(93, 80, 99, 90), 3, "D");  // three pixels right of C: painting the gap is cheaper
  f.AttachAndOpen();
  for (int i = 1; i <= 4; ++i) f.editor->GetControl(i)->SetDirty(false);
  const size_t before = f.ws->presented.size();
  f.ws->Tick();
  ASSERT_EQ(f.ws->presented.size(), before + 2);
  EXPECT_EQ(f.ws->presented[before], IBounds(10, 10, 30, 30));
  EXPECT_EQ(f.ws->presented[before + 1], IBounds(80, 80, 99, 90));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(f.editor->GetControl(i)->IsDirty()) << i;
}

// Repainting (0,0,10,10) does not touch C at (80,80,90,90), so C stays dirty and is drawn exactly
// once on the next tick.
TEST(IGraphicsRedraw, APaintElsewhereLeavesADirtyControlDirtyUntilItIsDrawn) {
  EditorFixture f;
  f.Add(IBounds(0, 0, 100, 100), -1, "bg");
  f.Add(IBounds(80, 80, 90, 90), 0, "C");
  f.AttachAndOpen();
  f.editor->GetControl(1)->SetDirty(false);
  f.editor->RedrawRect(IBounds(0, 0, 10, 10));  // the window system repaints another area first
  EXPECT_TRUE(f.editor->GetControl(1)->IsDirty());
  f.events.clear();
  f.ws->Tick();
  EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "C"), 1);
  EXPECT_FALSE(f.editor->GetControl(1)->IsDirty());
}

// With nothing dirty, ticks present nothing and draw nothing.
TEST(IGraphicsRedraw, NothingDirtyPaintsNothing) {
  RoutingFixture f;
  const size_t before = f.ws->presented.size();
  f.ws->Tick();
  f.ws->Tick();
  EXPECT_EQ(f.ws->presented.size(), before);
  EXPECT_TRUE(f.events.empty());
}

// Reopening marks the full 100 x 100 editor dirty, and IsDirty reports that rectangle.
TEST(IGraphicsRedraw, OpeningTheWindowMarksEverythingDirty) {
  RoutingFixture f;
  f.editor->CloseWindow();
  f.window = f.editor->OpenWindow(nullptr);
  IBounds dirty;
  EXPECT_TRUE(f.editor->IsDirty(dirty));
  EXPECT_EQ(dirty, IBounds(0, 0, 100, 100));
}

// ---- Values, groups, background ----

TEST(IGraphicsValues, PlainValuesAreNormalisedAndOnlyBoundControlsReceiveThem) {
  // ShowParameterValue addresses controls by parameter (1 reaches B), while SetControlValue uses
  // the control index. Indices 99 and -1 are outside the list and ignored.
  RoutingFixture f;
  f.editor->ShowParameterValue(1, 0.5, false);
  EXPECT_DOUBLE_EQ(f.editor->GetControl(2)->GetValue(), 0.5);
  f.editor->SetControlValue(99, 0.3);  // outside the list: nothing
  f.editor->SetControlValue(-1, 0.3);
  f.editor->SetControlValue(0, 0.3);
  EXPECT_DOUBLE_EQ(f.editor->GetControl(0)->GetValue(), 0.3);
}

// The group queries and HideGroup do nothing until an entry exists. SetVisibilityGroup(1, 1) puts
// B into group 1; key 42 is absent and ignored. Hiding group 1 hides B only, and showing it again
// restores B.
TEST(IGraphicsGroups, GroupsHideTheirMembersAndReportTheirState) {
  RoutingFixture f;
  f.editor->BuildVisibilityTable(2, -3, -1);  // keys 0, 1, -3, -2
  EXPECT_FALSE(f.editor->IsGroupHidden(1));   // no entries yet
  f.editor->HideGroup(1, true);               // nothing happens
  EXPECT_FALSE(f.editor->GetControl(2)->IsHidden());
  f.editor->SetVisibilityGroup(1, 1);
  f.editor->SetVisibilityGroup(42, 1);  // no such key: nothing
  f.editor->HideGroup(1, true);
  EXPECT_TRUE(f.editor->IsGroupHidden(1));
  EXPECT_TRUE(f.editor->GetControl(2)->IsHidden());
  EXPECT_FALSE(f.editor->GetControl(1)->IsHidden());
  f.editor->HideGroup(1, false);
  EXPECT_FALSE(f.editor->IsGroupHidden(1));
  EXPECT_FALSE(f.editor->GetControl(2)->IsHidden());
}

// Resizing from 100 x 100 to 120 x 90 deletes all controls and drops the capture. It tells the
// plugin and grows the window by (+20, -10).
TEST(IGraphicsControls, ResizeDropsTheControlsAndTellsThePlugin) {
  RoutingFixture f;
  f.Mouse(M::kLeftDown, 12, 12);
  f.editor->Resize(120, 90);
  EXPECT_EQ(f.editor->NControls(), 0);
  EXPECT_EQ(f.editor->CapturedControl(), -1);
  EXPECT_EQ(f.editor->Width(), 120);
  EXPECT_EQ(f.plugin.log.back(), "resize 120x90");
  EXPECT_EQ(f.ws->CountCalls("Grow 20 -10"), 1);
  // An empty editor presents nothing.
  EXPECT_TRUE(f.editor->RedrawRect(IBounds(0, 0, 10, 10)));
}

// Intersection is asymmetric at touching edges. a.right == b.left counts, and so does a.bottom ==
// b.top, but b's right touching a's left does not. An empty bounds never intersects, and a union
// with an empty bounds gives the other operand.
TEST(IBoundsRules, IntersectionCountsTouchingEdgesAndEmptyNeverIntersects) {
  struct Case {
    IBounds a, b;
    bool intersects;
  };
  const Case cases[] = {
      {IBounds(0, 0, 10, 10), IBounds(10, 0, 20, 10), true},   // right edge touches left edge
      {IBounds(10, 0, 20, 10), IBounds(0, 0, 10, 10), false},  // left edge is not touched by a right edge
      {IBounds(0, 0, 10, 10), IBounds(0, 10, 10, 20), true},  {IBounds(0, 0, 10, 10), IBounds(), false},
      {IBounds(0, 0, 10, 10), IBounds(2, 2, 3, 3), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
  EXPECT_EQ(IBounds().Union(IBounds(1, 2, 3, 4)), IBounds(1, 2, 3, 4));
  EXPECT_EQ(IBounds(0, 5, 10, 6).Union(IBounds(5, 0, 6, 20)), IBounds(0, 0, 10, 20));
}

}  // namespace
