// The effect at every host sample rate: the same settings mean the same sound in seconds and Hz, and a
// rate change, even while audio runs, leaves the effect as a fresh one at the new rate. (The engine's lines
// and bass cut at each rate are measured in ReverbEngineTest.)
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/Quillmarrow2.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kRates[] = {22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f};

std::unique_ptr<Quillmarrow2> OpenAt(float rate, int program) {
  auto plugin = std::make_unique<Quillmarrow2>(nullptr);
  AEffect* effect = plugin->GetAEffect();
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rate);
  effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
  effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
  return plugin;
}

// Runs the frames through the effect in blocks of 512 (both channels get `in`), appending the output.
void Render(Quillmarrow2& plugin, const std::vector<double>& in, std::vector<double>& left,
            std::vector<double>& right) {
  std::vector<double> outLeft(512), outRight(512), block(512);
  for (size_t start = 0; start < in.size(); start += 512) {
    const int n = static_cast<int>(std::min<size_t>(512, in.size() - start));
    std::copy(in.begin() + start, in.begin() + start + n, block.begin());
    double* inputs[2] = {block.data(), block.data()};
    double* outputs[2] = {outLeft.data(), outRight.data()};
    plugin.ProcessBlock(inputs, outputs, n);
    left.insert(left.end(), outLeft.begin(), outLeft.begin() + n);
    right.insert(right.end(), outRight.begin(), outRight.begin() + n);
  }
}

// Reverberation time of an impulse response (s): Schroeder's backward-integrated energy decay, fitted by a
// straight line (least squares, in dB over seconds) between -5 and -35 dB, extrapolated to 60 dB (T30). 0
// when the decay does not reach -35 dB. A sparse comb reverb decays in steps: reading off only the times of
// two levels (-10 and -30 dB, times 3) jumps by several per cent with a single sample of comb length, as
// the crossings move from one step to the next; the fit over the whole range does not. What remains is the
// interference of echoes of different combs that arrive together, which depends on their lengths to the
// sample: half a sample moves programs 9 and 16 by up to about 2 % (seen over 40 to 50 kHz in 500 Hz steps).
double ReverberationTime(const std::vector<double>& left, const std::vector<double>& right, float rate) {
  std::vector<double> decay(left.size() + 1, 0.0);
  for (size_t i = left.size(); i-- > 0;) decay[i] = decay[i + 1] + left[i] * left[i] + right[i] * right[i];
  double n = 0.0, sumT = 0.0, sumD = 0.0, sumTT = 0.0, sumTD = 0.0;
  bool reached = false;
  for (size_t i = 0; i < left.size(); ++i) {
    const double dB = 10.0 * std::log10(decay[i] / decay[0]);
    if (dB > -5.0) continue;
    if (dB < -35.0) {
      reached = true;
      break;
    }
    const double t = i / static_cast<double>(rate);
    n += 1.0;
    sumT += t;
    sumD += dB;
    sumTT += t * t;
    sumTD += t * dB;
  }
  if (!reached) return 0.0;
  const double slope = (n * sumTD - sumT * sumD) / (n * sumTT - sumT * sumT);
  return -60.0 / slope;
}

// A pulse band-limited to 3 kHz, the same pulse in seconds at every rate, followed by silence up to
// `seconds`: a bare one-sample impulse would put energy up to each rate's Nyquist frequency, where the
// damping rightly decays fast, and a decay estimate would measure the bandwidth instead of the reverb.
std::vector<double> Pulse(float rate, float seconds) {
  std::vector<double> pulse(static_cast<size_t>(rate * seconds), 0.0);
  const double halfWidth = 0.001, cutoff = 3000.0;
  for (size_t i = 0; i < pulse.size(); ++i) {
    const double t = i / static_cast<double>(rate) - halfWidth;
    if (std::fabs(t) >= halfWidth) continue;
    const double x = 2.0 * kPi * cutoff * t;
    const double sinc = x == 0.0 ? 1.0 : std::sin(x) / x;
    pulse[i] = 0.5 * sinc * (0.5 + 0.5 * std::cos(kPi * t / halfWidth));
  }
  return pulse;
}

// Reverberation time (s) of a program at a rate.
double Reverberation(float rate, int program) {
  auto plugin = OpenAt(rate, program);
  AEffect* effect = plugin->GetAEffect();
  effect->setParameter(effect, kQMmix, 1.0f);  // the reverb alone: the dry impulse would dominate the decay
  std::vector<double> impulse = Pulse(rate, 3.0f), left, right;
  Render(*plugin, impulse, left, right);
  return ReverberationTime(left, right, rate);
}

