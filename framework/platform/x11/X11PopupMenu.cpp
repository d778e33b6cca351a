/*
 * Runs a pop-up menu in its own override-redirect window until an item is chosen or the menu is
 * dismissed. X11MenuTracker holds the column layout and turns the window's events into a highlight
 * and a result. RunX11PopupMenu opens the window and grabs the pointer and keyboard. It then
 * loops: it reads events, feeds them to the tracker and redraws through Draw while the tracker is
 * not done. Finally it ungrabs and destroys the window. Events for other windows are handed back
 * to the caller in order, and the caller's stop flag or wake pipe can end the wait.
 */
#include "framework/platform/x11/X11PopupMenu.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "framework/platform/text/FreeTypeTextRenderer.h"
#include "framework/platform/x11/X11Pixels.h"

namespace {

constexpr int kRowHeight = 18;
constexpr int kTextSize = 12;
constexpr int kMarkWidth = 18;  // room for the check mark left of the text
constexpr int kCharWidth = 8;   // generous for the embedded monospace font at kTextSize
constexpr uint32_t kBackground = 0xFFF0F0F0, kFrame = 0xFF7A7A7A, kHighlight = 0xFF3399FF, kMark = 0xFF202020;

// Repaints the whole menu into a fresh canvas on every call, so nothing from the previous
// highlight has to be erased.
void Draw(const X11Target& target, const X11MenuTracker& menu, const std::vector<IPopupMenuItem>& items,
          FreeTypeTextRenderer& renderer) {
  const int highlight = menu.Highlight();
  X11Canvas canvas(menu.Width(), menu.Height());
  canvas.Fill(IBounds(0, 0, menu.Width(), menu.Height()), kBackground);
  ITextSurface surface;
  surface.pixels = canvas.pixels.data();
  surface.width = canvas.width;
  surface.height = canvas.height;
  surface.rowSpan = canvas.width;
  for (size_t i = 0; i < items.size(); ++i) {
    const IBounds& r = menu.ItemRects()[i];
    const bool lit = int(i) == highlight;
    if (lit) canvas.Fill(r, kHighlight);
    // At the top item of every column except the first, draws the one-pixel separator down that
    // column's left edge.
    if (r.left > 1 && r.top == 1) canvas.Fill(IBounds(r.left, 1, r.left + 1, menu.Height() - 1), kFrame);
    if (items[i].checked) {
      // The check mark is a 6 by 6 square, vertically centred in the row and drawn in the mark
      // area left of the text.
      const int cy = (r.top + r.bottom) / 2;
      canvas.Fill(IBounds(r.left + 6, cy - 3, r.left + 12, cy + 3), lit ? 0xFFFFFFFF : kMark);
    }
    renderer.SetTextColour(lit ? IRgba(255, 255, 255, 255) : IRgba(255, 0, 0, 0));
    renderer.DrawText(surface, items[i].text.c_str(),
                      IBounds(r.left + kMarkWidth, r.top + 2, r.right, r.bottom), 0);
  }
  canvas.Frame(IBounds(0, 0, menu.Width(), menu.Height()), kFrame);
  canvas.Show(target);
}

}  // namespace

// Lays the items out top to bottom in columns of 18-pixel rows, inside a one-pixel frame. Example:
// "Open" has 4 characters, so its width is max(60, 18+32+12) = 62. With two such items and then
// one with newColumn, the first column spans 1 to 63 with rows at tops 1 and 19. The third item
// starts at top 1 from left 63. The menu is 64 by 38.
X11MenuTracker::X11MenuTracker(const std::vector<IPopupMenuItem>& items, bool openedByPress)
    : mItems(items), mOpenedByPress(openedByPress) {
  int columnLeft = 1, columnWidth = 0, row = 0, rows = 0;
  std::vector<size_t> column;
  // Gives every item of the finished column the column's final left and width, then starts the
  // next column to the right of it.
  auto closeColumn = [&] {
    for (size_t i : column)
      mRects[i] = IBounds(columnLeft, mRects[i].top, columnLeft + columnWidth, mRects[i].bottom);
    columnLeft += columnWidth;
    columnWidth = 0;
    row = 0;
    column.clear();
  };
  mRects.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // newColumn is ignored on an item that would start an empty column, such as the first item.
    if (items[i].newColumn && !column.empty()) closeColumn();
    const int textWidth = kCharWidth * int(items[i].text.size());
    columnWidth = std::max(columnWidth, std::max(60, kMarkWidth + textWidth + 12));
    mRects[i] = IBounds(0, 1 + row * kRowHeight, 0, 1 + (row + 1) * kRowHeight);
    column.push_back(i);
    rows = std::max(rows, ++row);
  }
  closeColumn();
  // One extra pixel for the right frame line; the rows begin at 1, so the height adds 2 for the
  // top and bottom lines.
  mWidth = columnLeft + 1;
  mHeight = rows * kRowHeight + 2;
}

