/*
 * Text controls built on IControl: ITextControl draws a stored string, while ICaptionControl and
 * ISpinnerControl rebuild that string from a parameter's display text on each draw before calling
 * the base Draw. The spinner also moves its normalized value by drags and wheel notches, and
 * copies it into its own parameter at draw time.
 */
#include "framework/graphics/ITextControls.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IPluginBase.h"

namespace {
/// The parameter's display text of its current value, with " " and the unit label when asked.
std::string ParamText(const IParameter* param, bool showLabel) {
  // FormatForHost fills a fixed buffer of kTextBytes; the label, when asked for, follows after one
  // space.
  char text[IParameter::kTextBytes];
  param->FormatForHost(text);
  std::string s(text);
  if (showLabel) {
    s += ' ';
    s += param->GetLabel();
  }
  return s;
}
}  // namespace

// ---- ITextControl ----

ITextControl::ITextControl(IPluginBase* plugin, const IBounds& rect, const ITextStyle& style,
                           const char* text)
    : IControl(plugin, rect, -1, IBlendStyle(IBlendStyle::BlendNormal)),
      mTextStyle(style),
      mText(text ? text : "") {}

bool ITextControl::Draw(IGraphics* graphics) {
  // An empty text draws nothing and still reports success.
  if (mText.empty()) return true;
  return graphics->DrawText(mTextStyle, mText.c_str(), mRect);
}

void ITextControl::ReplaceText(const char* text) {
  const char* t = text ? text : "";
  // Only a changed text marks the control dirty, so repeating the same text causes no redraw.
  if (mText != t) {
    SetDirty(false);
    mText = t;
  }
}

IParameter* ITextControl::BoundParam() const {
  // Null when there is no plug-in or the index is negative; plain text controls are built with
  // index -1.
  return (mPlugin && mParamIdx >= 0) ? mPlugin->GetParam(mParamIdx) : nullptr;
}

// ---- ICaptionControl ----

ICaptionControl::ICaptionControl(IPluginBase* plugin, const IBounds& rect, int paramIdx,
                                 const ITextStyle& style, bool showLabel)
    : ITextControl(plugin, rect, style, ""), mShowLabel(showLabel) {
  mParamIdx = paramIdx;
}

bool ICaptionControl::Draw(IGraphics* graphics) {
  // The text is set directly, not through ReplaceText, so no dirty marking happens here; with no
  // bound parameter the previous text stays.
  if (const IParameter* param = BoundParam()) mText = ParamText(param, mShowLabel);
  return ITextControl::Draw(graphics);
}

// ---- ISpinnerControl ----

ISpinnerControl::ISpinnerControl(IPluginBase* plugin, const IBounds& rect, int paramIdx,
                                 const ITextStyle& style, IParameter* ownParam, bool showValue,
                                 bool showLabel, int direction, double gearing)
    : ITextControl(plugin, rect, style, ""),
      mDirection(direction),
      mGearing(gearing),
      mShowValue(showValue),
      mShowLabel(showLabel),
      mOwnParam(ownParam) {
  mParamIdx = paramIdx;
}

IParameter* ISpinnerControl::ActiveParam() const {
  // A non-negative index selects the plug-in's parameter, otherwise the spinner's own one, which
  // may be null.
  return mParamIdx >= 0 ? BoundParam() : mOwnParam;
}

void ISpinnerControl::OnMouseDrag(int, int, int dX, int dY, const IMouseKeys&) {
  if (mDirection == 0) {
    // top minus bottom is minus the height, so dragging up raises the value: height 40, gearing 4
    // and dY -10 give +0.0625.
    mValue += double(dY) / double(mRect.top - mRect.bottom) / mGearing;
  } else {
    mValue += double(dX) / double(mRect.right - mRect.left) / mGearing;
  }
  SetDirty(true);
}

void ISpinnerControl::OnMouseWheel(int, int, const IMouseKeys& keys, int notches) {
  const IParameter* param = ActiveParam();
  double v = GetValue();
  if (param && param->GetStep() != 0.0) {
    v += notches * param->GetStep();
  } else {
    // Without a step a notch moves 0.01, or 0.001 with control or shift; the sum is clamped to
    // 0..1, so 0.995 plus one notch gives 1.
    v += notches * ((keys.control || keys.shift) ? 0.001 : 0.01);
  }
  mValue = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
  SetDirty(true);
}

bool ISpinnerControl::Draw(IGraphics* graphics) {
  // The own parameter takes the control's normalized value before its text is formatted, so the
  // shown text matches it.
  if (mOwnParam) mOwnParam->SetFromNormalized(GetValue());
  if (mShowValue) {
    if (const IParameter* param = ActiveParam()) mText = ParamText(param, mShowLabel);
  }
  return ITextControl::Draw(graphics);
}
