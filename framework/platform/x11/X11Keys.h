// X11 key symbols and state bits in the terms of IWindowSystem.h.
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "framework/platform/IWindowSystem.h"

/// The VirtualKey code of a key symbol: letters as they come (lower case 97..122 from an unshifted key),
/// digits 48..57, space, arrows, Return and the keypad's Enter; every other key VirtualKey::kOther.
inline int X11VirtualKey(KeySym sym) {
  if (sym == XK_space) return VirtualKey::kSpace;
  if (sym == XK_Left) return VirtualKey::kLeft;
  if (sym == XK_Up) return VirtualKey::kUp;
  if (sym == XK_Right) return VirtualKey::kRight;
  if (sym == XK_Down) return VirtualKey::kDown;
  if (sym == XK_Return || sym == XK_KP_Enter) return VirtualKey::kReturn;
  if (sym >= XK_0 && sym <= XK_9) return int('0' + (sym - XK_0));
  if (sym >= XK_a && sym <= XK_z) return int('a' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return int('A' + (sym - XK_A));
  return VirtualKey::kOther;
}

/// IWindowMessage::KeyStateBits of an X event's state (buttons and modifiers held before the event).
inline unsigned X11KeyState(unsigned xState) {
  unsigned keys = 0;
  if (xState & Button1Mask) keys |= IWindowMessage::kLeftBit;
  if (xState & Button3Mask) keys |= IWindowMessage::kRightBit;
  if (xState & ShiftMask) keys |= IWindowMessage::kShiftBit;
  if (xState & ControlMask) keys |= IWindowMessage::kControlBit;
  return keys;
}
