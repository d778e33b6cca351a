// The effect class itself: construction, parameter response, block processing, sleep and meters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/Quillmarrow2.h"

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
  void SetUp() override {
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

  double OutputEnergy() const {
    double e = 0.0;
    for (size_t i = 0; i < outLeft.size(); ++i) e += outLeft[i] * outLeft[i] + outRight[i] * outRight[i];
    return e;
  }

  std::unique_ptr<TestableQuillmarrow2> plugin;
  AEffect* effect = nullptr;
  std::vector<double> inLeft, inRight, outLeft, outRight;
};

TEST_F(Quillmarrow2Test, ConstructionSetsUpEngineAndLimiter) {
  EXPECT_EQ(plugin->NParams(), 28);
  EXPECT_EQ(plugin->NPresets(), 64);
  EXPECT_EQ(plugin->GetParam(kComb01)->Value(), 0.186);
  EXPECT_EQ(plugin->GetEngine().GetCombMax(), 176400);
  EXPECT_EQ(plugin->GetEngine().GetCombLength(0), 984);
  EXPECT_EQ(plugin->GetLimiter().GetLookAhead(), 220);
  EXPECT_NEAR(plugin->GetLimiter().GetThreshold(), 0.94406f, 1e-5f);
  EXPECT_TRUE(plugin->IsLimiterOn());
  EXPECT_EQ(plugin->GetSleepDetector().GetLimit(), 50);
  EXPECT_EQ(plugin->GetMeterLevel(0), 0.0);
  EXPECT_EQ(plugin->GetMeterLevel(1), 0.0);
  EXPECT_FALSE(plugin->IsAsleep());
}

TEST_F(Quillmarrow2Test, ParametersReachTheEngine) {
  SetParam(kNumcombs, 0.0f);
  EXPECT_EQ(plugin->GetEngine().GetActiveCombs(), 1);
  SetParam(kNumcombs, 1.0f);
  EXPECT_EQ(plugin->GetEngine().GetActiveCombs(), 8);
  SetParam(kNumallpass, 0.0f);
  EXPECT_EQ(plugin->GetEngine().GetActiveAllpasses(), 0);
  EXPECT_FLOAT_EQ(plugin->GetEngine().GetInputGain(), 1.5f);
  SetParam(kQMlevel, 1.0f);
  EXPECT_FLOAT_EQ(plugin->GetEngine().GetLevel(), 1.5f);
  SetParam(kType, 1.0f);
  EXPECT_FLOAT_EQ(plugin->GetEngine().GetSizeMultiplier(), 10.0f);
  SetParam(kQMpreDelay, 1.0f);
  EXPECT_EQ(plugin->GetEngine().GetPreDelayLength(), 17632);
  SetParam(kSleepAmt, 0.0f);
  EXPECT_EQ(plugin->GetSleepDetector().GetLimit(), 2000);
  SetParam(kSleepAmt, 1.0f);
  EXPECT_EQ(plugin->GetSleepDetector().GetLimit(), 50);
  SetParam(kLimit, 0.0f);
  EXPECT_FALSE(plugin->IsLimiterOn());
  SetParam(kLimit, 1.0f);
  EXPECT_TRUE(plugin->IsLimiterOn());
  SetParam(kEnable, 0.0f);
  EXPECT_FALSE(plugin->GetEngine().IsEnabled());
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
  SetParam(kSleepAmt, 0.0f);
  for (int block = 1; block <= 2001; ++block) {
    Block(8);
    ASSERT_FALSE(plugin->IsAsleep()) << block;
  }
  Block(8);
  EXPECT_TRUE(plugin->IsAsleep());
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

TEST_F(Quillmarrow2Test, LoadingAProgramAppliesItsValues) {
  effect->dispatcher(effect, effSetProgram, 0, 13, nullptr, 0.0f);
  EXPECT_EQ(plugin->GetCurrentPresetIdx(), 13);
  EXPECT_FLOAT_EQ(plugin->GetEngine().GetSizeMultiplier(), 6.0f);
  EXPECT_EQ(plugin->GetEngine().GetPreDelayLength(), static_cast<int>(17640.0f * 0.03f));
  // Program 20 holds the factory "Default" (program 0 took the live values when it was left).
  effect->dispatcher(effect, effSetProgram, 0, 20, nullptr, 0.0f);
  EXPECT_EQ(plugin->GetParam(kComb01)->Value(), 0.19);
  EXPECT_EQ(plugin->GetEngine().GetCombLength(0), static_cast<int>(176400.0f * 0.1f * 0.3f * 0.19f));
}

}  // namespace
