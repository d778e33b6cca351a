#include "dynamics/SimpleLimit.h"

#include <algorithm>
#include <cmath>

#include "dynamics/DynamicsAssert.h"

namespace simple_dynamics {

namespace {
constexpr const char* kSource = "dynamics/SimpleLimit";

// n (<= BUFFER_SIZE) samples out of / into a delay line starting at index, wrapping at its end.
void CopyFromRing(const float* ring, int index, float* out, int n) {
  const int first = std::min(n, SimpleLimit::BUFFER_SIZE - index);
  std::copy(ring + index, ring + index + first, out);
  std::copy(ring, ring + (n - first), out + first);
}
void CopyToRing(const float* in, float* ring, int index, int n) {
  const int first = std::min(n, SimpleLimit::BUFFER_SIZE - index);
  std::copy(in, in + first, ring + index);
  std::copy(in + first, in + n, ring);
}
}  // namespace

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
  // 0.115129255 = ln(10) / 20 in single precision. The exponential itself runs in double and is rounded
  // once (the float overload of std::exp differs in the last bit for some thresholds).
  mThreshold = static_cast<float>(std::exp(static_cast<double>(dB * 0.115129255f)));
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

bool SimpleLimit::StaysSettled(const float* in1, const float* in2, int n) {
  // Settled: the held peak is the threshold and the envelope is a fixed point of the release step. Then
  // frames whose peaks all clamp to the threshold leave held peak and envelope exactly as they are; only
  // the hold counter moves on, wrapping at the look-ahead as the per-frame step does.
  const float threshold = mThreshold;
  if (mHeldPeak != threshold || mHeldPeak > mEnvelope) return false;
  if ((mEnvelope - mHeldPeak) * mRelease.GetCoefficient() + mHeldPeak != mEnvelope) return false;
  int quiet = 1;  // stays 1 while no sample exceeds the threshold (a NaN does not count as quiet)
  for (int j = 0; j < n; ++j) {
    // Bitwise, not logical: no branch per frame.
    quiet &=
        static_cast<int>(std::fabs(in1[j]) <= threshold) & static_cast<int>(std::fabs(in2[j]) <= threshold);
  }
  if (!quiet) return false;
  const unsigned lookAhead = static_cast<unsigned>(mLookAhead);
  unsigned holdCounter = static_cast<unsigned>(mHoldCounter);
  unsigned steps = static_cast<unsigned>(n);
  if (holdCounter >= lookAhead || lookAhead == 0) {
    // The first step wraps to 0 (every step does with no look-ahead).
    holdCounter = 0;
    steps -= 1;
  }
  mHoldCounter = lookAhead == 0 ? 0 : static_cast<int>((holdCounter + steps) % lookAhead);
  return true;
}

void SimpleLimit::DelayWithGain(float* io, float* ring, int n, float gain) const {
  // Each frame leaves as the frame look-ahead earlier times the gain, and enters the ring in its place.
  // The read and write ranges never overlap (n is at most the look-ahead, or both are the same index).
  int read = (mCursor - mLookAhead) & mMask;
  int write = mCursor;
  for (int j = 0; j < n;) {
    const int run = std::min({n - j, BUFFER_SIZE - read, BUFFER_SIZE - write});
    for (int t = 0; t < run; ++t) {
      const float input = io[j + t];
      io[j + t] = ring[read + t] * gain;
      ring[write + t] = input;
    }
    read = (read + run) & mMask;
    write = (write + run) & mMask;
    j += run;
  }
}

void SimpleLimit::ProcessBlock(float* left, float* right, int nFrames) {
  // Reading a whole chunk of delayed samples before writing the chunk's inputs is exact while the chunk is
  // not longer than the look-ahead (with no look-ahead, every sample is read before it is overwritten).
  const int chunk = mLookAhead > 0 ? std::min(kBlockChunk, mLookAhead) : kBlockChunk;
  const float threshold = mThreshold;
  const float attack = mAttack.GetCoefficient();
  const float release = mRelease.GetCoefficient();
  const unsigned lookAhead = static_cast<unsigned>(mLookAhead);
  float* const delay1 = mDelay1.data();
  float* const delay2 = mDelay2.data();

  for (int start = 0; start < nFrames; start += chunk) {
    const int n = std::min(chunk, nFrames - start);
    float* const in1 = left + start;
    float* const in2 = right + start;

    if (StaysSettled(in1, in2, n)) {
      // Nothing in this chunk reaches the threshold and the envelope rests: one gain for the whole chunk.
      const float gain = threshold / mEnvelope;
      DelayWithGain(in1, delay1, n, gain);
      DelayWithGain(in2, delay2, n, gain);
      mCursor = (mCursor + n) & mMask;
      continue;
    }

    for (int j = 0; j < n; ++j) {
      const float abs1 = std::fabs(in1[j]);
      const float abs2 = std::fabs(in2[j]);
      float peak = abs2 > abs1 ? abs2 : abs1;
      if (threshold > peak) peak = threshold;
      mGain[j] = peak;
    }

    // The only recursion: peak hold and envelope, kept in locals so the loop carries no memory traffic.
    int holdCounter = mHoldCounter;
    float heldPeak = mHeldPeak;
    float envelope = mEnvelope;
    for (int j = 0; j < n; ++j) {
      const float peak = mGain[j];
      ++holdCounter;
      if (static_cast<unsigned>(holdCounter) >= lookAhead || peak > heldPeak) {
        holdCounter = 0;
        heldPeak = peak;
      }
      const float coefficient = heldPeak > envelope ? attack : release;
      envelope = (envelope - heldPeak) * coefficient + heldPeak;
      mGain[j] = envelope;
    }
    mHoldCounter = holdCounter;
    mHeldPeak = heldPeak;
    mEnvelope = envelope;

    const int cursor = mCursor;
    CopyFromRing(delay1, (cursor - mLookAhead) & mMask, mOut1, n);
    CopyFromRing(delay2, (cursor - mLookAhead) & mMask, mOut2, n);
    CopyToRing(in1, delay1, cursor, n);
    CopyToRing(in2, delay2, cursor, n);
    mCursor = (cursor + n) & mMask;
    for (int j = 0; j < n; ++j) {
      const float gain = threshold / mGain[j];
      in1[j] = mOut1[j] * gain;
      in2[j] = mOut2[j] * gain;
    }
  }
}

}  // namespace simple_dynamics
