// vsthost bench: CPU time a plug-in spends in its processing calls on deterministic noise, alone or
// alternating with another plug-in so the comparison holds on a busy machine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/vsthost/CommandLine.h"
#include "tools/vsthost/Commands.h"
#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginInstance.h"

namespace vsthost {

// Printed for 'vsthost bench --help'; the defaults and ranges it names are the ones RunBench
// passes to IntValue and DoubleValue.
const char* const kBenchHelp =
    "usage: vsthost bench PLUGIN [options] [--vs OTHER_PLUGIN]\n"
    "\n"
    "Feeds deterministic white noise (-6 dBFS peak, a different stream per input) through the plug-in's\n"
    "processReplacing and counts the CPU seconds spent inside those calls only. Prints the CPU time, the\n"
    "realtime factor (audio seconds per CPU second) and the time per block.\n"
    "\n"
    "  --seconds S          audio seconds per run (default 10)\n"
    "  --block N            block size in frames (default 512)\n"
    "  --sr HZ              sample rate (default 44100)\n"
    "  --double             use processDoubleReplacing\n"
    "  --program, --set, --state   configure PLUGIN first (OTHER_PLUGIN runs with its defaults)\n"
    "  --vs OTHER_PLUGIN    alternate runs A B A B ... and print the CPU ratio A/B of each pair\n"
    "  --pairs N            number of A B pairs with --vs (default 5)\n";

namespace {

// Warm caches and the plug-in's lazy set-up before measuring.
constexpr double kWarmUpSeconds = 0.5;

// The run parameters shared by both plug-ins of a comparison. PrintRun needs seconds and block to
// turn CPU seconds into per-block figures.
struct BenchSetup {
  double seconds;
  double sampleRate;
  int block;
  bool useDouble;
};

// One loaded plug-in with its own input and output buffers, already warmed up when construction
// ends. Run can then be called repeatedly, and each call measures the same noise.
class Bench {
 public:
  // line is null for the --vs plug-in, so only plug-in A gets --state, --program and --set.
  Bench(const std::string& path, const BenchSetup& setup, const CommandLine* line) : mSetup(setup) {
    HostSettings settings;
    settings.sampleRate = setup.sampleRate;
    settings.blockSize = setup.block;
    settings.doublePrecision = setup.useDouble;
    mPlugin = PluginInstance::Load(path, settings);
    if (setup.useDouble && !mPlugin->CanDoubleReplacing()) {
      throw HostError("plug-in '" + path + "' cannot process double precision (drop --double)");
    }
    if (line != nullptr) ApplyPluginOptions(*mPlugin, *line);
    const size_t block = static_cast<size_t>(setup.block);
    // At least one buffer per side, even for a plug-in with no inputs or outputs, so the pointer
    // arrays passed to the processing calls are never empty.
    mIn.assign(std::max(1, mPlugin->NumInputs()), std::vector<double>(block));
    mOut.assign(std::max(1, mPlugin->NumOutputs()), std::vector<double>(block));
    // The float buffers are kept next to the double ones so either processing call can be used;
    // each block fills both with the same noise.
    mInF.assign(mIn.size(), std::vector<float>(block));
    mOutF.assign(mOut.size(), std::vector<float>(block));
    for (size_t c = 0; c < mIn.size(); ++c) {
      mInPtr.push_back(mIn[c].data());
      mInPtrF.push_back(mInF[c].data());
    }
    for (size_t c = 0; c < mOut.size(); ++c) {
      mOutPtr.push_back(mOut[c].data());
      mOutPtrF.push_back(mOutF[c].data());
    }
    // The warm-up result is discarded: it only brings caches and the plug-in's lazy set-up into
    // play before any measured run.
    Run(kWarmUpSeconds);
  }

  /// CPU seconds inside the processing calls for the given audio seconds of noise (the same noise each run).
  double Run(double seconds) {
    // Restarting from a fixed seed on every call makes each run process identical input.
    uint32_t state = 0x9E3779B9u;
    // Frames are truncated to a whole number. For example, 10 s at 44100 Hz gives 441000 frames,
    // which with block 512 is 861 full blocks and a last block of 168 frames.
    int64_t left = static_cast<int64_t>(seconds * mSetup.sampleRate);
    double cpu = 0.0;
    while (left > 0) {
      // Only the last block can be shorter than the block size.
      const int n = static_cast<int>(std::min<int64_t>(left, mSetup.block));
      // The generator state carries on from channel to channel and from block to block, so each
      // input gets its own stream rather than a copy.
      for (size_t c = 0; c < mIn.size(); ++c) {
        for (int i = 0; i < n; ++i) {
          state ^= state << 13;  // xorshift32
          state ^= state >> 17;
          state ^= state << 5;
          // Dividing by 2^32 maps the 32-bit state into [0, 1), and subtracting 0.5 gives [-0.5,
          // 0.5), a peak of about -6 dBFS.
          const float noise = static_cast<float>(state) / 4294967296.0f - 0.5f;
          mInF[c][i] = noise;
          mIn[c][i] = noise;
        }
      }
      // Only the processing call lies between the two clock reads, so generating the noise is
      // never counted.
      const double start = ThreadCpuSeconds();
      if (mSetup.useDouble) {
        mPlugin->ProcessDouble(mInPtr.data(), mOutPtr.data(), n);
      } else {
        mPlugin->Process(mInPtrF.data(), mOutPtrF.data(), n);
      }
      cpu += ThreadCpuSeconds() - start;
      left -= n;
    }
    return cpu;
  }

