// The X11 layer's pure parts, without a display: the editor window's event translation with its
// double-click detector, the pop-up menu's choice logic and the desktop zoom read from the environment.
#include <gtest/gtest.h>

#include <vector>

#include "framework/platform/x11/X11Events.h"
#include "framework/platform/x11/X11PopupMenu.h"
#include "framework/platform/x11/X11WindowSystem.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/keysym.h>

namespace {

using M = IWindowMessage;

// Builds a button event whose root coordinates are offset by 500 and 400 from the window ones, so
// a row can tell which pair the translator copied: wheel rows expect 505 and 406, the root pair,
// while click rows expect the window pair.
XEvent Button(int type, unsigned button, int x, int y, unsigned state = 0, Time time = 1000) {
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.button = button;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.x_root = x + 500;
  e.xbutton.y_root = y + 400;
  e.xbutton.state = state;
  e.xbutton.time = time;
  return e;
}

XEvent Motion(int x, int y, unsigned state = 0) {
  XEvent e{};
  e.xmotion.type = MotionNotify;
  e.xmotion.x = x;
  e.xmotion.y = y;
  e.xmotion.state = state;
  return e;
}

// The mode and detail decide delivery: only a normal leave to an ancestor becomes kMouseLeave,
// while moving into a child window or a leave caused by a grab is dropped.
XEvent Leave(int mode, int detail) {
  XEvent e{};
  e.xcrossing.type = LeaveNotify;
  e.xcrossing.mode = mode;
  e.xcrossing.detail = detail;
  return e;
}

// Only the type is set because the translator takes the key symbol as a separate argument, so each
// key row supplies its symbol in the table instead.
XEvent Key() {
  XEvent e{};
  e.xkey.type = KeyPress;
  return e;
}

// Each row is one event with its expected result; releases report the button state after the
// release, so a right release with left and right held yields only kLeftBit.
TEST(X11EventTranslation, EventsBecomeTheWindowMessagesTheyMean) {
  struct Row {
    const char* what;
    XEvent event;
    KeySym sym;
    bool delivered;
    M::Kind kind;
    int x, y;
    unsigned keyState;
    int wheelDelta, virtualKey;
  };
  const Row rows[] = {
      {"left press", Button(ButtonPress, Button1, 10, 20, ShiftMask), NoSymbol, true, M::kLeftDown, 10, 20,
       M::kLeftBit | M::kShiftBit, 0, 0},
      {"right press", Button(ButtonPress, Button3, 5, 6, ControlMask), NoSymbol, true, M::kRightDown, 5, 6,
       M::kRightBit | M::kControlBit, 0, 0},
      {"middle press", Button(ButtonPress, Button2, 5, 6), NoSymbol, true, M::kOther, 5, 6, 0, 0, 0},
      {"wheel up", Button(ButtonPress, 4, 5, 6), NoSymbol, true, M::kWheel, 505, 406, 0, 120, 0},
      {"wheel down", Button(ButtonPress, 5, 5, 6), NoSymbol, true, M::kWheel, 505, 406, 0, -120, 0},
      {"left release", Button(ButtonRelease, Button1, 7, 8, Button1Mask), NoSymbol, true, M::kLeftUp, 7, 8, 0,
       0, 0},
      {"right release", Button(ButtonRelease, Button3, 7, 8, Button3Mask | Button1Mask), NoSymbol, true,
       M::kRightUp, 7, 8, M::kLeftBit, 0, 0},
      {"wheel release", Button(ButtonRelease, 4, 7, 8), NoSymbol, false, M::kOther, 0, 0, 0, 0, 0},
      {"drag", Motion(30, 40, Button1Mask), NoSymbol, true, M::kMouseMove, 30, 40, M::kLeftBit, 0, 0},
      {"pointer left", Leave(NotifyNormal, NotifyAncestor), NoSymbol, true, M::kMouseLeave, 0, 0, 0, 0, 0},
      {"into a child", Leave(NotifyNormal, NotifyInferior), NoSymbol, false, M::kOther, 0, 0, 0, 0, 0},
      {"a grab's leave", Leave(NotifyGrab, NotifyAncestor), NoSymbol, false, M::kOther, 0, 0, 0, 0, 0},
      {"key 7", Key(), XK_7, true, M::kKeyDown, 0, 0, 0, 0, '7'},
      {"key F1", Key(), XK_F1, true, M::kKeyDown, 0, 0, 0, 0, VirtualKey::kOther},
  };
  for (const Row& r : rows) {
    // A fresh detector per row keeps two rows' presses, all stamped at time 1000, from pairing
    // into a double-click.
    X11DoubleClickDetector clicks;
    IWindowMessage m;
    ASSERT_EQ(TranslateX11Event(r.event, r.sym, clicks, m), r.delivered) << r.what;
    // Rows that are not delivered check nothing further, since the message's fields are not
    // expected to mean anything then.
    if (!r.delivered) continue;
    EXPECT_EQ(m.kind, r.kind) << r.what;
    EXPECT_EQ(m.x, r.x) << r.what;
    EXPECT_EQ(m.y, r.y) << r.what;
    EXPECT_EQ(m.keyState, r.keyState) << r.what;
    EXPECT_EQ(m.wheelDelta, r.wheelDelta) << r.what;
    EXPECT_EQ(m.virtualKey, r.virtualKey) << r.what;
  }
}

// The first press is at time 1000 and x 10; the rows bracket the limits, so 400 ms and 2 pixels
// later still counts as a double-click, while 501 ms or 3 pixels does not.
TEST(X11EventTranslation, DoubleClicksNeedTwoPressesCloseInTimeAndPlace) {
  const struct {
    const char* what;
    Time secondTime;
    int secondX;
    bool isDouble;
  } rows[] = {
      {"quick and close", 1400, 12, true}, {"too slow", 1501, 10, false}, {"too far", 1100, 13, false}};
  for (const auto& r : rows) {
    X11DoubleClickDetector clicks;
    IWindowMessage m;
    TranslateX11Event(Button(ButtonPress, Button1, 10, 10, 0, 1000), NoSymbol, clicks, m);
    EXPECT_EQ(m.kind, M::kLeftDown) << r.what;
    TranslateX11Event(Button(ButtonPress, Button1, r.secondX, 10, 0, r.secondTime), NoSymbol, clicks, m);
    EXPECT_EQ(m.kind, r.isDouble ? M::kLeftDblClick : M::kLeftDown) << r.what;
  }
  // A third quick press starts anew rather than making a second double-click.
  X11DoubleClickDetector clicks;
  // Press takes a time and a position and returns true only when it completes a double-click,
  // after which the next press begins a new pair.
  EXPECT_FALSE(clicks.Press(1000, 0, 0));
  EXPECT_TRUE(clicks.Press(1100, 0, 0));
  EXPECT_FALSE(clicks.Press(1200, 0, 0));
  EXPECT_TRUE(clicks.Press(1300, 0, 0));
}

// Ids run from 1 to 3, one above each index, so a test can tell a chosen id from an index; the
// third item starts a new column.
std::vector<IPopupMenuItem> ThreeItems() {
  std::vector<IPopupMenuItem> items(3);
  for (int i = 0; i < 3; ++i) {
    items[size_t(i)].text = "item " + std::to_string(i);
    items[size_t(i)].id = i + 1;
  }
  items[2].newColumn = true;
  return items;
}

TEST(X11MenuTracker, ItemsLieInColumnsAndAClickOnOneChoosesIt) {
  const std::vector<IPopupMenuItem> items = ThreeItems();
  X11MenuTracker menu(items, false);
  ASSERT_EQ(menu.ItemRects().size(), 3u);
  // Items in one column are stacked with no gap, each top meeting the previous bottom.
  EXPECT_EQ(menu.ItemRects()[1].top, menu.ItemRects()[0].bottom);
  EXPECT_EQ(menu.ItemRects()[2].left, menu.ItemRects()[0].right);  // a column of its own
  const IBounds& second = menu.ItemRects()[1];
  EXPECT_TRUE(menu.Handle(Motion(second.left + 2, second.top + 2), NoSymbol));  // highlight moves
  EXPECT_EQ(menu.Highlight(), 1);
  // A press on an item returns false and does not finish the menu; the choice is made on the
  // release that follows.
  EXPECT_FALSE(menu.Handle(Button(ButtonPress, Button1, second.left + 2, second.top + 2), NoSymbol));
  EXPECT_FALSE(menu.Done());
  menu.Handle(Button(ButtonRelease, Button1, second.left + 2, second.top + 2), NoSymbol);
  ASSERT_TRUE(menu.Done());
  // Result is the chosen item's id, so index 1 gives 2.
  EXPECT_EQ(menu.Result(), 2);
}

TEST(X11MenuTracker, OutsideClicksAndEscapeDismissKeysChoose) {
  const std::vector<IPopupMenuItem> items = ThreeItems();
  {
    X11MenuTracker menu(items, false);
    // A press left of every item dismisses the menu, and a dismissal's result is 0.
    menu.Handle(Button(ButtonPress, Button1, -5, 3), NoSymbol);
    EXPECT_EQ(menu.Result(), 0);
  }
  {
    X11MenuTracker menu(items, false);
    menu.Handle(Key(), XK_Escape);
    EXPECT_EQ(menu.Result(), 0);
  }
  {
    X11MenuTracker menu(items, false);
    EXPECT_TRUE(menu.Handle(Key(), XK_Up));  // wraps to the last
    EXPECT_EQ(menu.Highlight(), 2);
    menu.Handle(Key(), XK_Return);
    // Return chooses the highlighted item, index 2, whose id is 3.
    EXPECT_EQ(menu.Result(), 3);
  }
}

// With true, the menu opens while the press that opened it is still held, so its release must not
// choose the item under the pointer by itself.
TEST(X11MenuTracker, TheOpeningPressChoosesOnReleaseOnlyAfterThePointerMoved) {
  const std::vector<IPopupMenuItem> items = ThreeItems();
  // A throwaway tracker is built only to learn where the first item lies before testing the real
  // ones.
  const IBounds first = X11MenuTracker(items, true).ItemRects()[0];
  X11MenuTracker still(items, true);
  still.Handle(Button(ButtonRelease, Button3, first.left + 1, first.top + 1), NoSymbol);
  EXPECT_FALSE(still.Done());
  X11MenuTracker moved(items, true);
  // Motion over the item first makes the later release of the opening button count as a choice.
  moved.Handle(Motion(first.left + 3, first.top + 3), NoSymbol);
  moved.Handle(Button(ButtonRelease, Button3, first.left + 3, first.top + 3), NoSymbol);
  EXPECT_EQ(moved.Result(), 1);
}

// The result is a percentage: a whole GDK_SCALE of 1 or more wins outright, otherwise Xft.dpi is
// scaled against 96, so 144 gives 150 and 192.0 gives 200; zero, words, trailing letters,
// negatives and empty or unset values fall through, ending at 100.
TEST(X11DesktopScale, GdkScaleFirstThenXftDpiElseOneToOne) {
  struct Case {
    const char* gdkScale;
    const char* xftDpi;
    int percent;
  };
  for (const Case& c : std::vector<Case>{{nullptr, nullptr, 100},
                                         {"", "", 100},
                                         {nullptr, "96", 100},
                                         {nullptr, "144", 150},
                                         {nullptr, "192.0", 200},
                                         {"2", "96", 200},
                                         {"1", "192", 100},
                                         {"0", "144", 150},
                                         {"two", "144", 150},
                                         {"2x", nullptr, 100},
                                         {nullptr, "-96", 100},
                                         {nullptr, "lots", 100}}) {
    // The message names both inputs, with unset ones shown as "(unset)", so a failure points at
    // its case.
    EXPECT_EQ(X11DesktopScalePercent(c.gdkScale, c.xftDpi), c.percent)
        << (c.gdkScale ? c.gdkScale : "(unset)") << " / " << (c.xftDpi ? c.xftDpi : "(unset)");
  }
}

}  // namespace
