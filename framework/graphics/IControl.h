// Base of every editor control: rectangles, parameter binding, normalised value and dirty state.
#pragma once

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/plugin/RelaxedAtomic.h"

class IPluginBase;
class IGraphics;

/// A rectangle of the editor bound to at most one parameter. Controls run on the user-interface thread,
/// except ReceiveValue, which a host may call on its automation thread (value and flags are relaxed atomics).
class IControl {
 public:
  /// paramIdx < 0 binds no parameter.
  IControl(IPluginBase* plugin, const IBounds& rect, int paramIdx, IBlendStyle blend = IBlendStyle());
  virtual ~IControl() = default;

  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  /// Right button opens the value prompt; otherwise nothing.
  virtual void OnMouseDown(int x, int y, const IMouseKeys& keys);
  virtual void OnMouseUp(int x, int y, const IMouseKeys& keys);
  virtual void OnMouseDrag(int x, int y, int dX, int dY, const IMouseKeys& keys);
  /// Returns to the default value when one is known.
  virtual void OnMouseDblClick(int x, int y, const IMouseKeys& keys);
  /// 0.01 per notch, 0.001 with control or shift.
  virtual void OnMouseWheel(int x, int y, const IMouseKeys& keys, int notches);
  virtual void OnKeyDown(int x, int y, int key);
  virtual void OnMouseOver(int x, int y, const IMouseKeys& keys);
  virtual void OnMouseOut();
  /// Restores the default value (if known), writes it to the parameter and redraws twice.
  virtual void ResetToDefault();
  virtual bool Draw(IGraphics* graphics) = 0;
  /// A value coming from the plug-in: stored without being pushed back. The first one becomes the default.
  virtual void ReceiveValue(double value);
  virtual void Hide(bool hide);
  /// Greyed controls draw at weight 0.25 and are not hit.
  virtual void Dim(bool dim);
  virtual bool IsHit(int x, int y);
  /// Clamps the value, marks the control dirty and, when push is set, writes the value to the parameter.
  virtual void SetDirty(bool pushToPlugin = true);
  /// Stays dirty for exactly one more cycle when a redraw was pending.
  virtual void MarkClean();
  virtual bool IsDirty();
  virtual void OnIdle();

  /// Opens the text-entry prompt for the bound parameter unless prompting is disabled.
  void OpenValuePrompt();
  /// Opens the pop-up menu of the bound parameter's display texts.
  void OpenValueMenu(int itemsPerColumn = 12);
  /// A value committed by a prompt or menu: stored, pushed and redrawn when it differs.
  void SetValueFromUserEdit(double value);

  const IBounds& GetRect() const { return mRect; }
  const IBounds& GetTargetRect() const { return mTargetRect; }
  void SetTargetRect(const IBounds& r) { mTargetRect = r; }
  int ParamIdx() const { return mParamIdx; }
  void SetParamIdx(int idx) { mParamIdx = idx; }
  double GetValue() const { return mValue; }
  /// Sets the value without marking or pushing anything.
  void SetValue(double v) { mValue = v; }
  double DefaultValue() const { return mDefaultValue; }
  void SetDefaultValue(double v) { mDefaultValue = v; }
  void SetBounds(double lower, double upper) {
    mLowerBound = lower;
    mUpperBound = upper;
  }
  bool IsHidden() const { return mHidden; }
  bool IsGreyed() const { return mGreyed; }
  bool RedrawPending() const { return mRedrawPending; }
  void SetRedrawPending(bool pending) { mRedrawPending = pending; }
  bool PromptDisabled() const { return mPromptDisabled; }
  void SetPromptDisabled(bool disabled) { mPromptDisabled = disabled; }
  bool DblClickAsClick() const { return mDblClickAsClick; }
  void SetDblClickAsClick(bool asClick) { mDblClickAsClick = asClick; }
  const IBlendStyle& Blend() const { return mBlend; }
  IPluginBase* Plugin() const { return mPlugin; }

 protected:
  /// The editor attached to the plug-in (null before attachment).
  IGraphics* Editor() const;

  IPluginBase* mPlugin;
  IBounds mRect;
  IBounds mTargetRect;
  int mParamIdx;
  RelaxedAtomic<double> mValue{0.0};
  RelaxedAtomic<double> mDefaultValue{-1.0};
  double mLowerBound = 0.0;
  double mUpperBound = 1.0;
  RelaxedAtomic<bool> mDirty{true};
  bool mHidden = false;
  bool mGreyed = false;
  RelaxedAtomic<bool> mRedrawPending{false};
  bool mPromptDisabled = false;
  bool mDblClickAsClick = false;
  IBlendStyle mBlend;
};
