#pragma once

/// Schroeder all-pass line. The storage is not owned (allocated by the engine at its maximum length).
struct AllpassFilter {
  float feedback = 0.0f;
  float* storage = nullptr;
  int length = 0;
  int position = 0;

  float Process(float input) {
    const float buffered = storage[position];
    storage[position] = feedback * buffered + input;
    if (++position >= length) position = 0;
    return buffered - input;
  }
};
