// The host's editor window on X11 (Xlib): a top-level window on a connection of its own; the plug-in makes
// its editor a child of it. Clicks are synthetic button events sent to the window under the point, and
// screenshots read the window's pixels back from the server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tools/vsthost/EditorWindow.h"
#include "tools/vsthost/HostError.h"

namespace vsthost {
namespace {

using Clock = std::chrono::steady_clock;

// Errors from requests on windows that went away are reported by the calls that check them; the default
// handler would end the process.
int gXErrors = 0;
// Returns 0 so the process continues. Screenshot compares the count before and after its request
// to find errors.
int CountXError(Display*, XErrorEvent*) {
  ++gXErrors;
  return 0;
}

// Counts the zero bits below the lowest set bit. For example, 0xFF00 gives 8; a zero mask gives 0.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

/// Maps a channel of a pixel value to 0..255.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int shift = ShiftOf(mask);
  const unsigned long max = mask >> shift;
  return uint32_t((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

class X11HostEditorWindow : public EditorWindow {
 public:
  X11HostEditorWindow(int width, int height, const std::string& title) : mWidth(width), mHeight(height) {
    // Uses a connection of its own, separate from any the plug-in opens.
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay) throw HostError("cannot open the X display (is DISPLAY set?)");
    // The handler is process-wide, so errors on any connection are counted rather than ending the
    // process.
    XSetErrorHandler(CountXError);
    const int screen = DefaultScreen(mDisplay);
    mWindow =
        XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, unsigned(width), unsigned(height),
                            0, BlackPixel(mDisplay, screen), BlackPixel(mDisplay, screen));
    XStoreName(mDisplay, mWindow, title.c_str());
    SetFixedSize(width, height);
    // With WM_DELETE_WINDOW registered, the close button arrives as a ClientMessage that PumpFor
    // handles, instead of the window manager dropping the connection.
    mWmDelete = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(mDisplay, mWindow, &mWmDelete, 1);
    // StructureNotifyMask delivers the MapNotify waited for below and the DestroyNotify that
    // PumpFor checks.
    XSelectInput(mDisplay, mWindow, StructureNotifyMask);
    XMapWindow(mDisplay, mWindow);
    // Wait until it is on screen, so the editor opens into a visible window.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    bool mapped = false;
    while (!mapped && Clock::now() < deadline) {
      XEvent event;
      if (XCheckTypedWindowEvent(mDisplay, mWindow, MapNotify, &event)) {
        mapped = true;
      } else {
        // Flushes so the map request actually reaches the server before waiting up to 20 ms on the
        // connection.
        XFlush(mDisplay);
        pollfd fd{ConnectionNumber(mDisplay), POLLIN, 0};
        poll(&fd, 1, 20);
      }
    }
    // The destructor does not run when the constructor throws, so the window and connection are
    // freed here.
    if (!mapped) {
      XDestroyWindow(mDisplay, mWindow);
      XCloseDisplay(mDisplay);
      throw HostError("the editor window did not appear on the X display");
    }
  }

  ~X11HostEditorWindow() override {
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }

  // A Window is an integer id; it travels to effEditOpen as a pointer-sized value.
  void* NativeHandle() const override { return reinterpret_cast<void*>(uintptr_t(mWindow)); }

  void PumpFor(int ms, const std::function<void()>& idle) override {
    // A negative ms is treated as 0, which still gives one drain of pending events.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, ms));
    Clock::time_point nextIdle = Clock::now();
    while (!mClosed) {
      while (XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        // Either the close button or the window being destroyed ends pumping, including all later
        // PumpFor calls.
        if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == mWmDelete) mClosed = true;
        if (event.type == DestroyNotify && event.xdestroywindow.window == mWindow) mClosed = true;
      }
      const Clock::time_point now = Clock::now();
      // The check comes after the drain, so events that arrived by the deadline are still handled.
      if (mClosed || now >= deadline) return;
      if (idle && now >= nextIdle) {
        idle();
        nextIdle = now + std::chrono::milliseconds(kIdlePeriodMs);
      }
      const Clock::time_point wake = idle ? std::min(deadline, nextIdle) : deadline;
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
      pollfd fd{ConnectionNumber(mDisplay), POLLIN, 0};
      // The wait is clamped to between 1 and 1000 ms; the 1 ms floor keeps a wait already due from
      // spinning.
      poll(&fd, 1, int(std::max<long long>(1, std::min<long long>(wait, 1000))));
    }
  }

