// The real X11 editor window: the built plug-in is loaded by its entry point and opens its editor inside a
// host window on a private Xvfb server, as a Linux DAW would. No effEditIdle is ever sent: the editor must
// draw and react on its own. Screens are compared pixel for pixel with the editor's headless rendering.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "effect/Quillmarrow2Params.h"
#include "framework/graphics/IControl.h"
#include "framework/vst2/VstAbi.h"
#include "tests/effect/EditorPanelFixture.h"
#include "tests/graphics/PngFiles.h"

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 400, kHeight = 300;

// ---- A private X server for the whole test program ----

std::string gDisplayName;
pid_t gXvfb = -1;

/// Starts Xvfb on a display number it picks itself (-displayfd); leaves gDisplayName empty when it cannot.
class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const int devNull = open("/dev/null", O_WRONLY);
      if (devNull >= 0) {
        dup2(devNull, 1);
        dup2(devNull, 2);
      }
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      return;
    }
    gXvfb = pid;
    // The server writes its display number once it accepts connections.
    std::string number;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[32];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;  // exited: Xvfb missing or failed
      number.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      TearDown();
      return;
    }
    gDisplayName = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", gDisplayName.c_str(), 1);
  }
  void TearDown() override {
    if (gXvfb > 0) {
      kill(gXvfb, SIGTERM);
      waitpid(gXvfb, nullptr, 0);
    }
    gXvfb = -1;
  }
};

const ::testing::Environment* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// Requests on windows that have gone (a test destroys its window under the editor) must not end the test.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int ThreadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

// ---- The host side: callback, plug-in, window ----

struct Gesture {
  VstInt32 opcode;
  VstInt32 index;
  float value;
};

/// What the plug-in reports about edits; written from the editor's thread.
struct GestureLog {
  std::mutex mutex;
  std::vector<Gesture> calls;
  std::vector<Gesture> Take() {
    std::lock_guard<std::mutex> guard(mutex);
    return calls;
  }
};
GestureLog gLog;

VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) {
    std::lock_guard<std::mutex> guard(gLog.mutex);
    gLog.calls.push_back({opcode, index, opt});
  }
  return opcode == audioMasterVersion ? 2400 : 0;
}

/// The built plug-in, started as a host starts it.
class Plugin {
 public:
  Plugin() {
    mLibrary = dlopen(QM_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!mLibrary) return;
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(mLibrary, "VSTPluginMain"));
    mEffect = entry ? entry(HostCallback) : nullptr;
    if (!mEffect) return;
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(effSetBlockSize, 0, 512);
    Dispatch(effMainsChanged, 0, 1);
  }
  ~Plugin() {
    if (mEffect) {
      Dispatch(effMainsChanged, 0, 0);
      Dispatch(effClose);
    }
    if (mLibrary) dlclose(mLibrary);
  }
  AEffect* Effect() const { return mEffect; }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
  }

 private:
  void* mLibrary = nullptr;
  AEffect* mEffect = nullptr;
};

