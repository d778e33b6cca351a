#include "effect/dsp/ReverbEngine.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr float kSizeMultipliers[ReverbEngine::kNumSizeTypes] = {
    0.005f, 0.01f, 0.02f, 0.03f, 0.04f,  // COMBS 1..5
    0.05f,  0.06f,                       // PLATE 1, 2
    0.07f,  0.08f,                       // SPRING 1, 2
    0.09f,  0.1f,                        // ROOM 1, 2
    0.3f,   0.5f,                        // HALL 1, 2
    0.7f,   0.9f,                        // CANYON 1, 2
    2.0f,                                // ECHOES 1
    4.0f,   6.0f,  8.0f,  10.0f,         // DELAYS 1..4
};

void ZeroFloats(float* data, int count) {
  if (count > 0) std::memset(data, 0, sizeof(float) * static_cast<size_t>(count));
}

// At 44.1 kHz: the spread's initial write index, and the gate's count of silent samples before it closes.
constexpr float kInitialSpreadWrite = 2248.0f;
// At 44.1 kHz: the largest spread offset.
constexpr int kMaxReferenceSpreadOffset = 9900;
constexpr float kGateSamples = 1000.0f;
constexpr double kPi = 3.14159265358979323846;
// The frequency at which the damping keeps its strength when the rate changes.
constexpr double kDampMatchHz = 2000.0;

}  // namespace

float ReverbEngine::SizeMultiplier(int index) {
  if (index < 0 || index >= kNumSizeTypes) return kSizeMultipliers[0];
  return kSizeMultipliers[index];
}

ReverbEngine::ReverbEngine() {
  std::fill(std::begin(mCombPositions), std::end(mCombPositions), 0.5f);
}

void ReverbEngine::Initialise(float sampleRate, float maxCombSeconds) {
  const int combMax = static_cast<int>(static_cast<float>(static_cast<int>(sampleRate)) * maxCombSeconds);
  const int maxSpreadOffset =
      static_cast<int>(static_cast<float>(kMaxReferenceSpreadOffset) * (sampleRate / kReferenceRate));
  // All storage first: when the system has no room, this throws and the engine stays as it was.
  LineStorage storage = AllocateLines(combMax, maxSpreadOffset);

  mSampleRate = sampleRate;
  mRateScale = sampleRate / kReferenceRate;
  mMaxSpreadOffset = maxSpreadOffset;
  mCombMax = combMax;
  mReferenceCombMax = static_cast<int>(kReferenceRate * maxCombSeconds);
  mPreMax = mCombMax / 10;
  mAllpassMax = mCombMax / 40;

  // The bass cut keeps its frequency in Hz: 0.00375 of the reference rate, 165.375 Hz.
  mBassCut = BassCutFilter();
  mBassCut.SetSampleRate(sampleRate);
  mBassCut.SetDamping(1.0f);
  mBassCut.SetCutoff(static_cast<float>(static_cast<double>(kReferenceRate * 0.25f) * 0.015));
  mGateDetector.SetLimit(static_cast<int>(kGateSamples * mRateScale + 0.5f));
  mGateDetector.Clear();

  AttachLines(std::move(storage));
  ResetSettings();
  MuteAll();
}

ReverbEngine::LineStorage ReverbEngine::AllocateLines(int combMax, int maxSpreadOffset) {
  const auto floats = [](int count) { return static_cast<size_t>(std::max(count, 1)); };
  LineStorage storage;
  for (ZeroedStorage& comb : storage.combs) comb = ZeroedStorage(floats(combMax));
  // The pre-delay never runs beyond its maximum (its length stays below it once set).
  storage.preDelay = ZeroedStorage(floats(combMax / 10));
  for (int k = 0; k < kNumAllpasses; ++k) {
    storage.leftAllpasses[k] = ZeroedStorage(floats(combMax / 40));
    storage.rightAllpasses[k] = ZeroedStorage(floats(combMax / 40));
  }
  // The spread ring reaches index offset + 4 at the most.
  storage.spread = ZeroedStorage(floats(maxSpreadOffset + 100));
  return storage;
}

