// The narrow interface between the editor window's logic (IGraphicsWin) and a window system. One backend per
// window system implements it (Win32, X11, and a scripted fake for tests); the platform is chosen in
// framework/platform/Platform.h. Backends translate native events into IWindowMessage / IEntryMessage and
// hand them to the editor; everything a message means is decided by IGraphicsWin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"

using WindowHandle = void*;

/// A message for the editor window, carrying what the window system reports.
struct IWindowMessage {
  enum Kind {
    kCreate,  ///< the window is being created (before CreateEditorWindow returns)
    kTimer,
    kPaint,
    kClose,
    kKeyDown,
    kMouseMove,
    kLeftDown,
    kRightDown,
    kLeftUp,
    kRightUp,
    kLeftDblClick,
    kWheel,
    kMouseLeave,
    kOther,  ///< anything else (right double-click, middle button, ...)
  };
  /// Bits of keyState, as the window system reports buttons and modifiers with a mouse message.
  enum KeyStateBits : unsigned { kLeftBit = 1, kRightBit = 2, kShiftBit = 4, kControlBit = 8 };

  Kind kind = kOther;
  int x = 0, y = 0;       ///< client pixels; screen pixels for kWheel
  unsigned keyState = 0;  ///< KeyStateBits
  int wheelDelta = 0;     ///< signed; 120 per notch
  int virtualKey = 0;     ///< key code for kKeyDown (see VirtualKey)
  int timerId = 0;

  /// Splits a packed position word into its signed low (x) and high (y) 16-bit halves.
  static void UnpackPosition(uint32_t word, int& x, int& y) {
    x = int(int16_t(uint16_t(word & 0xFFFF)));
    y = int(int16_t(uint16_t(word >> 16)));
  }
};

/// Key codes carried by IWindowMessage::virtualKey: the Win32 virtual-key numbers of the keys the editor
/// understands. Backends report lower-case letters as 97..122 if they see them, and every other key
/// (function keys, numeric pad, punctuation) as kOther.
namespace VirtualKey {
enum : int {
  kOther = -1,
  kSpace = 0x20,
  kLeft = 0x25,
  kUp = 0x26,
  kRight = 0x27,
  kDown = 0x28,
  kReturn = 13
};
}

/// A message for the in-place text entry (edit box or drop-down list).
struct IEntryMessage {
  enum Kind { kFocusGained, kFocusLost, kKeyDown, kSelectionChanged, kOther };
  Kind kind = kOther;
  int virtualKey = 0;
};

/// The editor side of a window: IGraphicsWin. Each returns true when it handled the message; false asks
/// the backend for its default processing (for an entry: the entry's own processing).
class IWindowEvents {
 public:
  virtual ~IWindowEvents() = default;
  virtual bool OnWindowMessage(WindowHandle window, const IWindowMessage& message) = 0;
  virtual bool OnEntryMessage(WindowHandle entry, const IEntryMessage& message) = 0;
};

/// What to create for an in-place value entry.
struct ITextEntrySpec {
  bool dropDownList = false;       ///< a non-editable list of items, else a centred edit box
  IBounds rect;                    ///< client pixels of the editor window
  std::string text;                ///< edit box text
  std::vector<std::string> items;  ///< list items
  int selection = -1;              ///< selected list item, -1 none
  int controlId = 99;
  const char* fontFace = "Arial";
  int fontSize = 14;
};

/// One pop-up menu item. newColumn starts a new column with this item.
struct IPopupMenuItem {
  std::string text;
  int id = 0;
  bool checked = false;
  bool newColumn = false;
};

/// The window-system operations the editor window needs. Called on the thread that owns the host's windows.
class IWindowSystem {
 public:
  virtual ~IWindowSystem() = default;

  /// Window class registration (a no-op on systems without classes).
  virtual bool RegisterWindowClass() = 0;
  virtual void UnregisterWindowClass() = 0;
  /// Creates a visible child window of parent at rect. Sends kCreate to events before returning.
  virtual WindowHandle CreateEditorWindow(void* parent, const IBounds& rect, IWindowEvents* events) = 0;
  virtual void DestroyWindow(WindowHandle window) = 0;
  /// Periodic kTimer messages with this id.
  virtual void StartTimer(WindowHandle window, int timerId, int periodMs) = 0;

