/*
 * Implements controls drawn from a bitmap of vertically stacked frames, each sized to one frame at
 * its position. A control's value from 0 to 1 picks the frame to draw: switches step through the
 * frames on a click, the level meter follows a shared level polled on idle, and contact buttons
 * send their negative command code to the plug-in under its lock, staying pressed until mouse up.
 * Radio buttons split a rectangle into evenly spaced buttons and take the value of the one
 * clicked. Invisible switches and web address controls draw nothing and only react to clicks.
 */
#include "framework/graphics/IBitmapControls.h"

#include <cmath>

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IPluginBase.h"

namespace {
// The rectangle is the bitmap's width by its frame height, so the control covers one frame, not
// the whole stacked image.
IBounds FrameRect(int x, int y, const IBitmapRef& bitmap) {
  return IBounds(x, y, x + bitmap.W, y + bitmap.FrameHeight());
}
}  // namespace

// ---- IBitmapControl ----

IBitmapControl::IBitmapControl(IPluginBase* plugin, int x, int y, int paramIdx, const IBitmapRef& bitmap,
                               int blendMode)
    : IControl(plugin, FrameRect(x, y, bitmap), paramIdx, IBlendStyle(blendMode)), mBitmap(bitmap) {}

// Binds to parameter -1, so the image is not tied to any parameter.
IBitmapControl::IBitmapControl(IPluginBase* plugin, int x, int y, const IBitmapRef& bitmap, int blendMode)
    : IBitmapControl(plugin, x, y, -1, bitmap, blendMode) {}

// Frames are 1-based, and the value is rounded to the nearest one: with 5 frames and value 0.6, 1
// + int(4 * 0.6 + 0.5) = 3. The clamp keeps values outside 0 to 1 on the first or last frame.
int IBitmapControl::FrameForValue() const {
  const int n = mBitmap.N;
  if (n <= 1) return 1;
  int frame = 1 + int((n - 1) * GetValue() + 0.5);
  return frame < 1 ? 1 : (frame > n ? n : frame);
}

bool IBitmapControl::Draw(IGraphics* graphics) {
  return graphics->DrawBitmapFrame(mBitmap, mRect, FrameForValue(), &mBlend);
}

// ---- ILevelMeterControl ----

ILevelMeterControl::ILevelMeterControl(IPluginBase* plugin, int x, int y, const IBitmapRef& bitmap,
                                       const RelaxedAtomic<double>* level, int blendMode)
    : IBitmapControl(plugin, x, y, bitmap, blendMode), mLevel(level) {}

// Without a level source the meter keeps its value and is never redrawn.
void ILevelMeterControl::OnIdle() {
  if (!mLevel) return;
  const int shown = FrameForValue();
  double level = mLevel->Load();
  if (!(level >= 0.0)) level = 0.0;  // NaN too
  mValue = level > 1.0 ? 1.0 : level;
  // Levels change with every audio block; the picture only when they cross into another frame.
  if (FrameForValue() != shown) SetDirty(false);
}

// ---- ISwitchControl ----

ISwitchControl::ISwitchControl(IPluginBase* plugin, int x, int y, int paramIdx, const IBitmapRef& bitmap,
                               int blendMode)
    : IBitmapControl(plugin, x, y, paramIdx, bitmap, blendMode) {}

void ISwitchControl::OnMouseDown(int, int, const IMouseKeys& keys) {
  // A right-click only opens the prompt and leaves the value as it is.
  if (keys.right) {
    OpenValuePrompt();
    return;
  }
  // Steps one frame and wraps past the last: with 3 frames the values go 0, 0.5, 1.0, then 1.5
  // becomes 0. The 1.001 margin keeps 1.0 reachable when repeated steps add up slightly above it.
  double v = GetValue() + (mBitmap.N > 1 ? 1.0 / (mBitmap.N - 1) : 1.0);
  if (v > 1.001) v = 0.0;
  mValue = v;
  SetDirty(true);
}

// ---- IContactControl ----

IContactControl::IContactControl(IPluginBase* plugin, int x, int y, int code, const IBitmapRef& bitmap,
                                 int blendMode)
    : ISwitchControl(plugin, x, y, code, bitmap, blendMode), mContactCode(code) {}

void IContactControl::OnMouseDown(int, int, const IMouseKeys&) {
  // Only negative codes, the command codes, are sent; a button with any other binding just shows
  // its pressed frame.
  if (mContactCode < 0 && mPlugin) {
    // The command handler changes parameters and programs; hold the instance lock as a parameter write does.
    IPluginLockGuard guard(mPlugin->Lock());
    mPlugin->OnParameterChange(mContactCode);
  }
  mValue = 1.0;
  SetDirty(true);
}

