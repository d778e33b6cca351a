// The X11 window system (Xlib). The host hands over its editor window's X11 Window id; the editor window is a
// child of it on a Display connection of its own, served by a thread of its own: X events and the redraw
// timer keep running in hosts that never send effEditIdle. Every message the thread hands to the editor is
// sent while it holds the plug-in's instance lock, so the editor never runs concurrently with the
// dispatcher or the parameter entries.
#pragma once

#include <memory>

#include "framework/platform/IWindowSystem.h"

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

  // No in-place entry and no menus yet: the entry is never created and the menu comes back cancelled, which
  // the editor treats as the user dismissing them.
  WindowHandle CreateTextEntry(WindowHandle, const ITextEntrySpec&) override { return nullptr; }
  void DestroyTextEntry(WindowHandle) override {}
  void SetEntryText(WindowHandle, const char*) override {}
  std::string GetEntryText(WindowHandle, int) override { return std::string(); }
  int TrackPopupMenu(WindowHandle, const std::vector<IPopupMenuItem>&) override { return 0; }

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

  std::string HostExecutableFileName() override;
  /// The shared object holding moduleInstance (an address inside it), or holding this code.
  std::string ModuleFileName(void* moduleInstance) override;

  struct EditorWindow;

 private:
  EditorWindow* Find(WindowHandle window) const;
  /// Joins and frees a window whose event thread is stopping on its own.
  void ReapRetired();

  std::unique_ptr<EditorWindow> mWindow;
  std::unique_ptr<EditorWindow> mRetired;  // destroyed from its own thread; joined later
};