  // Repaint protocol.
  /// Marks r invalid without erasing.
  virtual void InvalidateRect(WindowHandle window, const IBounds& r) = 0;
  /// Sends kPaint at once when something is invalid.
  virtual void UpdateWindow(WindowHandle window) = 0;
  /// The invalid area (empty when none).
  virtual IBounds GetUpdateRect(WindowHandle window) = 0;
  /// Copies rectangle r of the pixels (rowSpan pixels per row) to the same place of the window and
  /// validates the window (the paint is over).
  virtual void PresentPixels(WindowHandle window, const uint32_t* pixels, int rowSpan, int width, int height,
                             const IBounds& r) = 0;
  /// Bracket the redraw timer's updates of its dirty areas (each an InvalidateRect and UpdateWindow, and the
  /// presents they lead to), so a window system can show them together. Win32 draws them through one device
  /// context without paint messages: every context given back and every paint message is a trip to the
  /// display, which cost more than the pixels of a moving meter.
  virtual void BeginUpdates(WindowHandle /*window*/) {}
  virtual void EndUpdates(WindowHandle /*window*/) {}

  // Pointer and keys.
  virtual void SetCapture(WindowHandle window) = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HasCapture(WindowHandle window) = 0;
  /// Asks for one kMouseLeave when the pointer leaves the window.
  virtual void TrackPointerLeave(WindowHandle window) = 0;
  virtual bool IsAltDown() = 0;
  virtual void GetCursorClientPos(WindowHandle window, int& x, int& y) = 0;

  // Geometry.
  virtual IBounds GetWindowScreenRect(WindowHandle window) = 0;
  /// The window's rectangle relative to parent's screen rectangle.
  virtual IBounds GetWindowRectInParent(WindowHandle window, void* parent) = 0;
  /// Grows the window, and its parent and grandparent when they are child windows, by (dW, dH) without
  /// moving, re-ordering or activating them.
  virtual void GrowWindowAndFrames(WindowHandle window, int dW, int dH) = 0;

  // In-place text entry (its messages go to IWindowEvents::OnEntryMessage).
  virtual WindowHandle CreateTextEntry(WindowHandle parent, const ITextEntrySpec& spec) = 0;
  virtual void DestroyTextEntry(WindowHandle entry) = 0;
  virtual void SetEntryText(WindowHandle entry, const char* text) = 0;
  /// The entry's text, at most maxChars characters.
  virtual std::string GetEntryText(WindowHandle entry, int maxChars) = 0;

  /// Shows a pop-up menu at the pointer, owned by the active window; returns the chosen id, 0 for none.
  virtual int TrackPopupMenu(WindowHandle owner, const std::vector<IPopupMenuItem>& items) = 0;

  // Dialogs and the shell.
  /// Colour chooser; customColours holds 16 packed colours kept between calls.
  virtual bool ChooseColour(WindowHandle owner, IRgba& colour, const char* title,
                            uint32_t* customColours) = 0;
  /// File dialog; save adds an overwrite prompt. Returns false when cancelled.
  virtual bool ChooseFile(WindowHandle owner, bool save, const std::string& initialDir,
                          std::string& path) = 0;
  virtual bool AskYesNo(WindowHandle owner, const char* text, const char* title) = 0;
  virtual void ShowMessage(WindowHandle owner, const char* text, const char* title) = 0;
  virtual bool IsInternetConnected() = 0;
  /// Opens url with the shell's "open" action; true on success.
  virtual bool OpenUrl(const char* url) = 0;

  /// The zoom, in percent, the desktop asks of the window's contents (100: one pixel per pixel); with a
  /// null window, what the desktop as a whole asks (before a window exists).
  virtual int DesktopScalePercent(WindowHandle /*window*/) { return 100; }

  // Module paths: full file names.
  virtual std::string HostExecutableFileName() = 0;
  virtual std::string ModuleFileName(void* moduleInstance) = 0;
};
