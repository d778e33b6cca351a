#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/SimpleEnvelope.h"
#include "dynamics/SimpleLimit.h"

namespace simple_dynamics {
namespace {

TEST(EnvelopeDetector, CoefficientFallsToOneOverEAfterTheTimeConstant) {
  EnvelopeDetector detector(10.0f, 44100.0f);
  EXPECT_FLOAT_EQ(detector.GetCoefficient(), static_cast<float>(std::exp(-1.0 / 441.0)));
  EXPECT_FLOAT_EQ(detector.GetTimeMs(), 10.0f);
  EXPECT_FLOAT_EQ(detector.GetSampleRate(), 44100.0f);

  detector.SetSampleRate(48000.0f);
  EXPECT_FLOAT_EQ(detector.GetCoefficient(), static_cast<float>(std::exp(-1.0 / 480.0)));
  detector.SetTimeMs(1.0f);
  EXPECT_FLOAT_EQ(detector.GetCoefficient(), static_cast<float>(std::exp(-1.0 / 48.0)));
}

TEST(EnvelopeDetector, FastVariantSettlesToOnePercentAfterTheTimeConstant) {
  SimpleLimit::FastEnvelope attack(1.0f, 44100.0f);
  // Built as a plain detector: the fast rule applies from the first change on.
  EXPECT_FLOAT_EQ(attack.GetCoefficient(), static_cast<float>(std::exp(-1.0 / 44.1)));
  attack.SetTimeMs(5.0f);
  EXPECT_NEAR(attack.GetCoefficient(), 0.979331f, 1e-6f);
  attack.SetTimeMs(20.0f);
  EXPECT_NEAR(attack.GetCoefficient(), 0.994792f, 1e-6f);
  // After 882 samples (20 ms) a unit step has settled to 1 %.
  EXPECT_NEAR(std::pow(attack.GetCoefficient(), 882.0), 0.01, 1e-5);
}

TEST(AttRelEnvelope, ForwardsToItsTwoDetectors) {
  AttRelEnvelope envelope(2.0f, 30.0f, 44100.0f);
  EXPECT_FLOAT_EQ(envelope.GetAttackMs(), 2.0f);
  EXPECT_FLOAT_EQ(envelope.GetReleaseMs(), 30.0f);
  envelope.SetAttackMs(3.0f);
  envelope.SetReleaseMs(40.0f);
  envelope.SetSampleRate(96000.0f);
  EXPECT_FLOAT_EQ(envelope.GetAttackMs(), 3.0f);
  EXPECT_FLOAT_EQ(envelope.GetReleaseMs(), 40.0f);
  EXPECT_FLOAT_EQ(envelope.GetSampleRate(), 96000.0f);
  EXPECT_FLOAT_EQ(envelope.Release().GetSampleRate(), 96000.0f);
  EXPECT_FLOAT_EQ(envelope.Attack().GetCoefficient(), static_cast<float>(std::exp(-1.0 / 288.0)));
}

using EnvelopeDetectorDeathTest = ::testing::Test;

TEST_F(EnvelopeDetectorDeathTest, NonPositiveRatesAndTimesStopWithTheirExpression) {
  EXPECT_DEATH(EnvelopeDetector(1.0f, 0.0f), "sampleRate > 0\\.0.*dynamics/SimpleEnvelope");
  EXPECT_DEATH(EnvelopeDetector(0.0f, 0.0f), "sampleRate > 0\\.0.*dynamics/SimpleEnvelope");
  EXPECT_DEATH(EnvelopeDetector(-1.0f, 44100.0f), "ms > 0\\.0.*dynamics/SimpleEnvelope");
  EXPECT_DEATH(
      {
        EnvelopeDetector detector;
        detector.SetTimeMs(0.0f);
      },
      "ms > 0\\.0.*dynamics/SimpleEnvelope");
  EXPECT_DEATH(
      {
        EnvelopeDetector detector;
        detector.SetSampleRate(-44100.0f);
      },
      "sampleRate > 0\\.0.*dynamics/SimpleEnvelope");
  EXPECT_DEATH(AttRelEnvelope(1.0f, 0.0f, 44100.0f), "ms > 0\\.0.*dynamics/SimpleEnvelope");
}

}  // namespace
}  // namespace simple_dynamics
