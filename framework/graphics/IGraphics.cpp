/*
 * Owns the editor's controls in one ordered list and links them to the plug-in and to the drawing
 * back-end. Controls draw in list order and are hit-tested in reverse, so later ones lie on top,
 * and a background sits at index 0. Plug-in values reach controls through ShowParameterValue, and
 * pointer events go to the topmost hit or captured control inside a begin/end parameter-edit
 * bracket. Redraw collects dirty rectangles, draws the affected controls and clears their flags.
 * The back-end operations here draw nothing and report success.
 */
#include "framework/graphics/IGraphics.h"

#include <cmath>

#include "framework/graphics/IBitmapControls.h"
#include "framework/graphics/IControl.h"
#include "framework/plugin/IPluginBase.h"

IGraphics::IGraphics(IPluginBase* plugin, int width, int height, int frameRate)
    : mPlugin(plugin), mWidth(width), mHeight(height), mFrameRate(frameRate > 0 ? frameRate : 24) {}

IGraphics::~IGraphics() {
  ClearControls();
}

void IGraphics::ClearControls() {
  mControls.clear();
}

// ---- Defaults of the back-end and window operations: nothing to draw on, no window. ----

bool IGraphics::PresentRect(const IBounds&) {
  return true;
}
bool IGraphics::DrawBitmap(const IBitmapRef&, const IBounds&, int, int, const IBlendStyle*) {
  return true;
}
bool IGraphics::DrawBitmapRotated(const IBitmapRef&, int, int, double, int, const IBlendStyle*) {
  return true;
}
bool IGraphics::DrawMaskedRotation(const IBitmapRef&, const IBitmapRef&, const IBitmapRef&, int, int, double,
                                   const IBlendStyle*) {
  return true;
}
bool IGraphics::DrawPoint(const IRgba&, float, float, const IBlendStyle*, bool) {
  return true;
}
bool IGraphics::WritePixel(const IRgba&, int, int) {
  return true;
}
bool IGraphics::DrawLine(const IRgba&, float, float, float, float, const IBlendStyle*, bool) {
  return true;
}
bool IGraphics::DrawArc(const IRgba&, float, float, float, float, float, const IBlendStyle*, bool) {
  return true;
}
bool IGraphics::DrawCircle(const IRgba&, float, float, float, const IBlendStyle*, bool) {
  return true;
}
bool IGraphics::FillRect(const IRgba&, const IBounds&, const IBlendStyle*) {
  return true;
}
bool IGraphics::DrawText(const ITextStyle&, const char*, const IBounds&) {
  return true;
}
IRgba IGraphics::GetPixel(int, int) {
  return IRgba(0, 0, 0, 0);
}
uint32_t* IGraphics::GetDrawBits() {
  return nullptr;
}
bool IGraphics::IsWindowOpen() {
  return GetWindow() != nullptr;
}
void IGraphics::PromptTextEntry(IControl*, IParameter*) {}
void IGraphics::PromptPopupMenu(IControl*, IParameter*, int) {}
void IGraphics::GetHostPath(std::string& path) {
  path.clear();
}
void IGraphics::GetPluginPath(std::string& path) {
  path.clear();
}
void IGraphics::AskForFile(std::string& fileName, int, const char*, const char*) {
  fileName.clear();
}
bool IGraphics::AskForColour(IRgba&, const char*) {
  return false;
}
bool IGraphics::OpenWebAddress(const char*, const char*, const char*, const char*) {
  return false;
}
void* IGraphics::GetWindow() {
  return nullptr;
}
IBitmapRef IGraphics::LoadBitmap(int, const char*, int frames) {
  // Without a back-end the bitmap has no pixel data and zero size, but it keeps the requested
  // frame count.
  return IBitmapRef(nullptr, 0, 0, frames);
}
IBitmapRef IGraphics::ResizeBitmap(const IBitmapRef& bitmap, int, int) {
  return bitmap;
}
IBitmapRef IGraphics::CutBitmap(const IBitmapRef& bitmap, const IBounds&) {
  return bitmap;
}
void IGraphics::HoldBitmap(const IBitmapRef&) {}
void IGraphics::DropBitmap(const IBitmapRef&) {}

