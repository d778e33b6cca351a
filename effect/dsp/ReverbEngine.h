#pragma once

#include "effect/dsp/AllpassFilter.h"
#include "effect/dsp/BassCutFilter.h"
#include "effect/dsp/CombFilter.h"
#include "effect/dsp/LevelDetector.h"
#include "effect/dsp/PreDelayLine.h"
#include "effect/dsp/ZeroedStorage.h"

/// The reverb: mono-summed input -> pre-delay -> up to eight damped feedback combs in parallel -> optional
/// bass-cut high-pass -> spread into left and right -> up to four all-passes per side -> dry/wet mix and
/// output level. An optional gate passes the dry input while the input is silent. Single precision
/// throughout. Knows nothing of parameters or hosts; not thread-safe (the owner serialises setters and
/// processing). Lengths are in samples. The sound is defined at 44.1 kHz; at any other rate the damping and
/// the bass cut are matched in Hz, and every comb, all-pass and spread length is the one it has at 44.1 kHz,
/// scaled and rounded to the nearest sample, with each comb's feedback corrected for that rounding, so that
/// the same settings give the same sound in seconds and Hz.
class ReverbEngine {
 public:
  static constexpr int kNumCombs = 8;
  static constexpr int kNumAllpasses = 4;
  static constexpr int kNumSizeTypes = 20;
  /// The rate whose numbers the settings are written in (Hz).
  static constexpr float kReferenceRate = 44100.0f;

  ReverbEngine();

  /// Sizes every line from the sample rate (Hz) and the longest comb time (s), allocates fresh, zero
  /// storage and restarts every line, filter and detector. Allocates: call it outside the audio path (at
  /// construction and when the host's sample rate changes), then apply every setting again.
  void Initialise(float sampleRate, float maxCombSeconds);

  /// One stereo frame, in place.
  void ProcessSample(float& left, float& right);
  /// A block of frames, in place, stage by stage; every sample equals what ProcessSample gives.
  void ProcessBlock(float* left, float* right, int nFrames);

  /// Clears comb, all-pass and spread storage (not the pre-delay, the filter states or the gate). Only what
  /// has been written since the last clear is touched, so storage that never ran stays unbacked.
  void MuteAll();
  void MuteCombs();
  void MuteAllpasses();

  /// Comb i (0..7) at position v (0..1 of the scaled maximum).
  void SetCombPosition(float v, int i);
  void SetCombScale(float v);
  /// Shortest comb, as a fraction 0..1 of a thousandth of the comb maximum; never below 4 samples (both at
  /// the reference rate).
  void SetCombMin(float v);
  /// One of the 20 size multipliers ("COMBS 1" .. "DELAYS 4").
  void SetSizeType(int index);
  /// All-pass pair k (0..3) at position v (0..1 of the all-pass maximum); clears both lines.
  void SetAllpassPosition(float v, int k);
  /// Comb feedback per pass at the reference rate.
  void SetRoomTime(float v);
  /// Damping 0..1 (scaled by 0.4 inside the comb loops).
  void SetDamp(float v);
  /// Stereo width 0..1: the right side hears the sum delayed by up to 4500 samples (at 44.1 kHz).
  void SetWidth(float v);
  /// Wet/dry mix 0..1.
  void SetMix(float v);
  /// Linear output level.
  void SetLevel(float v);
  /// Pre-delay 0..1 of its maximum.
  void SetPreDelay(float v);
  /// Number of running combs, 1..8.
  void SetNumCombs(int n);
  /// Number of running all-pass pairs, 0..4; also sets the input gain for that count.
  void SetNumAllpasses(int n);
  void SetEnabled(bool on);
  void SetGateMode(bool on) { mGateMode = on; }
  void SetBassCut(bool on) { mBassCutOn = on; }

 private:
  /// Multiplier of size type `index` (0..19).
  static float SizeMultiplier(int index);

  // Frames processed per pass of the block path.
  static constexpr int kChunk = 256;

