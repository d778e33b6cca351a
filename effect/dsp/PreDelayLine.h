#pragma once

/// Plain delay line in front of the combs. The storage is not owned. Lengths 0 and 1 both delay by one
/// sample.
struct PreDelayLine {
  float* storage = nullptr;
  int length = 0;
  int position = 0;

  float Process(float input) {
    const float delayed = storage[position];
    storage[position] = input;
    if (++position >= length) position = 0;
    return delayed;
  }
};
