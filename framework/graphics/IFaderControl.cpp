/*
 * Places a handle bitmap along a track by value, and turns pointer input into values. HandleBounds
 * maps a value to a pixel offset and MoveHandleToPointer inverts that mapping, both over the
 * travel, which is the length minus the handle size. The press chooses between jumping and fine
 * stepping, and the drag continues in that mode.
 */
#include "framework/graphics/IFaderControl.h"

#include "framework/graphics/IGraphics.h"

namespace {
IBounds FaderRect(int x, int y, int length, const IBitmapRef& bitmap, int direction) {
  if (direction == 0) return IBounds(x, y, x + bitmap.W, y + length);
  return IBounds(x, y, x + length, y + bitmap.H);
}
}  // namespace

IFaderControl::IFaderControl(IPluginBase* plugin, int x, int y, int length, int paramIdx,
                             const IBitmapRef& bitmap, int direction)
    : IControl(plugin, FaderRect(x, y, length, bitmap, direction), paramIdx,
               IBlendStyle(IBlendStyle::BlendNormal)),
      mLength(length),
      mHandleSize(direction == 0 ? bitmap.H : bitmap.W),
      mBitmap(bitmap),
      mDirection(direction) {}

IBounds IFaderControl::HandleBounds(double v) const {
  if (v < 0.0) v = GetValue();
  IBounds r(mRect.left, mRect.top, mRect.left + mBitmap.W, mRect.top + mBitmap.H);
  if (mDirection == 0) {
    // Vertical tracks put 1 at the top: with length 100, handle 20 and v 0.25, the handle moves
    // down int(80 * 0.75) = 60 pixels.
    const int shift = int((mLength - mHandleSize) * (1.0 - v));
    r.top += shift;
    r.bottom += shift;
  } else {
    const int shift = int((mLength - mHandleSize) * v);
    r.left += shift;
    r.right += shift;
  }
  return r;
}

void IFaderControl::MoveHandleToPointer(int x, int y) {
  const int h = mHandleSize / 2;
  const double travel = double(mLength - mHandleSize);
  if (mDirection == 0) {
    // Centres the handle on the pointer: top 0, length 100, handle 20 and y 50 give 1 - 40/80 =
    // 0.5. Positions past either end are clamped by SetDirty.
    mValue = 1.0 - double(y - mRect.top - h) / travel;
  } else {
    mValue = double(x - mRect.left - h) / travel;
  }
  SetDirty(true);
}

void IFaderControl::OnMouseDown(int x, int y, const IMouseKeys& keys) {
  if (keys.right) {
    OpenValuePrompt();
    return;
  }
  if (keys.shift || keys.control) {
    // A modified press only records the start position; the value first moves on the next drag.
    mFineMode = true;
    mFineStep = keys.shift ? 0.01 : 0.001;
    mLastPosition = mDirection == 0 ? y : x;
  } else {
    mFineMode = false;
    MoveHandleToPointer(x, y);
  }
}

void IFaderControl::OnMouseUp(int, int, const IMouseKeys&) {
  mFineMode = false;
}

void IFaderControl::OnMouseDrag(int x, int y, int, int, const IMouseKeys& keys) {
  // Releasing the modifier during a fine drag keeps the last fine step.
  if (keys.shift) {
    mFineStep = 0.01;
    mFineMode = true;
  } else if (keys.control) {
    mFineStep = 0.001;
    mFineMode = true;
  }
  if (!mFineMode) {
    MoveHandleToPointer(x, y);
    return;
  }
  // One step per drag event, whatever the distance. A vertical fader follows y; up raises the value.
  const int pos = mDirection == 0 ? y : x;
  if (pos == mLastPosition) return;
  const bool raise = mDirection == 0 ? pos < mLastPosition : pos > mLastPosition;
  double v = GetValue() + (raise ? mFineStep : -mFineStep);
  // Clamped to 0 .. 1 here, then again to the control's own bounds in SetDirty.
  mValue = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
  mLastPosition = pos;
  SetDirty(true);
}

bool IFaderControl::Draw(IGraphics* graphics) {
  return graphics->DrawBitmapFrame(mBitmap, HandleBounds(-1.0), 1, &mBlend);
}
