// A window system without windows: used where no real backend is built in. Opening a window fails, so the
// host's editor-open request fails cleanly; everything else does nothing.
#pragma once

#include "framework/platform/IWindowSystem.h"

// Every operation does nothing or answers null, empty or false. Because CreateEditorWindow returns
// null, opening an editor window fails. DesktopScalePercent keeps the interface's default of 100.
class HeadlessWindowSystem : public IWindowSystem {
 public:
  // Registration reports success, so only window creation fails.
  bool RegisterWindowClass() override { return true; }
  void UnregisterWindowClass() override {}
  WindowHandle CreateEditorWindow(void*, const IBounds&, IWindowEvents*) override { return nullptr; }
  void DestroyWindow(WindowHandle) override {}
  void StartTimer(WindowHandle, int, int) override {}
  void InvalidateRect(WindowHandle, const IBounds&) override {}
  void UpdateWindow(WindowHandle) override {}
  // Nothing is ever invalid.
  IBounds GetUpdateRect(WindowHandle) override { return IBounds(); }
  void PresentPixels(WindowHandle, const uint32_t*, int, int, int, const IBounds&) override {}
  void SetCapture(WindowHandle) override {}
  void ReleaseCapture() override {}
  bool HasCapture(WindowHandle) override { return false; }
  void TrackPointerLeave(WindowHandle) override {}
  bool IsAltDown() override { return false; }
  // The pointer always reads (0,0).
  void GetCursorClientPos(WindowHandle, int& x, int& y) override { x = y = 0; }
  IBounds GetWindowScreenRect(WindowHandle) override { return IBounds(); }
  IBounds GetWindowRectInParent(WindowHandle, void*) override { return IBounds(); }
  void GrowWindowAndFrames(WindowHandle, int, int) override {}
  // No entry can be created. The entry calls below accept any handle and do nothing.
  WindowHandle CreateTextEntry(WindowHandle, const ITextEntrySpec&) override { return nullptr; }
  void DestroyTextEntry(WindowHandle) override {}
  void SetEntryText(WindowHandle, const char*) override {}
  std::string GetEntryText(WindowHandle, int) override { return std::string(); }
  // 0 is the interface's "no choice".
  int TrackPopupMenu(WindowHandle, const std::vector<IPopupMenuItem>&) override { return 0; }
  // Dialogs answer as if cancelled or declined, leaving their out-parameters unchanged.
  bool ChooseColour(WindowHandle, IRgba&, const char*, uint32_t*) override { return false; }
  bool ChooseFile(WindowHandle, bool, const std::string&, std::string&) override { return false; }
  bool AskYesNo(WindowHandle, const char*, const char*) override { return false; }
  void ShowMessage(WindowHandle, const char*, const char*) override {}
  bool IsInternetConnected() override { return false; }
  bool OpenUrl(const char*) override { return false; }
  // Empty file names for both the host and the module.
  std::string HostExecutableFileName() override { return std::string(); }
  std::string ModuleFileName(void*) override { return std::string(); }
};
