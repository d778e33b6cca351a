/*
 * Editor window layer over the raster graphics. It opens and closes the window through an
 * IWindowSystem, turns window messages into the base class's mouse, key and redraw calls, and
 * presents the drawn bitmap. A process-wide count of open windows registers the window class for
 * the first window and unregisters it after the last. Text entry runs as a small state machine:
 * entry and window messages only set mTextEntryState, and the redraw timer acts on that state,
 * committing, cancelling or refreshing the entry. Menus, dialogs, paths and text drawing are
 * forwarded to the window system and the text renderer, which fall back to the platform's own when
 * none is given.
 */
#include "framework/platform/IGraphicsWin.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/IControl.h"
#include "framework/platform/Platform.h"
#include "framework/plugin/IParameter.h"
#include "raster/RASTER_ImageLoad.h"
#include "raster/RASTER_SysBitmap.h"

namespace {
// Editor windows open in the process; the window class stays registered while there is one. Touched only on
// the thread that owns the host's windows.
int gWindowClassCount = 0;
}  // namespace

// The count is shared by every instance in the process, not kept per editor.
int IGraphicsWin::OpenWindowCount() {
  return gWindowClassCount;
}

IGraphicsWin::IGraphicsWin(IPluginBase* plugin, int width, int height, int frameRate, void* moduleInstance,
                           std::unique_ptr<IWindowSystem> windowSystem,
                           std::unique_ptr<ITextRenderer> textRenderer)
    : IGraphicsRaster(plugin, width, height, frameRate),
      mModuleInstance(moduleInstance),
      mWindowSystem(windowSystem ? std::move(windowSystem) : CreatePlatformWindowSystem()),
      mTextRenderer(textRenderer ? std::move(textRenderer) : CreatePlatformTextRenderer()) {}

IGraphicsWin::~IGraphicsWin() {
  AbandonMouseCapture(false);  // the plug-in that owns us is already coming apart
  CloseWindow();
  mCustomColours.reset();
}

bool IGraphicsWin::ReplaceWindowSystem(std::unique_ptr<IWindowSystem> windowSystem) {
  // Refused while a window is open, because that window was made by the current system. A null
  // system is refused too.
  if (mWindow || !windowSystem) return false;
  mWindowSystem = std::move(windowSystem);
  return true;
}

// ---- Window open and close ----

void* IGraphicsWin::OpenWindow(void* parentWindow) {
  IBounds rect(0, 0, mWidth, mHeight);
  if (mWindow) {
    // Re-opening recreates the window at the same place and size.
    rect = mWindowSystem->GetWindowRectInParent(mWindow, parentWindow);
    CloseWindow();
  }
  // Post-increment, so only the call that finds the count at 0 registers the class. A failed
  // creation takes its own count back and unregisters if it was the only one, so a later open
  // registers again.
  if (gWindowClassCount++ == 0) mWindowSystem->RegisterWindowClass();
  mWindow = mWindowSystem->CreateEditorWindow(parentWindow, rect, this);
  if (!mWindow) {
    if (--gWindowClassCount == 0) mWindowSystem->UnregisterWindowClass();
  }
  // Everything is marked dirty so that the first redraw cycle paints the whole new window.
  MarkAllControlsDirty();
  return mWindow;
}

void IGraphicsWin::CloseWindow() {
  // The early return makes a second close harmless: the shared count cannot drop twice for one
  // window.
  if (!mWindow) return;
  // The entry is a child of the window; it must not outlive it.
  if (mTextEntryWindow) CancelTextEntry();
  AbandonMouseCapture();
  mWindowSystem->DestroyWindow(mWindow);
  mWindow = nullptr;
  if (--gWindowClassCount == 0) mWindowSystem->UnregisterWindowClass();
}

bool IGraphicsWin::PresentRect(const IBounds& r) {
  if (mWindow && mDrawBitmap) {
    mWindowSystem->PresentPixels(mWindow, mDrawBitmap->PixelMemory(), mDrawBitmap->RowSpan(),
                                 mDrawBitmap->Width(), mDrawBitmap->Height(), r);
  }
  // Reports success even when there is no window or bitmap and nothing was presented.
  return true;
}

