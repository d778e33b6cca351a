// X events in the terms of the window layer: a pure translation from an event of the editor window to the
// window message it means, and the double-click detector it uses (the shape of the Win32 side's message
// translation, tested alone).
#pragma once

#include <X11/Xlib.h>

#include "framework/platform/IWindowSystem.h"

/// Tells a double-click from a single press: a left press within kIntervalMs and kDistance pixels of the
/// previous one, unless that one already completed a double-click (a third press starts anew).
class X11DoubleClickDetector {
 public:
  static constexpr Time kIntervalMs = 500;  // the usual desktop defaults
  static constexpr int kDistance = 2;

  /// Records a left press at time (ms, the server's clock) and (x, y); true when it completes a double-click.
  bool Press(Time time, int x, int y);

 private:
  Time mLastTime = 0;
  int mLastX = -1000, mLastY = -1000;
  bool mLastWasDouble = false;
};

/// The window message event means for the editor window, into message; false for events that mean none
/// (exposure and structure events, which the window handles itself, wheel releases, ...). keySym: the
/// key's symbol for a KeyPress (the caller looks it up; ignored otherwise). A left press updates clicks.
/// A LeaveNotify becomes kMouseLeave only for a real departure of the pointer (not into a child, not a
/// grab's); whether anyone asked for it is the window's business.
bool TranslateX11Event(const XEvent& event, KeySym keySym, X11DoubleClickDetector& clicks,
                       IWindowMessage& message);
