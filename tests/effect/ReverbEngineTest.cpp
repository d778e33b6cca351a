#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/dsp/ReverbEngine.h"
#include "tests/effect/EngineSetup.h"

namespace {

// The engine holds its spread ring inline; keep it off the test's stack.
class ReverbEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpDefaultEngine(engine); }

  // Runs `frames` frames of a left impulse of `height` followed by silence; returns the outputs.
  void RunImpulse(float height, int frames, std::vector<float>& left, std::vector<float>& right) {
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    for (int i = 0; i < frames; ++i) {
      float l = i == 0 ? height : 0.0f, r = 0.0f;
      engine.ProcessSample(l, r);
      left[i] = l;
      right[i] = r;
    }
  }

  std::unique_ptr<ReverbEngine> owned = std::make_unique<ReverbEngine>();
  ReverbEngine& engine = *owned;
};

TEST_F(ReverbEngineTest, SizesFollowSampleRateAndMaximumCombTime) {
  EXPECT_EQ(engine.GetCombMax(), 176400);
  EXPECT_EQ(engine.GetPreMax(), 17640);
  EXPECT_EQ(engine.GetAllpassMax(), 4410);
  EXPECT_FLOAT_EQ(engine.GetBassCut().GetCutoff(), 165.375f);
}

TEST_F(ReverbEngineTest, DefaultParametersGiveTheDesignedLines) {
  const int combs[8] = {984, 1047, 1126, 1195, 1254, 1315, 1373, 1426};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(engine.GetCombLength(i), combs[i]) << "comb " << i;
  const int allpasses[4] = {817, 648, 501, 330};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(engine.GetAllpassLength(k, false), allpasses[k]) << "all-pass " << k;
    EXPECT_EQ(engine.GetAllpassLength(k, true), allpasses[k]) << "all-pass " << k;
  }
  EXPECT_EQ(engine.GetSpreadWriteIndex(), 2700);
  EXPECT_EQ(engine.GetSpreadLength(), 2704);
  EXPECT_EQ(engine.GetSpreadReadIndex(), 0);
  EXPECT_FLOAT_EQ(engine.GetDry(), 0.4f);
  EXPECT_FLOAT_EQ(engine.GetWet(), 0.9f);
  EXPECT_FLOAT_EQ(engine.GetLevel(), 1.2f);
  EXPECT_FLOAT_EQ(engine.GetInputGain(), 0.2f);
  EXPECT_EQ(engine.GetPreDelayLength(), 0);
}

TEST_F(ReverbEngineTest, InitialiseSetsSpreadAndCountsBeforeAnyParameter) {
  auto owner = std::make_unique<ReverbEngine>();
  ReverbEngine& fresh = *owner;
  fresh.Initialise(44100.0f, 4.0f);
  EXPECT_EQ(fresh.GetSpreadLength(), 2252);
  EXPECT_EQ(fresh.GetSpreadWriteIndex(), 2248);
  EXPECT_EQ(fresh.GetActiveCombs(), 8);
  EXPECT_EQ(fresh.GetActiveAllpasses(), 4);
  EXPECT_FLOAT_EQ(fresh.GetInputGain(), 1.0f);
  EXPECT_EQ(fresh.GetPreDelayLength(), 17640);
  EXPECT_EQ(fresh.GetCombLength(0), 0);
  EXPECT_EQ(fresh.GetGateDetector().GetLimit(), 1000);
}

TEST_F(ReverbEngineTest, SizeTypesScaleEveryCombTogether) {
  const float table[20] = {0.005f, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f,
                           0.1f,   0.3f,  0.5f,  0.7f,  0.9f,  2.0f,  4.0f,  6.0f,  8.0f,  10.0f};
  for (int index = 0; index < 20; ++index) {
    engine.SetSizeType(index);
    EXPECT_FLOAT_EQ(engine.GetSizeMultiplier(), table[index]) << index;
    const float expected = std::max(8.82f, 176400.0f * 0.1f * table[index] * 0.186f);
    EXPECT_EQ(engine.GetCombLength(0), static_cast<int>(expected)) << index;
  }
  // The longest lines clamp 8 samples short of the storage.
  engine.SetCombScale(1.0f);
  engine.SetCombPosition(1.0f, 3);
  EXPECT_EQ(engine.GetCombLength(3), 176392);
}

TEST_F(ReverbEngineTest, CombMinimumIsAThousandthOfTheMaximumAndNeverBelowFour) {
  EXPECT_FLOAT_EQ(engine.GetCombMin(), 8.82f);
  engine.SetCombPosition(0.0f, 2);
  EXPECT_EQ(engine.GetCombLength(2), 8);
  engine.SetCombMin(0.0f);
  EXPECT_FLOAT_EQ(engine.GetCombMin(), 4.0f);
  EXPECT_EQ(engine.GetCombLength(2), 4);
  engine.SetCombMin(1.0f);
  EXPECT_FLOAT_EQ(engine.GetCombMin(), 176.4f);
  EXPECT_EQ(engine.GetCombLength(2), 176);
  EXPECT_EQ(engine.GetCombLength(7), 1426);
}