  void Resize(int width, int height) override {
    SetFixedSize(width, height);
    // The fixed-size hints change first, so the window manager accepts the new size.
    XResizeWindow(mDisplay, mWindow, unsigned(width), unsigned(height));
    // Syncs so the server has applied the new size before the editor draws into it.
    XSync(mDisplay, False);
    mWidth = width;
    mHeight = height;
  }

  // A fixed size: the editor decides it.
  void SetFixedSize(int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(mDisplay, mWindow, hints);
    XFree(hints);
  }

  void Click(int x, int y) override {
    // The innermost window under the point gets the press and the release, in its own coordinates.
    Window target = mWindow;
    int localX = x, localY = y;
    for (;;) {
      Window child = None;
      int cx = 0, cy = 0;
      // Translating from mWindow into target gives the point in target's coordinates and the child
      // of target under it. The descent stops when there is no child or the translation fails.
      if (!XTranslateCoordinates(mDisplay, mWindow, target, x, y, &cx, &cy, &child)) break;
      localX = cx;
      localY = cy;
      if (child == None) break;
      target = child;
    }
    Window root = DefaultRootWindow(mDisplay), unused = None;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(mDisplay, mWindow, root, x, y, &rootX, &rootY, &unused);
    // Server-like millisecond timestamps: double-clicks are told apart by them.
    const Time now =
        Time(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    XEvent event{};
    XButtonEvent& b = event.xbutton;
    b.type = ButtonPress;
    b.display = mDisplay;
    b.window = target;
    b.root = root;
    b.subwindow = None;
    b.time = now;
    b.x = localX;
    b.y = localY;
    b.x_root = rootX;
    b.y_root = rootY;
    b.state = 0;
    b.button = Button1;
    b.same_screen = True;
    // With propagate False, the event goes to the clients that selected button presses on target
    // itself.
    XSendEvent(mDisplay, target, False, ButtonPressMask, &event);
    b.type = ButtonRelease;
    // The release reports button 1 as held, as it is until the release.
    b.state = Button1Mask;
    XSendEvent(mDisplay, target, False, ButtonReleaseMask, &event);
    XFlush(mDisplay);
  }

  void Screenshot(const std::string& path) override {
    // Syncs before taking the error count, so earlier requests' errors are not blamed on
    // XGetImage. The second sync collects its own error.
    XSync(mDisplay, False);
    const int errorsBefore = gXErrors;
    XImage* image =
        XGetImage(mDisplay, mWindow, 0, 0, unsigned(mWidth), unsigned(mHeight), AllPlanes, ZPixmap);
    XSync(mDisplay, False);
    if (!image || gXErrors != errorsBefore) {
      if (image) XDestroyImage(image);
      throw HostError("cannot read the editor window's pixels for '" + path + "'");
    }
    std::vector<uint32_t> pixels(size_t(mWidth) * size_t(mHeight));
    for (int y = 0; y < mHeight; ++y) {
      for (int x = 0; x < mWidth; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        // Packs each pixel as 0xFFRRGGBB with every channel scaled to 8 bits, whatever the
        // visual's masks are.
        pixels[size_t(y) * size_t(mWidth) + size_t(x)] = 0xFF000000u | Channel(p, image->red_mask) << 16 |
                                                         Channel(p, image->green_mask) << 8 |
                                                         Channel(p, image->blue_mask);
      }
    }
    XDestroyImage(image);
    // The buffer is tightly packed, so the row span equals the width.
    WriteScreenshotPng(path, pixels.data(), mWidth, mHeight, mWidth);
  }

 private:
  Display* mDisplay = nullptr;
  Window mWindow = 0;
  Atom mWmDelete = 0;
  bool mClosed = false;
  int mWidth, mHeight;
};

}  // namespace

std::unique_ptr<EditorWindow> EditorWindow::Create(int width, int height, const std::string& title) {
  if (width <= 0 || height <= 0) throw HostError("the editor reports no size");
  return std::unique_ptr<EditorWindow>(new X11HostEditorWindow(width, height, title));
}

}  // namespace vsthost
