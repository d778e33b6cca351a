/*
 * Works out the coefficients of the high-pass filter. Each setter stores its value and recomputes
 * all five coefficients, so they always match the latest rate, damping and cutoff.
 */
#include "effect/dsp/BassCutFilter.h"

#include <cmath>

void BassCutFilter::SetSampleRate(float sampleRate) {
  mSampleRate = sampleRate;
  mInvSampleRate = 1.0f / sampleRate;
  ComputeHighPass();
}

void BassCutFilter::SetDamping(float damping) {
  mDamping = damping;
  ComputeHighPass();
}

void BassCutFilter::SetCutoff(float cutoff) {
  mCutoff = cutoff;
  ComputeHighPass();
}

void BassCutFilter::ComputeHighPass() {
  const float pi = 3.141592f;
  const float angle = pi * mCutoff / mSampleRate;
  mK = static_cast<float>(std::tan(static_cast<double>(angle)));
  const float k2 = mK * mK;
  // n is 1 / (K^2 + R K + 1), which divides every coefficient through so the leading output term
  // is 1.
  const float n = static_cast<float>(1.0 / static_cast<double>(k2 + mDamping * mK + 1.0f));
  b0 = n;
  b1 = -2.0f * n;
  b2 = n;
  a1 = 2.0f * (k2 - 1.0f) * n;
  a2 = (1.0f - mDamping * mK + k2) * n;
}