int X11MenuTracker::ItemAt(int x, int y) const {
  for (size_t i = 0; i < mRects.size(); ++i) {
    const IBounds& r = mRects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int(i);
  }
  return -1;
}

bool X11MenuTracker::Handle(const XEvent& event, KeySym keySym) {
  // Once a result is set, further events change nothing.
  if (Done()) return false;
  const int before = mHighlight;
  switch (event.type) {
    case MotionNotify:
      // A motion report at the window's origin does not count as movement.
      if (event.xmotion.x != 0 || event.xmotion.y != 0) mMoved = true;
      mHighlight = ItemAt(event.xmotion.x, event.xmotion.y);
      break;
    case ButtonPress: {
      const XButtonEvent& b = event.xbutton;
      const bool inside = b.x >= 0 && b.y >= 0 && b.x < mWidth && b.y < mHeight;
      // A press outside the menu dismisses it; a press inside only records that the next release
      // may choose.
      if (!inside) mResult = 0;
      mPressedInside = inside;
      break;
    }
    case ButtonRelease: {
      // The release of the opening press chooses only once the pointer has moved onto an item.
      const int item = ItemAt(event.xbutton.x, event.xbutton.y);
      // The result is the item's id, not its index.
      if (item >= 0 && (mPressedInside || (mOpenedByPress && mMoved))) mResult = mItems[size_t(item)].id;
      break;
    }
    case KeyPress: {
      if (keySym == XK_Escape) mResult = 0;
      if ((keySym == XK_Return || keySym == XK_KP_Enter || keySym == XK_space) && mHighlight >= 0)
        mResult = mItems[size_t(mHighlight)].id;
      if ((keySym == XK_Down || keySym == XK_Up) && !mItems.empty()) {
        const int n = int(mItems.size());
        // The highlight wraps around. Example with 3 items: Down from -1 gives 0 and from 2 gives
        // 0; Up from -1 or 0 gives 2.
        mHighlight = keySym == XK_Down ? (mHighlight + 1) % n : (mHighlight <= 0 ? n - 1 : mHighlight - 1);
      }
      break;
    }
    default:
      break;
  }
  // Only highlight changes ask for a redraw; a choice ends the tracking loop instead.
  return mHighlight != before;
}

