#include "dynamics/SimpleLimit.h"

#include <cmath>

#include "dynamics/DynamicsAssert.h"

namespace simple_dynamics {

namespace {
constexpr const char* kSource = "dynamics/SimpleLimit";
}

void SimpleLimit::FastEnvelope::UpdateCoefficient() {
  mCoefficient = static_cast<float>(std::pow(0.01, 1000.0 * static_cast<double>(ReciprocalSamples())));
}

SimpleLimit::SimpleLimit() {
  // The envelopes were built as plain detectors; the attack switches to the fast rule here, the release only
  // when its time is set.
  SetAttackMs(1.0f);
  mDelay1.assign(BUFFER_SIZE, 0.0f);
  mDelay2.assign(BUFFER_SIZE, 0.0f);
}

void SimpleLimit::SetThresholdDb(float dB) {
  mThresholdDb = dB;
  // 0.115129255 = ln(10) / 20 in single precision.
  mThreshold = static_cast<float>(std::exp(static_cast<float>(dB * 0.115129255f)));
}

void SimpleLimit::SetAttackMs(float ms) {
  const float samplesPerMs = mAttack.GetSampleRate() * ms;
  const int samp = static_cast<int>(samplesPerMs * 0.001);
  QM_DYNAMICS_ASSERT(samp < BUFFER_SIZE, kSource);
  mLookAhead = samp;
  mAttack.SetTimeMs(ms);
}

void SimpleLimit::SetReleaseMs(float ms) {
  mRelease.SetTimeMs(ms);
}

void SimpleLimit::SetSampleRate(float sampleRate) {
  mAttack.SetSampleRate(sampleRate);
  mRelease.SetSampleRate(sampleRate);
}

void SimpleLimit::ResetState() {
  mHoldCounter = 0;
  mCursor = 0;
  mHeldPeak = mThreshold;
  mEnvelope = mThreshold;
  mDelay1.assign(BUFFER_SIZE, 0.0f);
  mDelay2.assign(BUFFER_SIZE, 0.0f);
}

void SimpleLimit::Process(float& in1, float& in2) {
  const float abs1 = std::fabs(in1);
  const float abs2 = std::fabs(in2);
  float peak = abs2 > abs1 ? abs2 : abs1;
  if (mThreshold > peak) peak = mThreshold;

  ++mHoldCounter;
  if (static_cast<unsigned>(mHoldCounter) >= static_cast<unsigned>(mLookAhead) || peak > mHeldPeak) {
    mHoldCounter = 0;
    mHeldPeak = peak;
  }

  if (mHeldPeak > mEnvelope) {
    mEnvelope = (mEnvelope - mHeldPeak) * mAttack.GetCoefficient() + mHeldPeak;
  } else {
    mEnvelope = (mEnvelope - mHeldPeak) * mRelease.GetCoefficient() + mHeldPeak;
  }

  const int delayed = (mCursor - mLookAhead) & mMask;
  const float gain = mThreshold / mEnvelope;
  const float out1 = mDelay1[delayed];
  const float out2 = mDelay2[delayed];
  mDelay1[mCursor] = in1;
  mDelay2[mCursor] = in2;
  mCursor = (mCursor + 1) & mMask;
  in1 = out1 * gain;
  in2 = out2 * gain;
}

void SimpleLimit::ProcessBlock(float* left, float* right, int nFrames) {
  for (int i = 0; i < nFrames; ++i) SimpleLimit::Process(left[i], right[i]);
}

}  // namespace simple_dynamics
