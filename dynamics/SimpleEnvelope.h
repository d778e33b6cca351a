#pragma once

// Envelope followers: one-pole smoothing coefficients derived from a time constant and a sample rate.

namespace simple_dynamics {

/// One-pole envelope detector whose coefficient reaches 1/e of a step after the time constant.
/// Time constants are in milliseconds and must be > 0; sample rates in Hz and must be > 0.
class EnvelopeDetector {
 public:
  explicit EnvelopeDetector(float ms = 1.0f, float sampleRate = 44100.0f);
  virtual ~EnvelopeDetector() = default;

  virtual void SetTimeMs(float ms);
  virtual float GetTimeMs() const { return mTimeMs; }
  virtual void SetSampleRate(float sampleRate);
  virtual float GetSampleRate() const { return mSampleRate; }
  /// Recomputes the coefficient from time and sample rate (called after every change of either).
  virtual void UpdateCoefficient();

  /// The current one-pole coefficient (state := (state - target) * coefficient + target).
  float GetCoefficient() const { return mCoefficient; }

 protected:
  /// 1 / (time * sample rate) in single precision: the step both detector variants scale by 1000.
  float ReciprocalSamples() const;

  float mSampleRate;
  float mTimeMs;
  float mCoefficient;
};

/// A pair of detectors for attack and release, both at the same sample rate.
class AttRelEnvelope {
 public:
  AttRelEnvelope(float attackMs, float releaseMs, float sampleRate);
  virtual ~AttRelEnvelope() = default;

  virtual void SetAttackMs(float ms) { mAttack.SetTimeMs(ms); }
  virtual float GetAttackMs() const { return mAttack.GetTimeMs(); }
  virtual void SetReleaseMs(float ms) { mRelease.SetTimeMs(ms); }
  virtual float GetReleaseMs() const { return mRelease.GetTimeMs(); }
  /// Sets both detectors, attack first.
  virtual void SetSampleRate(float sampleRate);
  virtual float GetSampleRate() const { return mAttack.GetSampleRate(); }

  const EnvelopeDetector& Attack() const { return mAttack; }
  const EnvelopeDetector& Release() const { return mRelease; }

 protected:
  EnvelopeDetector mAttack;
  EnvelopeDetector mRelease;
};

}  // namespace simple_dynamics