void ReverbEngine::AttachLines(LineStorage&& storage) {
  // Fresh storage is zero and not yet backed by memory; lines reach only as far as they run.
  mStorage = std::move(storage);
  for (int i = 0; i < kNumCombs; ++i) {
    mCombs[i] = CombFilter();
    mCombs[i].storage = mStorage.combs[i].data();
    mCombReferenceLengths[i] = 0;
    mCombExtent[i] = 0;
  }
  mPreDelay = PreDelayLine();
  mPreDelay.storage = mStorage.preDelay.data();
  mPreDelay.length = mPreMax;
  for (int k = 0; k < kNumAllpasses; ++k) {
    mLeftAllpasses[k] = AllpassFilter();
    mRightAllpasses[k] = AllpassFilter();
    mLeftAllpasses[k].storage = mStorage.leftAllpasses[k].data();
    mRightAllpasses[k].storage = mStorage.rightAllpasses[k].data();
    mLeftAllpasses[k].feedback = 0.5f;
    mRightAllpasses[k].feedback = 0.5f;
    mLeftAllpassExtent[k] = 0;
    mRightAllpassExtent[k] = 0;
  }
  mSpread = mStorage.spread.data();
  mSpreadExtent = 0;
}

void ReverbEngine::ResetSettings() {
  std::fill(std::begin(mCombPositions), std::end(mCombPositions), 0.5f);
  mRightAllpassOffset = 0.001f;
  mRoomTime = 0.5f;
  mDamp = 0.2f;
  UpdateCombFilters();
  mActiveCombs = kNumCombs;
  mActiveAllpasses = kNumAllpasses;
  mInputGain = 1.0f;
  mSpreadWrite = static_cast<int>(kInitialSpreadWrite * mRateScale);
  mSpreadWrite -= mSpreadWrite % 4;
  mSpreadLength = mSpreadWrite + 4;
  mSpreadRead = 0;
  mExtentsStale = true;
}

void ReverbEngine::ClearWritten(float* storage, int& extent) {
  if (storage) ZeroFloats(storage, extent);
  extent = 0;
  mExtentsStale = true;
}

void ReverbEngine::CommitWrittenExtents() {
  // A line writes below its length, and once more at a position left beyond a shortened length.
  const auto reach = [](int length, int position) { return std::max(length, position + 1); };
  const int activeCombs = std::min(std::max(mActiveCombs, 0), static_cast<int>(kNumCombs));
  for (int i = 0; i < activeCombs; ++i) {
    mCombExtent[i] = std::max(mCombExtent[i], reach(mCombs[i].length, mCombs[i].position));
  }
  const int activeAllpasses = std::min(std::max(mActiveAllpasses, 0), static_cast<int>(kNumAllpasses));
  for (int k = 0; k < activeAllpasses; ++k) {
    const AllpassFilter& left = mLeftAllpasses[k];
    const AllpassFilter& right = mRightAllpasses[k];
    mLeftAllpassExtent[k] = std::max(mLeftAllpassExtent[k], reach(left.length, left.position));
    mRightAllpassExtent[k] = std::max(mRightAllpassExtent[k], reach(right.length, right.position));
  }
  mSpreadExtent = std::max(mSpreadExtent, mSpreadLength + 1);
  mExtentsStale = false;
}

void ReverbEngine::MuteAll() {
  MuteCombs();
  MuteAllpasses();
  ClearWritten(mSpread, mSpreadExtent);
}

void ReverbEngine::MuteCombs() {
  for (int i = 0; i < kNumCombs; ++i) ClearWritten(mCombs[i].storage, mCombExtent[i]);
}

void ReverbEngine::MuteAllpasses() {
  for (int k = 0; k < kNumAllpasses; ++k) {
    ClearWritten(mLeftAllpasses[k].storage, mLeftAllpassExtent[k]);
    ClearWritten(mRightAllpasses[k].storage, mRightAllpassExtent[k]);
  }
}

int ReverbEngine::ScaledLength(int referenceLength) const {
  if (AtReferenceRate()) return referenceLength;
  return static_cast<int>(std::lround(static_cast<double>(referenceLength) * mSampleRate / kReferenceRate));
}

// The length is worked out in samples at the reference rate, as the settings define it, and only then
// scaled: scaling the unrounded product and rounding at this rate would land up to a whole sample away from
// the reference length, breaking the whole-number relations between combs (a comb twice as long as
// another) whose echoes coincide at 44.1 kHz, and with them the sound and decay of the bank.
void ReverbEngine::UpdateCombLength(int i) {
  const float longest = static_cast<float>(mReferenceCombMax - 8);
  float x = static_cast<float>(mReferenceCombMax) * mCombScale * mSizeMultiplier * mCombPositions[i];
  if (mCombMin > x) {
    x = mCombMin;
  } else if (x > longest) {
    x = longest;
  }
  mCombReferenceLengths[i] = static_cast<int>(x);
  mCombs[i].length = std::min(ScaledLength(mCombReferenceLengths[i]), mCombMax - 8);
  UpdateCombFeedback(i);
  mExtentsStale = true;
}