  // Every line's storage at one rate.
  struct LineStorage {
    ZeroedStorage combs[kNumCombs];
    ZeroedStorage preDelay;
    ZeroedStorage leftAllpasses[kNumAllpasses];
    ZeroedStorage rightAllpasses[kNumAllpasses];
    ZeroedStorage spread;
  };
  /// Zeroed storage for lines of at most these lengths (throws std::bad_alloc when there is no room).
  static LineStorage AllocateLines(int combMax, int maxSpreadOffset);
  /// Hands the lines their storage, every line empty and at rest.
  void AttachLines(LineStorage&& storage);
  /// The settings a freshly initialised engine starts from.
  void ResetSettings();

  bool AtReferenceRate() const { return mRateScale == 1.0f; }
  /// A length in samples at the reference rate, in samples at this rate (rounded to the nearest).
  int ScaledLength(int referenceLength) const;
  void UpdateCombLength(int i);
  void UpdateCombFeedback(int i);
  void UpdateAllCombLengths();
  void UpdateCombFilters();
  /// Records, for every line that will run, how far into its storage it can write, so that a clear
  /// touches only that. Done once before processing whenever a length or a count has changed.
  void CommitWrittenExtents();
  void ClearWritten(float* storage, int& extent);

  // The block path, one function per stage over a chunk of at most kChunk frames.
  void ProcessChunk(float* left, float* right, int nFrames);
  void RunPreDelay(const float* left, const float* right, int nFrames);
  template <int NumCombs, bool BassCut>
  void RunCombs(int nFrames);
  void RunCombBank(int nFrames);
  void RunSpread(int nFrames);
  void RunAllpassChains(int nFrames);
  void MixOutput(float* left, float* right, int nFrames);

  float mSampleRate = kReferenceRate;
  // Sample rate / 44.1 kHz: lengths given in samples at 44.1 kHz are multiplied by it.
  float mRateScale = 1.0f;
  // The largest spread offset at this rate.
  int mMaxSpreadOffset = 9900;

  PreDelayLine mPreDelay;
  LevelDetector mGateDetector{-140.0, 1000};
  BassCutFilter mBassCut;
  float mDamp = 0.2f;
  float mInputGain = 1.0f;
  float mRoomTime = 0.5f;
  float mCombScale = 0.1f;
  float mCombMin = 8.82f;
  float* mSpread = nullptr;  // the ring: indices 0 .. spread length, inside mStorage.spread
  float mSizeMultiplier = 0.3f;
  bool mEnabled = true;
  bool mBassCutOn = true;
  bool mGateMode = false;
  int mSpreadLength = 2252;
  int mSpreadWrite = 2248;
  int mSpreadRead = 0;
  int mActiveCombs = kNumCombs;
  int mActiveAllpasses = kNumAllpasses;
  int mCombMax = 0;
  int mReferenceCombMax = 0;                  // combMax at the reference rate
  int mCombReferenceLengths[kNumCombs] = {};  // each comb's length at the reference rate
  int mPreMax = 0;
  int mAllpassMax = 0;
  float mDry = 0.4f;
  float mWet = 0.9f;
  float mLevel = 1.2f;
  float mRightAllpassOffset = 0.001f;
  CombFilter mCombs[kNumCombs];
  AllpassFilter mLeftAllpasses[kNumAllpasses];
  AllpassFilter mRightAllpasses[kNumAllpasses];
  float mCombPositions[kNumCombs];
  LineStorage mStorage;

  // How many leading floats of each storage may be non-zero (everything beyond is zero).
  int mCombExtent[kNumCombs] = {};
  int mLeftAllpassExtent[kNumAllpasses] = {};
  int mRightAllpassExtent[kNumAllpasses] = {};
  int mSpreadExtent = 0;
  bool mExtentsStale = true;

  // Scratch of the block path.
  float mDelayed[kChunk];     // pre-delay output, the input of every comb
  float mSum[kChunk];         // comb sum, then the left chain
  float mRightChain[kChunk];  // spread output, the right chain
};