bool IGraphics::DrawVerticalLine(const IRgba& colour, int x, int yLo, int yHi) {
  IBlendStyle copy(IBlendStyle::BlendCopy, 1.0f);
  return DrawLine(colour, float(x), float(yLo), float(x), float(yHi), &copy, false);
}

bool IGraphics::DrawHorizontalLine(const IRgba& colour, int y, int xLo, int xHi) {
  IBlendStyle copy(IBlendStyle::BlendCopy, 1.0f);
  return DrawLine(colour, float(xLo), float(y), float(xHi), float(y), &copy, false);
}

void IGraphics::Resize(int w, int h) {
  mWidth = w;
  mHeight = h;
  // Capture, pointer and hover indices are reset because the list is about to be emptied; the
  // plug-in is then told the new size with no controls left.
  mCapturedControl = mMouseX = mMouseY = -1;
  mHoverControl = -1;
  ClearControls();
  if (mPlugin) mPlugin->OnEditorResize(w, h);
}

void IGraphics::SetBackground(int resourceId, const char* fileName) {
  IBitmapRef bitmap = LoadBitmap(resourceId, fileName, 1);
  // Inserted at the front so it draws first and is hit last. Every control added earlier moves up
  // one index, so indices that AddControl returned before this call are off by one afterwards.
  mControls.emplace(mControls.begin(), new IBitmapControl(mPlugin, 0, 0, -1, bitmap, IBlendStyle::BlendCopy));
}

// ---- Parameter values and controls ----

void IGraphics::ShowParameterValue(int paramIdx, double value, bool normalized) {
  // Plain values are normalised through the parameter; an unknown parameter or a missing plug-in
  // shows nothing.
  if (!normalized) {
    const IParameter* param = mPlugin ? mPlugin->GetParam(paramIdx) : nullptr;
    if (!param) return;
    value = param->GetNormalized(value);
  }
  for (auto& control : mControls) {
    // Every control bound to the parameter gets the value, and none of them writes it back.
    if (control->ParamIdx() == paramIdx) control->ReceiveValue(value);
  }
}

void IGraphics::SetControlValue(int controlIdx, double normalizedValue) {
  if (controlIdx >= 0 && controlIdx < NControls()) mControls[controlIdx]->ReceiveValue(normalizedValue);
}

int IGraphics::AddControl(IControl* control) {
  // The list takes ownership of the control; the returned index is its place in draw order.
  mControls.emplace_back(control);
  return NControls() - 1;
}

IControl* IGraphics::GetControl(int idx) const {
  return (idx >= 0 && idx < NControls()) ? mControls[idx].get() : nullptr;
}

void IGraphics::HideControl(int paramIdx, bool hide) {
  for (auto& control : mControls) {
    if (control->ParamIdx() == paramIdx) control->Hide(hide);
  }
}

void IGraphics::DimControl(int paramIdx, bool dim) {
  for (auto& control : mControls) {
    if (control->ParamIdx() == paramIdx) control->Dim(dim);
  }
}

void IGraphics::MarkAllControlsDirty() {
  // SetDirty(false) marks each control without writing parameters, and also clamps each value to
  // its bounds.
  for (auto& control : mControls) control->SetDirty(false);
}

void IGraphics::SetExactRedraw(bool exact) {
  mExactRedraw = exact;
  MarkAllControlsDirty();
}

// ---- Visibility groups ----

void IGraphics::BuildVisibilityTable(int count, int from, int to) {
  // Keys are parameter indices later passed to HideControl. Count 3, from 10 and to 12 give keys
  // 0, 1, 2, 10 and 11, each in group 0 and shown; overlapping ranges list a key twice.
  for (int key = 0; key < count; ++key) mVisibility.push_back({key, 0, false});
  for (int key = from; key < to; ++key) mVisibility.push_back({key, 0, false});
}

