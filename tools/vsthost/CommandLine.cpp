/*
 * Parses one subcommand's arguments in a single pass in the constructor, sorting each into the
 * positional list, the set of flags or the ordered value list of its option. The accessors only
 * read those lists: Value takes the last occurrence, Values takes all of them, and IntValue and
 * DoubleValue also check a range and throw UsageError naming the option. ApplyPluginOptions takes
 * a parsed line and configures an already loaded plug-in from the shared --state, --program and
 * --set options, in that order.
 */
#include "tools/vsthost/CommandLine.h"

#include <cctype>
#include <cstdlib>

#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginSettings.h"
#include "tools/vsthost/StateFile.h"

namespace vsthost {

// The valued options ApplyPluginOptions reads; commands that configure a plug-in add them to their
// own valued set.
const std::set<std::string> kPluginOptions = {"--state", "--program", "--set"};

CommandLine::CommandLine(const std::vector<std::string>& args, const std::string& command,
                         const std::set<std::string>& flags, const std::set<std::string>& valued)
    : mCommand(command) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An argument is positional after "--", when it is a single character (so "-" alone counts),
    // when it does not start with '-', or when it is '-' followed by a digit, so "-6" or "-3.5"
    // passes as a negative number. "--5" still goes down the option path.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' ||
        (arg[1] != '-' && std::isdigit(static_cast<unsigned char>(arg[1])))) {
      mPositional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The name is everything before the first '='. A flag only matches without '=': "--double=1"
    // falls through to the valued check and, unless also valued, is rejected as unknown.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (flags.count(name) != 0 && equals == std::string::npos) {
      mFlags.insert(name);
    } else if (valued.count(name) != 0) {
      if (equals != std::string::npos) {
        mValues[name].push_back(arg.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value even when it starts with '-', so "--sr -5" gives
        // the value "-5".
        mValues[name].push_back(args[++i]);
      } else {
        throw UsageError("option " + name + " of 'vsthost " + mCommand + "' needs a value");
      }
    } else {
      throw UsageError("unknown option '" + arg + "' for 'vsthost " + mCommand + "' (see 'vsthost " +
                       mCommand + " --help')");
    }
  }
}

std::optional<std::string> CommandLine::Value(const std::string& option) const {
  auto it = mValues.find(option);
  // A repeated option counts only by its last value.
  if (it == mValues.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

std::vector<std::string> CommandLine::Values(const std::string& option) const {
  auto it = mValues.find(option);
  // Returns every value in command-line order, or an empty list when the option never appeared.
  return it == mValues.end() ? std::vector<std::string>{} : it->second;
}

// Example with names {"PLUGIN"}: with no positional argument the error says PLUGIN is missing;
// with two, it quotes the second as unexpected.
void CommandLine::ExpectPositional(const std::vector<std::string>& names) const {
  if (mPositional.size() == names.size()) return;
  std::string expected;
  for (const std::string& name : names) expected += " " + name;
  if (mPositional.size() < names.size()) {
    throw UsageError("'vsthost " + mCommand + "' needs" + expected + " (missing " +
                     names[mPositional.size()] + "; see 'vsthost " + mCommand + " --help')");
  }
  throw UsageError("'vsthost " + mCommand + "' takes only" + expected + "; unexpected argument '" +
                   mPositional[names.size()] + "'");
}

int CommandLine::IntValue(const std::string& option, int fallback, int min, int max) const {
  const std::optional<std::string> text = Value(option);
  if (!text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text->c_str(), &end, 10);
  // The empty check is needed because strtol on "" stops at the terminating null and would pass as
  // 0. The *end test rejects trailing text such as "12k". The range is checked on the long value,
  // so the cast to int below cannot overflow.
  if (text->empty() || *end != 0 || value < min || value > max) {
    throw UsageError(option + " expects a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", got '" + *text + "'");
  }
  return static_cast<int>(value);
}

double CommandLine::DoubleValue(const std::string& option, double fallback, double min, double max) const {
  const std::optional<std::string> text = Value(option);
  if (!text) return fallback;
  char* end = nullptr;
  const double value = std::strtod(text->c_str(), &end);
  // Written as a negated range test so that NaN, which strtod accepts and which fails every
  // comparison, is rejected too.
  if (text->empty() || *end != 0 || !(value >= min && value <= max)) {
    throw UsageError(option + " expects a number from " + std::to_string(min) + " to " + std::to_string(max) +
                     ", got '" + *text + "'");
  }
  return value;
}

void ApplyPluginOptions(PluginInstance& plugin, const CommandLine& line) {
  if (const std::optional<std::string> state = line.Value("--state")) {
    // The state is loaded first, so --program and then each --set, applied in the order given, act
    // on top of it.
    LoadState(plugin, ReadFileBytes(*state, "state file"), *state);
  }
  if (const std::optional<std::string> program = line.Value("--program")) {
    plugin.SetProgram(FindProgram(plugin, *program));
  }
  for (const std::string& assignment : line.Values("--set")) ApplyAssignment(plugin, assignment);
}

}  // namespace vsthost
