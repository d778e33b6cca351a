// What an open editor costs while audio plays, on Windows (or Wine): the built plug-in is loaded by its
// entry point, fed real-time audio from a thread of its own (so its meters move), and its editor is opened
// in a real window whose messages this program pumps, as a host's user-interface thread does. The process
// CPU time is measured over the same span with the editor closed and with it open; the user-interface
// thread's own time is shown too. Also measures the first paint: from effEditOpen until the panel's pixels
// are on the screen. Last, what an empty child window with a timer of the editor's period costs the same
// thread: under Wine that is most of the editor's figure, the price of a timer message itself.
// editor_idle_cost.exe [seconds] [rounds]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/graphics/EditorIdleCost.h"

namespace {

using namespace idle_cost;
constexpr COLORREF kHostColour = RGB(255, 0, 255);  // the host window before the panel covers it

double Seconds(const FILETIME& kernel, const FILETIME& user) {
  const auto ticks = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return double(ticks(kernel) + ticks(user)) * 1e-7;
}

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return Seconds(kernel, user);
}

double ThisThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  return Seconds(kernel, user);
}

/// Pumps this thread's messages until seconds have passed.
void PumpFor(double seconds) {
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(left), QS_ALLINPUT);
  }
}

/// Both figures over seconds of wall time; this thread runs the editor (its window and timer).
Measurement Measure(double seconds) {
  const double cpu0 = ProcessCpuSeconds(), ui0 = ThisThreadCpuSeconds();
  const Clock::time_point t0 = Clock::now();
  PumpFor(seconds);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  return {100.0 * (ProcessCpuSeconds() - cpu0) / wall, 100.0 * (ThisThreadCpuSeconds() - ui0) / wall};
}

/// Milliseconds from effEditOpen until the panel's centre pixel is no longer the host window's colour.
double OpenAndTimeFirstPaint(AEffect* effect, HWND host, int width, int height) {
  const Clock::time_point t0 = Clock::now();
  effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f);
  for (;;) {
    PumpFor(0.0002);
    HDC dc = GetDC(host);
    const COLORREF pixel = GetPixel(dc, width / 2, height / 2);
    ReleaseDC(host, dc);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if ((pixel != kHostColour && pixel != CLR_INVALID) || ms > 5000.0) return ms;
  }
}

/// The editor thread's share with an empty child window of host ticking at the editor's 24 frames per
/// second (nothing drawn, nothing presented): the floor a timer-driven editor cannot go below.
double MeasureBareTimer(HWND host, double seconds) {
  WNDCLASSA bareClass = {};
  bareClass.lpfnWndProc = DefWindowProcA;  // a timer message without a procedure does nothing
  bareClass.hInstance = GetModuleHandleA(nullptr);
  bareClass.lpszClassName = "editorIdleCostBare";
  RegisterClassA(&bareClass);
  RECT client = {};
  GetClientRect(host, &client);
  HWND bare = CreateWindowA(bareClass.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                            client.bottom, host, nullptr, bareClass.hInstance, nullptr);
  SetTimer(bare, 1, 1000 / 24, nullptr);
  const double editor = Measure(seconds).editor;
  DestroyWindow(bare);
  return editor;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0.0;
  int rounds = 0;
  if (!ParseArguments(argc, argv, seconds, rounds)) return 2;
  HMODULE library = LoadLibraryA(QM_PLUGIN_PATH);
  // Through void*: a FARPROC has no type of ours.
  void* entryAddress = library ? reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")) : nullptr;
  auto entry = reinterpret_cast<VstPluginMainProc>(entryAddress);
  int width = 0, height = 0;
  AEffect* effect = StartEffect(entry, width, height);
  if (!effect) return 1;

  WNDCLASSA hostClass = {};
  hostClass.lpfnWndProc = DefWindowProcA;
  hostClass.hInstance = GetModuleHandleA(nullptr);
  hostClass.hbrBackground = CreateSolidBrush(kHostColour);
  hostClass.lpszClassName = "editorIdleCostHost";
  RegisterClassA(&hostClass);
  RECT frame = {0, 0, width, height};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | WS_VISIBLE;
  AdjustWindowRect(&frame, style, FALSE);
  HWND host =
      CreateWindowA(hostClass.lpszClassName, "editor idle cost", style, 0, 0, frame.right - frame.left,
                    frame.bottom - frame.top, nullptr, nullptr, hostClass.hInstance, nullptr);
  if (!host) {
    std::fprintf(stderr, "editor_idle_cost: cannot open a window\n");
    return 1;
  }
  PumpFor(0.5);

  std::printf("Win32 editor %d x %d\n", width, height);
  RunRounds(effect, seconds, rounds, Measure,
            [&] { return OpenAndTimeFirstPaint(effect, host, width, height); });
  std::vector<double> bare;
  for (int r = 0; r < rounds; ++r) bare.push_back(MeasureBareTimer(host, seconds));
  std::printf("empty window with the editor's timer: editor thread %.3f %% (median)\n", Median(bare));
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  DestroyWindow(host);
  return 0;
}