void IGraphics::SetVisibilityGroup(int key, int group) {
  for (auto& entry : mVisibility) {
    // Only the first entry with this key is regrouped.
    if (entry.key == key) {
      entry.group = group;
      return;
    }
  }
}

void IGraphics::HideGroup(int group, bool hide) {
  for (auto& entry : mVisibility) {
    if (entry.group == group) {
      HideControl(entry.key, hide);
      entry.hidden = hide;
    }
  }
}

bool IGraphics::IsGroupHidden(int group) const {
  for (const auto& entry : mVisibility) {
    if (entry.group == group) return entry.hidden;
  }
  return false;
}

// ---- Redraw ----

void IGraphics::OnIdle() {
  for (auto& control : mControls) control->OnIdle();
}

bool IGraphics::IsDirty(IBounds& r) {
  bool dirty = false;
  for (auto& control : mControls) {
    if (control->IsDirty()) {
      // r is widened rather than reset, so it also keeps whatever the caller passed in.
      r = r.Union(control->GetRect());
      dirty = true;
    }
  }
  return dirty;
}

namespace {
long long Area(const IBounds& r) {
  // Widened to long long so that large rectangles cannot overflow int.
  return (long long)r.Width() * r.Height();
}
// Areas that touch, or lie so close that painting the gap costs less than a paint of its own (a window
// system round trip), are painted as one: the two meters side by side, for example.
bool WorthOnePaint(const IBounds& a, const IBounds& b) {
  constexpr long long kGapPixels = 256;
  // Two 10 by 10 areas with a 2-pixel gap, (0,0,10,10) and (12,0,22,10), unite to 220 pixels,
  // which is within 100 + 100 + 256, so they merge.
  return a.Intersects(b) || Area(a.Union(b)) <= Area(a) + Area(b) + kGapPixels;
}
}  // namespace

bool IGraphics::DirtyRects(std::vector<IBounds>& rects, size_t maxRects) {
  rects.clear();
  for (auto& control : mControls) {
    if (!control->IsDirty() || control->GetRect().Empty()) continue;
    IBounds r = control->GetRect();
    // Merging may make the rectangle meet others already collected: merge until it meets none.
    for (size_t i = 0; i < rects.size();) {
      if (WorthOnePaint(rects[i], r)) {
        r = r.Union(rects[i]);
        rects.erase(rects.begin() + long(i));
        // The grown rectangle may now meet one already passed over, so the scan restarts.
        i = 0;
      } else {
        ++i;
      }
    }
    rects.push_back(r);
  }
  // Too many rectangles collapse into their single bounding rectangle.
  if (rects.size() > maxRects) {
    IBounds all;
    for (const IBounds& r : rects) all = all.Union(r);
    rects.assign(1, all);
  }
  return !rects.empty();
}

bool IGraphics::RedrawRect(const IBounds& update) {
  if (mControls.empty()) return true;
  const int n = NControls();
  if (mExactRedraw) {
    // Exact mode draws, in list order, only the controls that meet the update area; hidden ones
    // inside it are skipped but still marked clean.
    mDrawClip = update;
    for (auto& control : mControls) {
      if (!update.Intersects(control->GetRect())) continue;  // not redrawn here, so not clean either
      if (!control->IsHidden()) control->Draw(this);
      control->MarkClean();
    }
  } else if (mControls[0]->IsDirty()) {
    // A dirty background means everything on it must be drawn again.
    mDrawClip = mControls[0]->GetRect();
    // Hidden controls other than the background are neither drawn nor marked clean, so they stay
    // dirty.
    for (int i = 0; i < n; ++i) {
      IControl* control = mControls[i].get();
      if (i == 0 || !control->IsHidden()) {
        control->Draw(this);
        control->MarkClean();
      }
    }
  } else {
    // The background is not dirty here, so it is not a source. It is still redrawn wherever it
    // overlaps a dirty control, because every overlapping visible control is drawn in list order
    // to keep the stacking.
    for (int i = 1; i < n; ++i) {
      IControl* dirtyControl = mControls[i].get();
      if (!dirtyControl->IsDirty()) continue;
      mDrawClip = dirtyControl->GetRect();
      for (int j = 0; j < n; ++j) {
        IControl* control = mControls[j].get();
        // The dirty control itself is drawn even when it is hidden.
        if (j == i || (!control->IsHidden() && control->GetRect().Intersects(mDrawClip))) control->Draw(this);
      }
      dirtyControl->MarkClean();
    }
  }
  return PresentRect(update);
}