TEST_F(ReverbEngineTest, SetterClampsAndRounding) {
  engine.SetPreDelay(1.0f);
  EXPECT_EQ(engine.GetPreDelayLength(), 17632);
  engine.SetPreDelay(0.5f);
  EXPECT_EQ(engine.GetPreDelayLength(), 8820);
  engine.SetPreDelay(-0.5f);
  EXPECT_EQ(engine.GetPreDelayLength(), 0);

  struct WidthCase {
    float width;
    int write;
  };
  for (const WidthCase& c : {WidthCase{1.0f, 4500}, WidthCase{0.0f, 0}, WidthCase{0.6f, 2700},
                             WidthCase{0.0015f, 4}, WidthCase{3.0f, 9900}, WidthCase{-1.0f, 0}}) {
    engine.SetWidth(c.width);
    EXPECT_EQ(engine.GetSpreadWriteIndex(), c.write) << c.width;
    EXPECT_EQ(engine.GetSpreadLength(), c.write + 4) << c.width;
    EXPECT_EQ(engine.GetSpreadReadIndex(), 0);
  }

  engine.SetMix(1.0f);
  EXPECT_FLOAT_EQ(engine.GetDry(), 0.0001f);
  EXPECT_FLOAT_EQ(engine.GetWet(), 1.5f);
  engine.SetMix(0.0f);
  EXPECT_FLOAT_EQ(engine.GetDry(), 1.0f);
  EXPECT_FLOAT_EQ(engine.GetWet(), 0.0f);

  engine.SetAllpassPosition(1.0f, 2);
  EXPECT_EQ(engine.GetAllpassLength(2, false), 4410);
  EXPECT_EQ(engine.GetAllpassLength(2, true), 4410);
  engine.SetAllpassPosition(2.0f, 2);
  EXPECT_EQ(engine.GetAllpassLength(2, false), 4402);

  const float gains[5] = {1.5f, 0.7f, 0.5f, 0.3f, 0.2f};
  for (int n = 0; n <= 4; ++n) {
    engine.SetNumAllpasses(n);
    EXPECT_FLOAT_EQ(engine.GetInputGain(), gains[n]) << n;
  }
  engine.SetNumAllpasses(7);
  EXPECT_FLOAT_EQ(engine.GetInputGain(), 0.2f);
  EXPECT_EQ(engine.GetActiveAllpasses(), 4);
  engine.SetNumCombs(12);
  EXPECT_EQ(engine.GetActiveCombs(), 8);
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

TEST_F(ReverbEngineTest, SignalPathWithoutAllpassesOrBassCut) {
  // One undamped comb of 984 samples, no all-passes, no bass cut: the echoes of an impulse are exact.
  engine.SetNumCombs(1);
  engine.SetNumAllpasses(0);
  engine.SetBassCut(false);
  engine.SetDamp(0.0f);
  std::vector<float> left, right;
  RunImpulse(1.0f, 4000, left, right);
  const float x = 1.0f * 0.015f * 1.5f;  // (left + right) * 0.015 * input gain 1.5
  const float dry = engine.GetDry(), wet = engine.GetWet(), level = engine.GetLevel();
  EXPECT_EQ(left[0], 1.0f * dry * level);
  // Pre-delay of length 0 delays by one sample, the comb by its length.
  EXPECT_EQ(left[985], (0.0f * dry + wet * x) * level);
  EXPECT_EQ(right[985], (0.0f * dry + wet * (x * 0.5f)) * level);
  // The spread brings the full echo to the right side 2700 samples later.
  EXPECT_EQ(right[985 + 2700], (0.0f * dry + wet * x) * level);
  EXPECT_EQ(left[1969], (wet * (x * 0.8f)) * level);  // second echo: feedback 0.8
  for (int i = 1; i < 985; ++i) ASSERT_EQ(left[i], 0.0f) << i;
}

TEST_F(ReverbEngineTest, WidthZeroFeedsOneAndAHalfTimesTheSumToTheRight) {
  engine.SetWidth(0.0f);
  engine.SetNumCombs(1);
  engine.SetNumAllpasses(0);
  engine.SetBassCut(false);
  std::vector<float> left, right;
  RunImpulse(1.0f, 1000, left, right);
  const float x = 0.015f * 1.5f;
  EXPECT_EQ(right[985], engine.GetWet() * (x * 0.5f + x) * engine.GetLevel());
}

TEST_F(ReverbEngineTest, DefaultProgramRingsFiniteAndDecays) {
  std::vector<float> left, right;
  RunImpulse(1.0f, 44100 * 4, left, right);
  double early = 0.0, late = 0.0;
  for (int i = 0; i < 44100 * 4; ++i) {
    ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
    const double energy = double(left[i]) * left[i] + double(right[i]) * right[i];
    if (i >= 1000 && i < 23050) early += energy;
    if (i >= 44100 * 3) late += energy;
  }
  EXPECT_GT(early, 0.0);
  EXPECT_LT(late, early * 1e-3);
}

TEST_F(ReverbEngineTest, GateClosesOnThe1002ndSilentSampleAndReopensOnlyAboveOnePercent) {
  engine.SetGateMode(true);
  float l = 0.5f, r = 0.5f;
  engine.ProcessSample(l, r);  // a tail to ring
  for (int i = 1; i <= 1001; ++i) {
    l = r = 0.0f;
    engine.ProcessSample(l, r);
    ASSERT_FALSE(engine.GetGateDetector().IsTripped()) << i;
  }
  l = r = 0.0f;
  engine.ProcessSample(l, r);
  EXPECT_TRUE(engine.GetGateDetector().IsTripped());

  // Closed: the input passes unchanged although the tail would still ring.
  for (float input : {0.0f, 0.005f, 0.01f, -0.5f}) {
    l = input;
    r = 0.25f;
    engine.ProcessSample(l, r);
    EXPECT_EQ(l, input);
    EXPECT_EQ(r, 0.25f);
    EXPECT_TRUE(engine.GetGateDetector().IsTripped());
  }
  l = 0.02f;
  r = 0.0f;
  engine.ProcessSample(l, r);
  EXPECT_FALSE(engine.GetGateDetector().IsTripped());
  EXPECT_NE(l, 0.02f);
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

TEST_F(ReverbEngineTest, BassCutRemovesDirectCurrent) {
  engine.SetNumAllpasses(0);
  engine.SetMix(1.0f);
  engine.SetNumCombs(1);
  engine.SetRoomTime(0.0f);
  float last = 1.0f;
  for (int i = 0; i < 20000; ++i) {
    float l = 0.5f, r = 0.5f;
    engine.ProcessSample(l, r);
    last = l;
  }
  EXPECT_LT(std::fabs(last - 0.5f * 0.0001f * 1.2f), 1e-7f);  // only the dry part remains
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

// At another rate every line lasts what it lasts at 44.1 kHz to within half a sample (so at 88.2 kHz exactly
// twice as many samples, keeping whole-number relations between lines), and every comb loses per second
// what it loses at 44.1 kHz. The settings are those of "Heavy Verb", whose lengths fall between samples.
TEST(ReverbEngineRates, LinesKeepTheirDurationsAndCombsTheirDecayPerSecond) {
  const auto configure = [](ReverbEngine& engine, float rate) {
    engine.Initialise(rate, 4.0f);
    engine.SetSizeType(7);
    engine.SetCombScale(0.59f);
    engine.SetCombMin(0.24f);
    const float combs[8] = {0.42f, 0.56f, 0.1f, 0.25f, 0.1f, 0.9f, 0.28f, 0.19f};
    for (int i = 0; i < 8; ++i) engine.SetCombPosition(combs[i], i);
    const float allpasses[4] = {0.2f, 0.79f, 0.45f, 0.58f};
    for (int k = 0; k < 4; ++k) engine.SetAllpassPosition(allpasses[k], k);
    engine.SetRoomTime(0.81f);
    engine.SetWidth(0.61f);
  };
  auto reference = std::make_unique<ReverbEngine>();
  configure(*reference, 44100.0f);
  for (float rate : {22050.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
    auto engine = std::make_unique<ReverbEngine>();
    configure(*engine, rate);
    const double scale = rate / 44100.0;
    for (int i = 0; i < 8; ++i) {
      const int length = engine->GetCombLength(i), referenceLength = reference->GetCombLength(i);
      EXPECT_LE(std::fabs(length - referenceLength * scale), 0.5) << "comb " << i << " at " << rate;
      const double lossPerSecond = std::log(engine->GetCombFeedback(i)) * rate / length;
      const double referenceLoss = std::log(reference->GetCombFeedback(i)) * 44100.0 / referenceLength;
      EXPECT_NEAR(lossPerSecond, referenceLoss, 1e-5 * std::fabs(referenceLoss))
          << "comb " << i << " at " << rate;
    }
    for (int k = 0; k < 4; ++k) {
      for (bool right : {false, true}) {
        EXPECT_LE(
            std::fabs(engine->GetAllpassLength(k, right) - reference->GetAllpassLength(k, right) * scale),
            0.5)
            << "all-pass " << k << " at " << rate;
      }
    }
    EXPECT_LE(std::fabs(engine->GetSpreadWriteIndex() - reference->GetSpreadWriteIndex() * scale), 0.5)
        << rate;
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