// Room time is the feedback per pass of a comb at its reference length. A comb rounded to a whole number of
// samples at another rate makes slightly more or fewer passes per second; its feedback is raised to the
// power (rounded length / exact length) so that it loses per second what it loses at the reference rate.
void ReverbEngine::UpdateCombFeedback(int i) {
  CombFilter& comb = mCombs[i];
  comb.feedback = mRoomTime;
  if (AtReferenceRate()) return;
  const double exact = static_cast<double>(mCombReferenceLengths[i]) * mSampleRate / kReferenceRate;
  // A line of length 0 runs as one of length 1.
  const double rounded = std::max(comb.length, 1);
  if (!(exact > 0.0) || rounded == exact) return;
  const double g = mRoomTime;
  comb.feedback = static_cast<float>(std::copysign(std::pow(std::fabs(g), rounded / exact), g));
}

void ReverbEngine::UpdateAllCombLengths() {
  for (int i = 0; i < kNumCombs; ++i) UpdateCombLength(i);
}

void ReverbEngine::SetCombPosition(float v, int i) {
  if (i < 0 || i >= kNumCombs) return;
  mCombPositions[i] = v;
  UpdateCombLength(i);
}

void ReverbEngine::SetCombScale(float v) {
  mCombScale = v;
  UpdateAllCombLengths();
}

void ReverbEngine::SetCombMin(float v) {
  mCombMin = static_cast<float>(static_cast<double>(static_cast<float>(mReferenceCombMax) * v) * 0.001);
  if (mCombMin < 4.0f) mCombMin = 4.0f;
  UpdateAllCombLengths();
}

void ReverbEngine::SetSizeType(int index) {
  mSizeMultiplier = SizeMultiplier(index);
  UpdateAllCombLengths();
}

void ReverbEngine::SetAllpassPosition(float v, int k) {
  if (k < 0 || k >= kNumAllpasses) return;
  // Worked out at the reference rate, then scaled (as the comb lengths are).
  const int referenceMax = mReferenceCombMax / 40;
  int leftLength = static_cast<int>(static_cast<float>(referenceMax) * v);
  int rightLength = static_cast<int>(static_cast<float>(leftLength) + mRightAllpassOffset);
  if (leftLength > referenceMax) leftLength = referenceMax - 8;
  if (rightLength > referenceMax) rightLength = referenceMax - 8;
  // A negative length runs like an empty line (one slot); store it as one so clearing stays in range.
  leftLength = std::min(std::max(ScaledLength(leftLength), 0), mAllpassMax);
  rightLength = std::min(std::max(ScaledLength(rightLength), 0), mAllpassMax);
  // Both lines start empty at their new lengths.
  ClearWritten(mLeftAllpasses[k].storage, mLeftAllpassExtent[k]);
  ClearWritten(mRightAllpasses[k].storage, mRightAllpassExtent[k]);
  mLeftAllpasses[k].length = leftLength;
  mRightAllpasses[k].length = rightLength;
}

void ReverbEngine::SetRoomTime(float v) {
  mRoomTime = v;
  UpdateCombFilters();
}

void ReverbEngine::SetDamp(float v) {
  mDamp = v * 0.4f;
  UpdateCombFilters();
}

void ReverbEngine::UpdateCombFilters() {
  // The damping low-pass takes the pole that gives it, at this rate, the loss per pass it has at 44.1 kHz
  // at kDampMatchHz: a comb then loses the same per second there, and the sound decays alike.
  float pole = mDamp;
  if (!AtReferenceRate() && mDamp > 0.0f) {
    const double d = mDamp;
    const double referenceCos = std::cos(2.0 * kPi * kDampMatchHz / kReferenceRate);
    const double gain2 = (1.0 - d) * (1.0 - d) / (1.0 - 2.0 * d * referenceCos + d * d);
    const double rateCos = std::cos(2.0 * kPi * kDampMatchHz / mSampleRate);
    // (1 - p)^2 / (1 - 2 p cos + p^2) = gain2, solved for the pole p in 0..1.
    const double a = 1.0 - gain2, b = 1.0 - gain2 * rateCos;
    pole = static_cast<float>((b - std::sqrt(b * b - a * a)) / a);
  }
  for (int i = 0; i < kNumCombs; ++i) {
    mCombs[i].damp1 = pole;
    mCombs[i].damp2 = 1.0f - pole;
    UpdateCombFeedback(i);
  }
}

