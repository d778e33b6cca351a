// Editor core: owns the controls, routes mouse and keys, redraws dirty controls.
// (Minimal interface the plug-in base relies on; the editor subsystem fills in the rest.)
#pragma once

class IPluginBase;

/// The platform-neutral editor. One per plug-in instance; the plug-in owns it once attached.
class IGraphics {
 public:
  IGraphics(IPluginBase* plugin, int width, int height, int frameRate)
      : mPlugin(plugin), mWidth(width), mHeight(height), mFrameRate(frameRate > 0 ? frameRate : 24) {}
  virtual ~IGraphics() = default;

  /// Updates every control bound to paramIdx; a plain value is normalised first. Any thread; no drawing.
  virtual void ShowParameterValue(int paramIdx, double value, bool normalized) = 0;
  /// Creates the drawing surfaces (called once the editor is attached).
  virtual bool PrepareDrawing() = 0;
  /// Opens the editor window inside the host's parent window; null on failure.
  virtual void* OpenWindow(void* parentWindow) = 0;
  virtual void CloseWindow() = 0;

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FrameRate() const { return mFrameRate; }
  IPluginBase* Plugin() const { return mPlugin; }

 protected:
  IPluginBase* mPlugin;
  int mWidth, mHeight, mFrameRate;
};
