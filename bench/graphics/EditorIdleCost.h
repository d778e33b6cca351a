// What the two idle-cost programs share (EditorIdleCost.cpp for X11, EditorIdleCost_win32.cpp for Windows):
// the host side of the plug-in, the real-time audio thread that keeps the meters moving, and the rounds of
// measurements with their report.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "framework/vst2/VstAbi.h"

namespace idle_cost {

using Clock = std::chrono::steady_clock;
constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586;

inline VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

/// Calls processReplacing in real time (one block every 512 / 44100 s) with a pulsing tone, so the meters
/// rise and fall all the time.
class AudioThread {
 public:
  explicit AudioThread(AEffect* effect) : mEffect(effect), mThread([this] { Run(); }) {}
  ~AudioThread() {
    mStop = true;
    mThread.join();
  }

 private:
  void Run() {
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    const auto period = std::chrono::microseconds(int(1e6 * kBlock / kRate));
    Clock::time_point next = Clock::now();
    long long frame = 0;
    while (!mStop) {
      for (int i = 0; i < kBlock; ++i, ++frame) {
        const double t = double(frame) / kRate;
        const double envelope = 0.5 + 0.5 * std::sin(kTwoPi * 0.7 * t);
        inL[size_t(i)] = inR[size_t(i)] = float(0.5 * envelope * std::sin(kTwoPi * 220.0 * t));
      }
      mEffect->processReplacing(mEffect, in, out, kBlock);
      next += period;
      std::this_thread::sleep_until(next);
    }
  }

  AEffect* mEffect;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

/// Percent of one core over a span.
struct Measurement {
  double process = 0.0;  ///< the whole process
  double editor = 0.0;   ///< the thread that runs the editor
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

/// SECONDS and ROUNDS from the command line; false (after the usage) when they are wrong.
inline bool ParseArguments(int argc, char** argv, double& seconds, int& rounds) {
  seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  if (argc <= 3 && seconds > 0.0) return true;
  std::fprintf(stderr, "usage: editor_idle_cost [SECONDS (10)] [ROUNDS (1)]\n");
  return false;
}

/// Creates the effect through its entry point (null when the module did not load) and starts it as a host
/// does; returns its editor's size through width and height. Null, after saying so, when there is no effect.
inline AEffect* StartEffect(VstPluginMainProc entry, int& width, int& height) {
  AEffect* effect = entry ? entry(HostCallback) : nullptr;
  if (!effect) {
    std::fprintf(stderr, "editor_idle_cost: cannot load %s\n", QM_PLUGIN_PATH);
    return nullptr;
  }
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(kRate));
  effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  ERect* rect = nullptr;
  effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
  width = rect ? rect->right - rect->left : 400;
  height = rect ? rect->bottom - rect->top : 300;
  return effect;
}

/// With audio playing, rounds of: measure with the editor closed, open it (openAndTimeFirstPaint returns
/// the first paint in ms), measure with it open, close it. Prints each round and the medians.
inline void RunRounds(AEffect* effect, double seconds, int rounds,
                      const std::function<Measurement(double)>& measure,
                      const std::function<double()>& openAndTimeFirstPaint) {
  std::printf("%g s per measurement, %d round(s); percent of one core\n", seconds, rounds);
  std::vector<double> audioOnly, withEditor, editorThread, firstPaint;
  AudioThread audio(effect);
  for (int r = 0; r < rounds; ++r) {
    audioOnly.push_back(measure(seconds).process);
    firstPaint.push_back(openAndTimeFirstPaint());
    const Measurement open = measure(seconds);
    withEditor.push_back(open.process);
    editorThread.push_back(open.editor);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    std::printf(
        "round %d: audio alone %.3f %%, audio and editor %.3f %% (difference %.3f %%, editor thread "
        "%.3f %%); first paint %.1f ms\n",
        r + 1, audioOnly.back(), withEditor.back(), withEditor.back() - audioOnly.back(), editorThread.back(),
        firstPaint.back());
    std::fflush(stdout);
  }
  std::printf(
      "median: audio alone %.3f %%, audio and editor %.3f %%, difference %.3f %% of a core (editor "
      "thread %.3f %%); first paint %.1f ms\n",
      Median(audioOnly), Median(withEditor), Median(withEditor) - Median(audioOnly), Median(editorThread),
      Median(firstPaint));
}

}  // namespace idle_cost
