// Resident memory each instance of a VST 2 plug-in adds to its host: loads the plug-in through its entry
// point, opens one instance and runs audio through it, then opens more and runs audio through each, and
// prints what the process's resident set grew by. Linux (reads /proc/self/statm).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/vst2/VstAbi.h"
#include "tests/host/PluginLibrary.h"

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// Host callback handed to every instance. It answers audioMasterVersion with 2400 and every other
// opcode with 0.
VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

struct Options {
  std::string plugin = QM_PLUGIN_PATH;
  int instances = 8;
  float sampleRate = 44100.0f;
  double seconds = 2.0;
  // -1 means no program is set; Parse only accepts values of 0 or more.
  int program = -1;
};

void Usage(FILE* out) {
  std::fprintf(
      out,
      "usage: instance_memory [PLUGIN] [--instances N] [--sr HZ] [--seconds S] [--program N]\n\n"
      "Opens one instance of the VST 2 plug-in (default: the Quillmarrow2 built with this program),\n"
      "runs S seconds of noise through it (default 2), then opens N more (default 8) and does the\n"
      "same for each, and prints the resident memory of the process at each step and per instance.\n");
}

// True only when the whole of text is a number. Empty text, trailing characters such as "8x", and
// out-of-range values (errno set by strtod) all fail.
bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0';
}

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help is checked first because "-h" would otherwise be taken as the plug-in path below.
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      std::exit(0);
    }
    // Any argument not starting with "--" is the plug-in path; when there are several, the last
    // one wins.
    if (arg.rfind("--", 0) != 0) {
      options.plugin = arg;
      continue;
    }
    double value = 0.0;
    if (i + 1 >= argc || !ParseNumber(argv[i + 1], value)) {
      std::fprintf(stderr, "instance_memory: error: %s needs a number\n", arg.c_str());
      return false;
    }
    ++i;
    // Values arrive as doubles and are truncated to int, so "--instances 2.5" gives 2. An unknown
    // option and an out-of-range value both end in the error branch.
    if (arg == "--instances" && value >= 1 && value <= 1000) {
      options.instances = static_cast<int>(value);
    } else if (arg == "--sr" && value >= 8000 && value <= 384000) {
      options.sampleRate = static_cast<float>(value);
    } else if (arg == "--seconds" && value >= 0 && value <= 600) {
      options.seconds = value;
    } else if (arg == "--program" && value >= 0) {
      options.program = static_cast<int>(value);
    } else {
      std::fprintf(stderr, "instance_memory: error: bad option or value: %s %s\n", arg.c_str(), argv[i]);
      return false;
    }
  }
  return true;
}

// Resident set of this process in bytes.
double ResidentBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0.0;
  long size = 0, resident = 0;
  // The second field of statm is the resident size in pages, counted here as 4096 bytes each. A
  // missing file or a failed read gives 0.
  const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
  std::fclose(statm);
  return read == 2 ? static_cast<double>(resident) * 4096.0 : 0.0;
}

// Creates one new instance through entry and switches it on in a host's order: open, sample rate,
// block size, optional program, then mains on. The program is therefore set before processing
// starts. Returns null when entry refuses.
AEffect* OpenAndRun(EntryPoint entry, const Options& options) {
  AEffect* effect = entry(Host);
  if (!effect) return nullptr;
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, options.sampleRate);
  effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
  if (options.program >= 0) effect->dispatcher(effect, effSetProgram, 0, options.program, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  std::vector<float> inLeft(512), inRight(512), outLeft(512), outRight(512);
  unsigned seed = 1;
  const long frames = static_cast<long>(options.seconds * options.sampleRate);
  // Blocks are always 512 frames, so the length rounds up to whole blocks. For example, 2 s at
  // 44100 Hz is 88200 frames, run as 173 blocks; 0 seconds runs none.
  for (long start = 0; start < frames; start += 512) {
    for (int i = 0; i < 512; ++i) {
      // Unsigned arithmetic wraps modulo 2^32. Below, seed >> 8 keeps the top 24 bits; dividing by
      // 2^24 gives [0, 1), and subtracting 0.5 centres the value on zero.
      seed = seed * 1664525u + 1013904223u;
      inLeft[i] = inRight[i] = (static_cast<float>(seed >> 8) / (1 << 24) - 0.5f);  // -6 dBFS peak
    }
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    effect->processReplacing(effect, inputs, outputs, 512);
  }
  return effect;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    Usage(stderr);
    return 2;
  }
  PluginLibrary library(options.plugin);
  if (!library.Loaded()) {
    std::fprintf(stderr, "instance_memory: error: cannot load %s\n", options.plugin.c_str());
    return 1;
  }
  auto entry = library.Symbol<EntryPoint>("VSTPluginMain");
  if (!entry) entry = library.Symbol<EntryPoint>("main");  // the older name, still exported by some
  if (!entry) {
    std::fprintf(stderr, "instance_memory: error: %s exports neither VSTPluginMain nor main\n",
                 options.plugin.c_str());
    return 1;
  }

  // Baseline taken after the library is loaded but before any instance exists.
  const double loaded = ResidentBytes();
  std::vector<AEffect*> effects;
  effects.push_back(OpenAndRun(entry, options));
  const double first = ResidentBytes();
  for (int i = 0; i < options.instances; ++i) {
    // Counts from 2 because the first instance is already open. With 8 further instances it shows
    // "2 of 9" through "9 of 9".
    std::fprintf(stderr, "\rinstance %d of %d", i + 2, options.instances + 1);
    effects.push_back(OpenAndRun(entry, options));
  }
  std::fprintf(stderr, "\n");
  const double all = ResidentBytes();
  // A refused instance is only reported after every instance has been attempted and the memory
  // read, but before anything is printed.
  for (AEffect* effect : effects) {
    if (!effect) {
      std::fprintf(stderr, "instance_memory: error: the plug-in refused to create an instance\n");
      return 1;
    }
  }

  const double mb = 1024.0 * 1024.0;
  std::printf("plug-in            %s\n", options.plugin.c_str());
  std::printf("sample rate        %.0f Hz, %.1f s of noise per instance%s\n", options.sampleRate,
              options.seconds,
              options.program >= 0 ? (", program " + std::to_string(options.program)).c_str() : "");
  std::printf("library loaded     %8.2f MB resident\n", loaded / mb);
  std::printf("first instance     %+8.2f MB\n", (first - loaded) / mb);
  // Mean growth per further instance. With first at 50 MB, all at 58 MB and 8 instances, this
  // prints +1.000 MB.
  std::printf("each further one   %+8.3f MB (mean of %d)\n", (all - first) / options.instances / mb,
              options.instances);
  // Reached only when every entry is non-null, as checked above.
  for (AEffect* effect : effects) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  return 0;
}