void ReverbEngine::SetWidth(float v) {
  // Worked out at the reference rate (a multiple of 4 there), then scaled (as the comb lengths are).
  int s = static_cast<int>(v * 0.5f * 9000.0f);
  if (s > kMaxReferenceSpreadOffset) s = kMaxReferenceSpreadOffset;
  // A negative width would move the ring's indices outside the storage.
  if (s < 0) s = 0;
  s -= s % 4;
  s = std::min(ScaledLength(s), mMaxSpreadOffset);
  mSpreadLength = s + 4;
  mSpreadWrite = s;
  mSpreadRead = 0;
  mExtentsStale = true;
}

void ReverbEngine::SetMix(float v) {
  mDry = 1.0f - v;
  mWet = v * 1.5f;
  if (mDry < 0.0001f) mDry = 0.0001f;
}

void ReverbEngine::SetLevel(float v) {
  mLevel = v;
}

void ReverbEngine::SetPreDelay(float v) {
  float p = static_cast<float>(mPreMax) * v;
  if (p < 0.0f) {
    p = 0.0f;
  } else if (p > static_cast<float>(mPreMax - 8)) {
    p = static_cast<float>(mPreMax - 8);
  }
  mPreDelay.length = static_cast<int>(p);
}

void ReverbEngine::SetNumCombs(int n) {
  mActiveCombs = std::min(n, static_cast<int>(kNumCombs));
  mExtentsStale = true;
}

void ReverbEngine::SetNumAllpasses(int n) {
  mActiveAllpasses = std::min(n, static_cast<int>(kNumAllpasses));
  mExtentsStale = true;
  switch (n) {
    case 0:
      mInputGain = 1.5f;
      break;
    case 1:
      mInputGain = 0.7f;
      break;
    case 2:
      mInputGain = 0.5f;
      break;
    case 3:
      mInputGain = 0.3f;
      break;
    case 4:
      mInputGain = 0.2f;
      break;
    default:
      break;
  }
}

void ReverbEngine::SetEnabled(bool on) {
  mEnabled = on;
  MuteAll();
}

void ReverbEngine::ProcessSample(float& left, float& right) {
  if (!mEnabled) {
    left = 0.0f;
    right = 0.0f;
    return;
  }
  if (mGateMode) {
    if (mGateDetector.IsTripped()) {
      if (static_cast<double>(left) > 0.01) {
        mGateDetector.Clear();
      } else {
        return;  // gate closed: the dry input passes
      }
    }
    mGateDetector.Update(left);
  }
  if (mExtentsStale) CommitWrittenExtents();

  const float delayed = mPreDelay.Process((left + right) * 0.015f * mInputGain);

  float sum = 0.0f;
  for (int i = 0; i < mActiveCombs; ++i) sum += mCombs[i].Process(delayed);

  if (mBassCutOn) sum = mBassCut.Process(sum);

  mSpread[mSpreadWrite] = sum;
  float r = mSpread[mSpreadRead];
  mSpread[mSpreadRead] = 0.0f;
  r = sum * 0.5f + r;
  if (++mSpreadWrite > mSpreadLength) mSpreadWrite = 0;
  if (++mSpreadRead > mSpreadLength) mSpreadRead = 0;

  float l = sum;
  for (int k = 0; k < mActiveAllpasses; ++k) {
    l = mLeftAllpasses[k].Process(l);
    r = mRightAllpasses[k].Process(r);
  }

  left = left * mDry;
  right = right * mDry;
  left += mWet * l;
  right += mWet * r;
  left = left * mLevel;
  right = right * mLevel;
}

void ReverbEngine::ProcessBlock(float* left, float* right, int nFrames) {
  if (nFrames <= 0) return;
  if (!mEnabled) {
    ZeroFloats(left, nFrames);
    ZeroFloats(right, nFrames);
    return;
  }
  if (mGateMode) {
    // The gate decides per sample whether the reverb runs at all.
    for (int i = 0; i < nFrames; ++i) ProcessSample(left[i], right[i]);
    return;
  }
  if (mExtentsStale) CommitWrittenExtents();
  for (int start = 0; start < nFrames; start += kChunk) {
    ProcessChunk(left + start, right + start, std::min(kChunk, nFrames - start));
  }
}

