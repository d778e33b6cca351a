/*
 * Drives an enumeration selector from its bound parameter: each press, drag or wheel event turns
 * the current entry (the value truncated) into a target entry, and StepTo converts that entry to a
 * normalised value and marks the control dirty. Arrow presses wrap at the ends, while drag and
 * wheel steps clamp. Draw paints the arrows in their press states and rebuilds the text on every
 * call. StepPreset, apart from the control, stores the current program and then moves to the next
 * or previous one.
 */
#include "effect/editor/APList.h"

#include <cstring>

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IPluginBase.h"

APList::APList(IPluginBase* plugin, const IBounds& rect, int paramIdx, const ITextStyle& style,
               const IBitmapRef& up, const IBitmapRef& down, const char* prefix, int itemsPerColumn,
               bool showLabel, int scalePercent)
    : ITextControl(plugin, rect, style, ""),
      mShowLabel(showLabel),
      mUp(up),
      mDown(down),
      mFrameRect(rect.left - ScaledLength(2, scalePercent), rect.top - ScaledLength(2, scalePercent),
                 rect.right, rect.bottom - ScaledLength(1, scalePercent)),
      mPrefix(prefix ? prefix : ""),
      mItemsPerColumn(itemsPerColumn),
      mArrowsX(rect.left),
      mArrowsY(rect.top),
      mArrowsHitWidth(ScaledLength(12, scalePercent)),
      mArrowHeight(up.H / 2) {
  mParamIdx = paramIdx;
}

int APList::CurrentEntry() const {
  const IParameter* param = BoundParam();
  // Without a bound parameter both this and EntryCount report 0, and StepTo then returns at once.
  return param ? int(param->Value()) : 0;
}

int APList::EntryCount() const {
  const IParameter* param = BoundParam();
  return param ? param->NDisplayTexts() : 0;
}

void APList::StepTo(int t) {
  const IParameter* param = BoundParam();
  if (!param) return;
  int u = 0;
  // Entry t goes through its display text back to a value; text with no match falls back to entry
  // 0.
  if (!param->FindDisplayValue(param->GetDisplayText(t), &u)) u = 0;
  mValue = param->GetNormalized(u);
  SetDirty(true);
}

void APList::OnMouseDown(int x, int y, const IMouseKeys& keys) {
  mUpDragCount = mDownDragCount = 0;
  if (keys.control) {
    // Back to the default entry; the release writes it.
    if (DefaultValue() >= 0.0) mValue = DefaultValue();
    return;
  }
  // Presses right of the arrow column go to the text, and only the left button opens the menu,
  // laid out with itemsPerColumn entries per column.
  if (x > mArrowsX + mArrowsHitWidth) {
    if (keys.left) OpenValueMenu(mItemsPerColumn);
    SetDirty(true);
    return;
  }
  const int v = CurrentEntry(), n = EntryCount();
  int t;
  // The upper half of the arrow column steps up, wrapping: with 20 entries, up from 0 gives 19 and
  // down from 19 gives 0. State 2 shows the pressed frame until the release.
  if (y < mArrowsY + mArrowHeight) {
    mUpState = 2;
    t = v == 0 ? n - 1 : v - 1;
  } else {
    mDownState = 2;
    t = v == n - 1 ? 0 : v + 1;
  }
  StepTo(t);
}

void APList::OnMouseUp(int, int, const IMouseKeys&) {
  mUpState = mDownState = 1;
  SetDirty(true);
}

void APList::OnMouseDrag(int, int, int, int dY, const IMouseKeys&) {
  const int v = CurrentEntry(), n = EntryCount();
  // Each direction counts its own drag events, reset on every press; every fifth event in one
  // direction steps once, stopping at the ends. A drag with no vertical movement counts as
  // downward.
  if (dY < 0) {
    if (++mUpDragCount < ArrowHoldThreshold) return;
    mUpDragCount = 0;
    StepTo(v == 0 ? 0 : v - 1);
  } else {
    if (++mDownDragCount < ArrowHoldThreshold) return;
    mDownDragCount = 0;
    StepTo(v == n - 1 ? n - 1 : v + 1);
  }
}

void APList::OnMouseDblClick(int x, int y, const IMouseKeys& keys) {
  OnMouseDown(x, y, keys);
}

void APList::OnMouseWheel(int, int, const IMouseKeys&, int notches) {
  const int v = CurrentEntry(), n = EntryCount();
  // Positive notches move toward entry 0; a zero count only repaints.
  if (notches > 0) {
    StepTo(v == 0 ? 0 : v - 1);
  } else if (notches < 0) {
    StepTo(v == n - 1 ? n - 1 : v + 1);
  } else {
    SetDirty(true);
  }
}

bool APList::Draw(IGraphics* graphics) {
  graphics->DrawBitmapFrame(mUp, IBounds(mArrowsX, mArrowsY, mArrowsX + mUp.W, mArrowsY + mUp.FrameHeight()),
                            mUpState, nullptr);
  // The down arrow starts half an up-image height below the top, in the same column.
  const int downTop = mArrowsY + mArrowHeight;
  graphics->DrawBitmapFrame(mDown,
                            IBounds(mArrowsX, downTop, mArrowsX + mDown.W, downTop + mDown.FrameHeight()),
                            mDownState, nullptr);
  graphics->DrawRect(IRgba(0, 0, 0, 0), mFrameRect);
  // Rebuilt from the prefix on every draw, so the text follows the parameter's current value and
  // label.
  mText = mPrefix;
  if (const IParameter* param = BoundParam()) {
    char text[IParameter::kTextBytes];
    param->FormatForHost(text);
    mText += text;
    if (mShowLabel) {
      mText += ' ';
      mText += param->GetLabel();
    }
  }
  // Nothing to draw still counts as success.
  if (mText.empty()) return true;
  return graphics->DrawText(mTextStyle, mText.c_str(), mRect);
}

void StepPreset(IPluginBase& plugin, bool next) {
  const int n = plugin.NPresets();
  // With no programs nothing is stored or loaded.
  if (n <= 0) return;
  int i = plugin.GetCurrentPresetIdx();
  // Keep the program's own name; copy it first, as storing rewrites the slot it lives in.
  char name[IProgramSlot::kNameBytes];
  std::strncpy(name, plugin.GetPresetName(i), sizeof(name) - 1);
  name[sizeof(name) - 1] = '\0';
  plugin.StoreCurrentPreset(name);
  if (next) {
    // Wraps at both ends: with 5 programs, next from 4 loads 0 and previous from 0 loads 4.
    i = i + 1 >= n ? 0 : i + 1;
  } else {
    i = i - 1 < 0 ? n - 1 : i - 1;
  }
  plugin.LoadPreset(i);
}
