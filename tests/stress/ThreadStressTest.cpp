// Three host threads on one instance of the built plug-in, as a DAW runs it: audio processed without a
// pause; parameters, programs and chunks changed from a second thread; the editor opened in a real X11
// window, dragged and wheeled, idled and closed again from a third. Built with ThreadSanitizer (the tsan
// preset) any data race ends the run; every build checks that the audio stays finite and nothing hangs.
// QM_STRESS_SECONDS sets the duration (default 5 s). Needs an X display (ctest runs it under xvfb-run).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "framework/vst2/VstAbi.h"
#include "tests/host/PluginLibrary.h"

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> gAutomations{0};

VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterAutomate:
      gAutomations.fetch_add(1, std::memory_order_relaxed);
      return 0;
    case audioMasterGetProductString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "stress host");
      return 1;
    default:
      return 0;
  }
}

double StressSeconds() {
  const char* text = std::getenv("QM_STRESS_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : 5.0;
}

class ThreadStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = std::make_unique<PluginLibrary>(QM_PLUGIN_PATH);
    ASSERT_TRUE(library->Loaded()) << QM_PLUGIN_PATH;
    auto entry = library->Symbol<VstPluginMainProc>("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    effect = entry(HostCallback);
    ASSERT_NE(effect, nullptr);
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(effSetBlockSize, 0, 256);
    Dispatch(effMainsChanged, 0, 1);
  }
  void TearDown() override {
    if (effect) {
      Dispatch(effMainsChanged, 0, 0);
      Dispatch(effClose);
    }
  }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }

  std::unique_ptr<PluginLibrary> library;
  AEffect* effect = nullptr;
};

/// Audio: float and double blocks of noise bursts and silence (so the effect also sleeps and wakes).
void AudioThread(AEffect* effect, const std::atomic<bool>& stop, std::atomic<long>& blocks,
                 std::atomic<long>& nonFinite) {
  constexpr int kFrames = 256;
  std::vector<float> in[2], out[2];
  std::vector<double> din[2], dout[2];
  for (int c = 0; c < 2; ++c) {
    in[c].assign(kFrames, 0.0f);
    out[c].assign(kFrames, 0.0f);
    din[c].assign(kFrames, 0.0);
    dout[c].assign(kFrames, 0.0);
  }
  float* inPtrs[2] = {in[0].data(), in[1].data()};
  float* outPtrs[2] = {out[0].data(), out[1].data()};
  double* dinPtrs[2] = {din[0].data(), din[1].data()};
  double* doutPtrs[2] = {dout[0].data(), dout[1].data()};
  std::minstd_rand rng(1);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (long n = 0; !stop.load(); ++n) {
    const bool loud = (n / 200) % 3 != 2;
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < kFrames; ++i) {
        in[c][i] = loud ? noise(rng) * 0.5f : 0.0f;
        din[c][i] = in[c][i];
      }
    }
    if (n % 4 == 3) {
      effect->processDoubleReplacing(effect, dinPtrs, doutPtrs, kFrames);
      for (int c = 0; c < 2; ++c) {
        for (double v : dout[c]) nonFinite += !std::isfinite(v);
      }
    } else {
      effect->processReplacing(effect, inPtrs, outPtrs, kFrames);
      for (int c = 0; c < 2; ++c) {
        for (float v : out[c]) nonFinite += !std::isfinite(v);
      }
    }
    ++blocks;
  }
}

