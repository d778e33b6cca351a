// Slider: a handle bitmap moving along a track printed in the background.
#pragma once

#include "framework/graphics/IControl.h"

/// The handle's centre follows the pointer; with shift (0.01) or control (0.001) held the value moves one
/// step per drag event instead ("fine mode").
class IFaderControl : public IControl {
 public:
  /// direction 0 vertical, any other horizontal; length in pixels along the track.
  IFaderControl(IPluginBase* plugin, int x, int y, int length, int paramIdx, const IBitmapRef& bitmap,
                int direction = 0);
  void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
  void OnMouseUp(int x, int y, const IMouseKeys& keys) override;
  void OnMouseDrag(int x, int y, int dX, int dY, const IMouseKeys& keys) override;
  bool Draw(IGraphics* graphics) override;

  /// Where the handle is drawn for value v (a negative v means the current value).
  IBounds HandleBounds(double v = -1.0) const;
  void MoveHandleToPointer(int x, int y);
  bool FineMode() const { return mFineMode; }

 protected:
  int mLength;
  int mHandleSize;
  IBitmapRef mBitmap;
  int mDirection;
  bool mFineMode = false;
  int mLastPosition = 0;
  double mFineStep = 0.01;
};
