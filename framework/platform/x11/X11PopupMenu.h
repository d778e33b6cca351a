// Pop-up menus on X11: an override-redirect window drawn by us, with the pointer and keyboard grabbed
// until an item is chosen or the menu is dismissed.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <vector>

#include "framework/platform/IWindowSystem.h"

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
