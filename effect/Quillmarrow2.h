// The Quillmarrow 2 reverb plug-in: a thin adapter between the plug-in framework and the DSP objects.
// Parameters in (OnParameterChange), one reverb engine and one limiter out (ProcessBlock), plus sleep on
// silence and the two output meters the editor shows.
#pragma once

#include "dynamics/SimpleLimit.h"
#include "effect/Quillmarrow2Params.h"
#include "effect/dsp/LevelDetector.h"
#include "effect/dsp/ReverbEngine.h"
#include "framework/plugin/RelaxedAtomic.h"
#include "framework/vst2/IPluginVST.h"

class Quillmarrow2 : public IPluginVST {
 public:
  explicit Quillmarrow2(audioMasterCallback host);
  ~Quillmarrow2() override;

  /// When the host has set another sample rate: re-derives the engine and limiter for it and applies every
  /// parameter again (this allocates; the host calls it from its user-interface thread). Otherwise nothing
  /// happens, and resuming keeps the tail.
  void OnReset() override;
  /// Applies parameter paramIdx to the engine, limiter or sleep detector; negative indices are editor
  /// commands. Ends by showing every parameter in the editor. Called under the instance lock.
  void OnParameterChange(int paramIdx) override;
  /// Reverb, limiter, meters and sleep for one block of two channels. Audio thread, instance lock held.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;

  /// Clears the reverb tail once when the host has switched to another program since the last block.
  void CheckProgramChange();

  /// Lowest and highest sample rates the engine is built for (Hz); the host's rate is held to them.
  static constexpr double kMinSampleRate = 8000.0;
  static constexpr double kMaxSampleRate = 384000.0;

  /// Smoothed output peak of side 0 (left) or 1 (right), linear. Any thread (relaxed atomics).
  /// Shows the editor at a zoom of 100, 150 or 200 % (remembered for the editors opened later in the
  /// process); false for any other zoom.
  bool SetEditorScale(int percent);
  /// Until a zoom is chosen in the process, the editor takes the one the desktop asks for when it opens.
  void OnEditorOpened() override;
  double GetMeterLevel(int side) const { return side == 0 ? mLeftMeter.Load() : mRightMeter.Load(); }
  /// Publishes the levels the editor's meters show (ProcessBlock does, once per block). Any thread.
  void SetMeterLevels(double left, double right) {
    mLeftMeter.Store(left);
    mRightMeter.Store(right);
  }
  /// Publishes one side's level (0 left, 1 right; others are ignored). Any thread.
  void SetMeterLevel(int side, double level) {
    if (side == 0) mLeftMeter.Store(level);
    if (side == 1) mRightMeter.Store(level);
  }
  bool IsAsleep() const { return mSleepDetector.IsTripped(); }

 private:
  /// The editor's command buttons (-99 .. -88): the panel's part in the editor, the sound's part here.
  void OnEditorCommand(int command);
  /// Sets the engine, the sleep detector or the limiter from parameter paramIdx's new value.
  void ApplyParameter(int paramIdx, double value);

  /// Sizes the engine and the limiter for sampleRate (Hz) from scratch.
  void ConfigureForSampleRate(float sampleRate);
  /// Reports the limiter's look-ahead as the latency while it runs, 0 otherwise.
  void UpdateLatency();

  static constexpr int kScratchFrames = 512;

  LevelDetector mSleepDetector{-140.0, 50};
  ReverbEngine mEngine;
  simple_dynamics::SimpleLimit mLimiter;
  RelaxedAtomic<double> mLeftMeter{0.0};
  RelaxedAtomic<double> mRightMeter{0.0};
  bool mLimiterOn = true;
  float mConfiguredRate = 0.0f;  // the rate the engine and limiter are sized for
  int mLastProgramSeen = -1;     // -1 until the first check
  // Single-precision frames between the host's doubles and the engine.
  float mScratchLeft[kScratchFrames];
  float mScratchRight[kScratchFrames];
};
