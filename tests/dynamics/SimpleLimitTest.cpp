#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dynamics/SimpleLimit.h"

namespace simple_dynamics {
namespace {

// The level a steady input of 2.0 on both channels settles at: the threshold (the gain envelope comes to
// rest within a rounding step of the input).
float SettledLevel(SimpleLimit& limit) {
  float l = 0.0f;
  for (int i = 0; i < 20000; ++i) {
    l = 2.0f;
    float r = 2.0f;
    limit.Process(l, r);
  }
  return l;
}

// How many samples a one-pole follower with this coefficient takes to leave `fraction` of a step.
double SamplesToReach(float coefficient, double fraction) {
  return std::log(fraction) / std::log(static_cast<double>(coefficient));
}

// The effect's configuration at 44.1 kHz.
class ConfiguredLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    limit.SetSampleRate(44100.0f);
    limit.SetThresholdDb(-0.5f);
    limit.SetAttackMs(5.0f);
    limit.SetReleaseMs(20.0f);
    limit.ResetState();
  }
  SimpleLimit limit;
};

TEST(SimpleLimit, ConstructedWithUnityThresholdAndOneMillisecondLookAhead) {
  SimpleLimit limit;
  EXPECT_EQ(limit.GetLookAhead(), 44);
  EXPECT_FLOAT_EQ(limit.GetThresholdDb(), 0.0f);
  // Unity threshold with the gain at rest: a signal just below full scale passes unchanged, 44 samples late.
  for (int i = 0; i < 100; ++i) {
    float l = i % 2 ? 0.99f : -0.99f, r = 0.5f;
    limit.Process(l, r);
    ASSERT_EQ(l, i < 44 ? 0.0f : (i % 2 ? 0.99f : -0.99f)) << i;
  }
  EXPECT_FLOAT_EQ(SettledLevel(limit), 1.0f);
  EXPECT_FLOAT_EQ(limit.GetAttackMs(), 1.0f);
  EXPECT_FLOAT_EQ(limit.GetReleaseMs(), 10.0f);
  // The attack settles to 1 % in its time; the release keeps the plain rule (1 / e) until its time is set.
  EXPECT_NEAR(SamplesToReach(limit.GetAttackCoefficient(), 0.01), 44.1, 0.005);
  EXPECT_NEAR(SamplesToReach(limit.GetReleaseCoefficient(), std::exp(-1.0)), 441.0, 0.05);
}

TEST_F(ConfiguredLimit, EffectSettingsGiveThresholdLookAheadAndCoefficients) {
  EXPECT_NEAR(SettledLevel(limit), 0.94406f, 1e-5f);
  EXPECT_EQ(limit.GetLookAhead(), 220);
  // Both settle to 1 % in their times: 5 and 20 ms.
  EXPECT_NEAR(SamplesToReach(limit.GetAttackCoefficient(), 0.01), 220.5, 0.05);
  EXPECT_NEAR(SamplesToReach(limit.GetReleaseCoefficient(), 0.01), 882.0, 0.1);
  EXPECT_FLOAT_EQ(limit.GetSampleRate(), 44100.0f);
}

TEST(SimpleLimit, ThresholdIsTheDoubleExponentialRoundedOnce) {
  // dB * 0.115129255 in single precision, exp in double, one rounding. The second case is a threshold where
  // single-precision exp lands one bit higher (0x1.03ef2ap-4).
  struct Case {
    float dB;
    float threshold;
  };
  for (const Case& c : {Case{-0.5f, 0x1.e35bf2p-1f}, Case{-0x1.7f32eap+4f, 0x1.03ef28p-4f}}) {
    SimpleLimit limit;
    limit.SetThresholdDb(c.dB);
    EXPECT_EQ(limit.GetThreshold(), c.threshold) << c.dB;
    EXPECT_EQ(limit.GetThresholdDb(), c.dB);
  }
}

// A lowered threshold leaves the gain envelope where the old one had it until ResetState rests it at the new
// one: a quiet signal first comes out at half its level (threshold -6 dB over an envelope at 1), after the
// reset unchanged.
TEST(SimpleLimit, ResetStateRestsTheGainAtTheThreshold) {
  for (bool reset : {false, true}) {
    SimpleLimit limit;
    limit.SetThresholdDb(-6.0f);
    if (reset) limit.ResetState();
    float l = 0.0f;
    for (int i = 0; i <= limit.GetLookAhead(); ++i) {
      l = 0.1f;
      float r = 0.1f;
      limit.Process(l, r);
    }
    // The first sample out, before the gain has moved by a per cent.
    EXPECT_NEAR(l, reset ? 0.1f : 0.1f * 0.501187f, 0.001f) << reset;
  }
}