/// The host's editor window: a top-level window on the host's own connection.
class HostWindow {
 public:
  explicit HostWindow(int x = 0, int y = 0) {
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay) return;
    const int screen = DefaultScreen(mDisplay);
    mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), x, y, kWidth, kHeight, 0, 0, 0);
    XSelectInput(mDisplay, mWindow, StructureNotifyMask);
    XMapWindow(mDisplay, mWindow);
    XEvent event;
    do XWindowEvent(mDisplay, mWindow, StructureNotifyMask, &event);
    while (event.type != MapNotify);
  }
  ~HostWindow() {
    if (!mDisplay) return;
    if (mWindow) XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }
  bool Ok() const { return mDisplay && mWindow; }
  void* Handle() const { return reinterpret_cast<void*>(uintptr_t(mWindow)); }
  void Destroy() {
    XDestroyWindow(mDisplay, mWindow);
    XSync(mDisplay, False);
    mWindow = 0;
  }

  std::vector<Window> Children() { return ChildrenOf(mWindow); }

  /// What the window shows, as 0x00RRGGBB per pixel (empty when it cannot be read).
  std::vector<uint32_t> Capture() {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(mDisplay, mWindow, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x)
        pixels[size_t(y) * kWidth + x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return pixels;
  }

  /// Sends a button or motion event to the editor's window, as the server would deliver it.
  void Send(Window target, int type, int x, int y, unsigned button, unsigned state, Time time) {
    XEvent event{};
    if (type == MotionNotify) {
      XMotionEvent& m = event.xmotion;
      m.type = MotionNotify;
      m.window = target;
      m.x = x;
      m.y = y;
      m.state = state;
      m.time = time;
      m.same_screen = True;
      XSendEvent(mDisplay, target, False, PointerMotionMask, &event);
    } else {
      XButtonEvent& b = event.xbutton;
      b.type = type;
      b.window = target;
      b.x = x;
      b.y = y;
      b.x_root = x;
      b.y_root = y;
      b.state = state;
      b.button = button;
      b.time = time;
      b.same_screen = True;
      XSendEvent(mDisplay, target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XFlush(mDisplay);
  }
  void Click(Window target, int x, int y, Time time, unsigned button = Button1) {
    Send(target, ButtonPress, x, y, button, 0, time);
    Send(target, ButtonRelease, x, y, button, button == Button1 ? Button1Mask : Button3Mask, time + 50);
  }
  /// Sends a key press of a key symbol to target.
  void Key(Window target, KeySym sym) {
    XEvent event{};
    XKeyEvent& k = event.xkey;
    k.type = KeyPress;
    k.window = target;
    k.keycode = XKeysymToKeycode(mDisplay, sym);
    k.same_screen = True;
    XSendEvent(mDisplay, target, False, KeyPressMask, &event);
    XFlush(mDisplay);
  }
  /// The children of any window (the editor's entry).
  std::vector<Window> ChildrenOf(Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(mDisplay, window, &root, &parent, &children, &count)) {
      found.assign(children, children + count);
      if (children) XFree(children);
    }
    return found;
  }
  /// Visible override-redirect top-level windows (menus), with their size.
  std::vector<XWindowAttributes> Menus(std::vector<Window>* windows) {
    std::vector<XWindowAttributes> found;
    windows->clear();
    for (Window w : ChildrenOf(DefaultRootWindow(mDisplay))) {
      XWindowAttributes a;
      if (w != mWindow && XGetWindowAttributes(mDisplay, w, &a) && a.override_redirect &&
          a.map_state == IsViewable) {
        found.push_back(a);
        windows->push_back(w);
      }
    }
    return found;
  }

 private:
  Display* mDisplay = nullptr;
  Window mWindow = 0;
};

/// The editor's headless rendering (scripted window system) of a state, as 0x00RRGGBB per pixel.
std::vector<uint32_t> Headless(const std::function<void(EditorPanelFixture&)>& change = nullptr,
                               int scalePercent = 100) {
  EditorPanelFixture f(scalePercent);
  if (change) {
    change(f);
    f.Settle();
  }
  std::vector<uint32_t> pixels(f.ws->screen);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return int(std::max(a.size(), b.size()));
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

class X11Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gDisplayName.empty()) GTEST_SKIP() << "no Xvfb: the X11 editor is not tested";
    XSetErrorHandler(IgnoreXError);
    host.reset(new HostWindow);
    ASSERT_TRUE(host->Ok());
    plugin.reset(new Plugin);
    ASSERT_NE(plugin->Effect(), nullptr) << dlerror();
    std::lock_guard<std::mutex> guard(gLog.mutex);
    gLog.calls.clear();
  }
  void TearDown() override {
    plugin.reset();
    host.reset();
  }
  /// Opens the editor and waits for its one child window.
  Window Open() {
    EXPECT_EQ(plugin->Dispatch(effEditOpen, 0, 0, host->Handle()), 1);
    EXPECT_TRUE(WaitUntil([&] { return host->Children().size() == 1; }));
    const std::vector<Window> children = host->Children();
    return children.empty() ? 0 : children[0];
  }
  /// Waits until the host window shows expected; returns the differing pixels of the last look.
  int WaitForScreen(const std::vector<uint32_t>& expected) {
    int differing = 0;
    std::vector<uint32_t> last;
    WaitUntil([&] { return (differing = Differences(last = host->Capture(), expected)) == 0; });
    if (differing) {
      // For a look at what went wrong: the screen as the editor left it, in the test's folder.
      const std::string name =
          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png";
      WritePngFile(name, last.data(), kWidth, kHeight, kWidth);
    }
    return differing;
  }

  std::unique_ptr<HostWindow> host;
  std::unique_ptr<Plugin> plugin;
};

