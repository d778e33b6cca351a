// The effect class itself: construction, parameter response, block processing, sleep and meters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effect/Quillmarrow2.h"
#include "tests/effect/Arrivals.h"

namespace {

// Exposes the program index alone, so a program change can be seen without the parameter restore that
// normally comes with it.
class TestableQuillmarrow2 : public Quillmarrow2 {
 public:
  TestableQuillmarrow2() : Quillmarrow2(nullptr) {}
  void SetProgramIndexOnly(int idx) { mCurrentPresetIdx = idx; }
};

class Quillmarrow2Test : public ::testing::Test {
 protected:
  void SetUp() override { Reopen(); }

  // A fresh instance, opened: every line silent, every parameter at its default.
  void Reopen() {
    plugin = std::make_unique<TestableQuillmarrow2>();
    effect = plugin->GetAEffect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  }

  void SetParam(int idx, float normalized) { effect->setParameter(effect, idx, normalized); }

  // Processes one block; the outputs start as garbage so that unwritten samples show.
  void Block(int frames, double leftValue = 0.0, double rightValue = 0.0, int impulseAt = -1) {
    inLeft.assign(frames, leftValue);
    inRight.assign(frames, rightValue);
    if (impulseAt >= 0) inLeft[impulseAt] = inRight[impulseAt] = 0.5;
    outLeft.assign(frames, 7.0);
    outRight.assign(frames, 7.0);
    double* inputs[2] = {inLeft.data(), inRight.data()};
    double* outputs[2] = {outLeft.data(), outRight.data()};
    plugin->ProcessBlock(inputs, outputs, frames);
  }

  bool OutputSilent() const {
    for (size_t i = 0; i < outLeft.size(); ++i) {
      if (outLeft[i] != 0.0 || outRight[i] != 0.0) return false;
    }
    return true;
  }

  // An impulse of 0.5 on both channels, then silence, in blocks of 512: the left output.
  std::vector<double> ImpulseResponse(int frames) {
    std::vector<double> response;
    for (int start = 0; start < frames; start += 512) {
      Block(std::min(512, frames - start), 0.0, 0.0, start == 0 ? 0 : -1);
      response.insert(response.end(), outLeft.begin(), outLeft.end());
    }
    return response;
  }

  double OutputEnergy() const {
    double e = 0.0;
    for (size_t i = 0; i < outLeft.size(); ++i) e += outLeft[i] * outLeft[i] + outRight[i] * outRight[i];
    return e;
  }

