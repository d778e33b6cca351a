// Pop-up menus on X11: an override-redirect window drawn by us, with the pointer and keyboard grabbed
// until an item is chosen or the menu is dismissed.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <vector>

#include "framework/platform/IWindowSystem.h"

/// A pop-up menu's logic apart from its window: the items laid out in columns, and what the menu window's
/// pointer and key events do to the highlighted item and the choice. Pure: no connection needed.
class X11MenuTracker {
 public:
  /// openedByPress: the button that opened the menu is still down, so its release over an item chooses it
  /// once the pointer has moved.
  X11MenuTracker(const std::vector<IPopupMenuItem>& items, bool openedByPress);

  /// Handles one pointer or key event of the menu window (keySym: the key's symbol for a KeyPress). True
  /// when the highlighted item changed (the menu is drawn again).
  bool Handle(const XEvent& event, KeySym keySym);
  bool Done() const { return mResult >= 0; }
  /// The chosen item's id, 0 when dismissed, -1 while the menu is open.
  int Result() const { return mResult; }
  void Dismiss() { mResult = 0; }
  int Highlight() const { return mHighlight; }
  /// Item rectangles in menu pixels, and the menu's size.
  const std::vector<IBounds>& ItemRects() const { return mRects; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  /// The item at menu pixel (x, y), -1 for none.
  int ItemAt(int x, int y) const;

 private:
  const std::vector<IPopupMenuItem>& mItems;
  std::vector<IBounds> mRects;
  int mWidth = 0, mHeight = 0;
  bool mOpenedByPress;
  int mHighlight = -1;
  bool mPressedInside = false, mMoved = false;
  int mResult = -1;
};

/// What a menu needs from its caller's connection.
struct X11MenuContext {
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  /// Wakes the menu's wait (the caller's wake pipe); stop ends the menu as dismissed.
  int wakeFd = -1;
  const std::atomic<bool>* stop = nullptr;
  /// Events of other windows read meanwhile, kept in order for the caller.
  std::vector<XEvent>* otherEvents = nullptr;
};

/// Shows items at screen position (x, y), moved to stay on the screen, and returns the chosen item's id, 0
/// when the menu is dismissed (a click outside it, Escape, or a stop). Items with newColumn start a new
/// column; checked items carry a mark. openedByPress: the button that opened the menu is still down, so
/// its release over an item chooses it.
int RunX11PopupMenu(const X11MenuContext& context, const std::vector<IPopupMenuItem>& items, int x, int y,
                    bool openedByPress);