namespace {

/// The menu's own window at screen position (x, y), moved to stay on the screen, mapped above the others;
/// a target without a window when none can be made.
X11Target OpenMenuWindow(Display* display, const X11MenuTracker& menu, int x, int y) {
  // Clamps the position so the whole menu stays on screen; a menu larger than the screen is placed
  // at 0.
  const int screen = DefaultScreen(display);
  x = std::max(0, std::min(x, DisplayWidth(display, screen) - menu.Width()));
  y = std::max(0, std::min(y, DisplayHeight(display, screen) - menu.Height()));

  XSetWindowAttributes attributes;
  attributes.override_redirect = True;  // no window-manager frame; it is gone before anything else happens
  // Save-under lets the server restore what the menu covered without asking the windows below to
  // redraw.
  attributes.save_under = True;
  attributes.background_pixmap = None;
  attributes.event_mask =
      ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  X11Target target;
  target.display = display;
  target.window = XCreateWindow(display, RootWindow(display, screen), x, y, unsigned(menu.Width()),
                                unsigned(menu.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &attributes);
  // A zero window is returned as the failure signal; the caller checks it.
  if (!target.window) return target;
  XWindowAttributes own;
  // The window inherits its visual and depth from the root through CopyFromParent, so they are
  // read back for PutPixels.
  XGetWindowAttributes(display, target.window, &own);
  target.visual = own.visual;
  target.depth = own.depth;
  target.gc = XCreateGC(display, target.window, 0, nullptr);
  XMapRaised(display, target.window);
  return target;
}

/// Grabs the pointer and the keyboard for the menu's window; false when the pointer cannot be had.
bool GrabMenuInput(const X11Target& target) {
  // The menu needs the pointer to see clicks outside it. Another client may hold it a moment longer (the
  // window manager after a click); a menu that cannot have it is dismissed.
  Display* display = target.display;
  bool grabbed = false;
  // Up to 20 attempts spaced 10 ms apart, so a held pointer is waited for about 200 ms before the
  // menu gives up.
  for (int attempt = 0; attempt < 20 && !grabbed; ++attempt) {
    grabbed =
        XGrabPointer(display, target.window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    if (!grabbed) poll(nullptr, 0, 10);
  }
  if (grabbed) XGrabKeyboard(display, target.window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  // Sends the grabs now, so they take effect before the loop starts waiting.
  XFlush(display);
  return grabbed;
}

/// Waits for the display or the caller's wake pipe (drained), at most 100 ms.
void WaitForEvents(const X11MenuContext& context) {
  pollfd fds[2] = {{ConnectionNumber(context.display), POLLIN, 0}, {context.wakeFd, POLLIN, 0}};
  // Waits at most 100 ms, so the stop flag is checked again at least that often, even with no
  // events.
  poll(fds, context.wakeFd >= 0 ? 2 : 1, 100);
  if (context.wakeFd >= 0 && (fds[1].revents & POLLIN)) {
    char buffer[64];
    // Drains the pipe so the next poll does not wake immediately on the same data.
    while (read(context.wakeFd, buffer, sizeof buffer) > 0) {
    }
  }
}

/// Feeds the menu's events to menu, redrawing it as they change it, until it is done or stopped; other
/// windows' events are kept for the caller.
void TrackMenu(const X11MenuContext& context, const X11Target& target, X11MenuTracker& menu,
               const std::vector<IPopupMenuItem>& items) {
  Display* display = context.display;
  FreeTypeTextRenderer renderer;
  renderer.SelectFont(ITextStyle(kTextSize, IRgba(255, 0, 0, 0), "Arial", 0, 0, 0));
  while (!menu.Done()) {
    // The stop flag is checked on every pass, before any event is read.
    if (context.stop && context.stop->load()) {
      menu.Dismiss();
      break;
    }
    if (XPending(display) == 0) {
      WaitForEvents(context);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    // Events for other windows are kept, not dropped, so the caller can process them after the
    // menu closes.
    if (event.xany.window != target.window) {
      if (context.otherEvents) context.otherEvents->push_back(event);
      continue;
    }
    if (event.type == Expose) {
      // A count of 0 marks the last Expose of a series, so the menu is drawn once per series.
      if (event.xexpose.count == 0) Draw(target, menu, items, renderer);
      continue;
    }
    // A copy is made because XLookupKeysym takes a non-const event; index 0 gives the unshifted
    // symbol.
    XKeyEvent key = event.xkey;
    const KeySym sym = event.type == KeyPress ? XLookupKeysym(&key, 0) : NoSymbol;
    if (menu.Handle(event, sym)) Draw(target, menu, items, renderer);
  }
}

void CloseMenuWindow(const X11Target& target, bool grabbed) {
  Display* display = target.display;
  // The grab is released only if it was taken.
  if (grabbed) {
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
  }
  XFreeGC(display, target.gc);
  XDestroyWindow(display, target.window);
  // Flushing removes the window at once, instead of at the caller's next request.
  XFlush(display);
}

}  // namespace

int RunX11PopupMenu(const X11MenuContext& context, const std::vector<IPopupMenuItem>& items, int x, int y,
                    bool openedByPress) {
  // With no items or no display, no window is opened and the menu counts as dismissed.
  if (items.empty() || !context.display) return 0;
  X11MenuTracker menu(items, openedByPress);
  const X11Target target = OpenMenuWindow(context.display, menu, x, y);
  if (!target.window) return 0;
  const bool grabbed = GrabMenuInput(target);
  // A menu without the pointer is dismissed before tracking, so the loop exits at once and 0 is
  // returned.
  if (!grabbed) menu.Dismiss();
  TrackMenu(context, target, menu, items);
  CloseMenuWindow(target, grabbed);
  // Any negative result comes back as 0, the dismissed value.
  return menu.Result() < 0 ? 0 : menu.Result();
}
