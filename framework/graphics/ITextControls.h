// Controls that show text: a fixed text, a parameter's display text, and a spinner.
#pragma once

#include <string>

#include "framework/graphics/IControl.h"

class IParameter;

/// Shows a text in a text style.
class ITextControl : public IControl {
 public:
  ITextControl(IPluginBase* plugin, const IBounds& rect, const ITextStyle& style, const char* text = nullptr);
  bool Draw(IGraphics* graphics) override;
  /// Stores a new text, marking the control dirty when it differs.
  void ReplaceText(const char* text);
  const std::string& Text() const { return mText; }
  const ITextStyle& TextStyle() const { return mTextStyle; }

 protected:
  /// The bound parameter, or null.
  IParameter* BoundParam() const;

  ITextStyle mTextStyle;
  std::string mText;
};

/// Shows the bound parameter's display text, optionally followed by its unit label.
class ICaptionControl : public ITextControl {
 public:
  ICaptionControl(IPluginBase* plugin, const IBounds& rect, int paramIdx, const ITextStyle& style,
                  bool showLabel = true);
  bool Draw(IGraphics* graphics) override;

 protected:
  bool mShowLabel;
};

/// Text whose value changes by dragging and by the wheel (by the parameter's step when it has one).
class ISpinnerControl : public ITextControl {
 public:
  ISpinnerControl(IPluginBase* plugin, const IBounds& rect, int paramIdx, const ITextStyle& style,
                  IParameter* ownParam = nullptr, bool showValue = true, bool showLabel = true,
                  int direction = 0, double gearing = 4.0);
  void OnMouseDrag(int x, int y, int dX, int dY, const IMouseKeys& keys) override;
  void OnMouseWheel(int x, int y, const IMouseKeys& keys, int notches) override;
  bool Draw(IGraphics* graphics) override;

 protected:
  IParameter* ActiveParam() const;

  int mDirection;
  double mGearing;
  bool mShowValue;
  bool mShowLabel;
  IParameter* mOwnParam;
};