TEST_F(X11Editor, OpensInsideTheHostWindowShowingTheHeadlessRendering) {
  ERect* rect = nullptr;
  ASSERT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_EQ(rect->right - rect->left, kWidth);
  ASSERT_EQ(rect->bottom - rect->top, kHeight);
  const Window editor = Open();
  ASSERT_NE(editor, Window(0));
  EXPECT_EQ(WaitForScreen(Headless()), 0);
  // Opened again while open: the window is made anew, in the same place.
  ASSERT_EQ(plugin->Dispatch(effEditOpen, 0, 0, host->Handle()), 1);
  ASSERT_EQ(host->Children().size(), 1u);  // (the server may hand out the same id again)
  EXPECT_EQ(WaitForScreen(Headless()), 0);
  EXPECT_EQ(plugin->Dispatch(effEditClose), 1);
  EXPECT_TRUE(host->Children().empty());
}

TEST_F(X11Editor, ClickOnASliderReportsTheEditInsideItsBracketAndRedraws) {
  const Window editor = Open();
  ASSERT_NE(editor, Window(0));
  // Clicked once drawn, the change is drawn by the editor's timer.
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  host->Click(editor, 60, 25, 1000);
  ASSERT_TRUE(WaitUntil([] { return gLog.Take().size() >= 3; }));
  const std::vector<Gesture> calls = gLog.Take();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
  EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
  EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
  for (const Gesture& g : calls) EXPECT_EQ(g.index, 0);  // the first comb slider
  EXPECT_FLOAT_EQ(plugin->Effect()->getParameter(plugin->Effect(), 0), calls[1].value);

  float headlessValue = -1.0f;
  const std::vector<uint32_t> expected = Headless([&](EditorPanelFixture& f) {
    f.Click(60, 25);
    headlessValue = float(f.Normalized(0));
  });
  EXPECT_FLOAT_EQ(calls[1].value, headlessValue);
  EXPECT_EQ(WaitForScreen(expected), 0);
  plugin->Dispatch(effEditClose);
}

