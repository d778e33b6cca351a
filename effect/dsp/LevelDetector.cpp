/*
 * Tracks how long the input stays below the threshold, and trips once the run of quiet values
 * exceeds the limit.
 */
#include "effect/dsp/LevelDetector.h"

#include <cmath>

bool LevelDetector::Update(double x) {
  float level = -180.0f;
  if (!(x < 1e-8)) level = 20.0f * std::log10(static_cast<float>(x * 0.1));
  if (mThresholdDb > level) {
    const int count = mCounter;
    mCounter = count + 1;
    if (count > mLimit) {
      mTripped = true;
      mCounter = 0;
    }
  } else {
    mCounter = 0;
  }
  return mTripped;
}