/// The host's user-interface work: automation, program changes, chunk saves and loads, parameter texts.
void ControlThread(AEffect* effect, const std::atomic<bool>& stop, std::atomic<long>& changes) {
  std::minstd_rand rng(2);
  auto dispatch = [effect](VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
  };
  for (long n = 0; !stop.load(); ++n) {
    const int param = static_cast<int>(rng() % static_cast<unsigned>(effect->numParams));
    effect->setParameter(effect, param, static_cast<float>(rng() % 1001) / 1000.0f);
    effect->getParameter(effect, param);
    char text[64] = "";
    dispatch(effGetParamDisplay, param, 0, text);
    if (n % 50 == 0) dispatch(effSetProgram, 0, static_cast<VstIntPtr>(rng() % 21));
    if (n % 70 == 0) {
      const VstInt32 bank = n % 140 == 0 ? 0 : 1;
      void* data = nullptr;
      const VstIntPtr size = dispatch(effGetChunk, bank, 0, &data);
      if (size > 0) {
        std::vector<uint8_t> chunk(static_cast<const uint8_t*>(data),
                                   static_cast<const uint8_t*>(data) + size);
        dispatch(effSetChunk, bank, size, chunk.data());
      }
    }
    ++changes;
    if (n % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

/// Points of the panel that edit parameters when dragged or wheeled: sliders and a knob.
struct Point {
  int x, y;
};
constexpr Point kEditPoints[] = {{60, 42}, {60, 59}, {60, 76}, {244, 94}};

void SendButton(Display* display, Window target, int type, Point at, unsigned button, unsigned state,
                Time time) {
  XEvent event{};
  XButtonEvent& b = event.xbutton;
  b.type = type;
  b.window = target;
  b.x = b.x_root = at.x;
  b.y = b.y_root = at.y;
  b.button = button;
  b.state = state;
  b.time = time;
  b.same_screen = True;
  XSendEvent(display, target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}

void SendMotion(Display* display, Window target, Point at, Time time) {
  XEvent event{};
  XMotionEvent& m = event.xmotion;
  m.type = MotionNotify;
  m.window = target;
  m.x = m.x_root = at.x;
  m.y = m.y_root = at.y;
  m.state = Button1Mask;
  m.time = time;
  m.same_screen = True;
  XSendEvent(display, target, False, PointerMotionMask, &event);
}

/// The editor's window inside the host window, once the plug-in has made it.
Window EditorChild(Display* display, Window host) {
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (XQueryTree(display, host, &root, &parent, &children, &count) && count > 0) found = children[0];
  if (children) XFree(children);
  return found;
}

/// Opens the editor in a fresh host window, drags and wheels its controls while idling it, closes it.
void EditorThread(AEffect* effect, Display* display, const std::atomic<bool>& stop, std::atomic<long>& opened,
                  std::atomic<long>& failures) {
  std::minstd_rand rng(3);
  Time time = 1000;
  while (!stop.load()) {
    const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(display, host);
    XSync(display, False);
    if (effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(host)), 0.0f) != 1) {
      ++failures;
    } else {
      ++opened;
      Window editor = 0;
      for (int i = 0; i < 100 && !editor; ++i) {
        editor = EditorChild(display, host);
        if (!editor) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      const Clock::time_point end = Clock::now() + std::chrono::milliseconds(150 + rng() % 400);
      while (editor && Clock::now() < end && !stop.load()) {
        const Point at = kEditPoints[rng() % std::size(kEditPoints)];
        if (rng() % 3 == 0) {
          SendButton(display, editor, ButtonPress, at, rng() % 2 ? 4 : 5, 0, time += 20);
        } else {
          SendButton(display, editor, ButtonPress, at, Button1, 0, time += 20);
          for (int step = 1; step <= 4; ++step) {
            SendMotion(display, editor, Point{at.x + step, at.y - 3 * step}, time += 20);
          }
          SendButton(display, editor, ButtonRelease, Point{at.x + 4, at.y - 12}, Button1, Button1Mask,
                     time += 20);
        }
        XFlush(display);
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    XDestroyWindow(display, host);
    XSync(display, False);
  }
}

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;  // events sent to an editor window that has just closed
}

TEST_F(ThreadStressTest, AudioControlAndEditorThreadsTogether) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X display: run under xvfb-run (ctest does)";
  XSetErrorHandler(IgnoreXError);

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0}, nonFinite{0}, changes{0}, opened{0}, failures{0};
  std::thread audio(AudioThread, effect, std::cref(stop), std::ref(blocks), std::ref(nonFinite));
  std::thread control(ControlThread, effect, std::cref(stop), std::ref(changes));
  std::thread editor(EditorThread, effect, display, std::cref(stop), std::ref(opened), std::ref(failures));
  std::this_thread::sleep_for(std::chrono::duration<double>(StressSeconds()));
  stop = true;
  audio.join();
  control.join();
  editor.join();
  XCloseDisplay(display);

  std::printf("stress: %ld audio blocks, %ld control rounds, editor opened %ld times, %d automations\n",
              blocks.load(), changes.load(), opened.load(), gAutomations.load());
  EXPECT_EQ(nonFinite.load(), 0);
  EXPECT_EQ(failures.load(), 0) << "the editor did not open";
  EXPECT_GT(blocks.load(), 0);
  EXPECT_GT(changes.load(), 0);
  EXPECT_GT(opened.load(), 0);
}

}  // namespace