// Pointer gestures through the X server and the same gestures as window messages to the headless editor
// end in the same parameters and the same picture: buttons, wheel notches, modifiers, drags, double-clicks.
TEST_F(X11Editor, PointerGesturesMatchTheirWindowMessages) {
  using M = IWindowMessage;
  struct XStep {
    int type, x, y;
    unsigned button, state;
    Time time;
  };
  struct Gesture {
    const char* name;
    std::vector<XStep> x11;
    std::vector<M>
        messages;  // positions of wheel messages are on the screen: the fake puts windows at (100, 200)
  };
  auto message = [](M::Kind kind, int x, int y, unsigned keys, int wheel = 0) {
    M m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.keyState = keys;
    m.wheelDelta = wheel;
    return m;
  };
  const std::vector<Gesture> gestures = {
      {"wheel up on a slider", {{ButtonPress, 60, 42, 4, 0, 100}}, {message(M::kWheel, 160, 242, 0, 120)}},
      {"shift and wheel down",
       {{ButtonPress, 60, 42, 5, ShiftMask, 200}},
       {message(M::kWheel, 160, 242, M::kShiftBit, -120)}},
      {"drag a slider",
       {{ButtonPress, 60, 59, Button1, 0, 300},
        {MotionNotify, 90, 59, 0, Button1Mask, 310},
        {MotionNotify, 130, 59, 0, Button1Mask, 320},
        {ButtonRelease, 130, 59, Button1, Button1Mask, 330}},
       {message(M::kLeftDown, 60, 59, M::kLeftBit), message(M::kMouseMove, 90, 59, M::kLeftBit),
        message(M::kMouseMove, 130, 59, M::kLeftBit), message(M::kLeftUp, 130, 59, 0)}},
      {"wheel on a knob", {{ButtonPress, 244, 94, 4, 0, 400}}, {message(M::kWheel, 344, 294, 0, 120)}},
      {"double-click a knob",
       {{ButtonPress, 244, 94, Button1, 0, 1000},
        {ButtonRelease, 244, 94, Button1, Button1Mask, 1050},
        {ButtonPress, 245, 95, Button1, 0, 1200},
        {ButtonRelease, 245, 95, Button1, Button1Mask, 1250}},
       {message(M::kLeftDown, 244, 94, M::kLeftBit), message(M::kLeftUp, 244, 94, 0),
        message(M::kLeftDblClick, 245, 95, M::kLeftBit), message(M::kLeftUp, 245, 95, 0)}},
      {"two clicks too far apart in time",
       {{ButtonPress, 60, 76, Button1, 0, 5000},
        {ButtonRelease, 60, 76, Button1, Button1Mask, 5050},
        {ButtonPress, 100, 76, Button1, 0, 5700},
        {ButtonRelease, 100, 76, Button1, Button1Mask, 5750}},
       {message(M::kLeftDown, 60, 76, M::kLeftBit), message(M::kLeftUp, 60, 76, 0),
        message(M::kLeftDown, 100, 76, M::kLeftBit), message(M::kLeftUp, 100, 76, 0)}},
  };

  EditorPanelFixture headless;
  const Window editor = Open();
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  std::vector<uint32_t> previous = Headless();
  for (const Gesture& g : gestures) {
    for (const M& m : g.messages) headless.ws->Send(headless.window, m);
    headless.Settle();
    std::vector<uint32_t> expected(headless.ws->screen);
    for (uint32_t& p : expected) p &= 0xFFFFFF;
    EXPECT_NE(expected, previous) << g.name << " changes nothing to compare";
    previous = expected;
    for (const XStep& step : g.x11)
      host->Send(editor, step.type, step.x, step.y, step.button, step.state, step.time);
    EXPECT_TRUE(WaitUntil([&] {
      for (int i = 0; i < kNumParams; ++i) {
        if (plugin->Effect()->getParameter(plugin->Effect(), i) != float(headless.Normalized(i)))
          return false;
      }
      return true;
    })) << g.name;
    EXPECT_EQ(WaitForScreen(expected), 0) << g.name;
  }
  plugin->Dispatch(effEditClose);
}

TEST_F(X11Editor, HostParameterChangesAreDrawnWithoutIdleCalls) {
  float value = 0.0f;
  const std::vector<uint32_t> expected = Headless([&](EditorPanelFixture& f) {
    f.Click(60, 25);
    value = float(f.Normalized(0));
  });
  Open();
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  plugin->Effect()->setParameter(plugin->Effect(), 0, value);
  EXPECT_EQ(WaitForScreen(expected), 0);
  EXPECT_TRUE(gLog.Take().empty());  // a host's own change is not reported back
  plugin->Dispatch(effEditClose);
}

TEST_F(X11Editor, MetersFollowTheAudioWhileItPlaysAndNothingElseIsRedrawn) {
  Open();
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  const std::vector<uint32_t> silent = host->Capture();
  // The audio thread runs as a host's does, beside the editor's own thread.
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> in(512, 0.7f), outL(512), outR(512);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    AEffect* e = plugin->Effect();
    while (!done.load()) {
      e->processReplacing(e, inputs, outputs, 512);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const IBounds meters(372, 57, 394, 62);
  int changedInMeters = 0, changedElsewhere = 0;
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<uint32_t> now = host->Capture();
    changedInMeters = changedElsewhere = 0;
    for (int y = 0; y < kHeight && !now.empty(); ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (now[size_t(y) * kWidth + x] == silent[size_t(y) * kWidth + x]) continue;
        ++(meters.Contains(x, y) ? changedInMeters : changedElsewhere);
      }
    }
    return changedInMeters > 0;
  }));
  done = true;
  audio.join();
  EXPECT_EQ(changedElsewhere, 0);
  plugin->Dispatch(effEditClose);
}

