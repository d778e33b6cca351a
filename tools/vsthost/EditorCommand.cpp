// vsthost editor: opens a plug-in's editor in a window of the host, as a DAW does, optionally clicks into it
// and takes a screenshot. The window itself is platform code (EditorWindow_*.cpp).
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/vsthost/CommandLine.h"
#include "tools/vsthost/Commands.h"
#include "tools/vsthost/EditorWindow.h"
#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginInstance.h"

namespace vsthost {

// Printed for 'vsthost editor --help'.
const char* const kEditorHelp =
    "usage: vsthost editor PLUGIN [--screenshot FILE.png] [--click X,Y]... [--seconds S]\n"
    "                             [--state FILE] [--program N|NAME] [--set NAME=VALUE]...\n"
    "\n"
    "Opens the plug-in's editor (effEditOpen) in a window of its size (effEditGetRect), after the optional\n"
    "--state/--program/--set changes, and sends effEditIdle while it is shown.\n"
    "  --click X,Y        a left click at editor pixel (X, Y), in the order given, once the editor is drawn\n"
    "  --screenshot FILE  writes what the window shows, after the clicks, as a PNG file and closes\n"
    "  --seconds S        how long to show the editor (after the clicks, before the screenshot); without\n"
    "                     --screenshot it stays until its window is closed when S is not given\n"
    "Prints the editor's size and what the plug-in reported to the host meanwhile (automation, edit\n"
    "brackets).\n";

namespace {

// Time for the editor to draw itself before and after clicks (it draws on its own timer).
constexpr int kSettleMs = 300;
// A pump after each click, so the editor can react before the next one.
constexpr int kClickGapMs = 60;
// Long enough in practice to mean "until the window is closed": PumpFor returns as soon as the
// user closes the window.
constexpr int kForeverMs = INT_MAX;

// Splits at the first comma. stoi throws on a part that is not a number or is out of range; that
// exception is caught, and the used counts reject trailing text. "10,20" gives (10, 20), while
// "10,20px" and "10" both end in UsageError.
std::pair<int, int> ParseClick(const std::string& text) {
  const size_t comma = text.find(',');
  try {
    if (comma != std::string::npos) {
      size_t usedX = 0, usedY = 0;
      const std::string xs = text.substr(0, comma), ys = text.substr(comma + 1);
      const int x = std::stoi(xs, &usedX), y = std::stoi(ys, &usedY);
      if (usedX == xs.size() && usedY == ys.size()) return {x, y};
    }
  } catch (const std::exception&) {
  }
  throw UsageError("--click expects X,Y in editor pixels, got '" + text + "'");
}

// Automate leaves the switch, and so does any value outside the enum; both get "automate".
const char* EventName(HostEvent::Kind kind) {
  switch (kind) {
    case HostEvent::BeginEdit:
      return "begin-edit";
    case HostEvent::EndEdit:
      return "end-edit";
    case HostEvent::Automate:
      break;
  }
  return "automate";
}

}  // namespace

int RunEditor(const std::vector<std::string>& args) {
  std::set<std::string> valued = kPluginOptions;
  valued.insert({"--screenshot", "--click", "--seconds"});
  const CommandLine line(args, "editor", {}, valued);
  line.ExpectPositional({"PLUGIN"});
  std::vector<std::pair<int, int>> clicks;
  for (const std::string& click : line.Values("--click")) clicks.push_back(ParseClick(click));
  const std::optional<std::string> screenshot = line.Value("--screenshot");
  // Needed because DoubleValue returns 0 both for an absent --seconds and for "--seconds 0", and
  // the two mean different pump times below.
  const bool timed = line.Value("--seconds").has_value();
  const double seconds = line.DoubleValue("--seconds", 0.0, 0.0, 24 * 3600.0);

  auto plugin = PluginInstance::Load(line.Positional()[0]);
  ApplyPluginOptions(*plugin, line);
  if (!(plugin->Flags() & effFlagsHasEditor)) throw HostError("'" + plugin->Path() + "' has no editor");
  ERect* rect = nullptr;
  // effEditGetRect writes a pointer to the plug-in's own ERect into rect; it stays null when the
  // plug-in gives no size.
  plugin->Dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect) throw HostError("'" + plugin->Path() + "' reports no editor size (effEditGetRect)");
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;

  // The window has to exist before effEditOpen, because its native handle is the parent the editor
  // opens into.
  auto window = EditorWindow::Create(width, height, plugin->EffectName());
  if (!plugin->Dispatch(effEditOpen, 0, 0, window->NativeHandle())) {
    throw HostError("'" + plugin->Path() + "' did not open its editor (effEditOpen)");
  }
  std::printf("editor: %d x %d\n", width, height);
  std::fflush(stdout);
  // The editor may ask for another size at any time (a zoom): the window follows.
  const auto idle = [&plugin, &window] {
    plugin->Dispatch(effEditIdle);
    int w = 0, h = 0;
    if (plugin->TakeSizeRequest(w, h)) {
      window->Resize(w, h);
      std::printf("editor resized: %d x %d\n", w, h);
      std::fflush(stdout);
    }
  };
  // Lets the editor draw once before any click lands.
  window->PumpFor(kSettleMs, idle);
  for (const auto& click : clicks) {
    window->Click(click.first, click.second);
    window->PumpFor(kClickGapMs, idle);
  }
  if (screenshot) {
    // A whole 24-hour limit is 86,400,000 ms, which still fits in an int. Without --seconds, a
    // screenshot waits only the settle time.
    window->PumpFor(timed ? int(seconds * 1000.0) : kSettleMs, idle);
    window->Screenshot(*screenshot);
  } else {
    window->PumpFor(timed ? int(seconds * 1000.0) : kForeverMs, idle);
  }
  // The editor is closed while its parent window still exists; the window is destroyed only
  // afterwards.
  plugin->Dispatch(effEditClose);
  window.reset();

  // The editor's own thread, which reports its gestures, has ended with effEditClose.
  for (const HostEvent& event : plugin->Events()) {
    if (event.kind == HostEvent::Automate) {
      std::printf("%s %d %.6f\n", EventName(event.kind), event.index, double(event.value));
    } else {
      std::printf("%s %d\n", EventName(event.kind), event.index);
    }
  }
  if (screenshot) std::printf("screenshot: %s\n", screenshot->c_str());
  return 0;
}

}  // namespace vsthost
