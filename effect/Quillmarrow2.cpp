#include "effect/Quillmarrow2.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "effect/editor/PanelLayout.h"
#include "effect/editor/Quillmarrow2Editor.h"
#include "framework/graphics/IGraphics.h"
#include "img/ImageResources.h"

namespace {

constexpr int kNumPrograms = 64;
constexpr int kVersion = 0x00010000;
constexpr int kUniqueId = 0x6F727632;  // 'orv2'
constexpr int kVendorId = 0x6F727661;  // 'orva'

constexpr double kWakeLevel = 0.001;
// Silent blocks before the effect sleeps, at 44.1 kHz. The count grows with the rate so that a host block of
// the same length in frames waits as long: otherwise a long pre-delay at a high rate put the effect to sleep
// before its reverb arrived.
constexpr int kSleepBlocks = 50;
constexpr int kSleepBlocksWhenOff = 2000;

int SleepBlocksAtRate(int blocksAt44k, float sampleRate) {
  if (!(sampleRate > 0.0f)) return blocksAt44k;
  return static_cast<int>(std::lround(blocksAt44k * (static_cast<double>(sampleRate) / 44100.0)));
}

// Meters rise quickly and fall slowly: the weight of a new block peak above / below the meter.
double SmoothMeter(double meter, double peak) {
  const double c = meter > peak ? 0.1 : 0.6;
  return (1.0 - c) * meter + c * peak;
}

// Largest magnitude in x; NaNs are passed over (maxps keeps its second operand when either is NaN).
float PeakMagnitude(const float* x, int n) {
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 peaks = _mm_setzero_ps();
  int i = 0;
  for (; i + 4 <= n; i += 4) peaks = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i), magnitudeBits), peaks);
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, peaks);
  float peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
  for (; i < n; ++i) {
    const float magnitude = std::fabs(x[i]);
    peak = magnitude > peak ? magnitude : peak;
  }
  return peak;
}

}  // namespace

Quillmarrow2::Quillmarrow2(audioMasterCallback host)
    : IPluginVST(host, kNumParams, "1-1 2-2", kNumPrograms, "Quillmarrow2", "", "Orvantil", kVersion,
                 kUniqueId, kVendorId, 0, false, false, false) {
  DefineQuillmarrow2Params(*this);
  MakeQuillmarrow2FactoryPresets(*this);
  FillDefaultPresets(DefaultPresetName, kNumPrograms);
  // The images are compiled into this module; the editor finds them through it. It is made at the zoom it
  // will open at, so that the size a host reads before opening is already right (not every host follows a
  // later size request).
  MakeQuillmarrow2Editor(*this, const_cast<void*>(QM_ImageResources()), {&mLeftMeter, &mRightMeter},
                         Quillmarrow2StartScale());

  ConfigureForSampleRate(static_cast<float>(GetSampleRate()));
  mLimiterOn = true;
  UpdateLatency();
}

Quillmarrow2::~Quillmarrow2() = default;

bool Quillmarrow2::SetEditorScale(int percent) {
  return ZoomQuillmarrow2Editor(*this, {&mLeftMeter, &mRightMeter}, percent);
}

void Quillmarrow2::OnEditorOpened() {
  IGraphics* editor = GetGUI();
  if (!editor || Quillmarrow2ChosenScale() != 0) return;
  ZoomQuillmarrow2Editor(*this, {&mLeftMeter, &mRightMeter}, NearestPanelScale(editor->DesktopScalePercent()),
                         false);
}

void Quillmarrow2::OnEditorCommand(int command) {
  RunQuillmarrow2EditorCommand(*this, command);
  // The lines whose lengths a command has just changed start again from silence; the information button also
  // writes the current program out as preset source.
  switch (command) {
    case kCmdRandomCombs:
    case kCmdResetCombs:
      mEngine.MuteCombs();
      break;
    case kCmdRandomAllpasses:
    case kCmdResetAllpasses:
      mEngine.MuteAllpasses();
      break;
    case kCmdResetAll:
      mEngine.MuteAll();
      break;
    case kCmdShowInfoAndDump:
      if (*Quillmarrow2DumpPath()) DumpPresetSource(Quillmarrow2DumpPath(), kQuillmarrow2ParamIdentifiers);
      break;
    default:
      break;
  }
}

void Quillmarrow2::ConfigureForSampleRate(float sampleRate) {
  // Allocates first; when that fails, it throws with engine and limiter unchanged.
  mEngine.Initialise(sampleRate, 4.0f);
  mConfiguredRate = sampleRate;
  mEngine.SetSizeType(8);
  mLimiter.SetSampleRate(sampleRate);
  mLimiter.SetThresholdDb(-0.5f);
  // The look-ahead follows the attack time in samples at the rate just set.
  mLimiter.SetAttackMs(5.0f);
  mLimiter.SetReleaseMs(20.0f);
  mLimiter.ResetState();
}

void Quillmarrow2::OnReset() {
  // The host's rate is not validated by the base: nonsense keeps the current sizes, and extreme rates are
  // held to the range the limiter's delay line and the engine's storage are built for.
  const double hostRate = GetSampleRate();
  if (!(hostRate > 0.0)) return;
  const float rate = static_cast<float>(std::min(std::max(hostRate, kMinSampleRate), kMaxSampleRate));
  if (rate == mConfiguredRate) return;
  ConfigureForSampleRate(rate);
  // Lengths, the damping and the look-ahead are derived from the parameters at the new rate.
  NotifyAllParamsChanged();
  UpdateLatency();
}

