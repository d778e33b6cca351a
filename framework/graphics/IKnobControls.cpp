/*
 * Turns mouse drags into value changes for knob controls and draws two kinds of knob: a line spoke
 * and a rotated bitmap. IKnobControl changes mValue by the drag distance and marks itself dirty.
 * The subclasses only draw, mapping GetValue onto an angle between their minimum and maximum.
 */
#include "framework/graphics/IKnobControls.h"

#include <cmath>

#include "framework/graphics/IGraphics.h"

// ---- IKnobControl ----

IKnobControl::IKnobControl(IPluginBase* plugin, const IBounds& rect, int paramIdx, int direction,
                           double gearing, IBlendStyle blend)
    : IControl(plugin, rect, paramIdx, blend), mDirection(direction), mGearing(gearing) {}

// Shift halves the sensitivity, control divides it by 5, and both together divide it by 10.
// Vertically the divisor top - bottom is negative, so dragging up raises the value: height 50 and
// dY -10 add 0.2 at gearing 1, or 0.1 with shift.
void IKnobControl::OnMouseDrag(int, int, int dX, int dY, const IMouseKeys& keys) {
  double g = mGearing;
  if (keys.shift) g *= 2.0;
  if (keys.control) g *= 5.0;
  if (mDirection == 0) {
    mValue += double(dY) / double(mRect.top - mRect.bottom) / g;
  } else {
    mValue += double(dX) / double(mRect.right - mRect.left) / g;
  }
  SetDirty(true);
}

// ---- IKnobLineControl ----

IKnobLineControl::IKnobLineControl(IPluginBase* plugin, const IBounds& rect, int paramIdx,
                                   const IRgba& colour, double innerRadius, double outerRadius,
                                   double minAngle, double maxAngle, int direction, double gearing)
    : IKnobControl(plugin, rect, paramIdx, direction, gearing, IBlendStyle(IBlendStyle::BlendCopy)),
      mColour(colour),
      mMinAngle(float(minAngle)),
      mMaxAngle(float(maxAngle)),
      mInnerRadius(float(innerRadius)),
      mOuterRadius(float(outerRadius)) {
  // A zero outer radius means half the rectangle's width.
  if (outerRadius == 0.0) mOuterRadius = 0.5f * float(rect.Width());
}

bool IKnobLineControl::Draw(IGraphics* graphics) {
  // Angle 0 points straight up and grows clockwise, because x adds the sine and y subtracts the
  // cosine on a downward y axis; value 0.5 between -2.5 and 2.5 gives 0, straight up.
  const double a = mMinAngle + GetValue() * (mMaxAngle - mMinAngle);
  const float cx = float(mRect.left + mRect.right) * 0.5f;
  const float cy = float(mRect.top + mRect.bottom) * 0.5f;
  const float s = float(std::sin(a)), c = float(std::cos(a));
  return graphics->DrawLine(mColour, cx + s * mInnerRadius, cy - c * mInnerRadius, cx + s * mOuterRadius,
                            cy - c * mOuterRadius, &mBlend, true);
}

// ---- IKnobRotaterControl ----

IKnobRotaterControl::IKnobRotaterControl(IPluginBase* plugin, int x, int y, int paramIdx,
                                         const IBitmapRef& bitmap, double minAngle, double maxAngle,
                                         int yOffsetZeroDeg, int direction, double gearing)
    : IKnobControl(plugin, IBounds(x, y, x + bitmap.W, y + bitmap.FrameHeight()), paramIdx, direction,
                   gearing, IBlendStyle(IBlendStyle::BlendNormal)),
      mBitmap(bitmap),
      mMinAngle(minAngle),
      mMaxAngle(maxAngle),
      mYOffset(yOffsetZeroDeg) {}

bool IKnobRotaterControl::Draw(IGraphics* graphics) {
  // Integer centre; the bitmap's own centre is placed here and shifted by mYOffset.
  const int cx = (mRect.left + mRect.right) / 2;
  const int cy = (mRect.top + mRect.bottom) / 2;
  const double angle = mMinAngle + (mMaxAngle - mMinAngle) * GetValue();
  return graphics->DrawBitmapRotated(mBitmap, cx, cy, angle, mYOffset, &mBlend);
}
