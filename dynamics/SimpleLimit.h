#pragma once

#include <vector>

#include "dynamics/SimpleEnvelope.h"

namespace simple_dynamics {

/// Look-ahead peak limiter for stereo float frames. The input is delayed by the look-ahead and scaled by
/// one gain for both channels (the stereo image is kept) so that peaks stay at the threshold.
/// Not thread-safe: the owner serialises configuration and processing.
class SimpleLimit {
 public:
  /// Per-channel delay-line length in samples; a power of two so that indices wrap by masking.
  static constexpr int BUFFER_SIZE = 2048;

  /// Envelope follower whose coefficient settles a step to within 1 % (-40 dB) after the time constant.
  class FastEnvelope : public EnvelopeDetector {
   public:
    explicit FastEnvelope(float ms = 1.0f, float sampleRate = 44100.0f) : EnvelopeDetector(ms, sampleRate) {}
    void UpdateCoefficient() override;
  };

  /// Threshold 0 dB, attack 1 ms (look-ahead 44 samples), release 10 ms, 44.1 kHz.
  SimpleLimit();
  virtual ~SimpleLimit() = default;

  /// Threshold in dB; the linear threshold is 10^(dB/20).
  virtual void SetThresholdDb(float dB);
  /// Attack time in ms; also sets the look-ahead to attack time * sample rate (must stay below BUFFER_SIZE).
  virtual void SetAttackMs(float ms);
  /// Release time in ms.
  virtual void SetReleaseMs(float ms);
  virtual float GetThresholdDb() const { return mThresholdDb; }
  virtual float GetAttackMs() const { return mAttack.GetTimeMs(); }
  virtual float GetReleaseMs() const { return mRelease.GetTimeMs(); }
  /// Look-ahead (peak hold and delay) in samples.
  virtual int GetLookAhead() const { return mLookAhead; }
  /// Sample rate in Hz for both envelopes; the look-ahead keeps its length in samples.
  virtual void SetSampleRate(float sampleRate);
  virtual float GetSampleRate() const { return mAttack.GetSampleRate(); }
  /// Unity gain, empty delay lines, restarted peak hold.
  virtual void ResetState();
  /// Processes one frame in place.
  virtual void Process(float& in1, float& in2);

  /// Linear threshold.
  float GetThreshold() const { return mThreshold; }
  float GetAttackCoefficient() const { return mAttack.GetCoefficient(); }
  float GetReleaseCoefficient() const { return mRelease.GetCoefficient(); }

  /// Processes a block of frames in place; every sample is identical to calling Process frame by frame.
  void ProcessBlock(float* left, float* right, int nFrames);

 private:
  /// True when the next n frames cannot move held peak or envelope; then advances the hold counter over
  /// them.
  bool StaysSettled(const float* in1, const float* in2, int n);
  /// One channel's n frames through its delay line with one gain; the cursor is left for the caller.
  void DelayWithGain(float* io, float* ring, int n, float gain) const;

  float mThresholdDb = 0.0f;
  float mThreshold = 1.0f;
  int mLookAhead = 44;
  int mHoldCounter = 0;
  float mHeldPeak = 1.0f;
  FastEnvelope mAttack{1.0f, 44100.0f};
  FastEnvelope mRelease{10.0f, 44100.0f};
  float mEnvelope = 1.0f;
  int mMask = BUFFER_SIZE - 1;
  int mCursor = 0;
  std::vector<float> mDelay1;
  std::vector<float> mDelay2;

  // Scratch of the block path: peaks, then envelopes; delayed samples of both channels.
  static constexpr int kBlockChunk = 256;
  float mGain[kBlockChunk];
  float mOut1[kBlockChunk];
  float mOut2[kBlockChunk];
};

}  // namespace simple_dynamics
