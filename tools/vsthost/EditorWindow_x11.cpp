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
int CountXError(Display*, XErrorEvent*) {
  ++gXErrors;
  return 0;
}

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

class X11EditorWindow : public EditorWindow {
 public:
  X11EditorWindow(int width, int height, const std::string& title) : width_(width), height_(height) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) throw HostError("cannot open the X display (is DISPLAY set?)");
    XSetErrorHandler(CountXError);
    const int screen = DefaultScreen(display_);
    window_ =
        XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, unsigned(width), unsigned(height),
                            0, BlackPixel(display_, screen), BlackPixel(display_, screen));
    XStoreName(display_, window_, title.c_str());
    SetFixedSize(width, height);
    wmDelete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &wmDelete_, 1);
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    // Wait until it is on screen, so the editor opens into a visible window.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    bool mapped = false;
    while (!mapped && Clock::now() < deadline) {
      XEvent event;
      if (XCheckTypedWindowEvent(display_, window_, MapNotify, &event)) {
        mapped = true;
      } else {
        XFlush(display_);
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, 20);
      }
    }
    if (!mapped) {
      XDestroyWindow(display_, window_);
      XCloseDisplay(display_);
      throw HostError("the editor window did not appear on the X display");
    }
  }

  ~X11EditorWindow() override {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  void* NativeHandle() const override { return reinterpret_cast<void*>(uintptr_t(window_)); }

  void PumpFor(int ms, const std::function<void()>& idle) override {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, ms));
    Clock::time_point nextIdle = Clock::now();
    while (!closed_) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == wmDelete_) closed_ = true;
        if (event.type == DestroyNotify && event.xdestroywindow.window == window_) closed_ = true;
      }
      const Clock::time_point now = Clock::now();
      if (closed_ || now >= deadline) return;
      if (idle && now >= nextIdle) {
        idle();
        nextIdle = now + std::chrono::milliseconds(kIdlePeriodMs);
      }
      const Clock::time_point wake = idle ? std::min(deadline, nextIdle) : deadline;
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, int(std::max<long long>(1, std::min<long long>(wait, 1000))));
    }
  }

  void Resize(int width, int height) override {
    SetFixedSize(width, height);
    XResizeWindow(display_, window_, unsigned(width), unsigned(height));
    XSync(display_, False);
    width_ = width;
    height_ = height;
  }

  // A fixed size: the editor decides it.
  void SetFixedSize(int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);
  }

  void Click(int x, int y) override {
    // The innermost window under the point gets the press and the release, in its own coordinates.
    Window target = window_;
    int localX = x, localY = y;
    for (;;) {
      Window child = None;
      int cx = 0, cy = 0;
      if (!XTranslateCoordinates(display_, window_, target, x, y, &cx, &cy, &child)) break;
      localX = cx;
      localY = cy;
      if (child == None) break;
      target = child;
    }
    Window root = DefaultRootWindow(display_), unused = None;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display_, window_, root, x, y, &rootX, &rootY, &unused);
    // Server-like millisecond timestamps: double-clicks are told apart by them.
    const Time now =
        Time(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    XEvent event{};
    XButtonEvent& b = event.xbutton;
    b.type = ButtonPress;
    b.display = display_;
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
    XSendEvent(display_, target, False, ButtonPressMask, &event);
    b.type = ButtonRelease;
    b.state = Button1Mask;
    XSendEvent(display_, target, False, ButtonReleaseMask, &event);
    XFlush(display_);
  }

  void Screenshot(const std::string& path) override {
    XSync(display_, False);
    const int errorsBefore = gXErrors;
    XImage* image =
        XGetImage(display_, window_, 0, 0, unsigned(width_), unsigned(height_), AllPlanes, ZPixmap);
    XSync(display_, False);
    if (!image || gXErrors != errorsBefore) {
      if (image) XDestroyImage(image);
      throw HostError("cannot read the editor window's pixels for '" + path + "'");
    }
    std::vector<uint32_t> pixels(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        pixels[size_t(y) * size_t(width_) + size_t(x)] = 0xFF000000u | Channel(p, image->red_mask) << 16 |
                                                         Channel(p, image->green_mask) << 8 |
                                                         Channel(p, image->blue_mask);
      }
    }
    XDestroyImage(image);
    WriteScreenshotPng(path, pixels.data(), width_, height_, width_);
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom wmDelete_ = 0;
  bool closed_ = false;
  int width_, height_;
};

}  // namespace

std::unique_ptr<EditorWindow> EditorWindow::Create(int width, int height, const std::string& title) {
  if (width <= 0 || height <= 0) throw HostError("the editor reports no size");
  return std::unique_ptr<EditorWindow>(new X11EditorWindow(width, height, title));
}

}  // namespace vsthost
