// What an open editor costs while audio plays: the built plug-in is loaded by its entry point, fed real-time
// audio from a thread of its own (so its meters move), and its editor is opened in a real X11 window. The
// process CPU time is measured over the same span with the editor closed and with it open; the difference
// is what the editor costs. Also measures the first paint: from effEditOpen until the panel's pixels are on
// the screen. Run it on a display of its own: xvfb-run -a editor_idle_cost [seconds] [rounds].
#include "bench/graphics/EditorIdleCost.h"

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

namespace {

using namespace idle_cost;
constexpr unsigned long kHostColour = 0xFF00FF;  // magenta: the host window before the panel covers it

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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

/// Both figures over seconds of wall time.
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

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0.0;
  int rounds = 0;
  if (!ParseArguments(argc, argv, seconds, rounds)) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "editor_idle_cost: cannot open the X display (run it under xvfb-run -a)\n");
    return 1;
  }
  void* library = dlopen(QM_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  auto entry = library ? reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain")) : nullptr;
  int width = 0, height = 0;
  AEffect* effect = StartEffect(entry, width, height);
  if (!effect) return 1;

  const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                          unsigned(height), 0, 0, kHostColour);
  XSelectInput(display, host, StructureNotifyMask);
  XMapWindow(display, host);
  XEvent event;
  do XWindowEvent(display, host, StructureNotifyMask, &event);
  while (event.type != MapNotify);

  std::printf("X11 editor %d x %d\n", width, height);
  RunRounds(effect, seconds, rounds, Measure,
            [&] { return OpenAndTimeFirstPaint(effect, display, host, width, height); });
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  XDestroyWindow(display, host);
  XCloseDisplay(display);
  return 0;
}
