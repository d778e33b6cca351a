/*
 * Implements the in-place value entry as a child window that it draws itself. It works either as a
 * one-line edit box over mText or as a list whose top row shows mItems[mSelection]. Each X event
 * goes through Handle. Focus changes, key presses and selection changes are sent to the editor
 * through the send callback. A key press the editor does not handle falls back to local typing,
 * deleting or arrow selection. Every change of state ends in Draw, which rebuilds the whole image
 * in an X11Canvas and pushes it to the window.
 */
#include "framework/platform/x11/X11TextEntry.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

#include "framework/platform/x11/X11Keys.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kFrame = 0xFF7A7A7A, kHighlight = 0xFF3399FF;
}

X11TextEntry::X11TextEntry(Display* display, Window parent, Visual* visual, int depth,
                           const ITextEntrySpec& spec)
    : mList(spec.dropDownList), mItems(spec.items), mText(spec.text) {
  mWidth = std::max(1, spec.rect.Width());
  if (mList) {
    // A field showing the selection above the open list; never taller than asked for.
    mSelection = (spec.selection >= 0 && spec.selection < int(mItems.size())) ? spec.selection : -1;
    // The list's height is the field plus one row per item plus the frame, capped at the requested
    // height. Example: 3 items give 18*4+2 = 74.
    mHeight = std::max(1, std::min(spec.rect.Height(), kRowHeight * (int(mItems.size()) + 1) + 2));
  } else {
    mHeight = std::max(1, spec.rect.Height());
  }
  XSetWindowAttributes attributes;
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | FocusChangeMask;
  mTarget.display = display;
  // The window is placed at the spec's rectangle in the parent's coordinates, with the width and
  // height computed above.
  mTarget.window =
      XCreateWindow(display, parent, spec.rect.left, spec.rect.top, unsigned(mWidth), unsigned(mHeight), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
  // On failure there is no GC or font; Ok() is false, and Draw and the destructor do nothing.
  if (!mTarget.window) return;
  mTarget.gc = XCreateGC(display, mTarget.window, 0, nullptr);
  mTarget.visual = visual;
  mTarget.depth = depth;
  // A list uses 12-point text so its items fit the 18-pixel rows; the edit box uses kFontSize.
  mRenderer.SelectFont(ITextStyle(mList ? 12 : kFontSize, IRgba(255, 0, 0, 0), spec.fontFace, 0, 0, 0));
  XMapRaised(display, mTarget.window);
}

X11TextEntry::~X11TextEntry() {
  if (!mTarget.window) return;
  XFreeGC(mTarget.display, mTarget.gc);
  XDestroyWindow(mTarget.display, mTarget.window);
}

void X11TextEntry::SetText(const char* text) {
  if (mList) {
    // A list shows the item with that text.
    for (size_t i = 0; i < mItems.size(); ++i) {
      // The last matching item wins; with no match or a null text, the selection stays as it was.
      if (text && mItems[i] == text) mSelection = int(i);
    }
  } else {
    // A null text empties the edit box. SetText sends no message to the editor.
    mText = text ? text : "";
  }
  Draw();
}

std::string X11TextEntry::Text(int maxChars) const {
  std::string text = mList ? (mSelection >= 0 ? mItems[size_t(mSelection)] : std::string()) : mText;
  // maxChars counts bytes; a negative value means no limit.
  if (maxChars >= 0 && int(text.size()) > maxChars) text.resize(size_t(maxChars));
  return text;
}

int X11TextEntry::ItemAt(int y) const {
  // The field takes y 1 to 18 and item i starts at 1+18*(i+1). Example: y = 19 gives 18/18-1 = 0,
  // the first item, and y = 10 gives -1.
  const int row = (y - 1) / kRowHeight - 1;  // row 0 of the window is the field
  return (y >= 1 && row >= 0 && row < int(mItems.size())) ? row : -1;
}

void X11TextEntry::SetFocus(bool focused, const SendFunction& send) {
  // An unchanged focus sends no message, so repeated focus events report only once.
  if (focused == mFocused) return;
  mFocused = focused;
  IEntryMessage message;
  message.kind = focused ? IEntryMessage::kFocusGained : IEntryMessage::kFocusLost;
  // The editor hears of the change before the entry redraws.
  send(message);
  Draw();
}

void X11TextEntry::Select(int item, const SendFunction& send) {
  // An out-of-range item, such as a click on the field, is ignored; choosing the current item
  // again still sends the message.
  if (item < 0 || item >= int(mItems.size())) return;
  mSelection = item;
  Draw();
  IEntryMessage message;
  message.kind = IEntryMessage::kSelectionChanged;
  send(message);
}

void X11TextEntry::Handle(const XEvent& event, const SendFunction& send) {
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) Draw();
      return;
    case FocusIn:
      // Only normal and while-grabbed focus changes count; the events caused by a grab starting or
      // ending are ignored.
      if (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) SetFocus(true, send);
      return;
    case FocusOut:
      if (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) SetFocus(false, send);
      return;
    case ButtonPress:
      // A click gives the entry the keyboard; the focus is reported at once so it precedes any choice.
      if (event.xbutton.button == Button1 && !mFocused) {
        // Focus is taken and reported at once; the FocusIn that follows finds mFocused already set
        // and sends nothing more.
        XSetInputFocus(mTarget.display, mTarget.window, RevertToParent, CurrentTime);
        SetFocus(true, send);
      }
      return;
    case ButtonRelease:
      if (event.xbutton.button == Button1 && mList) Select(ItemAt(event.xbutton.y), send);
      return;
    case KeyPress: {
      XKeyEvent key = event.xkey;
      IEntryMessage message;
      message.kind = IEntryMessage::kKeyDown;
      message.virtualKey = X11VirtualKey(XLookupKeysym(&key, 0));
      // The editor sees each key first; if it handles the key, the entry does nothing with it.
      if (send(message)) return;
      char typed[8] = {};
      KeySym sym = 0;
      // One byte of the buffer is kept back so the text stays NUL-terminated.
      const int n = XLookupString(&key, typed, sizeof typed - 1, &sym, nullptr);
      if (mList) {
        // With no selection, Up gives max(0, -2) = 0 and Down gives min(n-1, 0) = 0; on an empty
        // list Down gives -1, which Select ignores.
        if (sym == XK_Up || sym == XK_Left) Select(std::max(0, mSelection - 1), send);
        if (sym == XK_Down || sym == XK_Right) Select(std::min(int(mItems.size()) - 1, mSelection + 1), send);
        return;
      }
      if (sym == XK_BackSpace) {
        if (!mText.empty()) mText.pop_back();
      } else if (n == 1 && typed[0] >= 0x20 && typed[0] < 0x7F) {
        mText += typed[0];
      } else {
        // Other keys leave the text unchanged and skip the redraw.
        return;
      }
      Draw();
      return;
    }
    default:
      return;
  }
}