TEST_F(ConfiguredLimit, SampleRateChangesCoefficientsButNotTheLookAhead) {
  limit.SetSampleRate(96000.0f);
  EXPECT_EQ(limit.GetLookAhead(), 220);
  // Still 5 and 20 ms, in samples at 96 kHz.
  EXPECT_NEAR(SamplesToReach(limit.GetAttackCoefficient(), 0.01), 480.0, 0.1);
  EXPECT_NEAR(SamplesToReach(limit.GetReleaseCoefficient(), 0.01), 1920.0, 0.5);
}

TEST_F(ConfiguredLimit, QuietSignalPassesUnchangedAfterTheLookAhead) {
  std::vector<float> left(1000), right(1000);
  for (int i = 0; i < 1000; ++i) {
    left[i] = 0.9f * std::sin(0.05f * static_cast<float>(i));
    right[i] = -0.5f * std::cos(0.03f * static_cast<float>(i));
  }
  for (int i = 0; i < 1000; ++i) {
    float l = left[i], r = right[i];
    limit.Process(l, r);
    if (i < 220) {
      EXPECT_EQ(l, 0.0f);
      EXPECT_EQ(r, 0.0f);
    } else {
      ASSERT_EQ(l, left[i - 220]) << i;
      ASSERT_EQ(r, right[i - 220]) << i;
    }
  }
}

TEST_F(ConfiguredLimit, SingleFullScaleImpulseLeavesSlightlyAboveTheThreshold) {
  std::vector<float> out;
  for (int i = 0; i < 400; ++i) {
    float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
    limit.Process(l, r);
    out.push_back(l);
  }
  EXPECT_NEAR(out[220], 0.9449f, 5e-5f);
  for (int i = 0; i < 400; ++i) {
    if (i != 220) {
      EXPECT_EQ(out[i], 0.0f) << i;
    }
  }
}

TEST_F(ConfiguredLimit, LoudStepSettlesAtTheThresholdWithOneGainForBothChannels) {
  float maxLeft = 0.0f, lastLeft = 0.0f;
  for (int i = 0; i < 3000; ++i) {
    float l = 2.0f, r = 0.5f;
    limit.Process(l, r);
    if (i >= 220) {
      maxLeft = std::max(maxLeft, l);
      lastLeft = l;
      ASSERT_FLOAT_EQ(r, l / 4.0f) << i;
    }
  }
  // The attack reaches 1 % of the step within the look-ahead, so the first delayed peak overshoots by
  // about half a percent, and the output then settles at the threshold.
  EXPECT_LE(maxLeft, 0.94406f * 1.01f);
  EXPECT_NEAR(lastLeft, 0.94406f, 1e-5f);
}

// The block path, including its shortcut for quiet chunks while the envelope rests, gives every sample the
// per-frame path gives: bursts above the threshold between quiet stretches, at several look-aheads and
// block sizes.
TEST(SimpleLimit, BlockProcessingMatchesFrameByFrame) {
  const struct {
    float rate;
    int block;
  } cases[] = {{44100.0f, 512}, {44100.0f, 37}, {22050.0f, 1000}, {192000.0f, 4096}, {96000.0f, 1}};
  for (const auto& c : cases) {
    SimpleLimit block, reference;
    for (SimpleLimit* limit : {&block, &reference}) {
      limit->SetSampleRate(c.rate);
      limit->SetThresholdDb(-0.5f);
      limit->SetAttackMs(5.0f);
      limit->SetReleaseMs(20.0f);
      limit->ResetState();
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
    const int frames = 20000;
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
      const float burst = (i / 3000) % 2 ? 1.0f : 0.1f;
      left[i] = dist(rng) * burst;
      right[i] = dist(rng) * burst;
    }
    std::vector<float> blockLeft = left, blockRight = right;
    for (int start = 0; start < frames; start += c.block) {
      block.ProcessBlock(blockLeft.data() + start, blockRight.data() + start,
                         std::min(c.block, frames - start));
    }
    for (int i = 0; i < frames; ++i) {
      reference.Process(left[i], right[i]);
      ASSERT_EQ(left[i], blockLeft[i]) << c.rate << " Hz, blocks of " << c.block << ", frame " << i;
      ASSERT_EQ(right[i], blockRight[i]) << c.rate << " Hz, blocks of " << c.block << ", frame " << i;
    }
  }
}

using SimpleLimitDeathTest = ::testing::Test;

TEST_F(SimpleLimitDeathTest, LookAheadBeyondTheDelayLinesStops) {
  SimpleLimit limit;
  EXPECT_DEATH(limit.SetAttackMs(50.0f), "samp < BUFFER_SIZE.*dynamics/SimpleLimit");
  EXPECT_DEATH(limit.SetReleaseMs(0.0f), "ms > 0\\.0.*dynamics/SimpleEnvelope");
  EXPECT_DEATH(limit.SetSampleRate(0.0f), "sampleRate > 0\\.0.*dynamics/SimpleEnvelope");
}

}  // namespace
}  // namespace simple_dynamics
