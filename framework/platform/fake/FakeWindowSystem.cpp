/*
 * Implements the scripted window system. Most operations append one line to calls and update plain
 * records in windows and entries, keyed by handles from NewHandle. Messages reach the editor only
 * through Send and SendEntry, which look up the receiver's events and count what the editor
 * declines. Repainting follows the Win32 order: InvalidateRect grows a window's invalid area,
 * UpdateWindow sends kPaint at once only while that area is non-empty, and PresentPixels copies
 * into screen and clears it. Dialogs and menus answer from the public answer fields the test set
 * beforehand.
 */
#include "framework/platform/fake/FakeWindowSystem.h"

#include <algorithm>
#include <cstdio>

namespace {
// Log form of a rectangle, "(left,top,right,bottom)"; for example IBounds(0,0,300,200) gives
// "(0,0,300,200)". Four ints of at most 11 characters each plus punctuation stay under the 64
// bytes.
std::string Describe(const IBounds& r) {
  char text[64];
  std::snprintf(text, sizeof(text), "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
  return text;
}
}  // namespace

// An unknown window, or one without events, gives false without counting. Only messages the editor
// declines raise defaultProcessed.
bool FakeWindowSystem::Send(WindowHandle window, const IWindowMessage& message) {
  Window* w = Find(window);
  if (!w || !w->events) return false;
  const bool handled = w->events->OnWindowMessage(window, message);
  if (!handled) ++defaultProcessed;
  return handled;
}

// wheelDelta, virtualKey and timerId stay zero.
bool FakeWindowSystem::Mouse(WindowHandle window, IWindowMessage::Kind kind, int x, int y,
                             unsigned keyState) {
  IWindowMessage m;
  m.kind = kind;
  m.x = x;
  m.y = y;
  m.keyState = keyState;
  return Send(window, m);
}

// The targets are collected before any message is sent, because a timer handler may destroy a
// window, and erasing from windows would invalidate a loop still running over it. Windows whose
// period is 0 (no timer started) get nothing.
void FakeWindowSystem::Tick() {
  std::vector<std::pair<WindowHandle, int>> timers;
  for (auto& entry : windows) {
    if (entry.second.timerPeriodMs > 0) timers.emplace_back(entry.first, entry.second.timerId);
  }
  for (auto& timer : timers) {
    IWindowMessage m;
    m.kind = IWindowMessage::kTimer;
    m.timerId = timer.second;
    Send(timer.first, m);
  }
}

// Entry messages go to the events of the entry's parent window. An unknown entry, or a parent that
// is gone or has no events, gives false and is not counted.
bool FakeWindowSystem::SendEntry(WindowHandle entry, const IEntryMessage& message) {
  Entry* e = FindEntry(entry);
  if (!e) return false;
  Window* parent = Find(e->parent);
  if (!parent || !parent->events) return false;
  const bool handled = parent->events->OnEntryMessage(entry, message);
  if (!handled) ++entryDefaultCount;
  return handled;
}

// The pointer stays valid until that handle is erased from windows, since std::map does not move
// its nodes.
FakeWindowSystem::Window* FakeWindowSystem::Find(WindowHandle window) {
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

FakeWindowSystem::Entry* FakeWindowSystem::FindEntry(WindowHandle entry) {
  auto it = entries.find(entry);
  return it == entries.end() ? nullptr : &it->second;
}

// Null both with no window and with more than one.
WindowHandle FakeWindowSystem::OnlyWindow() const {
  return windows.size() == 1 ? windows.begin()->first : nullptr;
}

// A logged call shorter than prefix compares unequal and is not counted. For example, prefix
// "Present" counts "Present (0,0,10,10)".
int FakeWindowSystem::CountCalls(const std::string& prefix) const {
  return int(std::count_if(calls.begin(), calls.end(),
                           [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}

bool FakeWindowSystem::RegisterWindowClass() {
  calls.push_back("RegisterClass");
  classRegistered = true;
  ++registerCount;
  return true;
}

void FakeWindowSystem::UnregisterWindowClass() {
  calls.push_back("UnregisterClass");
  classRegistered = false;
  ++unregisterCount;
}

// The attempt is logged before failCreate is checked, so a refused creation still shows in calls.
// events is dereferenced for kCreate before the handle is returned, as the interface promises, so
// it must not be null.
WindowHandle FakeWindowSystem::CreateEditorWindow(void* parent, const IBounds& rect, IWindowEvents* events) {
  calls.push_back("CreateWindow " + Describe(rect));
  if (failCreate) return nullptr;
  WindowHandle handle = NewHandle();
  Window& w = windows[handle];
  w.parent = parent;
  w.rect = rect;
  w.events = events;
  IWindowMessage create;
  create.kind = IWindowMessage::kCreate;
  events->OnWindowMessage(handle, create);
  return handle;
}

// Clears the capture too when this window held it, so HasCapture cannot report a destroyed window.
void FakeWindowSystem::DestroyWindow(WindowHandle window) {
  calls.push_back("DestroyWindow");
  windows.erase(window);
  if (captured == window) captured = nullptr;
}

// A second call replaces the window's id and period. For an unknown window the call is only
// logged.
void FakeWindowSystem::StartTimer(WindowHandle window, int timerId, int periodMs) {
  calls.push_back("SetTimer " + std::to_string(timerId) + " " + std::to_string(periodMs));
  if (Window* w = Find(window)) {
    w->timerId = timerId;
    w->timerPeriodMs = periodMs;
  }
}

void FakeWindowSystem::InvalidateRect(WindowHandle window, const IBounds& r) {
  calls.push_back("Invalidate " + Describe(r));
  // The invalid area only grows, for example (0,0,10,10) then (20,0,30,5) gives (0,0,30,10), until
  // PresentPixels clears it.
  if (Window* w = Find(window)) w->invalid = w->invalid.Union(r);
}

void FakeWindowSystem::UpdateWindow(WindowHandle window) {
  Window* w = Find(window);
  // Without an invalid area no kPaint is sent, matching the interface's contract.
  if (!w || w->invalid.Empty()) return;
  IWindowMessage paint;
  paint.kind = IWindowMessage::kPaint;
  Send(window, paint);
}

IBounds FakeWindowSystem::GetUpdateRect(WindowHandle window) {
  Window* w = Find(window);
  return w ? w->invalid : IBounds();
}

// screen is reallocated and zeroed whenever the bitmap size changes, so earlier contents are lost.
// r is clipped to the bitmap so it never indexes outside it: r (-5,0,20,10) on a 16x8 bitmap
// copies (0,0,16,8).
void FakeWindowSystem::PresentPixels(WindowHandle window, const uint32_t* pixels, int rowSpan, int width,
                                     int height, const IBounds& r) {
  calls.push_back("Present " + Describe(r));
  presented.push_back(r);
  if (screenWidth != width || screenHeight != height) {
    screenWidth = width;
    screenHeight = height;
    screen.assign(size_t(width) * size_t(height), 0u);
  }
  const IBounds clipped = r.Intersect(IBounds(0, 0, width, height));
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    for (int x = clipped.left; x < clipped.right; ++x)
      screen[size_t(y) * width + x] = pixels[size_t(y) * rowSpan + x];
  }
  // Clearing the invalid area here is the validation that ends the paint.
  if (Window* w = Find(window)) w->invalid = IBounds();
}

void FakeWindowSystem::SetCapture(WindowHandle window) {
  calls.push_back("SetCapture");
  captured = window;
}

void FakeWindowSystem::ReleaseCapture() {
  calls.push_back("ReleaseCapture");
  captured = nullptr;
}

bool FakeWindowSystem::HasCapture(WindowHandle window) {
  // A null window never counts as captured, even though captured is null when nothing holds the
  // capture.
  return captured == window && window != nullptr;
}

void FakeWindowSystem::TrackPointerLeave(WindowHandle) {
  calls.push_back("TrackPointerLeave");
}

void FakeWindowSystem::GetCursorClientPos(WindowHandle, int& x, int& y) {
  x = cursorX;
  y = cursorY;
}

// The client area sits at screenOrigin with the window's size. With the default (100,200) and a
// 300x150 window the result is (100,200,400,350). screenOrigin's right and bottom are ignored.
IBounds FakeWindowSystem::GetWindowScreenRect(WindowHandle window) {
  Window* w = Find(window);
  if (!w) return IBounds();
  return IBounds(screenOrigin.left, screenOrigin.top, screenOrigin.left + w->rect.Width(),
                 screenOrigin.top + w->rect.Height());
}

IBounds FakeWindowSystem::GetWindowRectInParent(WindowHandle window, void*) {
  Window* w = Find(window);
  return w ? w->rect : IBounds();
}

// Only right and bottom move. Parent frames are not modelled.
void FakeWindowSystem::GrowWindowAndFrames(WindowHandle window, int dW, int dH) {
  calls.push_back("Grow " + std::to_string(dW) + " " + std::to_string(dH));
  if (Window* w = Find(window)) {
    w->rect.right += dW;
    w->rect.bottom += dH;
  }
}

WindowHandle FakeWindowSystem::CreateTextEntry(WindowHandle parent, const ITextEntrySpec& spec) {
  calls.push_back(std::string(spec.dropDownList ? "CreateList " : "CreateEdit ") + Describe(spec.rect));
  WindowHandle handle = NewHandle();
  Entry& e = entries[handle];
  e.parent = parent;
  e.spec = spec;
  // A list starts with its selected item's text, or empty for selection -1, so selection must
  // index items. An edit box starts with spec.text.
  e.text = spec.dropDownList ? (spec.selection >= 0 ? spec.items[spec.selection] : "") : spec.text;
  return handle;
}

void FakeWindowSystem::DestroyTextEntry(WindowHandle entry) {
  calls.push_back("DestroyEntry");
  entries.erase(entry);
}

void FakeWindowSystem::SetEntryText(WindowHandle entry, const char* text) {
  calls.push_back(std::string("SetEntryText ") + text);
  if (Entry* e = FindEntry(entry)) e->text = text;
}

std::string FakeWindowSystem::GetEntryText(WindowHandle entry, int maxChars) {
  Entry* e = FindEntry(entry);
  if (!e) return std::string();
  // A negative maxChars gives an empty string. "12.5" with maxChars 2 gives "12".
  return e->text.substr(0, size_t(std::max(0, maxChars)));
}

// Each menu's items are kept in menus. The answer is nextMenuChoice whatever the items are, and 0
// means no choice.
int FakeWindowSystem::TrackPopupMenu(WindowHandle, const std::vector<IPopupMenuItem>& items) {
  calls.push_back("PopupMenu " + std::to_string(items.size()));
  menus.push_back(items);
  return nextMenuChoice;
}

// customColours is ignored. colour is left untouched when the dialog is refused.
bool FakeWindowSystem::ChooseColour(WindowHandle, IRgba& colour, const char* title, uint32_t*) {
  calls.push_back(std::string("ChooseColour ") + (title ? title : ""));
  if (!colourAccepted) return false;
  colour = colourChosen;
  return true;
}

// The folder and mode are recorded before the answer is decided, so a test can check them even for
// a cancelled dialog.
bool FakeWindowSystem::ChooseFile(WindowHandle, bool save, const std::string& initialDir, std::string& path) {
  calls.push_back(save ? "SaveDialog" : "OpenDialog");
  lastDialogDir = initialDir;
  lastDialogSave = save;
  if (!fileAccepted) return false;
  path = fileChosen;
  return true;
}

bool FakeWindowSystem::AskYesNo(WindowHandle, const char* text, const char*) {
  calls.push_back(std::string("AskYesNo ") + text);
  return yesAnswer;
}

void FakeWindowSystem::ShowMessage(WindowHandle, const char* text, const char*) {
  calls.push_back(std::string("Message ") + text);
}

bool FakeWindowSystem::OpenUrl(const char* url) {
  calls.push_back(std::string("OpenUrl ") + url);
  return openUrlSucceeds;
}
