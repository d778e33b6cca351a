/*
 * Implements the base control's default input handling, its value's clamping and writing to the
 * plug-in, and the two dirty flags the editor's redraw reads. Values arrive from the plug-in
 * through ReceiveValue without being written back. User gestures store a value and call
 * SetDirty(true), which clamps it to the bounds and writes the parameter. After drawing, the
 * editor calls MarkClean, which turns a pending redraw into exactly one more dirty cycle.
 */
#include "framework/graphics/IControl.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IPluginBase.h"

IControl::IControl(IPluginBase* plugin, const IBounds& rect, int paramIdx, IBlendStyle blend)
    : mPlugin(plugin), mRect(rect), mTargetRect(rect), mParamIdx(paramIdx), mBlend(blend) {}

IGraphics* IControl::Editor() const {
  return mPlugin ? mPlugin->GetGUI() : nullptr;
}

void IControl::OnMouseDown(int, int, const IMouseKeys& keys) {
  if (keys.right) OpenValuePrompt();
}

void IControl::OnMouseUp(int, int, const IMouseKeys&) {}

void IControl::OnMouseDrag(int, int, int, int, const IMouseKeys&) {}

void IControl::OnMouseDblClick(int, int, const IMouseKeys&) {
  // A negative default means none is known yet; the first ReceiveValue replaces the initial -1.
  if (mDefaultValue >= 0.0) {
    mValue = mDefaultValue.Load();
    SetDirty(true);
  }
}

void IControl::OnMouseWheel(int, int, const IMouseKeys& keys, int notches) {
  // SetDirty clamps the sum: three notches with shift from 0.999 give 1.002, which is stored as
  // 1.0.
  mValue += notches * ((keys.control || keys.shift) ? 0.001 : 0.01);
  SetDirty(true);
}

void IControl::OnKeyDown(int, int, int) {}

void IControl::OnMouseOver(int, int, const IMouseKeys&) {}

void IControl::OnMouseOut() {}

void IControl::ResetToDefault() {
  if (mDefaultValue >= 0.0) {
    mValue = mDefaultValue.Load();
    SetDirty(true);
    mRedrawPending = true;
  }
}

void IControl::ReceiveValue(double value) {
  // The first value is always stored, even when it equals the initial 0.0; later equal values
  // change nothing. SetDirty(false) keeps the value from echoing back to the plug-in.
  if (mDefaultValue < 0.0) {
    mDefaultValue = value;
  } else if (value == mValue) {
    return;
  }
  mValue = value;
  SetDirty(false);
  mRedrawPending = true;
}

void IControl::Hide(bool hide) {
  mHidden = hide;
  mRedrawPending = true;
  SetDirty(false);
}

void IControl::Dim(bool dim) {
  mGreyed = dim;
  mBlend.weight = dim ? 0.25f : 1.0f;
  SetDirty(false);
}

bool IControl::IsHit(int x, int y) {
  return !mTargetRect.Empty() && mTargetRect.Contains(x, y);
}

void IControl::SetDirty(bool pushToPlugin) {
  double v = mValue;
  if (v < mLowerBound) v = mLowerBound;
  if (v > mUpperBound) v = mUpperBound;
  mValue = v;
  mDirty = true;
  if (pushToPlugin && mPlugin && mParamIdx >= 0) mPlugin->SetParameterFromGUI(mParamIdx, v);
}

void IControl::MarkClean() {
  mDirty = mRedrawPending.Load();
  mRedrawPending = false;
}

bool IControl::IsDirty() {
  return mDirty;
}

void IControl::OnIdle() {}

void IControl::OpenValuePrompt() {
  if (mParamIdx < 0 || mPromptDisabled || !mPlugin) return;
  IGraphics* editor = Editor();
  if (!editor) return;
  editor->PromptTextEntry(this, mPlugin->GetParam(mParamIdx));
  mRedrawPending = true;
}

void IControl::OpenValueMenu(int itemsPerColumn) {
  if (mParamIdx < 0 || !mPlugin) return;
  IGraphics* editor = Editor();
  if (!editor) return;
  editor->PromptPopupMenu(this, mPlugin->GetParam(mParamIdx), itemsPerColumn);
  mRedrawPending = true;
}

void IControl::SetValueFromUserEdit(double value) {
  if (value != mValue) {
    mValue = value;
    SetDirty(true);
    mRedrawPending = true;
  }
}
