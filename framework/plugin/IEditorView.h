// What the plug-in and its host bindings need of an attached editor: its size, its window, and the
// parameter values it shows. The editor (IGraphics) implements it, so the plug-in core compiles and links
// without the graphics layer.
#pragma once

class IGraphics;

class IEditorView {
 public:
  virtual ~IEditorView() = default;

  /// Creates the drawing surfaces (called once the editor is attached).
  virtual bool PrepareDrawing() = 0;
  /// Opens the editor's window inside parentWindow; null when it cannot.
  virtual void* OpenWindow(void* parentWindow) = 0;
  virtual void CloseWindow() = 0;
  virtual bool IsWindowOpen() = 0;
  /// Updates what the editor shows for paramIdx; a plain value is normalised first. Any thread; no drawing.
  virtual void ShowParameterValue(int paramIdx, double value, bool normalized) = 0;
  /// The editor's size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  /// The editor itself, for the code that builds and drives its controls.
  virtual IGraphics* Graphics() = 0;
};
