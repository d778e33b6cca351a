// The LV2 UI module in a host's X11 window (on the private X server xvfb-run gives the test): it embeds the
// editor in the parent window, a click on a switch reaches the plug-in as a port write inside a touch
// gesture, port values from the host are shown without being echoed back, and the meter ports move the
// panel's meters.
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "effect/Quillmarrow2.h"
#include "effect/editor/Quillmarrow2Editor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/lv2/Lv2Effect.h"
#include "tests/lv2/Lv2TestHost.h"

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
const Lv2PortLayout kLayout{kNumParams};

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

/// What the UI asks of the host: port writes and touch gestures, in order.
struct HostLog {
  struct Call {
    enum Kind { kWrite, kTouchOn, kTouchOff } kind;
    uint32_t port;
    float value;
  };
  std::vector<Call> calls;
  static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                    const void* buffer) {
    if (format != 0 || size != sizeof(float)) return;
    static_cast<HostLog*>(controller)
        ->calls.push_back({Call::kWrite, port, *static_cast<const float*>(buffer)});
  }
  static void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    static_cast<HostLog*>(handle)->calls.push_back({grabbed ? Call::kTouchOn : Call::kTouchOff, port, 0.0f});
  }
};

/// The host's plug-in window and the UI embedded in it.
class Lv2UiHost {
 public:
  Lv2UiHost() : mModule(QM_LV2_UI) {
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay) return;
    mParent = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 400, 300, 0, 0, 0);
    XSelectInput(mDisplay, mParent, StructureNotifyMask);
    XMapWindow(mDisplay, mParent);
    XEvent event;
    do XWindowEvent(mDisplay, mParent, StructureNotifyMask, &event);
    while (event.type != MapNotify);

    auto entry = mModule.Find<const LV2UI_Descriptor* (*)(uint32_t)>("lv2ui_descriptor");
    if (!entry || !(mDescriptor = entry(0))) return;
    LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(uintptr_t(mParent))};
    LV2_Feature resizeFeature{LV2_UI__resize, &mResize};
    LV2_Feature touchFeature{LV2_UI__touch, &mTouch};
    const LV2_Feature* features[] = {&parentFeature, &resizeFeature, &touchFeature, nullptr};
    mHandle = mDescriptor->instantiate(mDescriptor, "urn:orvantil:quillmarrow2", QM_LV2_BUNDLE,
                                       HostLog::Write, &log, &mWidget, features);
    if (!mHandle) return;
    mIdle = static_cast<const LV2UI_Idle_Interface*>(mDescriptor->extension_data(LV2_UI__idleInterface));
    // A host sends every control port's value when the UI opens.
    Quillmarrow2 defaults(nullptr);
    for (int i = 0; i < kNumParams; ++i) Send(i, static_cast<float>(defaults.GetParam(i)->Value()));
  }
  ~Lv2UiHost() {
    if (mHandle) mDescriptor->cleanup(mHandle);
    if (mDisplay) {
      XDestroyWindow(mDisplay, mParent);
      XCloseDisplay(mDisplay);
    }
  }
  bool Ok() const { return mHandle && mIdle; }
  Window Widget() const { return Window(reinterpret_cast<uintptr_t>(mWidget)); }
  std::vector<Window> Children() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(mDisplay, mParent, &root, &parent, &children, &count))
      found.assign(children, children + count);
    if (children) XFree(children);
    return found;
  }
  void Send(int port, float value) { mDescriptor->port_event(mHandle, port, sizeof value, 0, &value); }
  /// Idle calls, as a host makes them, until condition holds (false after timeoutMs).
  bool IdleUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
      EXPECT_EQ(mIdle->idle(mHandle), 0);
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < deadline);
    return false;
  }
  void Click(int x, int y) { Click(Widget(), x, y, Button1); }
  /// A press and release of button at (x, y) of target, a pause between them.
  void Click(Window target, int x, int y, unsigned button) {
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent event{};
      XButtonEvent& b = event.xbutton;
      b.type = type;
      b.window = target;
      b.x = b.x_root = x;
      b.y = b.y_root = y;
      b.button = button;
      b.state = type == ButtonRelease ? (button == Button1 ? Button1Mask : Button3Mask) : 0;
      b.same_screen = True;
      XSendEvent(mDisplay, target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
      XFlush(mDisplay);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  /// The editor's pop-up menu (a visible override-redirect window of the root) and its size, if one is open.
  bool FindMenu(Window& menu, int& width, int& height) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(mDisplay, children[i], &a) && a.override_redirect &&
            a.map_state == IsViewable) {
          menu = children[i];
          width = a.width;
          height = a.height;
          found = true;
        }
      }
    }
    if (children) XFree(children);
    return found;
  }
  /// The pixels of a rectangle of the host window as 0x00RRGGBB.
  std::vector<uint32_t> Capture(const IBounds& r) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(mDisplay, mParent, r.left, r.top, r.Width(), r.Height(), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < r.Height(); ++y) {
      for (int x = 0; x < r.Width(); ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
  }

  HostLog log;
  std::pair<int, int> size{0, 0};

 private:
  Lv2Module mModule;
  Display* mDisplay = nullptr;
  Window mParent = 0;
  const LV2UI_Descriptor* mDescriptor = nullptr;
  LV2UI_Handle mHandle = nullptr;
  LV2UI_Widget mWidget = nullptr;
  const LV2UI_Idle_Interface* mIdle = nullptr;
  LV2UI_Touch mTouch{&log, HostLog::Touch};
  LV2UI_Resize mResize{this, [](LV2UI_Feature_Handle handle, int width, int height) {
                         static_cast<Lv2UiHost*>(handle)->size = {width, height};
                         return 0;
                       }};
};

