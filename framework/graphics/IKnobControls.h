// Knobs: dragged vertically or horizontally with gearing; drawn as a line or as a rotated bitmap.
#pragma once

#include "framework/graphics/IControl.h"

/// Abstract knob. One drawing-rectangle height (or width) of drag changes the value by 1 / gearing;
/// shift doubles the gearing, control multiplies it by 5.
class IKnobControl : public IControl {
 public:
  IKnobControl(IPluginBase* plugin, const IBounds& rect, int paramIdx, int direction, double gearing,
               IBlendStyle blend);
  void OnMouseDrag(int x, int y, int dX, int dY, const IMouseKeys& keys) override;

 protected:
  int mDirection;  ///< 0 vertical, other horizontal
  double mGearing;
};

/// Knob drawn as a line along a radius; angles in radians, 0 straight up, clockwise.
class IKnobLineControl : public IKnobControl {
 public:
  IKnobLineControl(IPluginBase* plugin, const IBounds& rect, int paramIdx, const IRgba& colour,
                   double innerRadius = 0.0, double outerRadius = 0.0,
                   double minAngle = -0.75 * 3.14159265358979, double maxAngle = 0.75 * 3.14159265358979,
                   int direction = 0, double gearing = 4.0);
  bool Draw(IGraphics* graphics) override;

 protected:
  IRgba mColour;
  float mMinAngle, mMaxAngle, mInnerRadius, mOuterRadius;
};

/// Knob drawn as its bitmap rotated about the rectangle's centre.
class IKnobRotaterControl : public IKnobControl {
 public:
  IKnobRotaterControl(IPluginBase* plugin, int x, int y, int paramIdx, const IBitmapRef& bitmap,
                      double minAngle = -0.75 * 3.14159265358979, double maxAngle = 0.75 * 3.14159265358979,
                      int yOffsetZeroDeg = 0, int direction = 0, double gearing = 4.0);
  bool Draw(IGraphics* graphics) override;

 protected:
  IBitmapRef mBitmap;
  double mMinAngle, mMaxAngle;
  int mYOffset;
};