TEST_F(X11Editor, RepeatedOpenAndCloseUnderLoadLeavesNoWindowOrThread) {
  const int threadsBefore = ThreadCount();
  // Another thread keeps the instance busy (the instance lock), as automation playback does.
  std::atomic<bool> done{false};
  std::thread automation([&] {
    AEffect* e = plugin->Effect();
    for (int i = 0; !done.load(); ++i) e->setParameter(e, 1, float(i % 100) / 100.0f);
  });
  for (int round = 0; round < 15; ++round) {
    const Window editor = Open();
    ASSERT_NE(editor, Window(0)) << "round " << round;
    // Events arriving while the editor closes: pointer moves and a drag on a slider.
    host->Send(editor, ButtonPress, 60, 42, Button1, 0, Time(10000 + round * 1000));
    for (int i = 0; i < 30; ++i)
      host->Send(editor, MotionNotify, 60 + i, 42, 0, Button1Mask, Time(10010 + i));
    if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(round));
    EXPECT_EQ(plugin->Dispatch(effEditClose), 1);
    EXPECT_TRUE(host->Children().empty()) << "round " << round;
  }
  done.store(true);
  automation.join();
  EXPECT_EQ(ThreadCount(), threadsBefore);
  // Every reported gesture is complete: as many ends as begins, never an end first.
  int open = 0;
  for (const Gesture& g : gLog.Take()) {
    if (g.opcode == audioMasterBeginEdit) ++open;
    if (g.opcode == audioMasterEndEdit) {
      EXPECT_GT(open, 0);
      --open;
    }
  }
  // A drag cut off by closing the editor may leave its bracket open, but at most one per round.
  EXPECT_LE(open, 15);
}

TEST_F(X11Editor, HostDestroyingItsWindowBeforeEditCloseIsSurvived) {
  Open();
  host->Destroy();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the editor's thread see it go
  EXPECT_EQ(plugin->Dispatch(effEditClose), 1);
  // The editor opens again in a new window.
  host.reset(new HostWindow);
  ASSERT_NE(Open(), Window(0));
  EXPECT_EQ(WaitForScreen(Headless()), 0);
  plugin->Dispatch(effEditClose);
}

TEST_F(X11Editor, ClosingThePluginWithTheEditorOpenTearsItDown) {
  const int threadsBefore = ThreadCount();
  Open();
  plugin.reset();  // effClose without effEditClose
  EXPECT_TRUE(host->Children().empty());
  EXPECT_EQ(ThreadCount(), threadsBefore);
}

// The LIMIT switch's right-click entry: a list of "off" and "on", drawn at (372, 203) downwards.
constexpr int kLimitX = 372, kLimitY = 203;

TEST_F(X11Editor, ValueListEntryChoiceIsCommitted) {
  // Headless: the same right-click and choice through the scripted window system.
  int chosen = -1;
  float chosenValue = -1.0f;
  const std::vector<uint32_t> expected = Headless([&](EditorPanelFixture& f) {
    f.Click(kLimitX, kLimitY, IWindowMessage::kRightBit);
    ASSERT_EQ(f.ws->entries.size(), 1u);
    const WindowHandle entry = f.ws->entries.begin()->first;
    FakeWindowSystem::Entry& e = f.ws->entries.begin()->second;
    chosen = e.spec.selection == 1 ? 0 : 1;  // the other one
    e.text = e.spec.items[size_t(chosen)];
    IEntryMessage m;
    m.kind = IEntryMessage::kFocusGained;
    f.ws->SendEntry(entry, m);
    m.kind = IEntryMessage::kSelectionChanged;
    f.ws->SendEntry(entry, m);
    f.ws->Tick();
    chosenValue = float(f.Normalized(kLimit));
  });
  ASSERT_GE(chosen, 0);

  const Window editor = Open();
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  const float before = plugin->Effect()->getParameter(plugin->Effect(), kLimit);
  ASSERT_NE(before, chosenValue);
  host->Click(editor, kLimitX, kLimitY, 1000, Button3);
  ASSERT_TRUE(WaitUntil([&] { return host->ChildrenOf(editor).size() == 1; }));
  const Window entry = host->ChildrenOf(editor)[0];
  // Rows of 18 pixels: the field showing the selection, then the items.
  host->Click(entry, 10, 1 + 18 * (chosen + 1) + 9, 2000);
  EXPECT_TRUE(WaitUntil([&] { return host->ChildrenOf(editor).empty(); }));
  EXPECT_EQ(plugin->Effect()->getParameter(plugin->Effect(), kLimit), chosenValue);
  EXPECT_EQ(WaitForScreen(expected), 0);
  plugin->Dispatch(effEditClose);
}

