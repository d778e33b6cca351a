/*
 * Checks the one-pole envelope detectors by measuring their coefficients. A coefficient is judged
 * by how many samples a step takes to decay to 1 / e (the plain rule) or to 1 % (the limiter's
 * fast envelope once its time is changed). The attack/release pair is checked to pass time and
 * rate settings on to both of its detectors. Death tests check that non-positive rates and times
 * stop with the failed expression and the envelope's source path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/SimpleEnvelope.h"
#include "dynamics/SimpleLimit.h"

namespace simple_dynamics {
namespace {

// How many samples a one-pole follower with this coefficient takes to leave `fraction` of a step.
double SamplesToReach(float coefficient, double fraction) {
  // Solves c^n = fraction for n. Example: c = exp(-1/441) with fraction 1/e gives n = 441.
  return std::log(fraction) / std::log(static_cast<double>(coefficient));
}

const double kOneOverE = std::exp(-1.0);

TEST(EnvelopeDetector, CoefficientFallsToOneOverEAfterTheTimeConstant) {
  EnvelopeDetector detector(10.0f, 44100.0f);
  // 10 ms at 44.1 kHz is 441 samples.
  EXPECT_NEAR(SamplesToReach(detector.GetCoefficient(), kOneOverE), 441.0, 0.05);  // 10 ms
  EXPECT_FLOAT_EQ(detector.GetTimeMs(), 10.0f);
  EXPECT_FLOAT_EQ(detector.GetSampleRate(), 44100.0f);

  detector.SetSampleRate(48000.0f);
  // Changing the rate alone recomputes the coefficient for the kept 10 ms, which is 480 samples at
  // 48 kHz.
  EXPECT_NEAR(SamplesToReach(detector.GetCoefficient(), kOneOverE), 480.0, 0.05);
  detector.SetTimeMs(1.0f);
  EXPECT_NEAR(SamplesToReach(detector.GetCoefficient(), kOneOverE), 48.0, 0.005);
}

TEST(EnvelopeDetector, FastVariantSettlesToOnePercentAfterTheTimeConstant) {
  SimpleLimit::FastEnvelope attack(1.0f, 44100.0f);
  // Built as a plain detector: the fast rule applies from the first change on.
  EXPECT_NEAR(SamplesToReach(attack.GetCoefficient(), kOneOverE), 44.1, 0.005);
  // From then on a step has settled to 1 % after the time: 220.5 samples for 5 ms, 882 for 20 ms.
  attack.SetTimeMs(5.0f);
  EXPECT_NEAR(SamplesToReach(attack.GetCoefficient(), 0.01), 220.5, 0.05);
  attack.SetTimeMs(20.0f);
  EXPECT_NEAR(SamplesToReach(attack.GetCoefficient(), 0.01), 882.0, 0.1);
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
  EXPECT_NEAR(SamplesToReach(envelope.Attack().GetCoefficient(), kOneOverE), 288.0, 0.05);  // 3 ms at 96 kHz
}

using EnvelopeDetectorDeathTest = ::testing::Test;

TEST_F(EnvelopeDetectorDeathTest, NonPositiveRatesAndTimesStopWithTheirExpression) {
  // The message must name the expression first and then the source path. When both arguments are
  // zero, the rate's check is the one reported.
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
  // The pair's release of 0 ms is rejected by the detector's own time check.
  EXPECT_DEATH(AttRelEnvelope(1.0f, 0.0f, 44100.0f), "ms > 0\\.0.*dynamics/SimpleEnvelope");
}

}  // namespace
}  // namespace simple_dynamics