// ---- Messages ----

int IGraphicsWin::TranslateKey(int vk) {
  // Maps keys to the framework's codes: space 0, arrows 1 to 4, digits 5 to 14, and letters 15 to
  // 40 with both cases sharing a code, so 'C' and 'c' both give 17. Any other key gives -1.
  if (vk == VirtualKey::kSpace) return 0;
  if (vk == VirtualKey::kUp) return 1;
  if (vk == VirtualKey::kDown) return 2;
  if (vk == VirtualKey::kLeft) return 3;
  if (vk == VirtualKey::kRight) return 4;
  if (vk >= '0' && vk <= '9') return 5 + (vk - '0');
  if (vk >= 'A' && vk <= 'Z') return 15 + (vk - 'A');
  if (vk >= 'a' && vk <= 'z') return 15 + (vk - 'a');
  return -1;
}

IMouseKeys IGraphicsWin::KeysOf(const IWindowMessage& m) {
  // Buttons, shift and control come from the message's key-state bits. Alt is not read from the
  // message but asked of the window system at the time the message is handled.
  return IMouseKeys((m.keyState & IWindowMessage::kLeftBit) != 0,
                    (m.keyState & IWindowMessage::kRightBit) != 0,
                    (m.keyState & IWindowMessage::kShiftBit) != 0,
                    (m.keyState & IWindowMessage::kControlBit) != 0, mWindowSystem->IsAltDown());
}

bool IGraphicsWin::OnWindowMessage(WindowHandle window, const IWindowMessage& m) {
  if (m.kind == IWindowMessage::kCreate) {
    // Handled before the check against mWindow, so it starts the redraw timer for whichever window
    // sends it. The period is 1000 / frame rate truncated: 30 frames per second gives 33 ms.
    mWindowSystem->StartTimer(window, kRedrawTimerId, int(1000.0 / mFrameRate));
    return true;
  }
  // Messages for a null handle or any other window are returned unhandled.
  if (!window || window != mWindow) return false;

  // While the user types, nothing is redrawn and the mouse is not routed; a right-click cancels the entry.
  if (mTextEntryWindow && mTextEntryState == kEntryFocused) {
    if (m.kind == IWindowMessage::kRightDown) {
      mTextEntryState = kEntryCancel;
      return true;
    }
    // Returning false leaves typing and every other message to the window system's own handling.
    return false;
  }

  switch (m.kind) {
    case IWindowMessage::kTimer:
      // Only the redraw timer's id starts a cycle, but every timer message counts as handled.
      if (m.timerId == kRedrawTimerId) RedrawCycle();
      return true;
    case IWindowMessage::kPaint: {
      const IBounds update = mWindowSystem->GetUpdateRect(window);
      if (!update.Empty()) RedrawRect(update);
      return true;
    }
    case IWindowMessage::kClose:
      CloseWindow();
      return true;
    case IWindowMessage::kKeyDown: {
      const int key = TranslateKey(m.virtualKey);
      // Keys with no code are swallowed. A known key is routed at the pointer's current client
      // position, which is asked of the window system.
      if (key < 0) return true;
      int x = 0, y = 0;
      mWindowSystem->GetCursorClientPos(window, x, y);
      OnKeyDown(x, y, key);
      return true;
    }
    case IWindowMessage::kMouseMove: {
      const IMouseKeys keys = KeysOf(m);
      // A move with a button down is a drag only while this window holds the capture set by the
      // press; otherwise it is dropped. A hover that OnMouseOver reports as handled asks for a
      // leave notification, which later arrives as kMouseLeave.
      if (keys.left || keys.right) {
        if (mWindowSystem->HasCapture(window)) OnMouseDrag(m.x, m.y, keys);
      } else if (OnMouseOver(m.x, m.y, keys)) {
        mWindowSystem->TrackPointerLeave(window);
      }
      return true;
    }
    case IWindowMessage::kRightDown:
      // Cleared first, so a flag left by an earlier menu press cannot swallow this press's
      // release.
      mReleaseEndsMenu = false;
      // An open entry reaching this point is not focused, since focused entries return earlier.
      // The press marks it for cancelling on the next redraw cycle.
      if (mTextEntryWindow) {
        mTextEntryState = kEntryCancel;
        return true;
      }
      // The background menu opens only when a choose callback exists, there are controls, and
      // FindControlAt gives 0 for the press point.
      if (mBackgroundMenu.choose && NControls() > 0 && FindControlAt(m.x, m.y) == 0) {
        // The release of this press ends nothing: routed to the control under the pointer (the menu may
        // have moved it) it would close an edit for a parameter no press opened.
        mReleaseEndsMenu = true;
        OpenBackgroundMenu();
        return true;
      }
      // Any other right press is handled like a left press: capture, then mouse down.
      [[fallthrough]];
    case IWindowMessage::kLeftDown:
      mReleaseEndsMenu = false;
      mWindowSystem->SetCapture(window);
      OnMouseDown(m.x, m.y, KeysOf(m));
      return true;
    case IWindowMessage::kLeftUp:
    case IWindowMessage::kRightUp:
      // Capture is released for either button, before the release may be swallowed below.
      mWindowSystem->ReleaseCapture();
      if (m.kind == IWindowMessage::kRightUp && mReleaseEndsMenu) {
        mReleaseEndsMenu = false;
        return true;
      }
      OnMouseUp(m.x, m.y, KeysOf(m));
      return true;
    case IWindowMessage::kLeftDblClick:
      // Capture is taken only when the double click was handled, so a following drag is routed.
      if (OnMouseDblClick(m.x, m.y, KeysOf(m))) mWindowSystem->SetCapture(window);
      return true;
    case IWindowMessage::kWheel: {
      // The wheel reports screen coordinates and 120 units per notch; partial notches count as 0.
      const IBounds screen = mWindowSystem->GetWindowScreenRect(window);
      // A delta of 240 at screen x 500, with the window's left edge at 300, gives x 200 and 2
      // notches. Integer division rounds toward zero, so 60 or -60 gives 0.
      OnMouseWheel(m.x - screen.left, m.y - screen.top, KeysOf(m), m.wheelDelta / 120);
      return true;
    }
    case IWindowMessage::kMouseLeave:
      OnMouseOut();
      return true;
    default:
      return false;
  }
}

