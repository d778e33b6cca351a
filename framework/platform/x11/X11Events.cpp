/*
 * Turns one X event of the editor window into the window message it means, by filling a fresh
 * IWindowMessage or returning false. Left presses also pass through the X11DoubleClickDetector,
 * whose state lasts from one call to the next.
 */
#include "framework/platform/x11/X11Events.h"

#include <cstdlib>

#include "framework/platform/x11/X11Keys.h"

// Example: presses at 1000 ms and 1300 ms, 1 px apart, give true. A third press at 1500 ms gives
// false because the one before it completed a double-click, so it starts a new pair.
bool X11DoubleClickDetector::Press(Time time, int x, int y) {
  const bool isDouble = !mLastWasDouble && time - mLastTime <= kIntervalMs &&
                        std::abs(x - mLastX) <= kDistance && std::abs(y - mLastY) <= kDistance;
  mLastWasDouble = isDouble;
  mLastTime = time;
  mLastX = x;
  mLastY = y;
  return isDouble;
}

bool TranslateX11Event(const XEvent& event, KeySym keySym, X11DoubleClickDetector& clicks,
                       IWindowMessage& m) {
  // Cleared first, so no field of an earlier message survives into kinds that leave it unset.
  m = IWindowMessage();
  switch (event.type) {
    case ButtonPress: {
      const XButtonEvent& b = event.xbutton;
      m.x = b.x;
      m.y = b.y;
      // The state is that before the press; the message carries the button that went down.
      m.keyState = X11KeyState(b.state);
      if (b.button == Button1) {
        m.keyState |= IWindowMessage::kLeftBit;
        // Only left presses reach the detector, so right presses never count towards a
        // double-click.
        m.kind = clicks.Press(b.time, b.x, b.y) ? IWindowMessage::kLeftDblClick : IWindowMessage::kLeftDown;
      } else if (b.button == Button3) {
        m.keyState |= IWindowMessage::kRightBit;
        m.kind = IWindowMessage::kRightDown;
      } else if (b.button >= 4 && b.button <= 7) {
        // Wheel notches (4/5 vertical, 6/7 horizontal), 120 units each, in screen coordinates.
        m.kind = IWindowMessage::kWheel;
        m.x = b.x_root;
        m.y = b.y_root;
        // Buttons 4 and 6 give +120 and buttons 5 and 7 give -120.
        m.wheelDelta = (b.button == 4 || b.button == 6) ? 120 : -120;
      } else {
        m.kind = IWindowMessage::kOther;
      }
      return true;
    }
    case ButtonRelease: {
      const XButtonEvent& b = event.xbutton;
      m.x = b.x;
      m.y = b.y;
      m.keyState = X11KeyState(b.state);
      if (b.button == Button1) {
        // The release's state still holds the button that is going up, so its bit is cleared.
        m.keyState &= ~unsigned(IWindowMessage::kLeftBit);
        m.kind = IWindowMessage::kLeftUp;
      } else if (b.button == Button3) {
        m.keyState &= ~unsigned(IWindowMessage::kRightBit);
        m.kind = IWindowMessage::kRightUp;
      } else {
        return false;  // wheel releases mean nothing
      }
      return true;
    }
    case MotionNotify:
      m.kind = IWindowMessage::kMouseMove;
      m.x = event.xmotion.x;
      m.y = event.xmotion.y;
      m.keyState = X11KeyState(event.xmotion.state);
      return true;
    case LeaveNotify:
      // Crossings caused by grabs or ungrabs, and moves into a child window such as the text
      // entry, are dropped.
      if (event.xcrossing.mode != NotifyNormal || event.xcrossing.detail == NotifyInferior) return false;
      m.kind = IWindowMessage::kMouseLeave;
      return true;
    case KeyPress:
      m.kind = IWindowMessage::kKeyDown;
      m.virtualKey = X11VirtualKey(keySym);
      return true;
    default:
      return false;
  }
}
