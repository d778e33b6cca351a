// What an open editor costs while audio plays: the built plug-in is loaded by its entry point, fed real-time
// audio from a thread of its own (so its meters move), and its editor is opened in a real X11 window. The
// process CPU time is measured over the same span with the editor closed and with it open; the difference
// is what the editor costs. Also measures the first paint: from effEditOpen until the panel's pixels are on
// the screen. Run it on a display of its own: xvfb-run -a editor_idle_cost [seconds] [rounds].
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/vst2/VstAbi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr unsigned long kHostColour = 0xFF00FF;  // magenta: the host window before the panel covers it

VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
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
        const double envelope = 0.5 + 0.5 * std::sin(2.0 * M_PI * 0.7 * t);
        inL[size_t(i)] = inR[size_t(i)] = float(0.5 * envelope * std::sin(2.0 * M_PI * 220.0 * t));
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

/// CPU seconds of the process's threads named name (user and system time from /proc).
double ThreadCpuSeconds(const char* name) {
  double seconds = 0.0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return 0.0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(base + "/comm");
    std::string threadName;
    std::getline(comm, threadName);
    if (threadName != name) continue;
    std::ifstream stat(base + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the parenthesised name: state is field 3, utime 14 and stime 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) stime = std::stoull(field);
    }
    seconds += double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  }
  closedir(dir);
  return seconds;
}

struct Measurement {
  double process = 0.0;  ///< percent of one core, the whole process
  double editor = 0.0;   ///< percent of one core, the editor's own thread
};

/// Percent of one core spent over seconds of wall time.
Measurement Measure(double seconds) {
  const double cpu0 = ProcessCpuSeconds(), editor0 = ThreadCpuSeconds("qm-editor");
  const Clock::time_point t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  return {100.0 * (ProcessCpuSeconds() - cpu0) / wall,
          100.0 * (ThreadCpuSeconds("qm-editor") - editor0) / wall};
}

/// Milliseconds from effEditOpen until the panel's centre pixel is no longer the host window's colour.
double OpenAndTimeFirstPaint(AEffect* effect, Display* display, Window host, int width, int height) {
  const Clock::time_point t0 = Clock::now();
  effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(host), 0.0f);
  for (;;) {
    XImage* image = XGetImage(display, host, width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? XGetPixel(image, 0, 0) : kHostColour;
    if (image) XDestroyImage(image);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if ((pixel & 0xFFFFFF) != kHostColour || ms > 5000.0) return ms;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  if (argc > 3 || seconds <= 0.0) {
    std::fprintf(stderr, "usage: editor_idle_cost [SECONDS (10)] [ROUNDS (1)]   (needs an X display)\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "editor_idle_cost: cannot open the X display (run it under xvfb-run -a)\n");
    return 1;
  }
  void* library = dlopen(QM_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  auto entry = library ? reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain")) : nullptr;
  AEffect* effect = entry ? entry(HostCallback) : nullptr;
  if (!effect) {
    std::fprintf(stderr, "editor_idle_cost: cannot load %s\n", QM_PLUGIN_PATH);
    return 1;
  }
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(kRate));
  effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  ERect* rect = nullptr;
  effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
  const int width = rect ? rect->right - rect->left : 400, height = rect ? rect->bottom - rect->top : 300;

  const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                          unsigned(height), 0, 0, kHostColour);
  XSelectInput(display, host, StructureNotifyMask);
  XMapWindow(display, host);
  XEvent event;
  do XWindowEvent(display, host, StructureNotifyMask, &event);
  while (event.type != MapNotify);

  std::printf("editor %d x %d; %g s per measurement, %d round(s); percent of one core\n", width, height,
              seconds, rounds);
  std::vector<double> audioOnly, withEditor, editorThread, firstPaint;
  {
    AudioThread audio(effect);
    for (int r = 0; r < rounds; ++r) {
      audioOnly.push_back(Measure(seconds).process);
      firstPaint.push_back(OpenAndTimeFirstPaint(effect, display, host, width, height));
      const Measurement open = Measure(seconds);
      withEditor.push_back(open.process);
      editorThread.push_back(open.editor);
      effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
      std::printf(
          "round %d: audio alone %.3f %%, audio and editor %.3f %% (difference %.3f %%, editor thread "
          "%.3f %%); first paint %.1f ms\n",
          r + 1, audioOnly.back(), withEditor.back(), withEditor.back() - audioOnly.back(),
          editorThread.back(), firstPaint.back());
      std::fflush(stdout);
    }
  }
  std::printf(
      "median: audio alone %.3f %%, audio and editor %.3f %%, difference %.3f %% of a core (editor "
      "thread %.3f %%); first paint %.1f ms\n",
      Median(audioOnly), Median(withEditor), Median(withEditor) - Median(audioOnly), Median(editorThread),
      Median(firstPaint));
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  XDestroyWindow(display, host);
  XCloseDisplay(display);
  return 0;
}
