/*
 * Implements the platform window interface on X11 for one editor window at a time. mWindow owns
 * the current X11EditorWindow, and every call that takes a handle first checks it against that
 * window through Find. A window closed from its own thread is parked in mRetired, to be released
 * at the next creation or at destruction. The file also holds helpers that need no window: the
 * desktop scale from GDK_SCALE or Xft.dpi, opening a URL with xdg-open, and the executable and
 * module paths.
 */
#include "framework/platform/x11/X11WindowSystem.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/platform/x11/X11EditorWindow.h"

X11WindowSystem::X11WindowSystem() = default;

X11WindowSystem::~X11WindowSystem() {
  // The live window goes first, then any retired one.
  mWindow.reset();  // stops and joins its thread
  mRetired.reset();
}

X11EditorWindow* X11WindowSystem::Find(WindowHandle window) const {
  // Only the current window's handle is recognised; any other handle, or null, gives null.
  return (window && mWindow && window == mWindow->Handle()) ? mWindow.get() : nullptr;
}

WindowHandle X11WindowSystem::CreateEditorWindow(void* parent, const IBounds& rect, IWindowEvents* events) {
  // A window retired by an earlier close is released here, before a new one is made.
  mRetired.reset();
  // Only one editor window can exist; a second creation returns null.
  if (mWindow) return nullptr;
  // The parent pointer carries an X window id, not an address.
  mWindow = X11EditorWindow::Create(Window(reinterpret_cast<uintptr_t>(parent)), rect, events);
  if (!mWindow) return nullptr;
  mWindow->Start();
  return mWindow->Handle();
}

void X11WindowSystem::DestroyWindow(WindowHandle window) {
  X11EditorWindow* w = Find(window);
  if (!w) return;
  if (w->OnOwnThread()) {
    // Closed by one of its own messages: the thread ends after it and is joined later.
    w->RequestStop();
    mRetired = std::move(mWindow);
    return;
  }
  mWindow.reset();  // stops and joins the thread, destroys the window, closes the connection
}

void X11WindowSystem::StartTimer(WindowHandle window, int timerId, int periodMs) {
  if (X11EditorWindow* w = Find(window)) w->SetTimer(timerId, periodMs);
}

void X11WindowSystem::InvalidateRect(WindowHandle window, const IBounds& r) {
  if (X11EditorWindow* w = Find(window)) w->Invalidate(r);
}

void X11WindowSystem::UpdateWindow(WindowHandle window) {
  if (X11EditorWindow* w = Find(window)) w->Paint();
}

IBounds X11WindowSystem::GetUpdateRect(WindowHandle window) {
  X11EditorWindow* w = Find(window);
  return w ? w->UpdateRect() : IBounds();
}

void X11WindowSystem::PresentPixels(WindowHandle window, const uint32_t* pixels, int rowSpan, int width,
                                    int height, const IBounds& r) {
  if (X11EditorWindow* w = Find(window)) w->Present(pixels, rowSpan, width, height, r);
}

void X11WindowSystem::SetCapture(WindowHandle window) {
  if (X11EditorWindow* w = Find(window)) w->SetCaptured(true);
}

void X11WindowSystem::ReleaseCapture() {
  // No handle is taken; the capture of the current window is released.
  if (mWindow) mWindow->SetCaptured(false);
}

bool X11WindowSystem::HasCapture(WindowHandle window) {
  X11EditorWindow* w = Find(window);
  return w && w->Captured();
}

void X11WindowSystem::TrackPointerLeave(WindowHandle window) {
  if (X11EditorWindow* w = Find(window)) w->RequestLeaveNotice();
}

bool X11WindowSystem::IsAltDown() {
  return mWindow && mWindow->AltDown();
}

void X11WindowSystem::GetCursorClientPos(WindowHandle window, int& x, int& y) {
  // The coordinates are 0 when there is no live window; XQueryPointer reports them relative to the
  // editor window.
  x = y = 0;
  X11EditorWindow* w = Find(window);
  if (!w || w->Gone()) return;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned mask = 0;
  XQueryPointer(w->GetDisplay(), w->Id(), &root, &child, &rootX, &rootY, &x, &y, &mask);
}

int X11DesktopScalePercent(const char* gdkScale, const char* xftDpi) {
  if (gdkScale && *gdkScale) {
    char* end = nullptr;
    const long factor = std::strtol(gdkScale, &end, 10);
    // Only a whole number from 1 to 8 is accepted. Example: "2" gives 200; "2x" and "0" fall
    // through to the dpi.
    if (*end == '\0' && factor >= 1 && factor <= 8) return int(factor) * 100;
  }
  if (xftDpi && *xftDpi) {
    char* end = nullptr;
    const double dpi = std::strtod(xftDpi, &end);
    // Rounds dpi/96 to whole percent. Example: 144 gives 150.5, truncated to 150.
    if (*end == '\0' && dpi > 0.0 && dpi < 10000.0) return int(dpi * 100.0 / 96.0 + 0.5);
  }
  return 100;
}

int X11WindowSystem::DesktopScalePercent(WindowHandle window) {
  const char* gdkScale = std::getenv("GDK_SCALE");
  X11EditorWindow* w = Find(window);
  if (w && !w->Gone()) return X11DesktopScalePercent(gdkScale, XGetDefault(w->GetDisplay(), "Xft", "dpi"));
  // With GDK_SCALE set, or with a handle that is not a live window, only the environment is used,
  // and 100 is the fallback.
  if (gdkScale || window) return X11DesktopScalePercent(gdkScale, nullptr);
  // No window yet: the default display's resources (none without a display, e.g. in a headless scan).
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 100;
  const int percent = X11DesktopScalePercent(nullptr, XGetDefault(display, "Xft", "dpi"));
  XCloseDisplay(display);
  return percent;
}

