#pragma once

#include "effect/dsp/DenormalFlush.h"

/// Second-order high-pass (bilinear transform), direct form I, in single precision.
class BassCutFilter {
 public:
  /// Sample rate in Hz; recomputes the coefficients.
  void SetSampleRate(float sampleRate);
  /// Damping R of the analogue prototype (1.0 here); recomputes.
  void SetDamping(float damping);
  /// Cutoff in Hz; recomputes.
  void SetCutoff(float cutoff);

  float Process(float x) {
    float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    y = FlushDenormal(y);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }

  float GetCutoff() const { return mCutoff; }
  float GetK() const { return mK; }

  float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
  float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

 private:
  void ComputeHighPass();

  float mSampleRate = 44100.0f;
  float mInvSampleRate = 1.0f / 44100.0f;
  float mCutoff = 1000.0f;
  float mDamping = 1.0f;
  float mK = 0.0f;
};