void Quillmarrow2::UpdateLatency() {
  const int latency = mLimiterOn ? mLimiter.GetLookAhead() : 0;
  if (latency != GetLatency()) SetLatency(latency);
}

void Quillmarrow2::OnParameterChange(int paramIdx) {
  if (paramIdx < 0) {
    OnEditorCommand(paramIdx);
  } else if (const IParameter* param = GetParam(paramIdx)) {
    ApplyParameter(paramIdx, param->Value());
  }
  PushParamsToEditor();
}

void Quillmarrow2::ApplyParameter(int paramIdx, double value) {
  const float v = static_cast<float>(value);

  if (paramIdx >= kComb01 && paramIdx <= kComb08) {
    mEngine.SetCombPosition(v, paramIdx - kComb01);
  } else if (paramIdx >= kAllpass01 && paramIdx <= kAllpass04) {
    mEngine.SetAllpassPosition(v, paramIdx - kAllpass01);
  } else {
    switch (paramIdx) {
      case kComb_scale:
        mEngine.SetCombScale(v);
        break;
      case kComb_min:
        mEngine.SetCombMin(v);
        break;
      case kQMtime:
        mEngine.SetRoomTime(v);
        break;
      case kQMdamp:
        mEngine.SetDamp(v);
        break;
      case kQMwidth:
        mEngine.SetWidth(v);
        break;
      case kQMmix:
        mEngine.SetMix(v);
        break;
      case kQMlevel:
        mEngine.SetLevel(static_cast<float>(value * 1.5));
        break;
      case kQMpreDelay:
        mEngine.SetPreDelay(v);
        break;
      case kType:
        mEngine.SetSizeType(static_cast<int>(value));
        mEngine.MuteAll();
        break;
      case kNumcombs:
        mEngine.SetNumCombs(static_cast<int>(value + 1.0));
        break;
      case kNumallpass:
        mEngine.SetNumAllpasses(static_cast<int>(value));
        mEngine.MuteAllpasses();
        break;
      case kEnable:
        mEngine.SetEnabled(value != 0.0);
        break;
      case kGatemode:
        mEngine.SetGateMode(value != 0.0);
        break;
      case kBass_cut:
        mEngine.SetBassCut(value != 0.0);
        break;
      case kSleepAmt:
        mSleepDetector.SetLimit(
            SleepBlocksAtRate(value > 0.1 ? kSleepBlocks : kSleepBlocksWhenOff, mConfiguredRate));
        break;
      case kLimit:
        mLimiterOn = !(value < 0.1);
        UpdateLatency();
        break;
      default:
        break;
    }
  }
}

void Quillmarrow2::CheckProgramChange() {
  const int current = GetCurrentPresetIdx();
  if (current == mLastProgramSeen) return;
  const bool first = mLastProgramSeen < 0;
  mLastProgramSeen = current;
  if (!first) mEngine.MuteAll();
}

void Quillmarrow2::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  CheckProgramChange();
  const double* inLeft = inputs[0];
  const double* inRight = inputs[1];
  double* outLeft = outputs[0];
  double* outRight = outputs[1];

  if (mSleepDetector.IsTripped()) {
    bool wakes = false;
    for (int i = 0; i < nFrames && !wakes; ++i) wakes = inLeft[i] > kWakeLevel || inRight[i] > kWakeLevel;
    if (!wakes) {
      // Asleep: silence, so a float host never hears stale scratch contents.
      for (int i = 0; i < nFrames; ++i) {
        outLeft[i] = 0.0;
        outRight[i] = 0.0;
      }
      return;
    }
    // The block that wakes the effect is processed in full, dry signal and all.
    mSleepDetector.Clear();
  }

  double peakLeft = 0.0, peakRight = 0.0;
  for (int start = 0; start < nFrames; start += kScratchFrames) {
    const int n = std::min(kScratchFrames, nFrames - start);
    for (int i = 0; i < n; ++i) {
      mScratchLeft[i] = static_cast<float>(inLeft[start + i]);
      mScratchRight[i] = static_cast<float>(inRight[start + i]);
    }
    mEngine.ProcessBlock(mScratchLeft, mScratchRight, n);
    if (mLimiterOn) mLimiter.ProcessBlock(mScratchLeft, mScratchRight, n);
    for (int i = 0; i < n; ++i) {
      outLeft[start + i] = mScratchLeft[i];
      outRight[start + i] = mScratchRight[i];
    }
    // The peak of the single-precision samples is the peak of their exact double-precision copies.
    peakLeft = std::max(peakLeft, static_cast<double>(PeakMagnitude(mScratchLeft, n)));
    peakRight = std::max(peakRight, static_cast<double>(PeakMagnitude(mScratchRight, n)));
  }

  // Published for the editor's meters, which read them on the editor's timer.
  const double leftMeter = SmoothMeter(mLeftMeter.Load(), peakLeft);
  const double rightMeter = SmoothMeter(mRightMeter.Load(), peakRight);
  SetMeterLevels(leftMeter, rightMeter);

  if (mSleepDetector.Update(leftMeter + rightMeter)) mEngine.MuteAll();
}
