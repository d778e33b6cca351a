// The editor window on Win32 (user32/gdi32; comdlg32 for the colour and file dialogs, shell32 and wininet
// for web addresses): a child window of class "IPluginWndClass" inside the host's frame, its timer, its
// messages translated for IGraphicsWin, edit/combo children for text entry, pop-up menus and dialogs.
#pragma once

#include "framework/platform/IWindowSystem.h"

/// Win32 window system. Every call runs on the thread that owns the host's windows; window and entry
/// procedures are entered by the system on that thread.
class Win32WindowSystem : public IWindowSystem {
 public:
  /// The window class is registered for the module this code lives in (the plug-in DLL).
  Win32WindowSystem();

  bool RegisterWindowClass() override;
  void UnregisterWindowClass() override;
  WindowHandle CreateEditorWindow(void* parent, const IBounds& rect, IWindowEvents* events) override;
  void DestroyWindow(WindowHandle window) override;
  void StartTimer(WindowHandle window, int timerId, int periodMs) override;

  void InvalidateRect(WindowHandle window, const IBounds& r) override;
  void UpdateWindow(WindowHandle window) override;
  IBounds GetUpdateRect(WindowHandle window) override;
  /// Inside the window's paint message: BeginPaint, copy, EndPaint. Outside it (a direct redraw): copy
  /// through the window's DC and validate r.
  void PresentPixels(WindowHandle window, const uint32_t* pixels, int rowSpan, int width, int height,
                     const IBounds& r) override;
  /// Between these, updates are painted at once through one device context of the window, given back at
  /// the end (outside a paint message); the window's own invalid region is left alone.
  void BeginUpdates(WindowHandle window) override;
  void EndUpdates(WindowHandle window) override;

  void SetCapture(WindowHandle window) override;
  void ReleaseCapture() override;
  bool HasCapture(WindowHandle window) override;
  void TrackPointerLeave(WindowHandle window) override;
  bool IsAltDown() override;
  void GetCursorClientPos(WindowHandle window, int& x, int& y) override;

  IBounds GetWindowScreenRect(WindowHandle window) override;
  /// In parent's client coordinates. For the last editor window after the host destroyed it: its size at
  /// the parent's origin.
  IBounds GetWindowRectInParent(WindowHandle window, void* parent) override;
  void GrowWindowAndFrames(WindowHandle window, int dW, int dH) override;

  WindowHandle CreateTextEntry(WindowHandle parent, const ITextEntrySpec& spec) override;
  void DestroyTextEntry(WindowHandle entry) override;
  void SetEntryText(WindowHandle entry, const char* text) override;
  std::string GetEntryText(WindowHandle entry, int maxChars) override;

  int TrackPopupMenu(WindowHandle owner, const std::vector<IPopupMenuItem>& items) override;

  bool ChooseColour(WindowHandle owner, IRgba& colour, const char* title, uint32_t* customColours) override;
  bool ChooseFile(WindowHandle owner, bool save, const std::string& initialDir, std::string& path) override;
  bool AskYesNo(WindowHandle owner, const char* text, const char* title) override;
  void ShowMessage(WindowHandle owner, const char* text, const char* title) override;
  bool IsInternetConnected() override;
  bool OpenUrl(const char* url) override;

  /// The window's logical pixels per inch against 96.
  int DesktopScalePercent(WindowHandle window) override;
  std::string HostExecutableFileName() override;
  std::string ModuleFileName(void* moduleInstance) override;

  /// The window class every editor window of this module is made of.
  static constexpr const char* kWindowClassName = "IPluginWndClass";

 private:
  void* mModule;  // HINSTANCE of the module holding this code
  // The editor window made last and its size, for a host that destroyed it along with its own window and
  // asks for the editor again without closing it first: the editor comes back at that size.
  WindowHandle mLastWindow = nullptr;
  int mLastWidth = 0, mLastHeight = 0;
};
