/*
 * Turns the user's words into a program index, a parameter index or a normalised parameter value.
 * Names match after trimming and lowering case, and a name wins over a whole-number index. A value
 * is found in three steps: the parameter is swept across 1001 grid points to record each display,
 * then a run of matching displays is sought, then the code bisects between numeric neighbours that
 * bracket a number. Only after that is the text read as a raw 0..1 value. The sweep moves the live
 * parameter through SetParam, so the original is put back before returning or throwing HostError.
 */
#include "tools/vsthost/PluginSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "tools/vsthost/HostError.h"

namespace vsthost {
namespace {

// Grid on which display texts are looked up; bisection refines numeric displays between its points.
constexpr int kScanSteps = 1000;
// Forty halvings of a 1/1000 grid cell go below what a float near 0..1 can tell apart, so the loop
// ends on a match or the closest point.
constexpr int kBisectSteps = 40;
// Above this many distinct displays, the error names only the first and the last.
constexpr size_t kMaxListedTexts = 24;

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool SameText(const std::string& a, const std::string& b) {
  return Lower(Trim(a)) == Lower(Trim(b));
}

// A number filling the whole text.
bool ParseNumber(const std::string& text, double& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  value = std::strtod(trimmed.c_str(), &end);
  return end == trimmed.c_str() + trimmed.size();
}

// Drops a trailing unit label in any case: "-6 dB" with label "dB" gives "-6". The text must be
// longer than the label, so a bare "dB" comes back unchanged.
std::string WithoutLabel(const std::string& text, const std::string& label) {
  const std::string trimmed = Trim(text), unit = Trim(label);
  if (unit.empty() || trimmed.size() <= unit.size()) return trimmed;
  if (Lower(trimmed.substr(trimmed.size() - unit.size())) != Lower(unit)) return trimmed;
  return Trim(trimmed.substr(0, trimmed.size() - unit.size()));
}

// Accepts the display alone, with the label after a space, or with the label glued on. Otherwise
// both must parse fully as equal numbers, so display "2.50" matches "2.5 dB" when the label is
// "dB".
bool DisplayMatches(const std::string& display, const std::string& label, const std::string& wanted) {
  if (SameText(display, wanted) || SameText(display + " " + label, wanted) ||
      SameText(display + label, wanted)) {
    return true;
  }
  double shown, asked;
  return ParseNumber(display, shown) && ParseNumber(WithoutLabel(wanted, label), asked) && shown == asked;
}

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

}  // namespace

int FindProgram(PluginInstance& plugin, const std::string& text) {
  const std::vector<std::string> names = plugin.ProgramNames();
  for (size_t i = 0; i < names.size(); ++i) {
    // Blank names are skipped so an empty or all-space text never selects an unnamed program; a
    // program named "3" at index 0 is chosen for "3".
    if (!Trim(names[i]).empty() && SameText(names[i], text)) return static_cast<int>(i);
  }
  double number;
  // Only a whole number inside the range is an index: "1.5" and "-1" fall through to the error.
  if (ParseNumber(text, number) && number == static_cast<int>(number) && number >= 0 &&
      number < plugin.NumPrograms()) {
    return static_cast<int>(number);
  }
  throw HostError("unknown program " + Quoted(text) + ": the plug-in has " +
                  std::to_string(plugin.NumPrograms()) + " programs (0 to " +
                  std::to_string(plugin.NumPrograms() - 1) + ", see 'vsthost info')");
}

int FindParameter(PluginInstance& plugin, const std::string& text) {
  for (int i = 0; i < plugin.NumParams(); ++i) {
    if (SameText(plugin.ParamName(i), text)) return i;
  }
  double number;
  if (ParseNumber(text, number) && number == static_cast<int>(number) && number >= 0 &&
      number < plugin.NumParams()) {
    return static_cast<int>(number);
  }
  throw HostError("unknown parameter " + Quoted(text) + ": the plug-in has " +
                  std::to_string(plugin.NumParams()) + " parameters (see 'vsthost info' for their names)");
}

namespace {

/// What parameter index shows at normalised value v (the parameter is left there).
std::string DisplayAt(PluginInstance& plugin, int index, float v) {
  // Leaves the parameter at v; the sweep and the bisection rely on the caller putting the original
  // back.
  plugin.SetParam(index, v);
  return plugin.ParamDisplay(index);
}

/// The middle of the first run of grid points whose display matches text: robust for both switches and
/// continuous values. -1 when none matches.
float MatchOnGrid(const std::vector<std::string>& displays, const std::string& label,
                  const std::string& text) {
  // Example: "off" at points 0..499 and "on" at 500..1000 gives (500 + 1000) / 2 / 1000 = 0.75 for
  // "on", away from the switch point.
  for (int i = 0; i <= kScanSteps; ++i) {
    if (!DisplayMatches(displays[i], label, text)) continue;
    int last = i;
    while (last + 1 <= kScanSteps && DisplayMatches(displays[last + 1], label, text)) ++last;
    return static_cast<float>(i + last) / 2.0f / kScanSteps;
  }
  return -1.0f;
}

/// A numeric display the grid stepped over: bisects between the first neighbours that bracket it. -1 when
/// text is no number or no neighbours bracket it.
float BisectNumber(PluginInstance& plugin, int index, const std::vector<std::string>& displays,
                   const std::string& label, const std::string& text) {
  double asked;
  if (!ParseNumber(WithoutLabel(text, label), asked)) return -1.0f;
  for (int i = 0; i < kScanSteps; ++i) {
    double a, b;
    if (!ParseNumber(displays[i], a) || !ParseNumber(displays[i + 1], b)) continue;
    // The value must lie strictly between the neighbours, since a display equal to it would
    // already have matched on the grid.
    if (!((a < asked && asked < b) || (b < asked && asked < a))) continue;
    float lo = static_cast<float>(i) / kScanSteps, hi = static_cast<float>(i + 1) / kScanSteps;
    // For a falling display the test below is inverted, so the half still holding the asked value
    // is kept; a non-numeric midpoint display moves hi down.
    const bool rising = a < b;
    for (int step = 0; step < kBisectSteps; ++step) {
      const float mid = (lo + hi) / 2.0f;
      const std::string shown = DisplayAt(plugin, index, mid);
      double value;
      if (DisplayMatches(shown, label, text)) return mid;
      if (ParseNumber(shown, value) && ((value < asked) == rising)) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    // The display cannot show the asked precision: take the point where it steps past the value.
    return (lo + hi) / 2.0f;
  }
  return -1.0f;
}

/// The distinct displays for an error message: all of them when few, otherwise the first and the last.
std::string ListDisplays(const std::vector<std::string>& displays) {
  std::vector<std::string> distinct;
  for (const std::string& d : displays) {
    if (distinct.empty() || distinct.back() != d) distinct.push_back(d);
  }
  std::string shown;
  if (distinct.size() <= kMaxListedTexts) {
    for (const std::string& d : distinct) shown += (shown.empty() ? "" : ", ") + Quoted(Trim(d));
  } else {
    shown = "from " + Quoted(Trim(distinct.front())) + " to " + Quoted(Trim(distinct.back()));
  }
  return shown;
}

}  // namespace

float ResolveParameterValue(PluginInstance& plugin, int index, const std::string& text) {
  const std::string label = plugin.ParamLabel(index);
  const float original = plugin.GetParam(index);
  std::vector<std::string> displays(kScanSteps + 1);
  for (int i = 0; i <= kScanSteps; ++i)
    displays[i] = DisplayAt(plugin, index, static_cast<float>(i) / kScanSteps);

  float found = MatchOnGrid(displays, label, text);
  if (found < 0.0f) found = BisectNumber(plugin, index, displays, label, text);
  // Restored before both the fallback and the error, so every return and the HostError leave the
  // parameter as it was.
  plugin.SetParam(index, original);
  if (found >= 0.0f) return found;

  double normalised;
  // Reached only when no display matched, so a parameter that shows "1" somewhere takes that point
  // for "1", not 1.0.
  if (ParseNumber(text, normalised) && normalised >= 0.0 && normalised <= 1.0) {
    return static_cast<float>(normalised);
  }
  throw HostError("unknown value " + Quoted(text) + " for parameter " + Quoted(plugin.ParamName(index)) +
                  ": give a display text (" + ListDisplays(displays) +
                  ") or a normalised number from 0 to 1");
}

void ApplyAssignment(PluginInstance& plugin, const std::string& assignment) {
  const size_t equals = assignment.find('=');
  // An empty name before '=' is refused; an empty value goes on to ResolveParameterValue.
  if (equals == std::string::npos || equals == 0) {
    throw UsageError("--set expects NAME=VALUE, got " + Quoted(assignment));
  }
  // Only the first '=' splits, so the value may itself contain '='.
  const int index = FindParameter(plugin, assignment.substr(0, equals));
  plugin.SetParam(index, ResolveParameterValue(plugin, index, assignment.substr(equals + 1)));
}

}  // namespace vsthost