  std::unique_ptr<TestableQuillmarrow2> plugin;
  AEffect* effect = nullptr;
  std::vector<double> inLeft, inRight, outLeft, outRight;
};

TEST_F(Quillmarrow2Test, ConstructionGivesTheDefaultProgramWithTheLimiterOn) {
  EXPECT_EQ(plugin->NParams(), 28);
  EXPECT_EQ(plugin->NPresets(), 64);
  EXPECT_EQ(plugin->GetParam(kComb01)->Value(), 0.186);
  EXPECT_EQ(plugin->GetLatency(), 220);  // the limiter's look-ahead, 5 ms
  EXPECT_EQ(plugin->GetMeterLevel(0), 0.0);
  EXPECT_EQ(plugin->GetMeterLevel(1), 0.0);
  EXPECT_FALSE(plugin->IsAsleep());
  // The dry impulse comes out behind the look-ahead.
  const std::vector<double> response = ImpulseResponse(1024);
  EXPECT_EQ(FirstArrival(response, 0), 220);
}

TEST_F(Quillmarrow2Test, LimiterHoldsTheOutputAtMinusHalfADecibel) {
  SetParam(kQMmix, 0.0f);  // dry only, times the level 1.2: 0.9 in would be 1.08 out
  double peak = 0.0;
  for (int block = 0; block < 20; ++block) {
    Block(512, 0.9, -0.9);
    for (size_t i = 0; i < outLeft.size(); ++i)
      peak = std::max({peak, std::fabs(outLeft[i]), std::fabs(outRight[i])});
  }
  // The gain follows a step to within 1 % in the look-ahead time: the peak overshoots by that much of the
  // reduction at most.
  EXPECT_LE(peak, 0.94406 + 0.01 * (1.08 - 0.94406));
  EXPECT_NEAR(outLeft.back(), 0.94406, 1e-4);  // settled at the threshold
  EXPECT_NEAR(outRight.back(), -0.94406, 1e-4);

  SetParam(kLimit, 0.0f);
  EXPECT_EQ(plugin->GetLatency(), 0);
  Block(512, 0.9, -0.9);
  EXPECT_FLOAT_EQ(outLeft.back(), 0.9 * 1.2);
}

// Each parameter measured on a fresh instance's impulse response, with the limiter's look-ahead, the
// all-passes and the bass cut out of the way: the echoes then arrive where the engine puts them, as single
// samples.
TEST_F(Quillmarrow2Test, ParametersReachTheSound) {
  const auto reopen = [&] {
    Reopen();
    SetParam(kLimit, 0.0f);
    SetParam(kNumallpass, 0.0f);
    SetParam(kBass_cut, 0.0f);
  };
  // Defaults: eight combs, the first 984 samples long, behind one sample of pre-delay. An impulse of 0.5 on
  // both channels: dry 0.4 and level 1.2 on the input, wet 0.9 and the input gain 1.5 (no all-passes) on
  // the echoes.
  reopen();
  std::vector<double> r = ImpulseResponse(2000);
  EXPECT_EQ(Arrivals(r, 1, 2 * 984 + 1).size(), 8u);
  EXPECT_EQ(FirstArrival(r), 985);
  EXPECT_FLOAT_EQ(r[0], 0.5 * 0.4 * 1.2);
  EXPECT_FLOAT_EQ(r[985], 0.9 * 1.2 * 0.015 * 1.5);

  reopen();
  SetParam(kNumcombs, 0.0f);  // one comb
  EXPECT_EQ(Arrivals(ImpulseResponse(2000), 1, 2 * 984 + 1).size(), 1u);

  reopen();
  SetParam(kQMlevel, 1.0f);  // level 1.5
  r = ImpulseResponse(2000);
  EXPECT_FLOAT_EQ(r[0], 0.5 * 0.4 * 1.5);
  EXPECT_FLOAT_EQ(r[985], 0.9 * 1.5 * 0.015 * 1.5);

  reopen();
  SetParam(kType, 1.0f);  // "DELAYS 4"
  EXPECT_EQ(FirstArrival(ImpulseResponse(40000)), 32811);

  reopen();
  SetParam(kQMpreDelay, 1.0f);
  EXPECT_EQ(FirstArrival(ImpulseResponse(20000)), 17632 + 984);

  reopen();
  SetParam(kEnable, 0.0f);
  Block(512, 0.5, -0.5);
  EXPECT_TRUE(OutputSilent());

  // "Time" has shape 0.2: host value 0.5 is plain 0.5^0.2.
  SetParam(kQMtime, 0.5f);
  EXPECT_NEAR(plugin->GetParam(kQMtime)->Value(), 0.8706, 1e-4);
}

TEST_F(Quillmarrow2Test, MaxSizeClearsTheTailButCombScaleDoesNot) {
  SetParam(kLimit, 0.0f);
  SetParam(kQMmix, 1.0f);  // wet only
  Block(512, 0.0, 0.0, 0);
  Block(2048);  // the tail rings
  SetParam(kComb_scale, 0.1f);
  Block(2048);
  const double ringing = OutputEnergy();
  EXPECT_GT(ringing, 1e-4);
  SetParam(kType, 11.0f / 19.0f);  // same size, still cleared
  Block(2048);
  // Only what the damping filters and the bass cut still hold leaks out (they are not cleared).
  EXPECT_LT(OutputEnergy(), ringing * 1e-3);
}

TEST_F(Quillmarrow2Test, FallsAsleepAfter52SilentBlocksAndStaysSilent) {
  for (int block = 1; block <= 51; ++block) {
    Block(64);
    ASSERT_FALSE(plugin->IsAsleep()) << block;
  }
  Block(64);
  EXPECT_TRUE(plugin->IsAsleep());

  // Asleep: outputs are silence, whatever they held before; negative input never wakes it.
  Block(64, -0.5, -0.5);
  EXPECT_TRUE(plugin->IsAsleep());
  EXPECT_TRUE(OutputSilent());
  Block(64, 0.001, 0.0005);  // not above the wake level
  EXPECT_TRUE(plugin->IsAsleep());

  // A block with input above the wake level wakes it and is processed in full.
  Block(512, 0.0, 0.002, 100);
  EXPECT_FALSE(plugin->IsAsleep());
  EXPECT_FALSE(OutputSilent());
}

// The block that wakes the effect gives what an effect that never slept gives for it, meters included: a
// fresh instance, whose lines are as silent as those of the sleeping one.
TEST_F(Quillmarrow2Test, WakingBlockIsProcessedAsAnAwakeEffectWould) {
  while (!plugin->IsAsleep()) Block(512);
  for (int block = 0; block < 20; ++block) Block(512);
  ASSERT_TRUE(plugin->IsAsleep());

  auto awake = std::make_unique<TestableQuillmarrow2>();
  awake->GetAEffect()->dispatcher(awake->GetAEffect(), effOpen, 0, 0, nullptr, 0.0f);
  const int frames = 700;
  std::vector<double> tone(frames), awakeLeft(frames), awakeRight(frames);
  for (int i = 0; i < frames; ++i) tone[i] = i < 40 ? 0.0 : 0.7 * std::sin(0.05 * i);
  inLeft = tone;
  inRight = tone;
  outLeft.assign(frames, 7.0);
  outRight.assign(frames, 7.0);
  double* inputs[2] = {inLeft.data(), inRight.data()};
  double* outputs[2] = {outLeft.data(), outRight.data()};
  plugin->ProcessBlock(inputs, outputs, frames);
  double* awakeOutputs[2] = {awakeLeft.data(), awakeRight.data()};
  awake->ProcessBlock(inputs, awakeOutputs, frames);

  EXPECT_FALSE(plugin->IsAsleep());
  EXPECT_EQ(outLeft, awakeLeft);
  EXPECT_EQ(outRight, awakeRight);
  EXPECT_NE(outLeft[260], 0.0);  // the onset, behind the limiter's look-ahead
  EXPECT_EQ(plugin->GetMeterLevel(0), awake->GetMeterLevel(0));
  EXPECT_EQ(plugin->GetMeterLevel(1), awake->GetMeterLevel(1));
  EXPECT_GT(plugin->GetMeterLevel(0), 0.0);
}

TEST_F(Quillmarrow2Test, WithSleepOffItFallsAsleepAfter2002SilentBlocks) {
  // Silent blocks until the effect sleeps, 0 if it still does not after `most`.
  const auto silentBlocksUntilAsleep = [&](int most) {
    for (int block = 1; block <= most; ++block) {
      Block(8);
      if (plugin->IsAsleep()) return block;
    }
    return 0;
  };
  SetParam(kSleepAmt, 0.0f);
  EXPECT_EQ(silentBlocksUntilAsleep(3000), 2002);

  // Off and on again: 52 silent blocks.
  Reopen();
  SetParam(kSleepAmt, 0.0f);
  SetParam(kSleepAmt, 1.0f);
  EXPECT_EQ(silentBlocksUntilAsleep(3000), 52);
}

TEST_F(Quillmarrow2Test, MetersRiseBySixtyAndFallByTenPercentPerBlock) {
  SetParam(kLimit, 0.0f);
  SetParam(kQMmix, 0.0f);  // dry only: the output is the input times the level
  Block(256, 0.5, -0.25);
  const double peakLeft = std::fabs(outLeft[0]), peakRight = std::fabs(outRight[0]);
  EXPECT_DOUBLE_EQ(plugin->GetMeterLevel(0), 0.6 * peakLeft);
  EXPECT_DOUBLE_EQ(plugin->GetMeterLevel(1), 0.6 * peakRight);
  Block(256, 0.5, -0.25);
  const double m = plugin->GetMeterLevel(0);
  EXPECT_DOUBLE_EQ(m, 0.4 * (0.6 * peakLeft) + 0.6 * peakLeft);
  for (double factor : {0.9, 0.81, 0.729}) {
    Block(256);
    EXPECT_NEAR(plugin->GetMeterLevel(0), factor * m, 1e-15);
  }
  // An empty block processes nothing but still lets the meters fall.
  Block(0);
  EXPECT_NEAR(plugin->GetMeterLevel(0), 0.6561 * m, 1e-15);
}

TEST_F(Quillmarrow2Test, ProgramChangeClearsTheTailOnlyOnce) {
  SetParam(kLimit, 0.0f);
  SetParam(kQMmix, 1.0f);
  Block(512, 0.0, 0.0, 0);
  Block(2048);
  const double ringing = OutputEnergy();
  ASSERT_GT(ringing, 1e-6);

  plugin->SetProgramIndexOnly(5);
  Block(2048);
  EXPECT_LT(OutputEnergy(), ringing * 1e-3);

  // Same program in the next blocks: a new tail rings on.
  Block(512, 0.0, 0.0, 0);
  Block(2048);
  EXPECT_GT(OutputEnergy(), ringing * 0.5);
}

// A loaded program sounds as its values set one by one from the host would.
TEST_F(Quillmarrow2Test, LoadingAProgramAppliesItsValues) {
  for (int program : {9, 20}) {
    Reopen();
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    EXPECT_EQ(plugin->GetCurrentPresetIdx(), program);
    auto byHand = std::make_unique<TestableQuillmarrow2>();
    AEffect* handEffect = byHand->GetAEffect();
    handEffect->dispatcher(handEffect, effOpen, 0, 0, nullptr, 0.0f);
    for (int i = 0; i < plugin->NParams(); ++i) {
      handEffect->setParameter(handEffect, i, static_cast<float>(plugin->GetParam(i)->GetNormalized()));
    }
    const std::vector<double> loaded = ImpulseResponse(44100);
    std::swap(plugin, byHand);
    const std::vector<double> expected = ImpulseResponse(44100);
    std::swap(plugin, byHand);
    EXPECT_EQ(loaded, expected) << program;
    EXPECT_GT(Arrivals(loaded, 1, 44100).size(), 100u) << program;
  }
  // "DELAYS 2" with 3 % pre-delay; program 20 holds the factory "Default" (program 0 took the live values
  // when it was left).
  Reopen();
  effect->dispatcher(effect, effSetProgram, 0, 13, nullptr, 0.0f);
  EXPECT_EQ(plugin->GetParam(kType)->Value(), 17.0);
  EXPECT_FLOAT_EQ(static_cast<float>(plugin->GetParam(kQMpreDelay)->Value()), 0.03f);
  effect->dispatcher(effect, effSetProgram, 0, 20, nullptr, 0.0f);
  EXPECT_EQ(plugin->GetParam(kComb01)->Value(), 0.19);
}

}  // namespace
