#include "framework/platform/x11/X11WindowSystem.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IPluginBase.h"
#include "framework/plugin/IPluginLock.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- X errors on our own connections ----
// Xlib's default error handler ends the process. A host may destroy its window before closing the editor,
// after which requests on our window fail; errors on the editor's connections are counted and ignored,
// errors on any other connection go to the handler that was installed before ours.
std::mutex gErrorMutex;
std::set<Display*> gEditorDisplays;
int (*gPreviousErrorHandler)(Display*, XErrorEvent*) = nullptr;
bool gErrorHandlerInstalled = false;

int EditorErrorHandler(Display* display, XErrorEvent* error) {
  {
    std::lock_guard<std::mutex> guard(gErrorMutex);
    if (gEditorDisplays.count(display)) return 0;
  }
  return gPreviousErrorHandler ? gPreviousErrorHandler(display, error) : 0;
}

void AddEditorDisplay(Display* display) {
  std::lock_guard<std::mutex> guard(gErrorMutex);
  gEditorDisplays.insert(display);
  if (!gErrorHandlerInstalled) {
    // Installed once and never removed: a host may have installed its own handler after ours.
    gPreviousErrorHandler = XSetErrorHandler(EditorErrorHandler);
    gErrorHandlerInstalled = true;
  }
}

void RemoveEditorDisplay(Display* display) {
  std::lock_guard<std::mutex> guard(gErrorMutex);
  gEditorDisplays.erase(display);
}

// Pixels within this distance of the first press, within this time, make a double-click (the usual
// desktop defaults).
constexpr int kDoubleClickDistance = 2;
constexpr Time kDoubleClickMs = 500;
// While the instance lock is busy the thread retries at this interval, watching its stop request.
constexpr int kLockRetryMs = 1;

