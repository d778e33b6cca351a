// The X11 window system (Xlib). The host hands over its editor window's X11 Window id; the editor window is a
// child of it on a Display connection of its own, served by a thread of its own (X11EditorWindow): X events
// and the redraw timer keep running in hosts that never send effEditIdle. Every message the thread hands to
// the editor is sent while it holds the plug-in's instance lock, so the editor never runs concurrently with
// the dispatcher or the parameter entries.
#pragma once

#include <memory>

#include "framework/platform/IWindowSystem.h"

class X11EditorWindow;

/// The zoom in percent that GDK_SCALE (gdkScale, a whole factor) or else the Xft.dpi resource (xftDpi,
/// against 96 dpi) ask for; either may be null. Unreadable or non-positive values count as unset; 100 when
/// neither is set.
int X11DesktopScalePercent(const char* gdkScale, const char* xftDpi);

class X11WindowSystem : public IWindowSystem {
 public:
  X11WindowSystem();
  ~X11WindowSystem() override;

  bool RegisterWindowClass() override { return true; }
  void UnregisterWindowClass() override {}
  /// parent: the host's X11 Window id. Fails (null) without a parent or when no display can be opened.
  /// One window at a time.
  WindowHandle CreateEditorWindow(void* parent, const IBounds& rect, IWindowEvents* events) override;
  /// Stops and joins the event thread, then destroys the window and closes the connection. Safe while the
  /// caller holds the instance lock: the thread never waits on that lock once it is asked to stop.
  void DestroyWindow(WindowHandle window) override;
  void StartTimer(WindowHandle window, int timerId, int periodMs) override;

  void InvalidateRect(WindowHandle window, const IBounds& r) override;
  void UpdateWindow(WindowHandle window) override;
  IBounds GetUpdateRect(WindowHandle window) override;
  void PresentPixels(WindowHandle window, const uint32_t* pixels, int rowSpan, int width, int height,
                     const IBounds& r) override;

  /// The pointer stays with the window while a button is held (X's implicit grab); capture is a flag.
  void SetCapture(WindowHandle window) override;
  void ReleaseCapture() override;
  bool HasCapture(WindowHandle window) override;
  void TrackPointerLeave(WindowHandle window) override;
  /// Alt as of the event being handled.
  bool IsAltDown() override;
  void GetCursorClientPos(WindowHandle window, int& x, int& y) override;

  IBounds GetWindowScreenRect(WindowHandle window) override;
  IBounds GetWindowRectInParent(WindowHandle window, void* parent) override;
  /// Grows the window, and its parent and grandparent unless they are top-level windows (those belong to
  /// the host and its window manager).
  void GrowWindowAndFrames(WindowHandle window, int dW, int dH) override;

  // The in-place value entry: a child window drawn by us (X11TextEntry).
  WindowHandle CreateTextEntry(WindowHandle parent, const ITextEntrySpec& spec) override;
  void DestroyTextEntry(WindowHandle entry) override;
  void SetEntryText(WindowHandle entry, const char* text) override;
  std::string GetEntryText(WindowHandle entry, int maxChars) override;

  /// A menu window drawn by us, at the pointer (X11PopupMenu); modal on the editor's thread.
  int TrackPopupMenu(WindowHandle owner, const std::vector<IPopupMenuItem>& items) override;

  // No dialogs: the colour and file choosers and the yes/no question come back cancelled; messages go to
  // standard error.
  bool ChooseColour(WindowHandle, IRgba&, const char*, uint32_t*) override { return false; }
  bool ChooseFile(WindowHandle, bool, const std::string&, std::string&) override { return false; }
  bool AskYesNo(WindowHandle, const char*, const char*) override { return false; }
  void ShowMessage(WindowHandle, const char* text, const char* title) override;
  /// Not knowable cheaply; opening the address reports failures itself.
  bool IsInternetConnected() override { return true; }
  /// Starts xdg-open on url, detached.
  bool OpenUrl(const char* url) override;

  /// GDK_SCALE when set, else the Xft.dpi resource of the window's display (of the default display when
  /// window is null) against 96 dpi.
  int DesktopScalePercent(WindowHandle window) override;

  std::string HostExecutableFileName() override;
  /// The shared object holding moduleInstance (an address inside it), or holding this code.
  std::string ModuleFileName(void* moduleInstance) override;

 private:
  X11EditorWindow* Find(WindowHandle window) const;

  std::unique_ptr<X11EditorWindow> mWindow;
  std::unique_ptr<X11EditorWindow> mRetired;  // closed by one of its own messages; its thread is joined later
};
