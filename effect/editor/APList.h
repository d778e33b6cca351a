// The effect's list selector: an enumerated parameter's display text with a pair of step arrows, and the
// program arrows' stepping through the plug-in's programs.
#pragma once

#include <string>

#include "framework/graphics/ITextControls.h"

class IPluginBase;

/// Shows the bound enumeration's text after an up and a down arrow. The arrows step one entry and wrap at
/// the ends; a left-click on the text opens a menu of all entries; dragging steps one entry per five drag
/// events and the wheel one entry per call, both stopping at the ends; a control-click returns to the
/// default entry when the button is released. Every step writes the parameter.
class APList : public ITextControl {
 public:
  /// Drag events per step.
  static constexpr int ArrowHoldThreshold = 5;

  /// up and down: two-frame arrow images (1 normal, 2 pressed). The text is the prefix, the parameter's
  /// display text and, with showLabel, a blank and its unit label. scalePercent: the zoom rect, style and
  /// the images are given at, which scales the frame's margin and the arrows' hit width with them.
  APList(IPluginBase* plugin, const IBounds& rect, int paramIdx, const ITextStyle& style,
         const IBitmapRef& up, const IBitmapRef& down, const char* prefix, int itemsPerColumn, bool showLabel,
         int scalePercent = 100);

  void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
  void OnMouseUp(int x, int y, const IMouseKeys& keys) override;
  void OnMouseDrag(int x, int y, int dX, int dY, const IMouseKeys& keys) override;
  void OnMouseDblClick(int x, int y, const IMouseKeys& keys) override;
  void OnMouseWheel(int x, int y, const IMouseKeys& keys, int notches) override;
  bool Draw(IGraphics* graphics) override;

  int UpState() const { return mUpState; }
  int DownState() const { return mDownState; }
  const IBounds& FrameRect() const { return mFrameRect; }

 private:
  /// Sets the value to entry t's normalised value and writes it to the parameter.
  void StepTo(int t);
  /// The parameter's current entry (its value truncated) and its number of entries.
  int CurrentEntry() const;
  int EntryCount() const;

  bool mShowLabel;
  IBitmapRef mUp, mDown;
  IBounds mFrameRect;
  std::string mPrefix;
  int mItemsPerColumn;
  int mArrowsX, mArrowsY;
  int mArrowsHitWidth;  ///< a press further right opens the menu
  int mArrowHeight;
  int mUpState = 1, mDownState = 1;
  int mUpDragCount = 0, mDownDragCount = 0;
};

/// Stores the current parameters into the current program (keeping its name), moves to the next or
/// previous program with wrap-around and loads it. Called under the plug-in's lock.
void StepPreset(IPluginBase& plugin, bool next);