IBounds Intersect(const IBounds& a, const IBounds& b) {
  return IBounds(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

IBounds Union(const IBounds& a, const IBounds& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return IBounds(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

unsigned KeyStateOf(unsigned xState) {
  unsigned keys = 0;
  if (xState & Button1Mask) keys |= IWindowMessage::kLeftBit;
  if (xState & Button3Mask) keys |= IWindowMessage::kRightBit;
  if (xState & ShiftMask) keys |= IWindowMessage::kShiftBit;
  if (xState & ControlMask) keys |= IWindowMessage::kControlBit;
  return keys;
}

int VirtualKeyOf(KeySym sym) {
  if (sym == XK_space) return VirtualKey::kSpace;
  if (sym == XK_Left) return VirtualKey::kLeft;
  if (sym == XK_Up) return VirtualKey::kUp;
  if (sym == XK_Right) return VirtualKey::kRight;
  if (sym == XK_Down) return VirtualKey::kDown;
  if (sym == XK_Return) return VirtualKey::kReturn;
  if (sym >= XK_0 && sym <= XK_9) return int('0' + (sym - XK_0));
  if (sym >= XK_a && sym <= XK_z) return int('a' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return int('A' + (sym - XK_A));
  return VirtualKey::kOther;
}

int ShiftOfMask(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

// ---- One editor window and its event thread ----

struct X11WindowSystem::EditorWindow {
  Display* display = nullptr;
  Window window = 0;
  Window parent = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  IWindowEvents* events = nullptr;
  IPluginLock* instanceLock = nullptr;  // the plug-in's, when the events come from an editor of one
  IPluginLock ownLock;                  // otherwise

  std::thread thread;
  std::thread::id threadId;
  std::atomic<bool> stop{false};
  int wakePipe[2] = {-1, -1};

  // Timer: written under the instance lock or before the thread starts, read by the thread.
  std::atomic<int> timerId{0};
  std::atomic<int> timerPeriodMs{0};

  // Touched only under the instance lock.
  IBounds invalid;
  bool captured = false;
  bool trackLeave = false;
  unsigned lastXState = 0;
  Time lastPressTime = 0;
  int lastPressX = INT_MIN / 2, lastPressY = INT_MIN / 2;
  bool lastPressWasDouble = false;
  bool windowGone = false;  // the host destroyed our window (with its own)

  IPluginLock& Lock() { return instanceLock ? *instanceLock : ownLock; }
  WindowHandle Handle() { return this; }

  void Wake() {
    if (wakePipe[1] >= 0) {
      const char byte = 1;
      ssize_t written = write(wakePipe[1], &byte, 1);
      (void)written;  // a full pipe already wakes the thread
    }
  }

  void DrainWakePipe() {
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
  }

  /// Takes the instance lock, giving up when a stop is requested (the thread asking us to stop may hold it).
  bool AcquireLock() {
    while (!stop.load()) {
      if (Lock().TryLock()) {
        if (!stop.load()) return true;
        Lock().Unlock();
        return false;
      }
      pollfd wake{wakePipe[0], POLLIN, 0};
      poll(&wake, 1, kLockRetryMs);
    }
    return false;
  }

  void Send(const IWindowMessage& message) {
    if (!stop.load() && !windowGone) events->OnWindowMessage(Handle(), message);
  }

  void Run() {
    const int xfd = ConnectionNumber(display);
    std::vector<XEvent> batch;
    Clock::time_point nextTick = Clock::now() + std::chrono::milliseconds(std::max(1, timerPeriodMs.load()));
    while (!stop.load()) {
      const int period = timerPeriodMs.load();
      int timeoutMs = 100;
      if (period > 0) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        timeoutMs = int(std::max<long long>(0, std::min<long long>(wait.count(), period)));
      }
      if (XEventsQueued(display, QueuedAfterFlush) == 0) {
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        poll(fds, 2, timeoutMs);
        if (fds[1].revents & POLLIN) DrainWakePipe();
      }
      if (stop.load()) break;
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        batch.push_back(event);
      }
      bool tick = false;
      if (period > 0 && Clock::now() >= nextTick) {
        tick = true;
        nextTick += std::chrono::milliseconds(period);
        // After a stall, tick once and carry on from now rather than catching up.
        if (nextTick < Clock::now()) nextTick = Clock::now() + std::chrono::milliseconds(period);
      }
      if (batch.empty() && !tick) continue;
      if (!AcquireLock()) break;
      for (const XEvent& event : batch) {
        if (stop.load()) break;
        Dispatch(event);
      }
      batch.clear();
      if (tick && !stop.load()) {
        IWindowMessage message;
        message.kind = IWindowMessage::kTimer;
        message.timerId = timerId.load();
        Send(message);
      }
      if (!stop.load()) Paint();
      if (!windowGone && !stop.load()) XFlush(display);
      Lock().Unlock();
    }
  }

  /// Sends the paint message when something is invalid; the paint validates the window.
  void Paint() {
    if (invalid.Empty() || windowGone) return;
    IWindowMessage message;
    message.kind = IWindowMessage::kPaint;
    Send(message);
    invalid = IBounds();
  }

  void Dispatch(const XEvent& event) {
    if (event.xany.window != window) return;
    IWindowMessage m;
    switch (event.type) {
      case Expose:
        invalid =
            Union(invalid, IBounds(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                   event.xexpose.y + event.xexpose.height));
        return;
      case DestroyNotify:
        windowGone = true;
        return;
      case ButtonPress: {
        const XButtonEvent& b = event.xbutton;
        lastXState = b.state;
        m.x = b.x;
        m.y = b.y;
        // The state is that before the press; the message carries the button that went down.
        m.keyState = KeyStateOf(b.state);
        if (b.button == Button1) {
          m.keyState |= IWindowMessage::kLeftBit;
          const bool isDouble = !lastPressWasDouble && b.time - lastPressTime <= kDoubleClickMs &&
                                std::abs(b.x - lastPressX) <= kDoubleClickDistance &&
                                std::abs(b.y - lastPressY) <= kDoubleClickDistance;
          m.kind = isDouble ? IWindowMessage::kLeftDblClick : IWindowMessage::kLeftDown;
          lastPressWasDouble = isDouble;
          lastPressTime = b.time;
          lastPressX = b.x;
          lastPressY = b.y;
        } else if (b.button == Button3) {
          m.keyState |= IWindowMessage::kRightBit;
          m.kind = IWindowMessage::kRightDown;
        } else if (b.button >= 4 && b.button <= 7) {
          // Wheel notches (4/5 vertical, 6/7 horizontal) in screen coordinates, 120 units each.
          m.kind = IWindowMessage::kWheel;
          m.x = b.x_root;
          m.y = b.y_root;
          m.wheelDelta = (b.button == 4 || b.button == 6) ? 120 : -120;
        } else {
          m.kind = IWindowMessage::kOther;
        }
        break;
      }
      case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        lastXState = b.state;
        m.x = b.x;
        m.y = b.y;
        m.keyState = KeyStateOf(b.state);
        if (b.button == Button1) {
          m.keyState &= ~unsigned(IWindowMessage::kLeftBit);
          m.kind = IWindowMessage::kLeftUp;
        } else if (b.button == Button3) {
          m.keyState &= ~unsigned(IWindowMessage::kRightBit);
          m.kind = IWindowMessage::kRightUp;
        } else {
          return;  // wheel releases carry nothing
        }
        break;
      }
      case MotionNotify:
        lastXState = event.xmotion.state;
        m.kind = IWindowMessage::kMouseMove;
        m.x = event.xmotion.x;
        m.y = event.xmotion.y;
        m.keyState = KeyStateOf(event.xmotion.state);
        break;
      case LeaveNotify:
        // Only a real departure of the pointer, once per request.
        if (!trackLeave || event.xcrossing.mode != NotifyNormal || event.xcrossing.detail == NotifyInferior)
          return;
        trackLeave = false;
        m.kind = IWindowMessage::kMouseLeave;
        break;
      case KeyPress: {
        XKeyEvent key = event.xkey;
        lastXState = key.state;
        m.kind = IWindowMessage::kKeyDown;
        m.virtualKey = VirtualKeyOf(XLookupKeysym(&key, 0));
        break;
      }
      default:
        return;
    }
    Send(m);
  }
};

// ---- X11WindowSystem ----

X11WindowSystem::X11WindowSystem() = default;

X11WindowSystem::~X11WindowSystem() {
  if (mWindow) DestroyWindow(mWindow.get());
  ReapRetired();
}

X11WindowSystem::EditorWindow* X11WindowSystem::Find(WindowHandle window) const {
  return (window && mWindow && window == mWindow.get()) ? mWindow.get() : nullptr;
}

namespace {

void CloseEditorConnection(X11WindowSystem::EditorWindow& w) {
  if (!w.display) return;
  if (!w.windowGone && w.window) XDestroyWindow(w.display, w.window);
  if (w.gc) XFreeGC(w.display, w.gc);
  XSync(w.display, True);
  RemoveEditorDisplay(w.display);
  XCloseDisplay(w.display);
  w.display = nullptr;
  for (int& fd : w.wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

void X11WindowSystem::ReapRetired() {
  if (!mRetired) return;
  if (mRetired->thread.joinable()) mRetired->thread.join();
  CloseEditorConnection(*mRetired);
  mRetired.reset();
}

WindowHandle X11WindowSystem::CreateEditorWindow(void* parent, const IBounds& rect, IWindowEvents* events) {
  ReapRetired();
  if (!parent || !events || mWindow) return nullptr;
  std::unique_ptr<EditorWindow> w(new EditorWindow);
  w->display = XOpenDisplay(nullptr);
  if (!w->display) return nullptr;
  AddEditorDisplay(w->display);
  w->parent = Window(reinterpret_cast<uintptr_t>(parent));
  w->events = events;
  if (IGraphics* graphics = dynamic_cast<IGraphics*>(events)) {
    if (graphics->Plugin()) w->instanceLock = &graphics->Plugin()->Lock();
  }

  XWindowAttributes parentAttributes;
  if (!XGetWindowAttributes(w->display, w->parent, &parentAttributes) ||
      pipe2(w->wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    CloseEditorConnection(*w);
    return nullptr;
  }
  XSetWindowAttributes attributes;
  attributes.background_pixmap = None;  // no erase: every exposed pixel is painted from the draw bitmap
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          LeaveWindowMask | KeyPressMask | StructureNotifyMask;
  attributes.bit_gravity = NorthWestGravity;
  w->window = XCreateWindow(w->display, w->parent, rect.left, rect.top, unsigned(std::max(1, rect.Width())),
                            unsigned(std::max(1, rect.Height())), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixmap | CWEventMask | CWBitGravity, &attributes);
  XWindowAttributes own;
  if (!w->window || !XGetWindowAttributes(w->display, w->window, &own)) {
    w->window = 0;
    CloseEditorConnection(*w);
    return nullptr;
  }
  w->visual = own.visual;
  w->depth = own.depth;
  w->gc = XCreateGC(w->display, w->window, 0, nullptr);
  XStoreName(w->display, w->window, "IPlugin");

  EditorWindow* handle = w.get();
  mWindow = std::move(w);
  IWindowMessage create;
  create.kind = IWindowMessage::kCreate;
  events->OnWindowMessage(handle, create);
  XMapWindow(handle->display, handle->window);
  XFlush(handle->display);
  handle->thread = std::thread([handle] { handle->Run(); });
  handle->threadId = handle->thread.get_id();
  return handle;
}

void X11WindowSystem::DestroyWindow(WindowHandle window) {
  EditorWindow* w = Find(window);
  if (!w) return;
  w->stop.store(true);
  w->Wake();
  if (std::this_thread::get_id() == w->threadId) {
    // Closed from one of its own messages: hide the window now; the thread ends after this message and is
    // joined later.
    if (!w->windowGone) XUnmapWindow(w->display, w->window);
    ReapRetired();
    mRetired = std::move(mWindow);
    return;
  }
  if (w->thread.joinable()) w->thread.join();
  CloseEditorConnection(*w);
  mWindow.reset();
}

void X11WindowSystem::StartTimer(WindowHandle window, int timerId, int periodMs) {
  EditorWindow* w = Find(window);
  if (!w) return;
  w->timerId.store(timerId);
  w->timerPeriodMs.store(std::max(1, periodMs));
  w->Wake();
}

void X11WindowSystem::InvalidateRect(WindowHandle window, const IBounds& r) {
  if (EditorWindow* w = Find(window)) w->invalid = Union(w->invalid, r);
}

void X11WindowSystem::UpdateWindow(WindowHandle window) {
  if (EditorWindow* w = Find(window)) w->Paint();
}

IBounds X11WindowSystem::GetUpdateRect(WindowHandle window) {
  EditorWindow* w = Find(window);
  return w ? w->invalid : IBounds();
}

void X11WindowSystem::PresentPixels(WindowHandle window, const uint32_t* pixels, int rowSpan, int width,
                                    int height, const IBounds& r) {
  EditorWindow* w = Find(window);
  if (!w) return;
  w->invalid = IBounds();
  const IBounds area = Intersect(r, IBounds(0, 0, width, height));
  if (!pixels || area.Empty() || w->windowGone) return;
  const unsigned long redMask = w->visual->red_mask, greenMask = w->visual->green_mask,
                      blueMask = w->visual->blue_mask;
  const bool direct =
      (w->depth == 24 || w->depth == 32) && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
  if (direct) {
    // The draw bitmap is A R G B in 32-bit words: a TrueColor ZPixmap of the machine's byte order.
    XImage* image = XCreateImage(w->display, w->visual, unsigned(w->depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), unsigned(width),
                                 unsigned(height), 32, rowSpan * 4);
    if (!image) return;
    const uint16_t probe = 1;
    image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) ? LSBFirst : MSBFirst;
    XPutImage(w->display, w->window, w->gc, image, area.left, area.top, area.left, area.top,
              unsigned(area.Width()), unsigned(area.Height()));
    image->data = nullptr;  // the pixels belong to the draw bitmap
    XDestroyImage(image);
    return;
  }
  // Any other visual: convert the rectangle pixel by pixel.
  XImage* image = XCreateImage(w->display, w->visual, unsigned(w->depth), ZPixmap, 0, nullptr,
                               unsigned(area.Width()), unsigned(area.Height()), 32, 0);
  if (!image) return;
  image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(area.Height())));
  if (!image->data) {
    XDestroyImage(image);
    return;
  }
  const int redShift = ShiftOfMask(redMask), greenShift = ShiftOfMask(greenMask),
            blueShift = ShiftOfMask(blueMask);
  auto scale = [](uint32_t channel, unsigned long mask, int shift) {
    const unsigned long max = mask >> shift;
    return ((channel * max + 127) / 255) << shift;
  };
  for (int y = 0; y < area.Height(); ++y) {
    const uint32_t* row = pixels + size_t(area.top + y) * size_t(rowSpan) + area.left;
    for (int x = 0; x < area.Width(); ++x) {
      const uint32_t p = row[x];
      XPutPixel(image, x, y,
                scale((p >> 16) & 0xFF, redMask, redShift) | scale((p >> 8) & 0xFF, greenMask, greenShift) |
                    scale(p & 0xFF, blueMask, blueShift));
    }
  }
  XPutImage(w->display, w->window, w->gc, image, 0, 0, area.left, area.top, unsigned(area.Width()),
            unsigned(area.Height()));
  XDestroyImage(image);  // frees the converted pixels
}

void X11WindowSystem::SetCapture(WindowHandle window) {
  if (EditorWindow* w = Find(window)) w->captured = true;
}

void X11WindowSystem::ReleaseCapture() {
  if (mWindow) mWindow->captured = false;
}

bool X11WindowSystem::HasCapture(WindowHandle window) {
  EditorWindow* w = Find(window);
  return w && w->captured;
}

void X11WindowSystem::TrackPointerLeave(WindowHandle window) {
  if (EditorWindow* w = Find(window)) w->trackLeave = true;
}

bool X11WindowSystem::IsAltDown() {
  return mWindow && (mWindow->lastXState & Mod1Mask) != 0;
}

void X11WindowSystem::GetCursorClientPos(WindowHandle window, int& x, int& y) {
  x = y = 0;
  EditorWindow* w = Find(window);
  if (!w || w->windowGone) return;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned mask = 0;
  XQueryPointer(w->display, w->window, &root, &child, &rootX, &rootY, &x, &y, &mask);
}

IBounds X11WindowSystem::GetWindowScreenRect(WindowHandle window) {
  EditorWindow* w = Find(window);
  if (!w || w->windowGone) return IBounds();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(w->display, w->window, &attributes)) return IBounds();
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(w->display, w->window, attributes.root, 0, 0, &x, &y, &child);
  return IBounds(x, y, x + attributes.width, y + attributes.height);
}

IBounds X11WindowSystem::GetWindowRectInParent(WindowHandle window, void* parent) {
  EditorWindow* w = Find(window);
  if (!w || w->windowGone || !parent) return IBounds();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(w->display, w->window, &attributes)) return IBounds();
  Window child = 0;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(w->display, w->window, Window(reinterpret_cast<uintptr_t>(parent)), 0, 0, &x, &y,
                             &child)) {
    return IBounds();
  }
  return IBounds(x, y, x + attributes.width, y + attributes.height);
}

void X11WindowSystem::GrowWindowAndFrames(WindowHandle window, int dW, int dH) {
  EditorWindow* w = Find(window);
  if (!w || w->windowGone) return;
  Window current = w->window;
  for (int level = 0; level < 3 && current; ++level) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(w->display, current, &root, &parent, &children, &count)) return;
    if (children) XFree(children);
    // A window whose parent is the root is a top-level window, managed by the host and its window manager.
    if (level > 0 && parent == root) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(w->display, current, &attributes)) return;
    XResizeWindow(w->display, current, unsigned(std::max(1, attributes.width + dW)),
                  unsigned(std::max(1, attributes.height + dH)));
    if (parent == root) return;
    current = parent;
  }
}

void X11WindowSystem::ShowMessage(WindowHandle, const char* text, const char* title) {
  std::fprintf(stderr, "%s: %s\n", title ? title : "IPlugin", text ? text : "");
}

bool X11WindowSystem::OpenUrl(const char* url) {
  if (!url || !*url) return false;
  // Two forks so the opener is not left as our child (no zombie, no wait); the children only exec or exit.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (fork() == 0) {
      execlp("xdg-open", "xdg-open", url, static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string X11WindowSystem::HostExecutableFileName() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, size_t(n));
}

std::string X11WindowSystem::ModuleFileName(void* moduleInstance) {
  Dl_info info{};
  const void* address = moduleInstance ? moduleInstance : reinterpret_cast<void*>(&EditorErrorHandler);
  if (!dladdr(address, &info) || !info.dli_fname) return std::string();
  return info.dli_fname;
}