void ReverbEngine::ProcessChunk(float* left, float* right, int nFrames) {
  RunPreDelay(left, right, nFrames);
  RunCombBank(nFrames);
  RunSpread(nFrames);
  RunAllpassChains(nFrames);
  MixOutput(left, right, nFrames);
}

namespace {

// Calls body(offset, index, count) for the contiguous runs a line's position walks through over nFrames
// samples, wrapping at its length exactly as the per-sample code does; returns the final position.
template <typename Body>
int ForEachRun(int position, int length, int nFrames, Body&& body) {
  int done = 0;
  while (done < nFrames) {
    // A position at or beyond a shortened length is used once more before it wraps.
    const int run = position >= length ? 1 : std::min(nFrames - done, length - position);
    body(done, position, run);
    position += run;
    if (position >= length) position = 0;
    done += run;
  }
  return position;
}

// Count all-pass lines in series over one chain, all in one pass: the chunk is cut where any line wraps,
// and within a piece every line's storage is contiguous, so each sample goes through the whole series
// while it is in a register.
template <int Count>
void RunAllpassSeries(AllpassFilter* lines, float* chain, int nFrames) {
  for (int done = 0; done < nFrames;) {
    int run = nFrames - done;
    for (int k = 0; k < Count; ++k) {
      const AllpassFilter& line = lines[k];
      // A position at or beyond a shortened length is used once more before it wraps.
      run = std::min(run, line.position >= line.length ? 1 : line.length - line.position);
    }
    float* buffers[Count > 0 ? Count : 1];
    float feedbacks[Count > 0 ? Count : 1];
    for (int k = 0; k < Count; ++k) {
      buffers[k] = lines[k].storage + lines[k].position;
      feedbacks[k] = lines[k].feedback;
    }
    float* const x = chain + done;
    for (int t = 0; t < run; ++t) {
      float v = x[t];
      for (int k = 0; k < Count; ++k) {
        const float buffered = buffers[k][t];
        buffers[k][t] = feedbacks[k] * buffered + v;
        v = buffered - v;
      }
      x[t] = v;
    }
    for (int k = 0; k < Count; ++k) {
      AllpassFilter& line = lines[k];
      line.position += run;
      if (line.position >= line.length) line.position = 0;
    }
    done += run;
  }
}

void RunAllpassSeries(AllpassFilter* lines, int count, float* chain, int nFrames) {
  switch (count) {
    case 1:
      RunAllpassSeries<1>(lines, chain, nFrames);
      break;
    case 2:
      RunAllpassSeries<2>(lines, chain, nFrames);
      break;
    case 3:
      RunAllpassSeries<3>(lines, chain, nFrames);
      break;
    case 4:
      RunAllpassSeries<4>(lines, chain, nFrames);
      break;
    default:
      break;
  }
}

}  // namespace

// Mono input into the pre-delay; its output (mDelayed) feeds every comb.
void ReverbEngine::RunPreDelay(const float* left, const float* right, int nFrames) {
  const int n = nFrames;
  const float inputGain = mInputGain;
  for (int j = 0; j < n; ++j) mSum[j] = (left[j] + right[j]) * 0.015f * inputGain;
  float* const preStorage = mPreDelay.storage;
  if (mPreDelay.length <= 1) {
    // Lengths 0 and 1 delay by one sample through slot 0 (after one last use of a slot left beyond it).
    int j = 0;
    if (mPreDelay.position != 0) {
      mDelayed[0] = preStorage[mPreDelay.position];
      preStorage[mPreDelay.position] = mSum[0];
      mPreDelay.position = 0;
      j = 1;
    }
    if (j < n) {
      mDelayed[j] = preStorage[0];
      for (int t = j + 1; t < n; ++t) mDelayed[t] = mSum[t - 1];
      preStorage[0] = mSum[n - 1];
    }
    return;
  }
  mPreDelay.position =
      ForEachRun(mPreDelay.position, mPreDelay.length, n, [&](int offset, int index, int count) {
        float* __restrict buffer = preStorage + index;
        const float* __restrict input = mSum + offset;
        float* __restrict delayed = mDelayed + offset;
        for (int t = 0; t < count; ++t) {
          delayed[t] = buffer[t];
          buffer[t] = input[t];
        }
      });
}

