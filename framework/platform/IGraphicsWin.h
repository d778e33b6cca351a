// The concrete editor: the window layer's platform-independent logic over a narrow window-system
// interface (IWindowSystem). Message translation, the timer redraw cycle, the in-place text entry, pop-up
// menu layout, dialogs and image-resource decoding live here; the window system does only what it is told.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsRaster.h"
#include "framework/platform/ITextRenderer.h"
#include "framework/platform/IWindowSystem.h"

/// The editor class instantiated by effects. Runs on the thread that owns the host's windows.
class IGraphicsWin : public IGraphicsRaster, public IWindowEvents {
 public:
  /// Text-entry states, advanced by the entry's messages and acted on by the redraw timer.
  enum TextEntryState {
    kEntryIdle = 0,
    kEntryFocused = 1,
    kEntryRefresh = 2,
    kEntryCancel = 3,
    kEntryCommit = 4
  };
  static constexpr int kRedrawTimerId = 2;

  /// moduleInstance: the plug-in module (resources, module path). Without a window system or text renderer
  /// the platform's own are used (framework/platform/Platform.h).
  IGraphicsWin(IPluginBase* plugin, int width, int height, int frameRate, void* moduleInstance = nullptr,
               std::unique_ptr<IWindowSystem> windowSystem = nullptr,
               std::unique_ptr<ITextRenderer> textRenderer = nullptr);
  ~IGraphicsWin() override;

  void* OpenWindow(void* parentWindow) override;
  void CloseWindow() override;
  void* GetWindow() override { return mWindow; }
  bool IsWindowOpen() override { return mWindow != nullptr; }
  bool PresentRect(const IBounds& r) override;
  /// One font for the editor's life, made from the first call's style; the colour follows each style.
  bool DrawText(const ITextStyle& style, const char* text, const IBounds& rect) override;
  void Resize(int w, int h) override;
  void PromptTextEntry(IControl* control, IParameter* param) override;
  void PromptPopupMenu(IControl* control, IParameter* param, int itemsPerColumn) override;
  int DesktopScalePercent() override { return mWindow ? mWindowSystem->DesktopScalePercent(mWindow) : 100; }
  void GetHostPath(std::string& path) override;
  void GetPluginPath(std::string& path) override;
  void AskForFile(std::string& fileName, int action, const char* dir = nullptr,
                  const char* extensions = nullptr) override;
  bool AskForColour(IRgba& colour, const char* prompt = nullptr) override;
  bool OpenWebAddress(const char* url, const char* title = nullptr, const char* confirm = nullptr,
                      const char* error = nullptr) override;
  /// "png" (any case) decodes PNG, "jpg"/"jpeg" JPEG, anything else gives null.
  RASTER_IBitmap* LoadImageResource(int resourceId, const char* fileName) override;

  // IWindowEvents: the editor window's and the text entry's message handling.
  bool OnWindowMessage(WindowHandle window, const IWindowMessage& message) override;
  bool OnEntryMessage(WindowHandle entry, const IEntryMessage& message) override;

  /// The redraw timer's work: text-entry housekeeping, then a repaint of the dirty controls' union.
  void RedrawCycle();
  /// Editor key code of a virtual-key code, -1 for keys the editor ignores.
  static int TranslateKey(int virtualKey);
  /// Mouse keys of a message's key-state bits (alt is read from the keyboard).
  IMouseKeys KeysOf(const IWindowMessage& message);

  /// Replaces the window system while no window is open (e.g. to drive the editor with a scripted one).
  /// Returns false, changing nothing, while a window is open.
  bool ReplaceWindowSystem(std::unique_ptr<IWindowSystem> windowSystem);
  void* ModuleInstance() const { return mModuleInstance; }
  IWindowSystem* WindowSystem() const { return mWindowSystem.get(); }
  WindowHandle TextEntryWindow() const { return mTextEntryWindow; }
  int GetTextEntryState() const { return mTextEntryState; }
  /// Number of editor windows open in the process (the window class is registered while it is > 0).
  static int OpenWindowCount();

 private:
  /// Opens the background menu at the pointer and acts on the choice.
  void OpenBackgroundMenu();
  void CommitTextEntry();
  void CancelTextEntry();
  /// Folder part (with its trailing separator) of a file name; empty when it has none.
  static std::string FolderOf(const std::string& fileName);

  bool mFontSelected = false;
  IRgba mLastTextColour{255, 0, 0, 0};
  void* mModuleInstance;
  WindowHandle mWindow = nullptr;
  WindowHandle mTextEntryWindow = nullptr;
  IControl* mTextEntryControl = nullptr;
  IParameter* mTextEntryParam = nullptr;
  int mTextEntryState = kEntryIdle;
  bool mReleaseEndsMenu =
      false;  // the next right release belongs to the press that opened the background menu
  std::unique_ptr<uint32_t[]> mCustomColours;
  std::vector<IBounds> mDirtyRects;  // kept between ticks: no allocation once it has grown
  std::unique_ptr<IWindowSystem> mWindowSystem;
  std::unique_ptr<ITextRenderer> mTextRenderer;
};