/// Where the panel puts a control (the layout of the effect's own editor).
IBounds ControlRect(int controlIdx) {
  Quillmarrow2 layout(nullptr);
  return layout.GetGUI()->GetControl(controlIdx)->GetRect();
}

class Lv2Ui : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X server (run under xvfb-run)";
    XSetErrorHandler(IgnoreXError);
    host.reset(new Lv2UiHost);
    ASSERT_TRUE(host->Ok()) << dlerror();
  }
  std::unique_ptr<Lv2UiHost> host;
};

TEST_F(Lv2Ui, EmbedsTheEditorInTheParentWindowAtItsSize) {
  const std::vector<Window> children = host->Children();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(host->Widget(), children[0]);
  EXPECT_EQ(host->size, std::make_pair(400, 300));
  // Opening with every port at its value writes nothing back.
  EXPECT_FALSE(host->IdleUntil([&] { return !host->log.calls.empty(); }, 300));
}

TEST_F(Lv2Ui, AClickOnASwitchReachesThePluginThroughItsPortInsideATouch) {
  const IBounds limit = ControlRect(kLimitSwitchControl);
  host->IdleUntil([] { return false; }, 200);  // the editor's first paint
  host->Click((limit.left + limit.right) / 2, (limit.top + limit.bottom) / 2);
  ASSERT_TRUE(host->IdleUntil([&] {
    for (const HostLog::Call& c : host->log.calls)
      if (c.kind == HostLog::Call::kTouchOff) return true;
    return false;
  })) << "no complete gesture from the click";
  const std::vector<HostLog::Call>& calls = host->log.calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, HostLog::Call::kTouchOn);
  EXPECT_EQ(calls[0].port, uint32_t(kLimit));
  EXPECT_EQ(calls[1].kind, HostLog::Call::kWrite);
  EXPECT_EQ(calls[1].port, uint32_t(kLimit));
  EXPECT_EQ(calls[1].value, 0.0f);  // "Limit" starts on
  EXPECT_EQ(calls[2].kind, HostLog::Call::kTouchOff);

  // The host's own change comes back as a port event: shown, not echoed.
  host->log.calls.clear();
  host->Send(kLimit, 1.0f);
  host->Send(kType, 3.0f);
  EXPECT_FALSE(host->IdleUntil([&] { return !host->log.calls.empty(); }, 300));
}

TEST_F(Lv2Ui, AZoomChosenInTheEditorsMenuAsksTheHostForTheNewSize) {
  host->IdleUntil([] { return false; }, 200);
  // A right-click on the background opens the zoom menu; items is its number of items.
  const auto choose = [&](int x, int y, int item, int items) {
    host->Click(host->Widget(), x, y, Button3);
    Window menu = 0;
    int width = 0, height = 0;
    if (!host->IdleUntil([&] { return host->FindMenu(menu, width, height); })) return false;
    host->Click(menu, width / 2, height * (2 * item + 1) / (2 * items), Button1);
    return true;
  };
  ASSERT_TRUE(choose(205, 150, 1, 3)) << "no menu";  // "Zoom 150 %"
  EXPECT_TRUE(host->IdleUntil([&] { return host->size == std::make_pair(600, 450); }))
      << host->size.first << " x " << host->size.second;
  // Back to 100 % (the choice holds for the process): the host hears of that too.
  ASSERT_TRUE(choose(307, 225, 0, 3)) << "no menu at 150 %";
  EXPECT_TRUE(host->IdleUntil([&] { return host->size == std::make_pair(400, 300); }))
      << host->size.first << " x " << host->size.second;
  // Nothing was edited: no port written, no gesture (the menu's release ends no edit).
  EXPECT_TRUE(host->log.calls.empty());
}

TEST_F(Lv2Ui, MeterPortsMoveThePanelsMeters) {
  const IBounds meter = ControlRect(kLeftMeterControl);
  host->IdleUntil([] { return false; }, 200);
  const std::vector<uint32_t> quiet = host->Capture(meter);
  host->Send(kLayout.Meter(0), 1.0f);
  EXPECT_TRUE(host->IdleUntil([&] { return host->Capture(meter) != quiet; }))
      << "the left meter did not move";
  EXPECT_TRUE(host->log.calls.empty());
}

}  // namespace