void X11TextEntry::Draw() {
  if (!mTarget.window) return;
  X11Canvas canvas(mWidth, mHeight);
  canvas.Fill(IBounds(0, 0, mWidth, mHeight), kWhite);
  ITextSurface surface;
  surface.pixels = canvas.pixels.data();
  surface.width = mWidth;
  surface.height = mHeight;
  surface.rowSpan = mWidth;
  if (mList) {
    const std::string field = mSelection >= 0 ? mItems[size_t(mSelection)] : std::string();
    mRenderer.SetTextColour(IRgba(255, 0, 0, 0));
    mRenderer.DrawText(surface, field.c_str(), IBounds(4, 2, mWidth - 4, kRowHeight), 0);
    canvas.Fill(IBounds(0, kRowHeight, mWidth, kRowHeight + 1), kFrame);
    for (int i = 0; i < int(mItems.size()); ++i) {
      const IBounds row(1, 1 + kRowHeight * (i + 1), mWidth - 1, 1 + kRowHeight * (i + 2));
      const bool selected = i == mSelection;
      if (selected) canvas.Fill(row, kHighlight);
      mRenderer.SetTextColour(selected ? IRgba(255, 255, 255, 255) : IRgba(255, 0, 0, 0));
      mRenderer.DrawText(surface, mItems[size_t(i)].c_str(),
                         IBounds(row.left + 3, row.top + 2, row.right, row.bottom), 0);
    }
  } else {
    mRenderer.SetTextColour(IRgba(255, 0, 0, 0));
    // Centres the text vertically. Example: a height of 24 gives (24-14)/2-1 = 4.
    const int top = std::max(0, (mHeight - kFontSize) / 2 - 1);
    const int height = mRenderer.DrawText(surface, mText.c_str(), IBounds(1, top, mWidth - 1, mHeight), 1);
    (void)height;
    if (mFocused) {
      // The caret after the (centred) text.
      const int textWidth = int(mText.size()) * kFontSize * 3 / 5;
      const int x = std::min(mWidth - 2, (mWidth + textWidth) / 2 + 1);
      canvas.Fill(IBounds(x, top + 1, x + 1, std::min(mHeight - 1, top + kFontSize + 1)), kBlack);
    }
  }
  // The frame shows the focus by its colour.
  canvas.Frame(IBounds(0, 0, mWidth, mHeight), mFocused ? kHighlight : kFrame);
  canvas.Show(mTarget);
}