  // Falls back to the path when the plug-in reports an empty effect name.
  std::string Name() {
    const std::string name = mPlugin->EffectName();
    return name.empty() ? mPlugin->Path() : name;
  }

 private:
  BenchSetup mSetup;
  std::unique_ptr<PluginInstance> mPlugin;
  std::vector<std::vector<double>> mIn, mOut;
  std::vector<std::vector<float>> mInF, mOutF;
  std::vector<double*> mInPtr, mOutPtr;
  std::vector<float*> mInPtrF, mOutPtrF;
};

// Example: 10 s at 44100 Hz with block 512 is 861.33 blocks (a fractional count). A CPU time of
// 0.5 s then gives a realtime factor of 20.0x and 580.53 us per block. A CPU time of 0 prints a
// factor of 0 instead of dividing by zero.
void PrintRun(const char* tag, double cpu, const BenchSetup& setup) {
  const double blocks = setup.seconds * setup.sampleRate / setup.block;
  std::printf("%s%.4f s CPU inside the processing calls; realtime factor %.1fx; %.2f us per block\n", tag,
              cpu, cpu > 0.0 ? setup.seconds / cpu : 0.0, cpu / blocks * 1e6);
}

// Takes its argument by value, so the caller's list keeps its run order. For {3, 1, 2, 4} it sorts
// to 1 2 3 4 and returns (2 + 3) / 2 = 2.5. pairs is at least 1, so it is never called on an empty
// list.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int RunBench(const std::vector<std::string>& args) {
  std::set<std::string> valued = kPluginOptions;
  valued.insert({"--seconds", "--block", "--sr", "--vs", "--pairs"});
  // --double is the only flag; every option in valued takes a value and may be repeated, with the
  // last one winning.
  const CommandLine line(args, "bench", {"--double"}, valued);
  line.ExpectPositional({"PLUGIN"});
  BenchSetup setup;
  setup.seconds = line.DoubleValue("--seconds", 10.0, 0.01, 36000.0);
  setup.block = line.IntValue("--block", 512, 1, 1 << 20);
  setup.sampleRate = line.DoubleValue("--sr", 44100.0, 1000.0, 1536000.0);
  setup.useDouble = line.Has("--double");
  const int pairs = line.IntValue("--pairs", 5, 1, 1000);

  // A is loaded, configured and warmed up before anything is printed. A load failure therefore
  // throws before any output.
  Bench a(line.Positional()[0], setup, &line);
  std::printf("%.1f s of noise per run at %.0f Hz, block %d, %s\n", setup.seconds, setup.sampleRate,
              setup.block, setup.useDouble ? "processDoubleReplacing" : "processReplacing");
  const std::optional<std::string> other = line.Value("--vs");
  if (!other) {
    std::printf("A: %s (%s)\n", a.Name().c_str(), line.Positional()[0].c_str());
    PrintRun("A: ", a.Run(setup.seconds), setup);
    return 0;
  }

  Bench b(*other, setup, nullptr);  // B runs as it loads: names and programs are A's
  std::printf("A: %s (%s)\nB: %s (%s)\n", a.Name().c_str(), line.Positional()[0].c_str(), b.Name().c_str(),
              other->c_str());
  std::printf("%6s  %10s  %10s  %8s\n", "pair", "A cpu s", "B cpu s", "A/B");
  std::vector<double> cpuA, cpuB, ratios;
  // A and B alternate within each pair, so slow phases of a busy machine tend to hit both and the
  // ratio stays comparable.
  for (int p = 0; p < pairs; ++p) {
    cpuA.push_back(a.Run(setup.seconds));
    cpuB.push_back(b.Run(setup.seconds));
    // A pair in which B measured no CPU time gets a ratio of 0.
    ratios.push_back(cpuB.back() > 0.0 ? cpuA.back() / cpuB.back() : 0.0);
    std::printf("%6d  %10.4f  %10.4f  %8.3f\n", p + 1, cpuA.back(), cpuB.back(), ratios.back());
    // Flushes so each pair shows up as soon as it is measured, even when output goes to a pipe.
    std::fflush(stdout);
  }
  PrintRun("median A: ", Median(cpuA), setup);
  PrintRun("median B: ", Median(cpuB), setup);
  std::printf("median A/B: %.3f (A uses %.2f times the CPU time of B)\n", Median(ratios), Median(ratios));
  return 0;
}

}  // namespace vsthost