IBounds X11WindowSystem::GetWindowScreenRect(WindowHandle window) {
  X11EditorWindow* w = Find(window);
  if (!w || w->Gone()) return IBounds();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(w->GetDisplay(), w->Id(), &attributes)) return IBounds();
  Window child = 0;
  int x = 0, y = 0;
  // Translating the window's origin to the root gives its screen position.
  XTranslateCoordinates(w->GetDisplay(), w->Id(), attributes.root, 0, 0, &x, &y, &child);
  return IBounds(x, y, x + attributes.width, y + attributes.height);
}

IBounds X11WindowSystem::GetWindowRectInParent(WindowHandle window, void* parent) {
  X11EditorWindow* w = Find(window);
  if (!w || w->Gone() || !parent) return IBounds();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(w->GetDisplay(), w->Id(), &attributes)) return IBounds();
  Window child = 0;
  int x = 0, y = 0;
  // parent is an X window id; translation fails, and an empty rectangle is returned, when the two
  // windows are on different screens.
  if (!XTranslateCoordinates(w->GetDisplay(), w->Id(), Window(reinterpret_cast<uintptr_t>(parent)), 0, 0, &x,
                             &y, &child)) {
    return IBounds();
  }
  return IBounds(x, y, x + attributes.width, y + attributes.height);
}

void X11WindowSystem::GrowWindowAndFrames(WindowHandle window, int dW, int dH) {
  X11EditorWindow* w = Find(window);
  if (!w || w->Gone()) return;
  Display* display = w->GetDisplay();
  Window current = w->Id();
  // Resizes the editor window and at most two ancestors, stopping below the top-level window.
  // Example: editor, then a host frame, then a top-level window: the first two grow and the loop
  // stops at the third.
  for (int level = 0; level < 3 && current; ++level) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, current, &root, &parent, &children, &count)) return;
    if (children) XFree(children);
    // A window whose parent is the root is a top-level window: the host's and its window manager's.
    if (level > 0 && parent == root) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, current, &attributes)) return;
    // Sizes never go below 1, even if dW or dH would make them zero or negative.
    XResizeWindow(display, current, unsigned(std::max(1, attributes.width + dW)),
                  unsigned(std::max(1, attributes.height + dH)));
    // If the editor window itself is top-level, only it is resized.
    if (parent == root) return;
    current = parent;
  }
}

WindowHandle X11WindowSystem::CreateTextEntry(WindowHandle parent, const ITextEntrySpec& spec) {
  X11EditorWindow* w = Find(parent);
  return w ? w->CreateEntry(spec) : nullptr;
}

void X11WindowSystem::DestroyTextEntry(WindowHandle entry) {
  if (mWindow) mWindow->DestroyEntry(entry);
}

void X11WindowSystem::SetEntryText(WindowHandle entry, const char* text) {
  if (X11TextEntry* e = mWindow ? mWindow->Entry(entry) : nullptr) e->SetText(text);
}

std::string X11WindowSystem::GetEntryText(WindowHandle entry, int maxChars) {
  X11TextEntry* e = mWindow ? mWindow->Entry(entry) : nullptr;
  return e ? e->Text(maxChars) : std::string();
}

int X11WindowSystem::TrackPopupMenu(WindowHandle owner, const std::vector<IPopupMenuItem>& items) {
  X11EditorWindow* w = Find(owner);
  return w ? w->PopupMenu(items) : 0;
}

void X11WindowSystem::ShowMessage(WindowHandle, const char* text, const char* title) {
  // Messages are written to stderr; a missing title becomes "IPlugin" and a missing text becomes
  // empty.
  std::fprintf(stderr, "%s: %s\n", title ? title : "IPlugin", text ? text : "");
}

bool X11WindowSystem::OpenUrl(const char* url) {
  if (!url || !*url) return false;
  // Two forks so the opener is not left as our child (no zombie, no wait); the children only exec or exit.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (fork() == 0) {
      // The grandchild becomes xdg-open; _exit(127) runs only if the exec fails, without the
      // parent's exit handlers.
      execlp("xdg-open", "xdg-open", url, static_cast<char*>(nullptr));
      _exit(127);
    }
    // The middle process exits at once, so the grandchild is no longer this process's child.
    _exit(0);
  }
  int status = 0;
  // Waits for the middle process, retrying after interrupted waits.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A true result means only that the middle process exited cleanly, not that xdg-open succeeded.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string X11WindowSystem::HostExecutableFileName() {
  char path[4096];
  // readlink does not add a terminating NUL, so the string is built from the returned length; a
  // failure gives an empty string.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

namespace {
void AnchorInThisModule() {}
}  // namespace

std::string X11WindowSystem::ModuleFileName(void* moduleInstance) {
  Dl_info info{};
  // Without a module address, the address of a function in this module finds the shared object
  // that contains this code.
  const void* address = moduleInstance ? moduleInstance : reinterpret_cast<void*>(&AnchorInThisModule);
  if (!dladdr(address, &info) || !info.dli_fname) return std::string();
  return info.dli_fname;
}