// Only the state is changed here; RedrawCycle acts on it later. Focus changes return false so the
// entry still processes them. Return, and a selection change in a drop-down list, request a commit
// and are consumed.
bool IGraphicsWin::OnEntryMessage(WindowHandle entry, const IEntryMessage& m) {
  if (!entry || entry != mTextEntryWindow) return false;
  switch (m.kind) {
    case IEntryMessage::kFocusGained:
      mTextEntryState = kEntryFocused;
      return false;
    case IEntryMessage::kFocusLost:
      mTextEntryState = kEntryIdle;
      return false;
    case IEntryMessage::kKeyDown:
      if (m.virtualKey == VirtualKey::kReturn) {
        mTextEntryState = kEntryCommit;
        return true;
      }
      return false;
    case IEntryMessage::kSelectionChanged:
      mTextEntryState = kEntryCommit;
      return true;
    default:
      return false;
  }
}

// ---- Redraw cycle ----

void IGraphicsWin::RedrawCycle() {
  // While an entry is open, any state but idle is acted on and the cycle ends without drawing.
  if (mTextEntryWindow) {
    switch (mTextEntryState) {
      case kEntryIdle:
        break;
      // Rewrites the entry from the parameter's current formatted value, then returns to idle.
      case kEntryRefresh: {
        char text[IParameter::kTextBytes];
        mTextEntryParam->FormatForHost(text);
        mWindowSystem->SetEntryText(mTextEntryWindow, text);
        mTextEntryState = kEntryIdle;
        return;
      }
      case kEntryCancel:
        CancelTextEntry();
        return;
      case kEntryCommit:
        CommitTextEntry();
        return;
      // Any other state, such as focused, is set back to idle, and this cycle draws nothing.
      default:
        mTextEntryState = kEntryIdle;
        return;
    }
  }
  OnIdle();
  // Each dirty area is painted and presented on its own: two meters far apart from a moved knob cost
  // their own pixels, not the rectangle spanning all three.
  if (DirtyRects(mDirtyRects) && mWindow) {
    mWindowSystem->BeginUpdates(mWindow);
    // Invalidating and then updating one rectangle at a time paints each area through the kPaint
    // handler before the next one is invalidated.
    for (const IBounds& r : mDirtyRects) {
      mWindowSystem->InvalidateRect(mWindow, r);
      mWindowSystem->UpdateWindow(mWindow);
    }
    mWindowSystem->EndUpdates(mWindow);
    // A frame drawn while an entry is open schedules a refresh. The next cycle therefore rewrites
    // the entry's text instead of drawing.
    if (mTextEntryWindow) mTextEntryState = kEntryRefresh;
  }
}