TEST_F(X11Editor, RightClickCancelsTheEntry) {
  const Window editor = Open();
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  const float before = plugin->Effect()->getParameter(plugin->Effect(), kLimit);
  host->Click(editor, kLimitX, kLimitY, 1000, Button3);
  ASSERT_TRUE(WaitUntil([&] { return host->ChildrenOf(editor).size() == 1; }));
  const Window entry = host->ChildrenOf(editor)[0];
  host->Click(entry, 10, 5, 2000);  // focus, on the field: no choice
  host->Click(editor, 100, 100, 3000, Button3);
  EXPECT_TRUE(WaitUntil([&] { return host->ChildrenOf(editor).empty(); }));
  EXPECT_EQ(WaitForScreen(Headless()), 0);
  EXPECT_EQ(plugin->Effect()->getParameter(plugin->Effect(), kLimit), before);
  plugin->Dispatch(effEditClose);
}

// The edit box, for parameters without display texts: this editor never asks for one, so it is asked for
// directly, on an editor in this process whose window system is the X11 one.
TEST_F(X11Editor, EditBoxTakesTypedTextAndCommitsWithReturn) {
  std::unique_ptr<Quillmarrow2> inProcess(new Quillmarrow2(nullptr));
  auto* editor = static_cast<IGraphicsWin*>(inProcess->GetGUI());
  IControl* slider = nullptr;
  for (int i = 0; i < editor->NControls(); ++i) {
    if (editor->GetControl(i)->ParamIdx() == kComb01) slider = editor->GetControl(i);
  }
  ASSERT_NE(slider, nullptr);
  auto locked = [&](const std::function<void()>& work) {
    IPluginLockGuard guard(inProcess->Lock());
    work();
  };
  Window window = 0;
  locked([&] {
    ASSERT_NE(editor->OpenWindow(host->Handle()), nullptr);
    editor->PromptTextEntry(slider, inProcess->GetParam(kComb01));
  });
  ASSERT_TRUE(WaitUntil([&] { return host->Children().size() == 1; }));
  window = host->Children()[0];
  ASSERT_TRUE(WaitUntil([&] { return host->ChildrenOf(window).size() == 1; }));
  const Window entry = host->ChildrenOf(window)[0];
  host->Click(entry, 5, 5, 1000);  // the entry takes the keyboard
  for (int i = 0; i < 8; ++i) host->Key(entry, XK_BackSpace);
  for (KeySym sym : {XK_0, XK_period, XK_5, XK_Return}) host->Key(entry, sym);
  EXPECT_TRUE(WaitUntil([&] { return host->ChildrenOf(window).empty(); }));
  double value = -1.0;
  locked([&] { value = inProcess->GetParam(kComb01)->Value(); });
  EXPECT_DOUBLE_EQ(value, 0.5);
  locked([&] { editor->CloseWindow(); });
  EXPECT_TRUE(host->Children().empty());
}

/// The menu of the TYPE list: 20 items in two columns of 10. Waits for it; empty when none appeared.
struct MenuWindow {
  Window window = 0;
  int width = 0, height = 0;
  /// Centre of item index (0-based) in menu pixels.
  void ItemCentre(int index, int& x, int& y) const {
    const int columnWidth = (width - 2) / 2, rowHeight = (height - 2) / 10;
    x = 1 + columnWidth * (index / 10) + columnWidth / 2;
    y = 1 + rowHeight * (index % 10) + rowHeight / 2;
  }
};

MenuWindow WaitForMenu(HostWindow& host) {
  MenuWindow menu;
  std::vector<Window> windows;
  WaitUntil([&] { return !host.Menus(&windows).empty(); });
  const std::vector<XWindowAttributes> found = host.Menus(&windows);
  if (found.size() == 1) {
    menu.window = windows[0];
    menu.width = found[0].width;
    menu.height = found[0].height;
  }
  return menu;
}

