// Cost of the reverb engine plus the output limiter per second of stereo audio at 44.1 kHz, in host blocks
// of 512 frames. The "realtime" counter is how many seconds of audio one second of CPU time processes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "dynamics/SimpleLimit.h"
#include "effect/dsp/ReverbEngine.h"
#include "tests/effect/EngineSetup.h"

namespace {

// Also the length of the test signal, so each benchmark iteration processes exactly one second of
// audio.
constexpr int kSampleRate = 44100;
constexpr int kBlock = 512;

enum class Setting { Default, Delays4, SpringEightCombsFourAllpasses };

struct Chain {
  std::unique_ptr<ReverbEngine> engine = std::make_unique<ReverbEngine>();
  simple_dynamics::SimpleLimit limit;

  // Every setting starts from the default engine setup; the other two settings then change the
  // size type and call MuteAll, while Default keeps the setup as it is.
  explicit Chain(Setting setting) {
    SetUpDefaultEngine(*engine);
    if (setting == Setting::Delays4) {
      engine->SetSizeType(19);
      engine->MuteAll();
    } else if (setting == Setting::SpringEightCombsFourAllpasses) {
      engine->SetSizeType(7);
      engine->MuteAll();
    }
    // The limiter runs at the same rate as kSampleRate. ResetState comes after its parameters are
    // set, so each Chain starts from the same cleared state.
    limit.SetSampleRate(44100.0f);
    limit.SetThresholdDb(-0.5f);
    limit.SetAttackMs(5.0f);
    limit.SetReleaseMs(20.0f);
    limit.ResetState();
  }
};

// Fixed seeds make the signal the same on every run. RunSecond uses seeds 1 and 2, so the left and
// right channels differ.
std::vector<float> TestSignal(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  std::vector<float> signal(kSampleRate);
  for (float& s : signal) s = dist(rng);
  return signal;
}

void RunSecond(benchmark::State& state, Chain& chain, bool blockPath) {
  const std::vector<float> inLeft = TestSignal(1), inRight = TestSignal(2);
  std::vector<float> left(kBlock), right(kBlock);
  // The chain is not reset between iterations, so its state carries over from one second of audio
  // into the next.
  for (auto _ : state) {
    for (int start = 0; start < kSampleRate; start += kBlock) {
      // With 44100 frames and blocks of 512, this gives 86 full blocks and a last block of 68
      // frames.
      const int n = std::min(kBlock, kSampleRate - start);
      std::copy_n(inLeft.begin() + start, n, left.begin());
      std::copy_n(inRight.begin() + start, n, right.begin());
      // Both paths run the engine before the limiter. They differ only in making one call per
      // block versus two calls per frame.
      if (blockPath) {
        chain.engine->ProcessBlock(left.data(), right.data(), n);
        chain.limit.ProcessBlock(left.data(), right.data(), n);
      } else {
        for (int i = 0; i < n; ++i) {
          chain.engine->ProcessSample(left[i], right[i]);
          chain.limit.Process(left[i], right[i]);
        }
      }
      benchmark::DoNotOptimize(left.data());
      benchmark::DoNotOptimize(right.data());
    }
  }
  // A rate counter divides the iteration count by the measured time. Each iteration is one second
  // of audio, so a value of 50 means 50 seconds of audio per second of time.
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Block(benchmark::State& state, Setting setting) {
  Chain chain(setting);
  RunSecond(state, chain, true);
}

void BM_PerSample(benchmark::State& state, Setting setting) {
  Chain chain(setting);
  RunSecond(state, chain, false);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Block, Default, Setting::Default)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Block, Delays4, Setting::Delays4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Block, Spring1_8Combs_4Allpasses, Setting::SpringEightCombsFourAllpasses)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PerSample, Default, Setting::Default)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PerSample, Delays4, Setting::Delays4)->Unit(benchmark::kMillisecond);
