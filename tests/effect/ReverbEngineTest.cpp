// The reverb engine, measured on its output: where each line's echoes arrive, how loud they are, how they
// decay, and what the gate, the bass cut and the mix do to the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <utility>
#include <vector>

#include "effect/dsp/ReverbEngine.h"
#include "tests/effect/Arrivals.h"
#include "tests/effect/EngineSetup.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Response {
  std::vector<float> left, right;
};

// An impulse (left, right) into the engine, then silence; the comb, all-pass and spread lines start empty.
Response Impulse(ReverbEngine& engine, int frames, float left = 1.0f, float right = 0.0f) {
  engine.MuteAll();
  Response r{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
  r.left[0] = left;
  r.right[0] = right;
  for (int i = 0; i < frames; ++i) engine.ProcessSample(r.left[i], r.right[i]);
  return r;
}

// Bare echoes: the first combs alone, undamped, without all-passes or bass cut. An impulse then comes out as
// the dry impulse at 0 and single-sample echoes, the first one comb length plus one sample later (a
// pre-delay of length 0 delays by one sample), each later one a comb length after the one before.
void BareEchoes(ReverbEngine& engine, int combs = 1) {
  engine.SetNumCombs(combs);
  engine.SetNumAllpasses(0);
  engine.SetBassCut(false);
  engine.SetDamp(0.0f);
}

// The delay (samples) from the impulse to the first echo of comb 1 at position `position`.
int FirstEchoAt(ReverbEngine& engine, float position, int maxFrames) {
  engine.SetCombPosition(position, 0);
  return FirstArrival(Impulse(engine, maxFrames).left);
}

// The engine holds its scratch blocks inline; keep it off the test's stack.
class ReverbEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpDefaultEngine(engine); }

  std::unique_ptr<ReverbEngine> owned = std::make_unique<ReverbEngine>();
  ReverbEngine& engine = *owned;
};

// The pre-delay scales the summed input by 0.015 and by an input gain of 1.5 without all-passes.
constexpr float kBareEcho = 0.015f * 1.5f;

TEST_F(ReverbEngineTest, DefaultSettingsGiveTheEightCombLengths) {
  BareEchoes(engine, 8);
  const Response r = Impulse(engine, 2000);
  EXPECT_FLOAT_EQ(r.left[0], 0.4f * 1.2f);  // dry 0.4, level 1.2
  EXPECT_EQ(r.right[0], 0.0f);
  const std::vector<int> expected = {985, 1048, 1127, 1196, 1255, 1316, 1374, 1427};
  EXPECT_EQ(Arrivals(r.left, 1, 2 * 984 + 1), expected);
  for (int t : expected) EXPECT_FLOAT_EQ(r.left[t], 0.9f * 1.2f * kBareEcho) << t;  // wet 0.9
}

TEST_F(ReverbEngineTest, DefaultAllpassesDelayByTheirLengthsOnBothSides) {
  engine.SetNumCombs(1);
  engine.SetBassCut(false);
  const Response r = Impulse(engine, 1968);
  // Four all-passes pass the echo at once, each inverting it; input gain 0.2 with four.
  const float echo = r.left[985];
  EXPECT_FLOAT_EQ(echo, 0.9f * 1.2f * 0.015f * 0.2f);
  EXPECT_TRUE(Arrivals(r.left, 986, 985 + 330).empty());
  for (int length : {817, 648, 501, 330}) {
    // Through one line's delay and the other three at once: inverted three times.
    EXPECT_EQ(r.left[985 + length], -echo) << length;
    EXPECT_EQ(r.right[985 + length], -r.right[985]) << length;
  }
}