namespace {

// FlushDenormal on four lanes (SSE arithmetic rounds each lane exactly as the scalar code does).
inline __m128 FlushDenormals(__m128 value) {
  const __m128i bits = _mm_castps_si128(value);
  const __m128i exponent = _mm_and_si128(bits, _mm_set1_epi32(0x7F800000));
  const __m128i denormal = _mm_cmpeq_epi32(exponent, _mm_setzero_si128());
  return _mm_castsi128_ps(_mm_andnot_si128(denormal, bits));
}

}  // namespace

// The comb bank over the chunk (input mDelayed, output sum in mSum), with the bass cut on the sum, for
// NumCombs running combs. Four frames at a time while no line wraps within them: every comb's four outputs
// are read as one vector and summed in comb order; a 4 x 4 transpose turns the per-comb vectors into
// per-frame vectors of four combs, whose damping recursions then run side by side; transposed back, the four
// new values go into each line as one vector. The bass cut's recursion runs beside them. Frames at a wrap
// go one at a time, exactly as ProcessSample runs them.
template <int NumCombs, bool BassCut>
void ReverbEngine::RunCombs(int nFrames) {
  alignas(16) float storeLanes[kNumCombs] = {};  // lanes of combs that do not run stay at zero
  alignas(16) float damp1Lanes[kNumCombs] = {};
  __m128 damp2[NumCombs > 0 ? NumCombs : 1], feedback[NumCombs > 0 ? NumCombs : 1];
  for (int i = 0; i < NumCombs; ++i) {
    storeLanes[i] = mCombs[i].filterStore;
    damp1Lanes[i] = mCombs[i].damp1;
    damp2[i] = _mm_set1_ps(mCombs[i].damp2);
    feedback[i] = _mm_set1_ps(mCombs[i].feedback);
  }
  __m128 store[2] = {_mm_load_ps(storeLanes), _mm_load_ps(storeLanes + 4)};
  const __m128 damp1[2] = {_mm_load_ps(damp1Lanes), _mm_load_ps(damp1Lanes + 4)};
  BassCutFilter filter = mBassCut;

  for (int j = 0; j < nFrames;) {
    // Frames every line can go before one of them wraps (0 when a position lies beyond its length).
    int clear = nFrames - j;
    for (int i = 0; i < NumCombs; ++i) clear = std::min(clear, mCombs[i].length - mCombs[i].position);
    const int groups = std::max(clear, 0) / 4;
    if (groups > 0) {
      float* lines[NumCombs > 0 ? NumCombs : 1];
      for (int i = 0; i < NumCombs; ++i) lines[i] = mCombs[i].storage + mCombs[i].position;
      for (int g = 0; g < groups; ++g, j += 4) {
        __m128 sum = _mm_setzero_ps();
        __m128 rows[kNumCombs];
        for (int i = 0; i < kNumCombs; ++i) {
          if (i < NumCombs) {
            const __m128 output = FlushDenormals(_mm_loadu_ps(lines[i] + 4 * g));
            sum = _mm_add_ps(sum, output);
            rows[i] = _mm_mul_ps(output, damp2[i]);
          } else {
            rows[i] = _mm_setzero_ps();
          }
        }
        _mm_storeu_ps(mSum + j, sum);
        for (int h = 0; h < (NumCombs > 4 ? 2 : 1); ++h) {
          __m128* const r = rows + 4 * h;
          _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
          for (int t = 0; t < 4; ++t) {
            store[h] = FlushDenormals(_mm_add_ps(_mm_mul_ps(store[h], damp1[h]), r[t]));
            r[t] = store[h];
          }
          _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
        }
        const __m128 input = _mm_loadu_ps(mDelayed + j);
        for (int i = 0; i < NumCombs; ++i) {
          _mm_storeu_ps(lines[i] + 4 * g, _mm_add_ps(input, _mm_mul_ps(rows[i], feedback[i])));
        }
        if (BassCut) {
          for (int t = j; t < j + 4; ++t) mSum[t] = filter.Process(mSum[t]);
        }
      }
      for (int i = 0; i < NumCombs; ++i) {
        CombFilter& comb = mCombs[i];
        comb.position += 4 * groups;
        if (comb.position >= comb.length) comb.position = 0;
      }
      continue;
    }
    // One frame, line by line.
    _mm_store_ps(storeLanes, store[0]);
    _mm_store_ps(storeLanes + 4, store[1]);
    float sum = 0.0f;
    for (int i = 0; i < NumCombs; ++i) {
      CombFilter& comb = mCombs[i];
      float* const slot = comb.storage + comb.position;
      const float output = FlushDenormal(*slot);
      storeLanes[i] = FlushDenormal(storeLanes[i] * comb.damp1 + output * comb.damp2);
      *slot = mDelayed[j] + storeLanes[i] * comb.feedback;
      if (++comb.position >= comb.length) comb.position = 0;
      sum += output;
    }
    mSum[j] = BassCut ? filter.Process(sum) : sum;
    store[0] = _mm_load_ps(storeLanes);
    store[1] = _mm_load_ps(storeLanes + 4);
    ++j;
  }

  _mm_store_ps(storeLanes, store[0]);
  _mm_store_ps(storeLanes + 4, store[1]);
  for (int i = 0; i < NumCombs; ++i) mCombs[i].filterStore = storeLanes[i];
  if (BassCut) mBassCut = filter;
}

