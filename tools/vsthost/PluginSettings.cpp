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
constexpr int kBisectSteps = 40;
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

std::string WithoutLabel(const std::string& text, const std::string& label) {
  const std::string trimmed = Trim(text), unit = Trim(label);
  if (unit.empty() || trimmed.size() <= unit.size()) return trimmed;
  if (Lower(trimmed.substr(trimmed.size() - unit.size())) != Lower(unit)) return trimmed;
  return Trim(trimmed.substr(0, trimmed.size() - unit.size()));
}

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
    if (!Trim(names[i]).empty() && SameText(names[i], text)) return static_cast<int>(i);
  }
  double number;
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

float ResolveParameterValue(PluginInstance& plugin, int index, const std::string& text) {
  const std::string label = plugin.ParamLabel(index);
  const float original = plugin.GetParam(index);
  auto displayAt = [&](float v) {
    plugin.SetParam(index, v);
    return plugin.ParamDisplay(index);
  };

  std::vector<std::string> displays(kScanSteps + 1);
  for (int i = 0; i <= kScanSteps; ++i) displays[i] = displayAt(static_cast<float>(i) / kScanSteps);

  float found = -1.0f;
  // The middle of the first run of matching grid points: robust for both switches and continuous values.
  for (int i = 0; i <= kScanSteps && found < 0.0f; ++i) {
    if (!DisplayMatches(displays[i], label, text)) continue;
    int last = i;
    while (last + 1 <= kScanSteps && DisplayMatches(displays[last + 1], label, text)) ++last;
    found = static_cast<float>(i + last) / 2.0f / kScanSteps;
  }
  // A numeric display the grid stepped over: bisect between the neighbours that bracket it.
  double asked;
  if (found < 0.0f && ParseNumber(WithoutLabel(text, label), asked)) {
    for (int i = 0; i < kScanSteps && found < 0.0f; ++i) {
      double a, b;
      if (!ParseNumber(displays[i], a) || !ParseNumber(displays[i + 1], b)) continue;
      if (!((a < asked && asked < b) || (b < asked && asked < a))) continue;
      float lo = static_cast<float>(i) / kScanSteps, hi = static_cast<float>(i + 1) / kScanSteps;
      const bool rising = a < b;
      for (int step = 0; step < kBisectSteps && found < 0.0f; ++step) {
        const float mid = (lo + hi) / 2.0f;
        const std::string shown = displayAt(mid);
        double value;
        if (DisplayMatches(shown, label, text)) {
          found = mid;
        } else if (ParseNumber(shown, value) && ((value < asked) == rising)) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      // The display cannot show the asked precision: take the point where it steps past the value.
      if (found < 0.0f) found = (lo + hi) / 2.0f;
    }
  }
  plugin.SetParam(index, original);
  if (found >= 0.0f) return found;

  double normalised;
  if (ParseNumber(text, normalised) && normalised >= 0.0 && normalised <= 1.0) {
    return static_cast<float>(normalised);
  }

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
  throw HostError("unknown value " + Quoted(text) + " for parameter " + Quoted(plugin.ParamName(index)) +
                  ": give a display text (" + shown + ") or a normalised number from 0 to 1");
}

void ApplyAssignment(PluginInstance& plugin, const std::string& assignment) {
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw UsageError("--set expects NAME=VALUE, got " + Quoted(assignment));
  }
  const int index = FindParameter(plugin, assignment.substr(0, equals));
  plugin.SetParam(index, ResolveParameterValue(plugin, index, assignment.substr(equals + 1)));
}

}  // namespace vsthost