// The right side hears half of the comb sum at once and all of it the spread offset later: right minus half
// the left is the left's wet part delayed by exactly that offset.
TEST_F(ReverbEngineTest, WidthDelaysTheWholeSumOnTheRightBySpreadOffset) {
  BareEchoes(engine);
  const struct {
    float width;
    int offset;
  } rows[] = {{0.6f, 2700}, {1.0f, 4500}, {0.0015f, 4}, {3.0f, 9900}, {0.0f, 0}, {-1.0f, 0}};
  for (const auto& row : rows) {
    engine.SetWidth(row.width);
    const Response r = Impulse(engine, 985 + 9900 + 2000);
    const auto wetLeft = [&](int t) { return t >= 1 ? r.left[t] : 0.0f; };
    for (int t = 0; t < static_cast<int>(r.left.size()); ++t) {
      ASSERT_NEAR(r.right[t] - 0.5f * wetLeft(t), wetLeft(t - row.offset), 1e-7f)
          << "width " << row.width << " at " << t;
    }
    ASSERT_NE(r.left[985], 0.0f);
  }
  // Width 0: the right side carries one and a half times the sum.
  engine.SetWidth(0.0f);
  const Response r = Impulse(engine, 1000);
  EXPECT_FLOAT_EQ(r.right[985], 1.5f * r.left[985]);
}