// ---- Text entry ----

void IGraphicsWin::PromptTextEntry(IControl* control, IParameter* param) {
  // Only one entry may be open at a time, and only while the window exists.
  if (!control || !param || mTextEntryWindow || !mWindow) return;
  const IBounds& r = control->GetRect();
  const int cx = int((r.left + r.right) * 0.5), cy = int((r.top + r.bottom) * 0.5);
  char current[IParameter::kTextBytes];
  param->FormatForHost(current);

  ITextEntrySpec spec;
  const int n = param->NDisplayTexts();
  // A drop-down list is at least 24 wide, and otherwise 8 per character of its longest item plus
  // 24. Its height is 36 per item plus one more. "Low", "Medium", "High" give width 72 and height
  // 144, centred horizontally with the top at the control's centre. The item equal to the current
  // text is preselected.
  if (n > 0) {
    spec.dropDownList = true;
    int width = 24;
    for (int i = 0; i < n; ++i) {
      const char* item = param->GetDisplayText(i);
      spec.items.emplace_back(item);
      width = std::max(width, 8 * int(std::strlen(item)) + 24);
      if (std::strcmp(item, current) == 0) spec.selection = i;
    }
    spec.rect = IBounds(cx - width / 2, cy, cx - width / 2 + width, cy + 36 * (n + 1));
  } else {
    // A plain entry is 36 by 16, centred on the control and holding the current text.
    spec.rect = IBounds(cx - 18, cy - 8, cx + 18, cy + 8);
    spec.text = current;
  }
  mTextEntryWindow = mWindowSystem->CreateTextEntry(mWindow, spec);
  // If creation fails, no field changes and no entry is open.
  if (!mTextEntryWindow) return;
  mTextEntryControl = control;
  mTextEntryParam = param;
  mTextEntryState = kEntryIdle;
}

void IGraphicsWin::CommitTextEntry() {
  const std::string text = mWindowSystem->GetEntryText(mTextEntryWindow, IParameter::kTextBytes - 1);
  double value = 0.0;
  if (mTextEntryParam->NDisplayTexts() > 0) {
    int found = 0;
    // A text that matches no display text commits 0.
    if (mTextEntryParam->FindDisplayValue(text.c_str(), &found)) value = found;
  } else {
    // strtod reads a leading number, so "12abc" gives 12, and text with no number gives 0.
    value = std::strtod(text.c_str(), nullptr);
    // "nan" and "inf" parse as numbers but are no values a parameter can take: read them as 0 like any
    // other text that is not a number.
    if (!std::isfinite(value)) value = 0.0;
  }
  // The control gets the value before CancelTextEntry clears the pointers this line uses.
  mTextEntryControl->SetValueFromUserEdit(mTextEntryParam->GetNormalized(value));
  CancelTextEntry();
}

void IGraphicsWin::CancelTextEntry() {
  // Safe to call with no entry open: every field is reset either way.
  if (mTextEntryWindow) mWindowSystem->DestroyTextEntry(mTextEntryWindow);
  mTextEntryWindow = nullptr;
  mTextEntryControl = nullptr;
  mTextEntryParam = nullptr;
  mTextEntryState = kEntryIdle;
}