// ---- Mouse and keys ----

int IGraphics::FindControlAt(int x, int y) const {
  // A captured control receives every event until release, wherever the pointer is.
  if (mCapturedControl >= 0) return mCapturedControl;
  // Searched from the end so that the topmost control wins; hidden and greyed controls are never
  // hit.
  for (int i = NControls() - 1; i >= 0; --i) {
    IControl* control = mControls[i].get();
    if (!control->IsHidden() && !control->IsGreyed() && control->IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, const IMouseKeys& keys) {
  // Capture is cleared first, so FindControlAt hit-tests, and a press on empty space leaves
  // nothing captured.
  mCapturedControl = mMouseX = mMouseY = -1;
  const int c = FindControlAt(x, y);
  if (c < 0) return;
  IControl* control = mControls[c].get();
  mCapturedControl = c;
  mMouseX = x;
  mMouseY = y;
  // Begin-edit goes first: the press itself may already write the parameter, and hosts recording touch
  // automation expect every write of a gesture inside its begin/end bracket.
  const int paramIdx = control->ParamIdx();
  if (paramIdx >= 0 && mPlugin) mPlugin->BeginParameterEdit(paramIdx);
  control->OnMouseDown(x, y, keys);
}

void IGraphics::AbandonMouseCapture(bool endEdit) {
  // Clears capture without sending a release; the edit bracket is closed only when asked and when
  // the index is still valid.
  const int c = mCapturedControl;
  mCapturedControl = mMouseX = mMouseY = -1;
  if (!endEdit || c < 0 || c >= NControls()) return;
  const int paramIdx = mControls[c]->ParamIdx();
  if (paramIdx >= 0 && mPlugin) mPlugin->EndParameterEdit(paramIdx);
}

void IGraphics::OnMouseUp(int x, int y, const IMouseKeys& keys) {
  // Looked up before the capture is cleared, so a release outside the rectangle still reaches the
  // captured control and closes its edit.
  const int c = FindControlAt(x, y);
  mCapturedControl = mMouseX = mMouseY = -1;
  if (c < 0) return;
  IControl* control = mControls[c].get();
  control->OnMouseUp(x, y, keys);
  const int paramIdx = control->ParamIdx();
  if (paramIdx >= 0 && mPlugin) mPlugin->EndParameterEdit(paramIdx);
}

void IGraphics::OnMouseDrag(int x, int y, const IMouseKeys& keys) {
  if (mCapturedControl < 0 || mCapturedControl >= NControls()) return;
  const int dX = x - mMouseX, dY = y - mMouseY;
  // Deltas are measured from the last reported position: a press at (10,10) then a drag to (13,8)
  // gives dX 3 and dY -2. No movement sends nothing.
  if (dX == 0 && dY == 0) return;
  mMouseX = x;
  mMouseY = y;
  mControls[mCapturedControl]->OnMouseDrag(x, y, dX, dY, keys);
}

bool IGraphics::OnMouseDblClick(int x, int y, const IMouseKeys& keys) {
  mCapturedControl = mMouseX = mMouseY = -1;
  const int c = FindControlAt(x, y);
  if (c < 0) return false;
  IControl* control = mControls[c].get();
  // A double-click may write the parameter (a default, a list step) and is followed by a release that ends
  // the edit, so it opens the bracket just as a press does.
  const int paramIdx = control->ParamIdx();
  if (paramIdx >= 0 && mPlugin) mPlugin->BeginParameterEdit(paramIdx);
  // A control that treats a double-click as a click is captured like a press, and true is
  // returned. Otherwise the double-click handler runs without capture, and false is returned.
  if (control->DblClickAsClick()) {
    mCapturedControl = c;
    mMouseX = x;
    mMouseY = y;
    control->OnMouseDown(x, y, keys);
    return true;
  }
  control->OnMouseDblClick(x, y, keys);
  return false;
}

bool IGraphics::OnMouseOver(int x, int y, const IMouseKeys& keys) {
  if (!mTrackHover) return false;
  const int c = FindControlAt(x, y);
  if (c >= 0) {
    mMouseX = x;
    mMouseY = y;
    mControls[c]->OnMouseOver(x, y, keys);
    // The new control hears OnMouseOver before the previous one hears OnMouseOut; over empty space
    // the last hovered control is kept.
    if (mHoverControl >= 0 && mHoverControl != c && mHoverControl < NControls())
      mControls[mHoverControl]->OnMouseOut();
    mHoverControl = c;
  }
  return mTrackHover;
}

void IGraphics::OnMouseOut() {
  for (auto& control : mControls) control->OnMouseOut();
  mHoverControl = -1;
}

void IGraphics::OnMouseWheel(int x, int y, const IMouseKeys& keys, int notches) {
  const int c = FindControlAt(x, y);
  if (c >= 0) mControls[c]->OnMouseWheel(x, y, keys, notches);
}

void IGraphics::OnKeyDown(int x, int y, int key) {
  const int c = FindControlAt(x, y);
  if (c >= 0) mControls[c]->OnKeyDown(x, y, key);
}

// ---- Drawing helpers ----

bool IGraphics::DrawBitmapFrame(const IBitmapRef& bitmap, const IBounds& dest, int frame,
                                const IBlendStyle* blend) {
  int srcY = 0;
  // Frames are stacked vertically in a bitmap of total height H: with H 300 and N 3, frame 2
  // starts at row 100. Frame 1, or a single-frame bitmap, starts at row 0.
  if (bitmap.N > 1 && frame > 1) srcY = int(double(bitmap.H) * (frame - 1) / bitmap.N + 0.5);
  return DrawBitmap(bitmap, dest, 0, srcY, blend);
}

bool IGraphics::DrawRect(const IRgba& colour, const IBounds& r) {
  // All four edges are drawn even after one fails; the result is true only if every edge
  // succeeded.
  bool ok = DrawHorizontalLine(colour, r.top, r.left, r.right);
  ok = DrawHorizontalLine(colour, r.bottom, r.left, r.right) && ok;
  ok = DrawVerticalLine(colour, r.left, r.top, r.bottom) && ok;
  ok = DrawVerticalLine(colour, r.right, r.top, r.bottom) && ok;
  return ok;
}

bool IGraphics::DrawVerticalLineAt(const IRgba& colour, const IBounds& r, float f) {
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  // The fraction is clamped to 0 .. 1 and measured from the left: left 10, right 110 and f 0.25
  // give x 35.
  const int x = r.left + int(float(r.right - r.left) * f);
  return DrawVerticalLine(colour, x, r.top, r.bottom);
}

bool IGraphics::DrawHorizontalLineAt(const IRgba& colour, const IBounds& r, float f) {
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  // Measured from the bottom, so f 0 lies on the bottom edge and f 1 on the top edge.
  const int y = r.bottom - int(float(r.bottom - r.top) * f);
  return DrawHorizontalLine(colour, y, r.left, r.right);
}

bool IGraphics::DrawSpoke(const IRgba& colour, float cx, float cy, float angle, float rMin, float rMax,
                          const IBlendStyle* blend, bool antialias) {
  // Angle 0, in radians, points up and grows clockwise on screen. Angle 0 from (50,50) with radii
  // 5 and 20 draws from (50,45) to (50,30).
  const float s = std::sin(angle), c = std::cos(angle);
  return DrawLine(colour, cx + s * rMin, cy - c * rMin, cx + s * rMax, cy - c * rMax, blend, antialias);
}