TEST_F(X11Editor, ListMenuChoiceSetsTheParameterAndLetsTheHostRunMeanwhile) {
  constexpr int kChosenId = 13;  // "CANYON 1", the third item of the second column
  float chosenValue = -1.0f;
  const std::vector<uint32_t> expected = Headless([&](EditorPanelFixture& f) {
    f.ws->nextMenuChoice = kChosenId;
    f.Click(340, 239);
    chosenValue = float(f.Normalized(kType));
  });
  const Window editor = Open();
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  // A press opens the menu; its release goes to the menu, as the pointer is the menu's until it closes.
  host->Send(editor, ButtonPress, 340, 239, Button1, 0, 1000);
  const MenuWindow menu = WaitForMenu(*host);
  ASSERT_NE(menu.window, Window(0));

  // While the user chooses, the instance is not locked: the host's calls go through.
  auto display = std::async(std::launch::async, [&] {
    char text[64] = {};
    plugin->Dispatch(effGetParamDisplay, kType, 0, text);
    return std::string(text);
  });
  ASSERT_EQ(display.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(display.get(), "HALL 1");

  int x = 0, y = 0;
  menu.ItemCentre(kChosenId - 1, x, y);
  host->Click(menu.window, x, y, 5000);
  ASSERT_TRUE(
      WaitUntil([&] { return plugin->Effect()->getParameter(plugin->Effect(), kType) == chosenValue; }));
  EXPECT_EQ(WaitForScreen(expected), 0);
  std::vector<Window> windows;
  EXPECT_TRUE(host->Menus(&windows).empty());
  // The editor still sees the press end: the host's edit bracket closes around the change.
  ASSERT_TRUE(
      WaitUntil([] { return !gLog.Take().empty() && gLog.Take().back().opcode == audioMasterEndEdit; }));
  const std::vector<Gesture> calls = gLog.Take();
  EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
  for (const Gesture& g : calls) EXPECT_EQ(g.index, kType);
  plugin->Dispatch(effEditClose);
}

TEST_F(X11Editor, MenuDismissedByAClickOutsideOrEscapeChangesNothing) {
  const float before = plugin->Effect()->getParameter(plugin->Effect(), kType);
  const Window editor = Open();
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  for (bool byKey : {false, true}) {
    host->Click(editor, 340, 239, byKey ? 10000 : 1000);
    const MenuWindow menu = WaitForMenu(*host);
    ASSERT_NE(menu.window, Window(0));
    if (byKey) {
      host->Key(menu.window, XK_Escape);
    } else {
      host->Send(menu.window, ButtonPress, menu.width + 20, 5, Button1, 0, 3000);
    }
    std::vector<Window> windows;
    EXPECT_TRUE(WaitUntil([&] { return host->Menus(&windows).empty(); })) << (byKey ? "Escape" : "click");
  }
  EXPECT_EQ(WaitForScreen(Headless()), 0);
  EXPECT_EQ(plugin->Effect()->getParameter(plugin->Effect(), kType), before);
  plugin->Dispatch(effEditClose);
}

TEST_F(X11Editor, ClosingTheEditorWithItsMenuOpenEndsTheMenu) {
  const int threadsBefore = ThreadCount();
  const float before = plugin->Effect()->getParameter(plugin->Effect(), kType);
  const Window editor = Open();
  ASSERT_EQ(WaitForScreen(Headless()), 0);
  host->Click(editor, 340, 239, 1000);
  ASSERT_NE(WaitForMenu(*host).window, Window(0));
  auto closed = std::async(std::launch::async, [&] { return plugin->Dispatch(effEditClose); });
  if (closed.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "effEditClose did not return with the menu open";
    std::abort();  // a deadlock: nothing more can run
  }
  EXPECT_EQ(closed.get(), 1);
  std::vector<Window> windows;
  EXPECT_TRUE(host->Menus(&windows).empty());
  EXPECT_TRUE(host->Children().empty());
  EXPECT_EQ(ThreadCount(), threadsBefore);
  EXPECT_EQ(plugin->Effect()->getParameter(plugin->Effect(), kType), before);
}

// ---- vsthost editor: the command-line host's editor window ----

struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun RunVsthost(const std::string& arguments) {
  ToolRun run;
  FILE* pipe = popen((std::string(QM_VSTHOST_PATH) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// vsthost's editor command in a real X11 window, on a desktop at scalePercent (GDK_SCALE for 200): the
// editor reports its zoomed size before it opens (hosts size their window from that), a click at (x, y)
// automates what the same click does on the headless panel, and the screenshot is that panel.
void ExpectVsthostEditorRun(int x, int y, int scalePercent) {
  float value = 0.0f;
  const std::vector<uint32_t> expected = Headless(
      [&](EditorPanelFixture& f) {
        f.Click(x, y);
        value = float(f.Normalized(0));
      },
      scalePercent);
  const std::string shot = "vsthost_editor_" + std::to_string(scalePercent) + ".png";
  std::remove(shot.c_str());
  if (scalePercent != 100) setenv("GDK_SCALE", std::to_string(scalePercent / 100).c_str(), 1);
  const ToolRun run = RunVsthost(std::string("editor ") + QM_PLUGIN_PATH + " --click " + std::to_string(x) +
                                 "," + std::to_string(y) + " --screenshot " + shot);
  unsetenv("GDK_SCALE");
  ASSERT_EQ(run.status, 0) << run.output;
  const int width = kWidth * scalePercent / 100, height = kHeight * scalePercent / 100;
  char expectedOutput[160];
  std::snprintf(expectedOutput, sizeof expectedOutput,
                "editor: %d x %d\nbegin-edit 0\nautomate 0 %.6f\nend-edit 0\nscreenshot: %s\n", width, height,
                double(value), shot.c_str());
  EXPECT_EQ(run.output, expectedOutput);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(shot, pixels, w, h));
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  EXPECT_EQ(Differences(pixels, expected), 0);
}

TEST(VsthostEditor, ClicksAndScreenshotsTheEditor) {
  if (gDisplayName.empty()) GTEST_SKIP() << "no Xvfb";
  ExpectVsthostEditorRun(60, 25, 100);
}

// A desktop at 2x: the editor opens at 200 % and a click lands where it does at 100 %.
TEST(VsthostEditor, OpensAtTheDesktopsZoom) {
  if (gDisplayName.empty()) GTEST_SKIP() << "no Xvfb";
  ExpectVsthostEditorRun(121, 51, 200);
  EditorPanelFixture reset(100);
}

TEST(VsthostEditor, ReportsBadClicksAndAMissingDisplay) {
  const std::string editor = std::string("editor ") + QM_PLUGIN_PATH;
  EXPECT_EQ(RunVsthost(editor + " --click 60").status, 2);
  EXPECT_EQ(RunVsthost(editor + " --click 6x,5").status, 2);
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  const ToolRun noDisplay = RunVsthost(editor + " --screenshot x.png");
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(noDisplay.status, 1) << noDisplay.output;
  EXPECT_NE(noDisplay.output.find("cannot open the X display"), std::string::npos) << noDisplay.output;
}

TEST_F(X11Editor, TwoInstancesShowTheirOwnEditorsSideBySide) {
  Plugin second;
  ASSERT_NE(second.Effect(), nullptr);
  HostWindow secondHost(kWidth, kHeight);  // beside the first, so neither covers the other
  ASSERT_TRUE(secondHost.Ok());
  float value = 0.0f;
  const std::vector<uint32_t> changed = Headless([&](EditorPanelFixture& f) {
    f.Click(60, 25);
    value = float(f.Normalized(0));
  });
  Open();
  ASSERT_EQ(second.Dispatch(effEditOpen, 0, 0, secondHost.Handle()), 1);
  second.Effect()->setParameter(second.Effect(), 0, value);
  EXPECT_EQ(WaitForScreen(Headless()), 0);
  EXPECT_TRUE(WaitUntil([&] { return Differences(secondHost.Capture(), changed) == 0; }));
  EXPECT_EQ(plugin->Dispatch(effEditClose), 1);
  EXPECT_TRUE(host->Children().empty());
  EXPECT_EQ(secondHost.Children().size(), 1u);
  EXPECT_EQ(second.Dispatch(effEditClose), 1);
  EXPECT_TRUE(secondHost.Children().empty());
}

TEST(X11EditorWithoutDisplay, OpeningFailsCleanly) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  {
    Plugin plugin;
    ASSERT_NE(plugin.Effect(), nullptr);
    EXPECT_EQ(plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x200001))), 0);
    EXPECT_EQ(plugin.Dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(plugin.Dispatch(effEditClose), 1);
  }
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