// ---- Pop-up menu ----

void IGraphicsWin::PromptPopupMenu(IControl* control, IParameter* param, int itemsPerColumn) {
  if (!control || !param || !mWindow) return;
  const int n = param->NDisplayTexts();
  // The current value is truncated to an int and compared against item indices to place the check
  // mark.
  const int current = int(param->Value());
  std::vector<IPopupMenuItem> items;
  int column = -1;
  // Ids start at 1, so a result below 1 or above n means nothing was chosen. Columns break after
  // itemsPerColumn items: with 4 per column and 10 items, items 5 and 9 start new columns.
  for (int k = 1; k <= n; ++k) {
    IPopupMenuItem item;
    item.text = param->GetDisplayText(k - 1);
    item.id = k;
    item.checked = (k - 1 == current);
    if (column < itemsPerColumn - 1) {
      ++column;
    } else {
      item.newColumn = true;
      column = 0;
    }
    items.push_back(item);
  }
  const int chosen = mWindowSystem->TrackPopupMenu(mWindow, items);
  if (chosen < 1 || chosen > n) return;
  int value = 0;
  // The chosen text is mapped back to its value. If the lookup fails, 0 is used.
  if (!param->FindDisplayValue(param->GetDisplayText(chosen - 1), &value)) value = 0;
  control->SetValueFromUserEdit(param->GetNormalized(value));
}

void IGraphicsWin::OpenBackgroundMenu() {
  // The checked callback is optional. Without it, -1 checks no item.
  const int checked = mBackgroundMenu.checked ? mBackgroundMenu.checked() : -1;
  std::vector<IPopupMenuItem> items;
  for (size_t k = 0; k < mBackgroundMenu.items.size(); ++k) {
    IPopupMenuItem item;
    item.text = mBackgroundMenu.items[k];
    item.id = int(k) + 1;
    item.checked = int(k) == checked;
    items.push_back(item);
  }
  const int chosen = mWindowSystem->TrackPopupMenu(mWindow, items);
  // choose receives the zero-based item index.
  if (chosen >= 1 && chosen <= int(items.size())) mBackgroundMenu.choose(chosen - 1);
}

// ---- Dialogs, shell and paths ----

std::string IGraphicsWin::FolderOf(const std::string& fileName) {
  // The trailing separator is kept: "dir/host" gives "dir/". A name without any separator gives
  // "".
  const size_t cut = fileName.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
}

void IGraphicsWin::GetHostPath(std::string& path) {
  path = FolderOf(mWindowSystem->HostExecutableFileName());
}

void IGraphicsWin::GetPluginPath(std::string& path) {
  path = FolderOf(mWindowSystem->ModuleFileName(mModuleInstance));
}

void IGraphicsWin::AskForFile(std::string& fileName, int action, const char* dir, const char*) {
  // Cleared first, so a missing window or a cancelled dialog leaves the result empty.
  fileName.clear();
  if (!mWindow) return;
  std::string initialDir;
  if (dir && *dir) {
    initialDir = dir;
  } else {
    GetHostPath(initialDir);
  }
  std::string chosen;
  // Only action 1 passes true to ChooseFile. The chosen name is cut to 255 characters.
  if (mWindowSystem->ChooseFile(mWindow, action == 1, initialDir, chosen)) fileName = chosen.substr(0, 255);
}

bool IGraphicsWin::AskForColour(IRgba& colour, const char* prompt) {
  if (!mWindow) return false;
  // The 16 custom colour slots are allocated and zeroed on first use, then kept for later dialogs
  // until the destructor frees them.
  if (!mCustomColours) {
    mCustomColours.reset(new uint32_t[16]);
    std::memset(mCustomColours.get(), 0, 16 * sizeof(uint32_t));
  }
  IRgba chosen = colour;
  if (!mWindowSystem->ChooseColour(mWindow, chosen, prompt, mCustomColours.get())) return false;
  // Only red, green and blue are copied back; the caller's alpha is left as it was.
  colour.R = chosen.R;
  colour.G = chosen.G;
  colour.B = chosen.B;
  return true;
}