TEST(SampleRate, ReverberationKeepsItsTime) {
  for (int program : {0, 9, 11, 16}) {
    const double reference = Reverberation(44100.0f, program);
    ASSERT_GT(reference, 0.1) << program;
    for (float rate : kRates) {
      EXPECT_NEAR(Reverberation(rate, program), reference, 0.02 * reference)
          << "program " << program << " at " << rate << " Hz";
    }
  }
}

// The limiter looks 5 ms ahead, in whole samples, and the host is told so: the dry signal comes out that
// many samples late.
TEST(SampleRate, LimiterLookAheadKeepsItsTimeAndIsTheReportedLatency) {
  const struct {
    float rate;
    int lookAhead;
  } rows[] = {{44100.0f, 220}, {48000.0f, 240}, {88200.0f, 441},
              {96000.0f, 480}, {22050.0f, 110}, {192000.0f, 960}};
  for (const auto& row : rows) {
    auto plugin = OpenAt(row.rate, 0);
    AEffect* effect = plugin->GetAEffect();
    effect->setParameter(effect, kQMmix, 0.0f);  // dry only
    EXPECT_EQ(plugin->GetLatency(), row.lookAhead) << row.rate;
    std::vector<double> impulse(1024, 0.0), left, right;
    impulse[0] = 0.5;
    Render(*plugin, impulse, left, right);
    size_t first = 0;
    while (first < left.size() && left[first] == 0.0) ++first;
    EXPECT_EQ(first, size_t(row.lookAhead)) << row.rate;
  }
}

// The effect sleeps after a number of silent blocks. With the count fixed, a host block of the same frames
// at a higher rate waited a shorter time, and programs with a long pre-delay fell asleep before their
// reverb came out (at 192 kHz "Comb Sequencer 120bpm" and "Boomy 120bpm" stayed silent).
TEST(SampleRate, EveryProgramsReverbArrivesBeforeTheEffectSleeps) {
  const auto wetPeak = [](float rate, int program) {
    auto plugin = OpenAt(rate, program);
    AEffect* effect = plugin->GetAEffect();
    effect->setParameter(effect, kQMmix, 1.0f);
    std::vector<double> left, right;
    Render(*plugin, Pulse(rate, 2.0f), left, right);
    double peak = 0.0;
    for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
  };
  for (int program = 0; program < 21; ++program) {
    const double reference = wetPeak(44100.0f, program);
    for (float rate : {22050.0f, 96000.0f, 192000.0f}) {
      EXPECT_GT(wetPeak(rate, program), 0.25 * reference) << "program " << program << " at " << rate << " Hz";
    }
  }
}

// A rate the engine is not built for leaves the effect at the one it had (nonsense) or at the nearest one it
// is built for: it then sounds as a fresh instance at that rate.
TEST(SampleRate, HostRatesOutsideTheEngineRangeAreHeldToIt) {
  const std::vector<double> pulse = Pulse(44100.0f, 0.5f);
  const auto render = [&](Quillmarrow2& plugin) {
    std::vector<double> left, right;
    Render(plugin, pulse, left, right);
    return left;
  };
  const struct {
    float requested;
    double held;
  } rows[] = {{0.0f, 44100.0},
              {-48000.0f, 44100.0},
              {std::nanf(""), 44100.0},
              {1e7f, Quillmarrow2::kMaxSampleRate},
              {100.0f, Quillmarrow2::kMinSampleRate}};
  for (const auto& row : rows) {
    auto plugin = OpenAt(44100.0f, 11);
    AEffect* effect = plugin->GetAEffect();
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, row.requested);
    auto fresh = OpenAt(static_cast<float>(row.held), 11);
    EXPECT_EQ(render(*plugin), render(*fresh)) << row.requested;
  }
}

// A rate change while audio runs (hosts do not always suspend first), and back: afterwards the effect
// gives exactly what a fresh instance at that rate gives.
TEST(SampleRate, RateChangeWhileAudioRunsAndBack) {
  std::vector<double> noise(44100);
  unsigned seed = 99;
  for (double& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<double>(seed >> 8) / (1 << 24) - 0.5;
  }
  auto plugin = OpenAt(44100.0f, 11);
  AEffect* effect = plugin->GetAEffect();
  std::vector<double> left, right;
  Render(*plugin, noise, left, right);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
  left.clear();
  right.clear();
  Render(*plugin, noise, left, right);
  for (size_t i = 0; i < left.size(); ++i) ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);

  auto fresh = OpenAt(44100.0f, 11);
  std::vector<double> afterLeft, afterRight, freshLeft, freshRight;
  Render(*plugin, noise, afterLeft, afterRight);
  Render(*fresh, noise, freshLeft, freshRight);
  EXPECT_EQ(afterLeft, freshLeft);
  EXPECT_EQ(afterRight, freshRight);
}

}  // namespace
