// The subcommands of vsthost. Each takes the arguments after its name, prints its results on standard
// output and returns the exit status; failures are thrown as HostError (1) or UsageError (2).
#pragma once

#include <string>
#include <vector>

namespace vsthost {

int RunInfo(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);
int RunState(const std::vector<std::string>& args);
int RunBench(const std::vector<std::string>& args);
int RunEditor(const std::vector<std::string>& args);

extern const char* const kInfoHelp;
extern const char* const kRenderHelp;
extern const char* const kStateHelp;
extern const char* const kBenchHelp;
extern const char* const kEditorHelp;

/// True when args ask for the command's help (-h or --help anywhere).
bool WantsHelp(const std::vector<std::string>& args);

}  // namespace vsthost