bool IGraphicsWin::OpenWebAddress(const char* url, const char* title, const char* confirm,
                                  const char* error) {
  // The question is asked only when confirm is given, and answering no returns without showing the
  // error. Otherwise the error is shown when there is no url, no connection, or the url fails to
  // open.
  if (confirm && !mWindowSystem->AskYesNo(mWindow, confirm, title)) return false;
  if (url && mWindowSystem->IsInternetConnected() && mWindowSystem->OpenUrl(url)) return true;
  if (error) mWindowSystem->ShowMessage(mWindow, error, title);
  return false;
}

// ---- Text ----

bool IGraphicsWin::DrawText(const ITextStyle& style, const char* text, const IBounds& rect) {
  // A null text counts as drawn. A missing renderer is a failure.
  if (!text) return true;
  if (!mTextRenderer) return false;
  // The font is selected once and kept until Resize clears the flag. The colour is set again only
  // when red, green or blue changes; alpha is not compared.
  if (!mFontSelected) {
    mTextRenderer->SelectFont(style);
    mFontSelected = true;
    mTextRenderer->SetTextColour(style.colour);
    mLastTextColour = style.colour;
  } else if (style.colour.R != mLastTextColour.R || style.colour.G != mLastTextColour.G ||
             style.colour.B != mLastTextColour.B) {
    mTextRenderer->SetTextColour(style.colour);
    mLastTextColour = style.colour;
  }
  ITextSurface surface;
  // Without a draw bitmap, the surface is passed to the renderer as default-constructed.
  if (mDrawBitmap) {
    surface.pixels = mDrawBitmap->PixelMemory();
    surface.width = mDrawBitmap->Width();
    surface.height = mDrawBitmap->Height();
    surface.rowSpan = mDrawBitmap->RowSpan();
    surface.nativeContext = mDrawBitmap->DeviceContext();
  }
  // Text is inset by Scaled(16) from the left and Scaled(4) from the top. The right and bottom
  // edges stay as given.
  const IBounds layout(rect.left + Scaled(16), rect.top + Scaled(4), rect.right, rect.bottom);
  return mTextRenderer->DrawText(surface, text, layout, style.align) != 0;
}

// ---- Resize ----

void IGraphicsWin::Resize(int w, int h) {
  // The old size is kept so that the window grows by the difference: going from 400 by 300 to 500
  // by 300 grows it by 100 and 0.
  const int oldW = mWidth, oldH = mHeight;
  // Resizing deletes every control; an open entry would commit into the one it was opened for.
  if (mTextEntryWindow) CancelTextEntry();
  // The new controls may draw text at another size (a zoom change): select the font again.
  mFontSelected = false;
  IGraphicsRaster::Resize(w, h);
  if (!mWindow) return;
  const IBounds windowRect = mWindowSystem->GetWindowScreenRect(mWindow);
  mWindowSystem->GrowWindowAndFrames(mWindow, w - oldW, h - oldH);
  mWindowSystem->InvalidateRect(mWindow, IBounds(0, 0, windowRect.Width(), windowRect.Height()));
}

// ---- Image resources ----

RASTER_IBitmap* IGraphicsWin::LoadImageResource(int resourceId, const char* fileName) {
  // The file name serves only to choose the loader by its extension, compared case-insensitively:
  // "Knob.PNG" uses the PNG loader. The image itself is read from the module's resources by id. A
  // missing or unknown extension gives null.
  if (!fileName) return nullptr;
  const char* dot = std::strrchr(fileName, '.');
  if (!dot) return nullptr;
  std::string ext(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  const RASTER_Module module = static_cast<RASTER_Module>(mModuleInstance);
  if (ext == "png") return RASTER_PngFromResource(module, resourceId, nullptr);
  if (ext == "jpg" || ext == "jpeg") return RASTER_JpegFromResource(module, resourceId, nullptr);
  return nullptr;
}
