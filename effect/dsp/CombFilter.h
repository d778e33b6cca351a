#pragma once

#include "effect/dsp/DenormalFlush.h"

/// Feedback comb line with a one-pole damping low-pass inside the loop. The storage is not owned: the engine
/// allocates every line at its maximum length, so the length may change at any time without reallocation.
struct CombFilter {
  float feedback = 0.0f;
  float filterStore = 0.0f;
  float damp1 = 0.0f;
  float damp2 = 0.0f;
  float* storage = nullptr;
  int length = 0;
  int position = 0;

  /// Reads the delayed sample, writes input + damped feedback, returns the delayed sample.
  float Process(float input) {
    const float output = FlushDenormal(storage[position]);
    filterStore = FlushDenormal(filterStore * damp1 + output * damp2);
    storage[position] = input + filterStore * feedback;
    // A position left beyond a shortened length is used once more, then wraps.
    if (++position >= length) position = 0;
    return output;
  }
};
