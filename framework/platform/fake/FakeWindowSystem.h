// A scripted window system for tests: records what the editor asks of it, lets a test inject messages and
// timer ticks, and answers dialogs and menus from values the test sets beforehand.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/platform/IWindowSystem.h"

/// Windows are plain records; a "paint" happens synchronously in UpdateWindow, as on Win32.
class FakeWindowSystem : public IWindowSystem {
 public:
  struct Window {
    void* parent = nullptr;
    IBounds rect;  ///< position in the parent and size
    IWindowEvents* events = nullptr;
    int timerId = 0, timerPeriodMs = 0;
    IBounds invalid;
  };
  struct Entry {
    WindowHandle parent = nullptr;
    ITextEntrySpec spec;
    std::string text;
  };

  // ---- Scripting ----
  /// Sends a message to a window as the system would; returns whether the editor handled it.
  bool Send(WindowHandle window, const IWindowMessage& message);
  /// One timer period for every window with a timer.
  void Tick();
  /// Sends a message to an entry; when the editor passes it on, the entry's own processing sees it
  /// (recorded in entryDefaultCount).
  bool SendEntry(WindowHandle entry, const IEntryMessage& message);
  /// Convenience builders of mouse messages.
  bool Mouse(WindowHandle window, IWindowMessage::Kind kind, int x, int y, unsigned keyState = 0);
  Window* Find(WindowHandle window);
  Entry* FindEntry(WindowHandle entry);
  /// The single open editor window, or null.
  WindowHandle OnlyWindow() const;

  // ---- What the editor did ----
  std::vector<std::string> calls;  ///< one line per operation
  std::vector<IBounds> presented;  ///< rectangles copied to the screen
  std::vector<uint32_t> screen;    ///< what the screen shows (editor-sized once something is presented)
  int screenWidth = 0, screenHeight = 0;
  bool classRegistered = false;
  int registerCount = 0, unregisterCount = 0;
  WindowHandle captured = nullptr;
  std::vector<std::vector<IPopupMenuItem>> menus;
  int desktopScale = 100;     ///< what DesktopScalePercent answers
  int defaultProcessed = 0;   ///< window messages the editor passed on
  int entryDefaultCount = 0;  ///< entry messages passed on to the entry's own processing
  std::map<WindowHandle, Window> windows;
  std::map<WindowHandle, Entry> entries;

  // ---- Answers for the editor ----
  bool failCreate = false;
  bool altDown = false;
  int cursorX = 0, cursorY = 0;
  IBounds screenOrigin{100, 200, 0, 0};  ///< screen position of every window's client area (left, top)
  int nextMenuChoice = 0;
  bool colourAccepted = true;
  IRgba colourChosen{255, 1, 2, 3};
  bool fileAccepted = true;
  std::string fileChosen = "/tmp/chosen.fxp";
  bool yesAnswer = true;
  bool connected = true;
  bool openUrlSucceeds = true;
  std::string hostFile = "/usr/bin/host";
  std::string moduleFile = "/plugins/Quillmarrow2.so";
  std::string lastDialogDir;
  bool lastDialogSave = false;

  // ---- IWindowSystem ----
  bool RegisterWindowClass() override;
  void UnregisterWindowClass() override;
  WindowHandle CreateEditorWindow(void* parent, const IBounds& rect, IWindowEvents* events) override;
  void DestroyWindow(WindowHandle window) override;
  void StartTimer(WindowHandle window, int timerId, int periodMs) override;
  void InvalidateRect(WindowHandle window, const IBounds& r) override;
  void UpdateWindow(WindowHandle window) override;
  IBounds GetUpdateRect(WindowHandle window) override;
  void PresentPixels(WindowHandle window, const uint32_t* pixels, int rowSpan, int width, int height,
                     const IBounds& r) override;
  void SetCapture(WindowHandle window) override;
  void ReleaseCapture() override;
  bool HasCapture(WindowHandle window) override;
  void TrackPointerLeave(WindowHandle window) override;
  bool IsAltDown() override { return altDown; }
  void GetCursorClientPos(WindowHandle window, int& x, int& y) override;
  IBounds GetWindowScreenRect(WindowHandle window) override;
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
  bool IsInternetConnected() override { return connected; }
  bool OpenUrl(const char* url) override;
  int DesktopScalePercent(WindowHandle) override { return desktopScale; }
  std::string HostExecutableFileName() override { return hostFile; }
  std::string ModuleFileName(void*) override { return moduleFile; }

  /// How many calls in the log start with prefix.
  int CountCalls(const std::string& prefix) const;

 private:
  int mNextHandle = 1;
  WindowHandle NewHandle() {
    return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(0x1000 + mNextHandle++));
  }
};
