// Controls that show frames of a multi-frame bitmap, and the undrawn click areas.
#pragma once

#include <string>
#include <vector>

#include "framework/graphics/IControl.h"

/// Shows frame 1 + round((N - 1) * value) of its bitmap.
class IBitmapControl : public IControl {
 public:
  IBitmapControl(IPluginBase* plugin, int x, int y, int paramIdx, const IBitmapRef& bitmap,
                 int blendMode = IBlendStyle::BlendNormal);
  /// Not bound to a parameter.
  IBitmapControl(IPluginBase* plugin, int x, int y, const IBitmapRef& bitmap,
                 int blendMode = IBlendStyle::BlendNormal);
  bool Draw(IGraphics* graphics) override;
  /// The frame (1 .. N) the current value selects.
  int FrameForValue() const;
  const IBitmapRef& Bitmap() const { return mBitmap; }

 protected:
  IBitmapRef mBitmap;
};

/// A level meter: shows the frame of its bitmap that a level selects, as IBitmapControl does, the level read
/// from a value its source publishes (the effect's audio thread stores it; a relaxed atomic). The editor's
/// timer polls it (OnIdle), so nothing on the audio path touches a control. Redrawn only when the frame it
/// shows changes.
class ILevelMeterControl : public IBitmapControl {
 public:
  /// level: the published level (normalised 0 .. 1; not owned, outlives the control); null shows frame 1.
  ILevelMeterControl(IPluginBase* plugin, int x, int y, const IBitmapRef& bitmap,
                     const RelaxedAtomic<double>* level, int blendMode = IBlendStyle::BlendNormal);
  /// Reads the level; marks the control dirty when it selects another frame. User-interface thread.
  void OnIdle() override;

 private:
  const RelaxedAtomic<double>* mLevel;
};

/// Each click steps to the next frame, wrapping to the first; right-click prompts.
class ISwitchControl : public IBitmapControl {
 public:
  ISwitchControl(IPluginBase* plugin, int x, int y, int paramIdx, const IBitmapRef& bitmap,
                 int blendMode = IBlendStyle::BlendNormal);
  void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
};

/// Momentary button: shows its second frame while held. A negative code is sent to the plug-in's
/// OnParameterChange on every press (under the plug-in's lock) and never writes a parameter.
class IContactControl : public ISwitchControl {
 public:
  IContactControl(IPluginBase* plugin, int x, int y, int code, const IBitmapRef& bitmap,
                  int blendMode = IBlendStyle::BlendNormal);
  void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
  void OnMouseUp(int x, int y, const IMouseKeys& keys) override;
  void OnMouseDblClick(int x, int y, const IMouseKeys& keys) override;
  int ContactCode() const { return mContactCode; }

 protected:
  int mContactCode;
};

/// Undrawn area toggling its value between 0 and 1 on any click.
class IInvisibleSwitchControl : public IControl {
 public:
  IInvisibleSwitchControl(IPluginBase* plugin, const IBounds& rect, int paramIdx);
  void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
  bool Draw(IGraphics* graphics) override;
};

/// A row (direction 1) or column (any other) of n buttons drawn from a two-frame bitmap; one is selected.
class IRadioButtonsControl : public IControl {
 public:
  IRadioButtonsControl(IPluginBase* plugin, const IBounds& rect, int paramIdx, int nButtons,
                       const IBitmapRef& bitmap, int direction = 0);
  void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
  bool Draw(IGraphics* graphics) override;
  const std::vector<IBounds>& Buttons() const { return mButtons; }

 protected:
  std::vector<IBounds> mButtons;
  IBitmapRef mBitmap;
};

/// Undrawn area that opens a web address, or the second one when the first fails.
class IURLControl : public IControl {
 public:
  IURLControl(IPluginBase* plugin, const IBounds& rect, const char* url, const char* backupUrl = nullptr,
              const char* title = nullptr);
  void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
  bool Draw(IGraphics* graphics) override;

 protected:
  std::string mUrl, mBackupUrl, mTitle;
};