void ReverbEngine::RunCombBank(int nFrames) {
  switch (std::min(std::max(0, mActiveCombs), static_cast<int>(kNumCombs))) {
#define QM_COMB_CASE(count)            \
  case count:                          \
    if (mBassCutOn) {                  \
      RunCombs<count, true>(nFrames);  \
    } else {                           \
      RunCombs<count, false>(nFrames); \
    }                                  \
    break;
    QM_COMB_CASE(0)
    QM_COMB_CASE(1)
    QM_COMB_CASE(2)
    QM_COMB_CASE(3)
    QM_COMB_CASE(4)
    QM_COMB_CASE(5)
    QM_COMB_CASE(6)
    QM_COMB_CASE(7)
    QM_COMB_CASE(8)
#undef QM_COMB_CASE
    default:
      break;
  }
}

// Spread: the right chain hears half the sum plus the sum delayed by the write-read distance.
// The ring holds indices 0 .. spread length. Over a run in which neither index wraps, the write index is
// either ahead of the read index (every read of a slot written in the run comes after that write) or
// behind it (every write to a slot read in the run comes after that read), so the run can be done as
// whole passes in the matching order.
void ReverbEngine::RunSpread(int nFrames) {
  int spreadWrite = mSpreadWrite, spreadRead = mSpreadRead;
  const int spreadLength = mSpreadLength;
  for (int j = 0; j < nFrames;) {
    int run = nFrames - j;
    run = std::min(run, spreadLength + 1 - spreadWrite);
    run = std::min(run, spreadLength + 1 - spreadRead);
    run = std::max(run, 1);
    const float* __restrict sum = mSum + j;
    float* __restrict right = mRightChain + j;
    float* const written = mSpread + spreadWrite;
    float* const read = mSpread + spreadRead;
    if (spreadWrite >= spreadRead) {
      for (int t = 0; t < run; ++t) written[t] = sum[t];
      for (int t = 0; t < run; ++t) {
        right[t] = sum[t] * 0.5f + read[t];
        read[t] = 0.0f;
      }
    } else {
      for (int t = 0; t < run; ++t) {
        right[t] = sum[t] * 0.5f + read[t];
        read[t] = 0.0f;
      }
      for (int t = 0; t < run; ++t) written[t] = sum[t];
    }
    spreadWrite += run;
    spreadRead += run;
    if (spreadWrite > spreadLength) spreadWrite = 0;
    if (spreadRead > spreadLength) spreadRead = 0;
    j += run;
  }
  mSpreadWrite = spreadWrite;
  mSpreadRead = spreadRead;
}

// Left chain (mSum) and right chain (mRightChain) through their all-pass lines.
void ReverbEngine::RunAllpassChains(int nFrames) {
  RunAllpassSeries(mLeftAllpasses, mActiveAllpasses, mSum, nFrames);
  RunAllpassSeries(mRightAllpasses, mActiveAllpasses, mRightChain, nFrames);
}

void ReverbEngine::MixOutput(float* left, float* right, int nFrames) {
  const float dry = mDry, wet = mWet, level = mLevel;
  for (int j = 0; j < nFrames; ++j) {
    float l = left[j] * dry;
    float r = right[j] * dry;
    l += wet * mSum[j];
    r += wet * mRightChain[j];
    left[j] = l * level;
    right[j] = r * level;
  }
}
