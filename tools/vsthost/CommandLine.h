// Command-line parsing shared by the subcommands: options before or after the positional arguments,
// "--name value" or "--name=value", repeatable options, and number checks whose errors name the option.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/vsthost/PluginInstance.h"

namespace vsthost {

/// The parsed arguments of one subcommand.
class CommandLine {
 public:
  /// flags take no value, valued options take one (and may repeat). Throws UsageError for an unknown
  /// option or a missing value, naming the command.
  CommandLine(const std::vector<std::string>& args, const std::string& command,
              const std::set<std::string>& flags, const std::set<std::string>& valued);

  const std::vector<std::string>& Positional() const { return mPositional; }
  bool Has(const std::string& flag) const { return mFlags.count(flag) != 0; }
  /// The last value given for an option.
  std::optional<std::string> Value(const std::string& option) const;
  std::vector<std::string> Values(const std::string& option) const;

  /// Throws UsageError unless exactly count positional arguments were given, naming them.
  void ExpectPositional(const std::vector<std::string>& names) const;

  int IntValue(const std::string& option, int fallback, int min, int max) const;
  double DoubleValue(const std::string& option, double fallback, double min, double max) const;

 private:
  std::string mCommand;
  std::vector<std::string> mPositional;
  std::set<std::string> mFlags;
  std::map<std::string, std::vector<std::string>> mValues;
};

/// Options every command that configures a plug-in accepts, applied in this order: --state FILE (raw
/// chunk, .fxp or .fxb), --program N|NAME, then each --set NAME=VALUE.
void ApplyPluginOptions(PluginInstance& plugin, const CommandLine& line);

/// The options ApplyPluginOptions reads.
extern const std::set<std::string> kPluginOptions;

}  // namespace vsthost
