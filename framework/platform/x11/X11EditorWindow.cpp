#include "framework/platform/x11/X11EditorWindow.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>

#include "framework/graphics/IGraphics.h"
#include "framework/platform/x11/X11Events.h"
#include "framework/platform/x11/X11PopupMenu.h"
#include "framework/plugin/IPluginBase.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- X errors on the editors' connections ----
// Xlib's default error handler ends the process. A host may destroy its window before closing the editor,
// after which requests on our window fail: errors on the editors' connections are ignored, errors on any
// other connection go to the handler that was installed before ours.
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
    // Installed once and never removed: the host may have installed its own handler after ours.
    gPreviousErrorHandler = XSetErrorHandler(EditorErrorHandler);
    gErrorHandlerInstalled = true;
  }
}

void RemoveEditorDisplay(Display* display) {
  std::lock_guard<std::mutex> guard(gErrorMutex);
  gEditorDisplays.erase(display);
}

// While the instance lock is busy the thread retries at this interval, watching for a stop.
constexpr int kLockRetryMs = 1;

IBounds Union(const IBounds& a, const IBounds& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return IBounds(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

}  // namespace

std::unique_ptr<X11EditorWindow> X11EditorWindow::Create(Window parent, const IBounds& rect,
                                                         IWindowEvents* events) {
  if (!parent || !events) return nullptr;
  std::unique_ptr<X11EditorWindow> w(new X11EditorWindow);
  // The connection is used by the host's thread and the window's: Xlib must lock it (the default from
  // libX11 1.8 on; earlier versions need asking, which leaves connections opened before unchanged).
  static const bool threadsReady = XInitThreads() != 0;
  if (!threadsReady) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  AddEditorDisplay(display);
  w->mTarget.display = display;
  w->mParent = parent;
  w->mEvents = events;
  if (IGraphics* graphics = dynamic_cast<IGraphics*>(events)) {
    if (graphics->Plugin()) w->mInstanceLock = &graphics->Plugin()->Lock();
  }
  XWindowAttributes parentAttributes;
  if (!XGetWindowAttributes(display, parent, &parentAttributes) ||
      pipe2(w->mWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    return nullptr;  // the destructor closes the connection
  }
  XSetWindowAttributes attributes;
  attributes.background_pixmap = None;  // no erase: every exposed pixel is painted from the draw bitmap
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          LeaveWindowMask | KeyPressMask | StructureNotifyMask;
  const Window window =
      XCreateWindow(display, parent, rect.left, rect.top, unsigned(std::max(1, rect.Width())),
                    unsigned(std::max(1, rect.Height())), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
  XWindowAttributes own;
  if (!window || !XGetWindowAttributes(display, window, &own)) return nullptr;
  w->mTarget.window = window;
  w->mTarget.visual = own.visual;
  w->mTarget.depth = own.depth;
  w->mTarget.gc = XCreateGC(display, window, 0, nullptr);
  XStoreName(display, window, "IPlugin");
  return w;
}

X11EditorWindow::~X11EditorWindow() {
  if (mThread.joinable()) StopAndJoin();
  Display* display = mTarget.display;
  if (display) {
    mEntry.reset();
    if (mTarget.gc) XFreeGC(display, mTarget.gc);
    if (mTarget.window && !mWindowGone) XDestroyWindow(display, mTarget.window);
    XSync(display, True);
    RemoveEditorDisplay(display);
    XCloseDisplay(display);
  }
  for (int fd : mWakePipe) {
    if (fd >= 0) close(fd);
  }
}

void X11EditorWindow::Start() {
  IWindowMessage create;
  create.kind = IWindowMessage::kCreate;
  mEvents->OnWindowMessage(Handle(), create);
  XMapWindow(mTarget.display, mTarget.window);
  XFlush(mTarget.display);
  mThread = std::thread([this] {
    pthread_setname_np(pthread_self(), "qm-editor");  // tells it apart in profilers and the idle benchmark
    Run();
  });
  mThreadId = mThread.get_id();
}

void X11EditorWindow::StopAndJoin() {
  mStop.store(true);
  Wake();
  if (mThread.joinable()) mThread.join();
}

void X11EditorWindow::RequestStop() {
  mStop.store(true);
  Wake();
  if (mTarget.window && !mWindowGone) XUnmapWindow(mTarget.display, mTarget.window);
}

void X11EditorWindow::Wake() {
  if (mWakePipe[1] < 0) return;
  const char byte = 1;
  const ssize_t written = write(mWakePipe[1], &byte, 1);
  (void)written;  // a full pipe wakes the thread as well
}

void X11EditorWindow::DrainWake() {
  char buffer[64];
  while (read(mWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool X11EditorWindow::AcquireLock() {
  while (!mStop.load()) {
    if (Lock().TryLock()) {
      if (!mStop.load()) return true;
      Lock().Unlock();
      return false;
    }
    pollfd wake{mWakePipe[0], POLLIN, 0};
    if (poll(&wake, 1, kLockRetryMs) > 0) DrainWake();  // a stop, or a timer change: look again
  }
  return false;
}

void X11EditorWindow::Send(const IWindowMessage& message) {
  if (!mStop.load() && !mWindowGone) mEvents->OnWindowMessage(Handle(), message);
}

void X11EditorWindow::Run() {
  Display* display = mTarget.display;
  const int xfd = ConnectionNumber(display);
  std::vector<XEvent> batch;
  Clock::time_point nextTick = Clock::now() + std::chrono::milliseconds(std::max(1, mTimerPeriodMs.load()));
  while (!mStop.load()) {
    const int period = mTimerPeriodMs.load();
    int timeoutMs = 100;
    if (period > 0) {
      // Rounded up: a timeout rounded down to 0 would spin through the last millisecond before each tick.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now()).count();
      timeoutMs = int(std::max<long long>(0, std::min<long long>(wait, period)));
    }
    XFlush(display);  // no system call when there is nothing to send
    bool readable = XEventsQueued(display, QueuedAlready) > 0;
    if (!readable) {
      pollfd fds[2] = {{xfd, POLLIN, 0}, {mWakePipe[0], POLLIN, 0}};
      poll(fds, 2, timeoutMs);
      if (fds[1].revents & POLLIN) DrainWake();
      readable = (fds[0].revents & POLLIN) != 0;
    }
    if (mStop.load()) break;
    // Reads the connection only when the server sent something: each read attempt is a system call.
    if (readable && XEventsQueued(display, QueuedAfterReading) > 0) {
      while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        batch.push_back(event);
      }
    }
    bool tick = false;
    if (period > 0 && Clock::now() >= nextTick) {
      tick = true;
      nextTick += std::chrono::milliseconds(period);
      // After a stall (a menu, a busy lock) tick once and go on from now rather than catch up.
      if (nextTick < Clock::now()) nextTick = Clock::now() + std::chrono::milliseconds(period);
    }
    if (batch.empty() && !tick) continue;
    if (!AcquireLock()) break;
    try {
      for (size_t i = 0; i < batch.size() && !mStop.load(); ++i) {
        Dispatch(batch[i]);
        // Events read during a modal loop come next, in order.
        if (!mDeferred.empty()) {
          batch.insert(batch.begin() + long(i) + 1, mDeferred.begin(), mDeferred.end());
          mDeferred.clear();
        }
      }
    } catch (const StoppedDuringModalLoop&) {
      return;  // the lock was let go for the modal loop and not taken back
    }
    batch.clear();
    if (tick) {
      IWindowMessage message;
      message.kind = IWindowMessage::kTimer;
      message.timerId = mTimerId.load();
      Send(message);
    }
    if (!mStop.load()) Paint();
    if (!mWindowGone && !mStop.load()) XFlush(display);
    Lock().Unlock();
  }
}

void X11EditorWindow::Dispatch(const XEvent& event) {
  if (mEntry && event.xany.window == mEntry->Id()) {
    X11TextEntry* entry = mEntry.get();
    entry->Handle(event, [this, entry](const IEntryMessage& message) {
      return !mStop.load() && mEvents->OnEntryMessage(entry, message);
    });
    return;
  }
  if (event.xany.window != mTarget.window) return;
  switch (event.type) {
    case Expose:
      Invalidate(IBounds(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                         event.xexpose.y + event.xexpose.height));
      return;
    case DestroyNotify:
      mWindowGone = true;
      mEntry.reset();
      return;
    case ButtonPress:
    case ButtonRelease:
      mLastXState = event.xbutton.state;
      break;
    case MotionNotify:
      mLastXState = event.xmotion.state;
      break;
    case KeyPress:
      mLastXState = event.xkey.state;
      break;
    default:
      break;
  }
  XKeyEvent key = event.xkey;
  const KeySym sym = event.type == KeyPress ? XLookupKeysym(&key, 0) : NoSymbol;
  IWindowMessage m;
  if (!TranslateX11Event(event, sym, mClicks, m)) return;
  if (m.kind == IWindowMessage::kMouseLeave) {
    if (!mTrackLeave) return;  // once per request
    mTrackLeave = false;
  }
  if (event.type == ButtonPress) {
    mHandlingPress = true;
    mPressButton = event.xbutton.button;
    Send(m);
    mHandlingPress = false;
    return;
  }
  Send(m);
}

void X11EditorWindow::SetTimer(int timerId, int periodMs) {
  mTimerId.store(timerId);
  mTimerPeriodMs.store(std::max(1, periodMs));
  Wake();
}

void X11EditorWindow::Invalidate(const IBounds& r) {
  mInvalid = Union(mInvalid, r);
}

void X11EditorWindow::Paint() {
  if (mInvalid.Empty() || mWindowGone) return;
  IWindowMessage message;
  message.kind = IWindowMessage::kPaint;
  Send(message);
  mInvalid = IBounds();
}

void X11EditorWindow::Present(const uint32_t* pixels, int rowSpan, int width, int height, const IBounds& r) {
  mInvalid = IBounds();
  if (!mWindowGone) PutPixels(mTarget, pixels, rowSpan, width, height, r);
}

WindowHandle X11EditorWindow::CreateEntry(const ITextEntrySpec& spec) {
  if (mWindowGone) return nullptr;
  mEntry.reset(new X11TextEntry(mTarget.display, mTarget.window, mTarget.visual, mTarget.depth, spec));
  if (!mEntry->Ok()) mEntry.reset();
  XFlush(mTarget.display);
  return mEntry.get();
}

X11TextEntry* X11EditorWindow::Entry(WindowHandle entry) const {
  return (entry && entry == mEntry.get()) ? mEntry.get() : nullptr;
}

void X11EditorWindow::DestroyEntry(WindowHandle entry) {
  if (!Entry(entry)) return;
  mEntry.reset();
  XFlush(mTarget.display);
}

int X11EditorWindow::PopupMenu(const std::vector<IPopupMenuItem>& items) {
  if (mWindowGone) return 0;
  Display* display = mTarget.display;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(display, mTarget.window, &root, &child, &rootX, &rootY, &x, &y, &mask);
  X11MenuContext context;
  context.display = display;
  context.visual = mTarget.visual;
  context.depth = mTarget.depth;
  context.wakeFd = mWakePipe[0];
  context.stop = &mStop;
  context.otherEvents = &mDeferred;
  const bool onThread = OnOwnThread();
  // Let the host and the audio thread go on while the user chooses. Only this thread's own hold is let go:
  // menus open from a message, inside the one lock taken by Run.
  if (onThread) Lock().Unlock();
  const int chosen = RunX11PopupMenu(context, items, rootX, rootY, mHandlingPress);
  if (mHandlingPress) ReleaseAfterMenu();
  // Back under the lock for the rest of the message. When a stop was asked for meanwhile, the thread asking
  // may hold the lock and wait for us, and the editor may be going away: the rest of the message is
  // abandoned, unwinding to Run (the frames in between hold no lock of their own but by guards).
  if (onThread && !AcquireLock()) throw StoppedDuringModalLoop();
  return mStop.load() ? 0 : chosen;
}

void X11EditorWindow::ReleaseAfterMenu() {
  // The menu grabbed the pointer while the button that opened it was down, so its release went to the menu.
  // The editor still gets one, to end what the press began (the control's gesture, the host's edit).
  for (const XEvent& e : mDeferred) {
    if (e.type == ButtonRelease && e.xbutton.window == mTarget.window && e.xbutton.button == mPressButton)
      return;
  }
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(mTarget.display, mTarget.window, &root, &child, &rootX, &rootY, &x, &y, &mask);
  XEvent release{};
  XButtonEvent& b = release.xbutton;
  b.type = ButtonRelease;
  b.display = mTarget.display;
  b.window = mTarget.window;
  b.root = root;
  b.x = x;
  b.y = y;
  b.x_root = rootX;
  b.y_root = rootY;
  b.button = mPressButton;
  b.state =
      (mask & ~unsigned(Button1Mask | Button3Mask)) | (mPressButton == Button3 ? Button3Mask : Button1Mask);
  b.same_screen = True;
  mDeferred.push_back(release);
}
