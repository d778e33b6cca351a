// The in-place value entry on X11: a child window of the editor drawn by us, either a single-line edit box or
// a list of the parameter's display texts. It reports focus, keys and selection changes as IEntryMessage;
// what the editor does not handle gets the entry's own processing (typing, deleting, choosing with arrows).
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/platform/IWindowSystem.h"
#include "framework/platform/text/FreeTypeTextRenderer.h"
#include "framework/platform/x11/X11Pixels.h"

class X11TextEntry {
 public:
  /// Sends a message to the editor; true when the editor handled it.
  using SendFunction = std::function<bool(const IEntryMessage&)>;

  /// Creates and shows the entry inside parent (editor client pixels). Check Ok().
  X11TextEntry(Display* display, Window parent, Visual* visual, int depth, const ITextEntrySpec& spec);
  ~X11TextEntry();
  X11TextEntry(const X11TextEntry&) = delete;
  X11TextEntry& operator=(const X11TextEntry&) = delete;

  bool Ok() const { return mTarget.window != 0; }
  Window Id() const { return mTarget.window; }

  void SetText(const char* text);
  /// The edit box's text, or the selected item's of a list; at most maxChars characters.
  std::string Text(int maxChars) const;

  /// Handles an X event of the entry's window.
  void Handle(const XEvent& event, const SendFunction& send);

 private:
  /// Height of one list row, and of the list's top field that shows the selection.
  static constexpr int kRowHeight = 18;
  static constexpr int kFontSize = 14;

  void Draw();
  void SetFocus(bool focused, const SendFunction& send);
  void Select(int item, const SendFunction& send);
  int ItemAt(int y) const;

  X11Target mTarget;
  int mWidth = 0, mHeight = 0;
  bool mList = false;
  std::vector<std::string> mItems;
  int mSelection = -1;
  std::string mText;
  bool mFocused = false;
  FreeTypeTextRenderer mRenderer;
};