void IContactControl::OnMouseUp(int, int, const IMouseKeys&) {
  mValue = 0.0;
  SetDirty(true);
}

// A double-click counts as another press, so each click of a quick pair sends the command.
void IContactControl::OnMouseDblClick(int x, int y, const IMouseKeys& keys) {
  OnMouseDown(x, y, keys);
}

// ---- IInvisibleSwitchControl ----

IInvisibleSwitchControl::IInvisibleSwitchControl(IPluginBase* plugin, const IBounds& rect, int paramIdx)
    : IControl(plugin, rect, paramIdx, IBlendStyle(IBlendStyle::BlendCopy)) {
  mPromptDisabled = true;
}

void IInvisibleSwitchControl::OnMouseDown(int, int, const IMouseKeys&) {
  // Toggles around the midpoint, so any value from 0.5 up goes to 0.
  mValue = GetValue() < 0.5 ? 1.0 : 0.0;
  SetDirty(true);
}

bool IInvisibleSwitchControl::Draw(IGraphics*) {
  return true;
}

// ---- IRadioButtonsControl ----

IRadioButtonsControl::IRadioButtonsControl(IPluginBase* plugin, const IBounds& rect, int paramIdx,
                                           int nButtons, const IBitmapRef& bitmap, int direction)
    : IControl(plugin, rect, paramIdx, IBlendStyle(IBlendStyle::BlendNormal)), mBitmap(bitmap) {
  const int n = nButtons < 1 ? 1 : nButtons;
  const int w = bitmap.W;
  const int fh = bitmap.FrameHeight();
  // A single button has no gap to share out.
  if (direction == 1) {
    // Leftover width is shared between the n - 1 gaps: width 100 with 3 buttons 20 wide gives a
    // gap of 20 and left edges at 0, 40 and 80.
    const int gap = n > 1 ? (rect.Width() - n * w) / (n - 1) : 0;
    for (int i = 0; i < n; ++i) {
      const int l = rect.left + i * (w + gap);
      mButtons.emplace_back(l, rect.top, l + w, rect.top + fh);
    }
  } else {
    const int gap = n > 1 ? (rect.Height() - n * fh) / (n - 1) : 0;
    for (int i = 0; i < n; ++i) {
      const int t = rect.top + i * (fh + gap);
      mButtons.emplace_back(rect.left, t, rect.left + w, t + fh);
    }
  }
}

void IRadioButtonsControl::OnMouseDown(int x, int y, const IMouseKeys& keys) {
  if (keys.right) {
    OpenValuePrompt();
    return;
  }
  const int n = int(mButtons.size());
  for (int i = 0; i < n; ++i) {
    if (!mButtons[i].Empty() && mButtons[i].Contains(x, y)) {
      // Button i sets i / (n - 1). A click between buttons leaves the value as it was.
      mValue = n > 1 ? double(i) / (n - 1) : 0.0;
      break;
    }
  }
  SetDirty(true);
}

bool IRadioButtonsControl::Draw(IGraphics* graphics) {
  const int n = int(mButtons.size());
  // The value is rounded to the nearest button, which is drawn with frame 2; the others use frame
  // 1.
  int selected = int((n - 1) * GetValue() + 0.5);
  selected = selected < 0 ? 0 : (selected > n - 1 ? n - 1 : selected);
  for (int i = 0; i < n; ++i) graphics->DrawBitmapFrame(mBitmap, mButtons[i], i == selected ? 2 : 1, &mBlend);
  return true;
}

// ---- IURLControl ----

namespace {
// Null and empty text give an empty string, and longer text is cut to maxChars bytes.
std::string CutText(const char* text, size_t maxChars) {
  if (!text || !*text) return std::string();
  std::string s(text);
  if (s.size() > maxChars) s.resize(maxChars);
  return s;
}
}  // namespace

IURLControl::IURLControl(IPluginBase* plugin, const IBounds& rect, const char* url, const char* backupUrl,
                         const char* title)
    : IControl(plugin, rect, -1, IBlendStyle(IBlendStyle::BlendNormal)),
      mUrl(CutText(url, 255)),
      mBackupUrl(CutText(backupUrl, 255)),
      mTitle(CutText(title, 1023)) {}

void IURLControl::OnMouseDown(int, int, const IMouseKeys&) {
  IGraphics* editor = Editor();
  if (!editor) return;
  bool opened = false;
  // The backup address is tried only when the main one is empty or fails to open.
  if (!mUrl.empty()) opened = editor->OpenWebAddress(mUrl.c_str(), mTitle.c_str(), nullptr, nullptr);
  if (!opened && !mBackupUrl.empty())
    editor->OpenWebAddress(mBackupUrl.c_str(), mTitle.c_str(), nullptr, nullptr);
}

bool IURLControl::Draw(IGraphics*) {
  return true;
}
