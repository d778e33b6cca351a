/*
 * Computes one-pole smoothing coefficients from a time constant in ms and a sample rate in Hz.
 * Each setter checks its value is positive, stores it and recomputes the coefficient through the
 * virtual UpdateCoefficient, so a derived rule replaces the exponential. AttRelEnvelope passes one
 * sample rate to both its attack and release detectors.
 */
#include "dynamics/SimpleEnvelope.h"

#include <cmath>

#include "dynamics/DynamicsAssert.h"

namespace simple_dynamics {

namespace {
constexpr const char* kSource = "dynamics/SimpleEnvelope";
}

EnvelopeDetector::EnvelopeDetector(float ms, float sampleRate) {
  QM_DYNAMICS_ASSERT(sampleRate > 0.0, kSource);
  QM_DYNAMICS_ASSERT(ms > 0.0, kSource);
  mSampleRate = sampleRate;
  mTimeMs = ms;
  // Not virtual here: a derived detector is still a plain detector while this constructor runs.
  EnvelopeDetector::UpdateCoefficient();
}

void EnvelopeDetector::SetTimeMs(float ms) {
  QM_DYNAMICS_ASSERT(ms > 0.0, kSource);
  mTimeMs = ms;
  UpdateCoefficient();
}

void EnvelopeDetector::SetSampleRate(float sampleRate) {
  QM_DYNAMICS_ASSERT(sampleRate > 0.0, kSource);
  mSampleRate = sampleRate;
  UpdateCoefficient();
}

float EnvelopeDetector::ReciprocalSamples() const {
  // This is the number of samples in the time constant times 1000, because the time is in ms.
  const float samples = mTimeMs * mSampleRate;
  return 1.0f / samples;
}

void EnvelopeDetector::UpdateCoefficient() {
  // This gives exp(-1 / samples in the time constant): 1 ms at 44100 Hz is 44.1 samples, so the
  // coefficient is exp(-0.022676) ≈ 0.97758.
  mCoefficient = static_cast<float>(std::exp(-1000.0 * static_cast<double>(ReciprocalSamples())));
}

AttRelEnvelope::AttRelEnvelope(float attackMs, float releaseMs, float sampleRate)
    : mAttack(attackMs, sampleRate), mRelease(releaseMs, sampleRate) {}

void AttRelEnvelope::SetSampleRate(float sampleRate) {
  mAttack.SetSampleRate(sampleRate);
  mRelease.SetSampleRate(sampleRate);
}

}  // namespace simple_dynamics
