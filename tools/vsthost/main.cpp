// vsthost: a command-line VST 2 host. Inspects plug-ins, renders audio files through them, saves and loads
// their state and benchmarks them, loading each plug-in through its entry point as a DAW does.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/vsthost/Commands.h"
#include "tools/vsthost/HostError.h"

namespace {

// Printed to stderr with status 2 when no command is given, and to stdout with status 0 when help
// is asked for.
const char* const kMainHelp =
    "usage: vsthost COMMAND [ARGS]\n"
    "\n"
    "A command-line VST 2 host: loads any VST 2 plug-in through its entry point, as a DAW does.\n"
    "\n"
    "commands:\n"
    "  info PLUGIN [--json] [--programs]     identity, channels, parameters and programs\n"
    "  render PLUGIN IN OUT [options]         run an audio file through the plug-in into a file\n"
    "  state save|load PLUGIN FILE [options]  save or load the plug-in's state (chunk, .fxp, .fxb)\n"
    "  bench PLUGIN [--vs OTHER] [options]    CPU time of the processing calls, realtime factor\n"
    "  editor PLUGIN [options]                open the plug-in's editor, click into it, take a screenshot\n"
    "\n"
    "'vsthost COMMAND --help' describes each command; 'vsthost --version' prints the version. Exit status: 0 "
    "success, 1 failure, 2 bad command "
    "line.\n";

// One entry per command: the name matched against the first argument, the handler that receives
// the remaining arguments, and the help text.
struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>&);
  const char* help;
};

// main searches this table in order by exact name, so a new command needs only a new row here.
const Command kCommands[] = {
    {"info", vsthost::RunInfo, vsthost::kInfoHelp},
    {"render", vsthost::RunRender, vsthost::kRenderHelp},
    {"state", vsthost::RunState, vsthost::kStateHelp},
    {"bench", vsthost::RunBench, vsthost::kBenchHelp},
    {"editor", vsthost::RunEditor, vsthost::kEditorHelp},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    std::fputs(kMainHelp, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vsthost %s\n", QM_VERSION);
    return 0;
  }
  const std::string name = argv[1];
  // Handlers receive only the arguments after the command name.
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    // Help is answered without running the handler.
    if (vsthost::WantsHelp(args)) {
      std::fputs(command.help, stdout);
      return 0;
    }
    try {
      return command.run(args);
    } catch (const vsthost::UsageError& error) {
      // Flushes stdout first, so partial output appears before the error message when both streams
      // go to the same terminal.
      std::fflush(stdout);
      std::fprintf(stderr, "vsthost %s: %s\n", command.name, error.what());
      return 2;
    } catch (const std::exception& error) {
      std::fflush(stdout);
      std::fprintf(stderr, "vsthost %s: error: %s\n", command.name, error.what());
      return 1;
    }
  }
  // Reached only when no table entry matches the name.
  std::fprintf(stderr, "vsthost: unknown command '%s' (see 'vsthost --help')\n", name.c_str());
  return 2;
}