TEST_F(ReverbEngineTest, SizeTypesStretchEveryCombTogetherFromShortestToLongest) {
  BareEchoes(engine);
  int previous = 0;
  for (int type = 0; type < ReverbEngine::kNumSizeTypes; ++type) {
    engine.SetSizeType(type);
    const int arrival = FirstEchoAt(engine, 0.186f, 40000);
    EXPECT_GT(arrival, previous) << "size type " << type;
    previous = arrival;
  }
  // COMBS 1, HALL 1 and DELAYS 4 at comb scale 0.1 and position 0.186.
  const struct { int type, length; } pinned[] = {{0, 16}, {11, 984}, {19, 32810}};
  for (const auto& row : pinned) {
    engine.SetSizeType(row.type);
    EXPECT_EQ(FirstEchoAt(engine, 0.186f, 40000), row.length + 1) << "size type " << row.type;
  }

  // All eight combs keep their proportions: "DELAYS 4" is 10 / 0.3 times "HALL 1" for each.
  BareEchoes(engine, 8);
  engine.SetSizeType(11);
  const std::vector<int> hall = Arrivals(Impulse(engine, 2 * 984 + 1).left, 1, 2 * 984 + 1);
  engine.SetSizeType(19);
  const std::vector<int> delays = Arrivals(Impulse(engine, 2 * 32810 + 1).left, 1, 2 * 32810 + 1);
  ASSERT_EQ(hall.size(), 8u);
  ASSERT_EQ(delays.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(double(delays[i] - 1) / (hall[i] - 1), 10.0 / 0.3, 0.04) << i;
}

TEST_F(ReverbEngineTest, CombLengthsHeldBetweenTheMinimumAndTheStorage) {
  BareEchoes(engine);
  const struct {
    float combMin, combScale;
    int sizeType;
    float position;
    int length;
  } rows[] = {
      {0.05f, 0.1f, 11, 0.0f, 8},         // the default minimum, 8.82 samples
      {0.0f, 0.1f, 11, 0.0f, 4},          // never below 4 samples
      {1.0f, 0.1f, 11, 0.0f, 176},        // 176.4 samples
      {1.0f, 0.1f, 11, 0.186f, 984},      // a comb above the minimum keeps its length
      {0.05f, 0.2f, 11, 0.186f, 1968},    // twice the scale, twice the length
      {0.05f, 1.0f, 19, 1.0f, 176392},    // 8 samples short of the 4 s storage
      {0.05f, 1.0f, 19, 100.0f, 176392},  // however far the position goes
  };
  for (const auto& row : rows) {
    engine.SetCombMin(row.combMin);
    engine.SetCombScale(row.combScale);
    engine.SetSizeType(row.sizeType);
    EXPECT_EQ(FirstEchoAt(engine, row.position, row.length + 2), row.length + 1)
        << "minimum " << row.combMin << ", scale " << row.combScale << ", position " << row.position;
  }
}

TEST_F(ReverbEngineTest, PreDelayPutsTheEchoesLater) {
  BareEchoes(engine);
  const struct {
    float preDelay;
    int delay;
  } rows[] = {{1.0f, 17632}, {0.5f, 8820}, {0.0f, 1}, {-0.5f, 1}};
  for (const auto& row : rows) {
    engine.SetPreDelay(row.preDelay);
    // One round of silence first, so that the line's position lies within its new length.
    Impulse(engine, 17640, 0.0f, 0.0f);
    EXPECT_EQ(FirstArrival(Impulse(engine, 20000).left), row.delay + 984) << row.preDelay;
  }
}

TEST_F(ReverbEngineTest, MixAndLevelScaleTheDryInputAndTheEchoes) {
  BareEchoes(engine);
  const struct {
    float mix, level, dry, wet;
  } rows[] = {{0.6f, 1.2f, 0.4f, 0.9f}, {1.0f, 1.0f, 0.0001f, 1.5f}, {0.0f, 0.5f, 1.0f, 0.0f}};
  for (const auto& row : rows) {
    engine.SetMix(row.mix);
    engine.SetLevel(row.level);
    const Response r = Impulse(engine, 1000);
    EXPECT_FLOAT_EQ(r.left[0], row.dry * row.level) << row.mix;
    EXPECT_FLOAT_EQ(r.left[985], row.wet * row.level * kBareEcho) << row.mix;
  }
}

TEST_F(ReverbEngineTest, AllpassCountSetsTheChainAndTheInputGain) {
  engine.SetNumCombs(1);
  engine.SetBassCut(false);
  engine.SetMix(1.0f);
  engine.SetLevel(1.0f);
  const struct {
    int requested;
    float gain;
    int running;
  } rows[] = {{0, 1.5f, 0}, {1, 0.7f, 1}, {2, 0.5f, 2}, {3, 0.3f, 3},
              {4, 0.2f, 4}, {1, 0.7f, 1}, {7, 0.7f, 4}};  // an unknown count keeps the gain; at most four run
  for (const auto& row : rows) {
    engine.SetNumAllpasses(row.requested);
    const Response r = Impulse(engine, 1968);
    // Each running all-pass passes the echo at once, inverted.
    const float sign = row.running % 2 ? -1.0f : 1.0f;
    EXPECT_FLOAT_EQ(r.left[985], sign * 1.5f * 0.015f * row.gain) << row.requested;
    // The fourth line (330 samples) answers only when four run.
    EXPECT_EQ(r.left[985 + 330] != 0.0f, row.running == 4) << row.requested;
  }
}

TEST_F(ReverbEngineTest, CombCountSetsHowManyCombsAnswer) {
  BareEchoes(engine);
  for (int count : {1, 3, 8, 12}) {
    engine.SetNumCombs(count);
    EXPECT_EQ(Arrivals(Impulse(engine, 2 * 984 + 1).left, 1, 2 * 984 + 1).size(), size_t(std::min(count, 8)))
        << count;
  }
}

// Each pass of an undamped comb keeps the room time of the echo before it. The damping low-pass takes the
// top off each pass (0.4 of the damp setting off its leading sample) without changing its low
// frequencies, so the sum of all echoes, the comb's gain at 0 Hz, stays 1 / (1 - room time).
TEST_F(ReverbEngineTest, RoomTimeIsTheGainPerPassAndDampingDarkensTheTail) {
  BareEchoes(engine);
  for (float time : {0.5f, 0.8f, 0.95f}) {
    engine.SetRoomTime(time);
    const Response r = Impulse(engine, 985 + 3 * 984);
    EXPECT_NEAR(r.left[985 + 984] / r.left[985], time, 1e-6) << time;
    EXPECT_NEAR(r.left[985 + 2 * 984] / r.left[985 + 984], time, 1e-6) << time;
  }

  engine.SetRoomTime(0.8f);
  double previousEnergy = 1e30;
  for (float damp : {0.0f, 0.5f, 1.0f}) {
    engine.SetDamp(damp);
    const Response r = Impulse(engine, 985 + 984 * 120);
    const float echo = r.left[985];
    EXPECT_NEAR(r.left[985 + 984] / echo, 0.8 * (1.0 - 0.4 * damp), 1e-6) << damp;
    double sum = 0.0, energy = 0.0;
    for (size_t i = 1; i < r.left.size(); ++i) {
      sum += r.left[i];
      energy += double(r.left[i]) * r.left[i];
    }
    EXPECT_NEAR(sum / echo, 1.0 / (1.0 - 0.8), 1e-3) << damp;
    EXPECT_LT(energy, previousEnergy) << damp;
    previousEnergy = energy;
  }
}

TEST_F(ReverbEngineTest, DefaultProgramRingsFiniteAndDecays) {
  const Response r = Impulse(engine, 44100 * 4);
  double early = 0.0, late = 0.0;
  for (int i = 0; i < 44100 * 4; ++i) {
    ASSERT_TRUE(std::isfinite(r.left[i]) && std::isfinite(r.right[i]));
    const double energy = double(r.left[i]) * r.left[i] + double(r.right[i]) * r.right[i];
    if (i >= 1000 && i < 23050) early += energy;
    if (i >= 44100 * 3) late += energy;
  }
  EXPECT_GT(early, 0.0);
  EXPECT_LT(late, early * 1e-3);
}

TEST_F(ReverbEngineTest, DisabledEngineOutputsExactZeros) {
  engine.SetEnabled(false);
  for (float input : {1.0f, -0.3f, 1e-30f}) {
    float l = input, r = input;
    engine.ProcessSample(l, r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
  }
  float left[3] = {1, 2, 3}, right[3] = {4, 5, 6};
  engine.ProcessBlock(left, right, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(left[i] + right[i], 0.0f);
}

// The gate closes on the 1002nd silent input sample: from the next one on the input passes unchanged while
// the same engine without the gate still rings. Only a left sample above 0.01 opens it again.
TEST_F(ReverbEngineTest, GateClosesOnThe1002ndSilentSampleAndReopensOnlyAboveOnePercent) {
  auto ungatedOwner = std::make_unique<ReverbEngine>();
  ReverbEngine& ungated = *ungatedOwner;
  SetUpDefaultEngine(ungated);
  engine.SetGateMode(true);
  const auto step = [](ReverbEngine& e, float left, float right) {
    e.ProcessSample(left, right);
    return std::make_pair(left, right);
  };
  for (int i = 0; i <= 1002; ++i) {
    const float in = i == 0 ? 0.5f : 0.0f;  // an impulse, then the silent samples 1 .. 1002
    ASSERT_EQ(step(engine, in, in), step(ungated, in, in)) << i;
  }
  ASSERT_NE(step(ungated, 0.0f, 0.0f).first, 0.0f);  // the tail rings on
  EXPECT_EQ(step(engine, 0.0f, 0.0f), std::make_pair(0.0f, 0.0f));

  // Closed: whatever arrives passes unchanged, also a negative left sample and one at exactly 0.01.
  for (float in : {0.005f, 0.01f, -0.5f, 0.0f}) {
    EXPECT_EQ(step(engine, in, 0.25f), std::make_pair(in, 0.25f)) << in;
  }
  const auto reopened = step(engine, 0.02f, 0.0f);
  EXPECT_NE(reopened.first, 0.02f);
  EXPECT_NE(step(engine, 0.0f, 0.0f).first, 0.0f);  // the tail rings again
}

TEST_F(ReverbEngineTest, MuteAllKeepsThePreDelayContents) {
  engine.SetPreDelay(0.1f);  // 1764 samples
  float l = 1.0f, r = 0.0f;
  engine.ProcessSample(l, r);
  engine.MuteAll();
  bool heard = false;
  for (int i = 1; i < 1764 + 1500; ++i) {
    l = r = 0.0f;
    engine.ProcessSample(l, r);
    if (i > 1764 && l != 0.0f) heard = true;
  }
  EXPECT_TRUE(heard);
}

// Gain (dB) of an impulse response at hz.
double GainDb(const std::vector<double>& h, double hz, double rate) {
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < h.size(); ++n) sum += h[n] * std::polar(1.0, -2.0 * kPi * hz * n / rate);
  return 20.0 * std::log10(std::abs(sum));
}

// The wet path of an engine at `rate` whose one comb only delays (room time 0), from the comb's echo on: the
// bass cut's impulse response when it is on, a single sample when it is off.
std::vector<double> WetPath(ReverbEngine& engine, float rate, bool bassCut) {
  BareEchoes(engine);
  engine.SetBassCut(bassCut);
  engine.SetRoomTime(0.0f);
  const Response r = Impulse(engine, static_cast<int>(rate));
  const int start = FirstArrival(r.left);
  std::vector<double> h;
  for (size_t i = start; i < r.left.size() && h.size() < 8192; ++i) h.push_back(r.left[i]);
  return h;
}

// The frequency (Hz) at which the wet path is 3 dB below its gain at half the Nyquist frequency.
double BassCutCorner(const std::vector<double>& h, double rate) {
  const double top = GainDb(h, rate / 4.0, rate);
  double lo = 1.0, hi = 5000.0;
  for (int step = 0; step < 40; ++step) {
    const double mid = 0.5 * (lo + hi);
    (GainDb(h, mid, rate) - top < -3.0 ? lo : hi) = mid;
  }
  return lo;
}

TEST_F(ReverbEngineTest, BassCutHighPassesTheReverbAtItsCorner) {
  const std::vector<double> flat = WetPath(engine, 44100.0f, false);
  EXPECT_NEAR(GainDb(flat, 20.0, 44100.0) - GainDb(flat, 10000.0, 44100.0), 0.0, 1e-6);

  const std::vector<double> cut = WetPath(engine, 44100.0f, true);
  // Cutoff 165.4 Hz with damping 1: 3 dB down at 130 Hz, nothing left at 0 Hz, the top of the band whole.
  EXPECT_NEAR(BassCutCorner(cut, 44100.0), 130.1, 1.0);
  EXPECT_LT(GainDb(cut, 0.0, 44100.0) - GainDb(cut, 11025.0, 44100.0), -60.0);
  EXPECT_NEAR(GainDb(cut, 5000.0, 44100.0), GainDb(flat, 5000.0, 44100.0), 0.1);
}

// A clear empties everything the lines wrote since the last clear, also beyond lengths that have since been
// shortened: lengthened again, they must not bring back old audio.
TEST_F(ReverbEngineTest, MuteAllClearsWhatLongerLinesWroteBeforeTheyWereShortened) {
  engine.SetMix(1.0f);
  engine.SetSizeType(19);  // DELAYS 4: long combs
  std::vector<float> left(2048), right(2048);
  const auto run = [&](bool noise) {
    double energy = 0.0;
    unsigned seed = 5;
    for (int block = 0; block < 40; ++block) {
      for (int i = 0; i < 2048; ++i) {
        seed = seed * 1664525u + 1013904223u;
        left[i] = right[i] = noise ? static_cast<float>(seed >> 8) / (1 << 24) - 0.5f : 0.0f;
      }
      engine.ProcessBlock(left.data(), right.data(), 2048);
      for (int i = 0; i < 2048; ++i) energy += double(left[i]) * left[i] + double(right[i]) * right[i];
    }
    return energy;
  };
  run(true);
  const double ringing = run(false);
  ASSERT_GT(ringing, 1e-3);
  run(true);
  std::vector<float> quiet(8, 0.0f), quietRight(8, 0.0f);
  engine.ProcessBlock(quiet.data(), quietRight.data(), 8);  // the pre-delay slot holds silence
  engine.SetSizeType(0);                                    // COMBS 1: the combs shrink to a few samples
  engine.MuteAll();
  engine.SetSizeType(19);
  // Only what the damping filters and the bass cut still hold leaks out (they are not cleared).
  EXPECT_LT(run(false), ringing * 1e-3);
}

// A comb measured alone and undamped: its length (the spacing of its echoes) and its gain per pass.
struct CombPass {
  int length;
  double gain;
};

CombPass MeasureComb(ReverbEngine& engine, float rate, float position) {
  BareEchoes(engine);
  engine.SetCombPosition(position, 0);
  const Response r = Impulse(engine, static_cast<int>(2 * rate));
  const std::vector<int> echoes = Arrivals(r.left, 1, static_cast<int>(r.left.size()));
  if (echoes.size() < 2) return {0, 0.0};
  return {echoes[1] - echoes[0], double(r.left[echoes[1]]) / r.left[echoes[0]]};
}

// The delay of all-pass pair 1 at `position`, on the left and on the right: the spacing between the echo it
// passes at once and the one it delays.
std::pair<int, int> MeasureAllpass(ReverbEngine& engine, float rate, float position) {
  engine.SetNumCombs(1);
  engine.SetRoomTime(0.0f);
  engine.SetBassCut(false);
  engine.SetWidth(0.0f);
  engine.SetNumAllpasses(1);
  engine.SetAllpassPosition(position, 0);
  const Response r = Impulse(engine, static_cast<int>(rate));
  const std::vector<int> left = Arrivals(r.left, 1, static_cast<int>(r.left.size()));
  const std::vector<int> right = Arrivals(r.right, 1, static_cast<int>(r.right.size()));
  if (left.size() < 2 || right.size() < 2) return {0, 0};
  return {left[1] - left[0], right[1] - right[0]};
}

// The spread offset: how much later the right side hears the whole comb sum than the left.
int MeasureSpread(ReverbEngine& engine, float rate, float width) {
  BareEchoes(engine);
  engine.SetWidth(width);
  const Response r = Impulse(engine, static_cast<int>(rate));
  const int first = FirstArrival(r.left);
  for (int t = first; t < static_cast<int>(r.left.size()); ++t) {
    if (r.right[t] != 0.5f * r.left[t]) return t - first;
  }
  return -1;
}

TEST_F(ReverbEngineTest, AllpassLengthsReachTheirStorage) {
  EXPECT_EQ(MeasureAllpass(engine, 44100.0f, 0.1853334f), std::make_pair(817, 817));
  EXPECT_EQ(MeasureAllpass(engine, 44100.0f, 1.0f), std::make_pair(4410, 4410));  // all of it
  EXPECT_EQ(MeasureAllpass(engine, 44100.0f, 2.0f), std::make_pair(4402, 4402));  // beyond: 8 short
}

// Every line of an engine at `rate` with the settings of "Heavy Verb" (whose lengths fall between samples),
// some defaults and the longest comb.
struct Lines {
  std::vector<CombPass> combs;
  std::vector<std::pair<int, int>> allpasses;
  std::vector<int> spreads;
  int longestComb;
};

Lines MeasureLines(float rate) {
  auto owner = std::make_unique<ReverbEngine>();
  ReverbEngine& engine = *owner;
  engine.Initialise(rate, 4.0f);
  engine.SetSizeType(7);
  engine.SetCombScale(0.59f);
  engine.SetCombMin(0.24f);
  engine.SetRoomTime(0.81f);
  engine.SetMix(1.0f);
  engine.SetLevel(1.0f);
  engine.SetPreDelay(0.0f);
  Lines lines;
  for (float position : {0.42f, 0.56f, 0.1f, 0.25f, 0.9f, 0.28f, 0.19f}) {
    lines.combs.push_back(MeasureComb(engine, rate, position));
  }
  for (float position : {0.2f, 0.79f, 0.45f, 0.58f, 0.1853334f, 1.0f}) {
    lines.allpasses.push_back(MeasureAllpass(engine, rate, position));
  }
  for (float width : {0.61f, 0.6f, 1.0f}) lines.spreads.push_back(MeasureSpread(engine, rate, width));
  engine.SetCombScale(1.0f);
  engine.SetSizeType(19);
  lines.longestComb = FirstEchoAt(engine, 1.0f, static_cast<int>(4 * rate)) - 1;
  return lines;
}

// At another rate every line lasts what it lasts at 44.1 kHz to within half a sample (so at 88.2 kHz exactly
// twice as many samples, keeping whole-number relations between lines), and every comb loses per second
// what it loses at 44.1 kHz.
TEST(ReverbEngineRates, LinesKeepTheirDurationsAndCombsTheirDecayPerSecond) {
  const Lines reference = MeasureLines(44100.0f);
  EXPECT_EQ(reference.longestComb, 176392);
  for (float rate : {22050.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
    const Lines lines = MeasureLines(rate);
    const double scale = rate / 44100.0;
    for (size_t i = 0; i < reference.combs.size(); ++i) {
      const CombPass &comb = lines.combs[i], &ref = reference.combs[i];
      ASSERT_GT(ref.length, 0) << i;
      EXPECT_LE(std::fabs(comb.length - ref.length * scale), 0.5) << "comb " << i << " at " << rate;
      const double lossPerSecond = std::log(comb.gain) * rate / comb.length;
      const double referenceLoss = std::log(ref.gain) * 44100.0 / ref.length;
      EXPECT_NEAR(lossPerSecond, referenceLoss, 1e-5 * std::fabs(referenceLoss))
          << "comb " << i << " at " << rate;
    }
    for (size_t k = 0; k < reference.allpasses.size(); ++k) {
      ASSERT_GT(reference.allpasses[k].first, 0) << k;
      EXPECT_LE(std::fabs(lines.allpasses[k].first - reference.allpasses[k].first * scale), 0.5)
          << "all-pass " << k << " at " << rate;
      EXPECT_LE(std::fabs(lines.allpasses[k].second - reference.allpasses[k].second * scale), 0.5)
          << "all-pass " << k << " at " << rate;
    }
    for (size_t w = 0; w < reference.spreads.size(); ++w) {
      ASSERT_GT(reference.spreads[w], 0) << w;
      EXPECT_LE(std::fabs(lines.spreads[w] - reference.spreads[w] * scale), 0.5)
          << "width " << w << " at " << rate;
    }
    // As long, unless that leaves less than 8 samples of the 4 s storage.
    const int storage = static_cast<int>(4 * rate);
    EXPECT_LE(std::fabs(lines.longestComb - std::min(reference.longestComb * scale, storage - 8.0)), 0.5)
        << rate;
    EXPECT_LE(lines.longestComb, storage - 8) << rate;
  }
}

TEST(ReverbEngineRates, BassCutKeepsItsCornerInHertz) {
  const auto corner = [](float rate) {
    auto engine = std::make_unique<ReverbEngine>();
    SetUpDefaultEngine(*engine, rate);
    return BassCutCorner(WetPath(*engine, rate, true), rate);
  };
  const double reference = corner(44100.0f);
  for (float rate : {22050.0f, 48000.0f, 96000.0f, 192000.0f}) {
    EXPECT_NEAR(corner(rate), reference, 0.01 * reference) << rate;
  }
}

TEST(LevelDetector, TripsOnTheLimitPlusSecondConsecutiveSilentValue) {
  LevelDetector detector(-140.0, 3);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(detector.Update(0.0)) << i;
  EXPECT_TRUE(detector.Update(-0.5));  // negative values count as silence
  EXPECT_EQ(detector.GetCounter(), 0);
  EXPECT_TRUE(detector.Update(1.0));  // stays tripped until cleared
  detector.Clear();
  EXPECT_FALSE(detector.IsTripped());

  // A value at or above the threshold restarts the count: 1e-6 is exactly -140 dB.
  for (int i = 0; i < 4; ++i) detector.Update(5e-7);
  detector.Update(1e-6);
  EXPECT_EQ(detector.GetCounter(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(detector.Update(1e-9));
  EXPECT_TRUE(detector.Update(1e-9));
}

}  // namespace
