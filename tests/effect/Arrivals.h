// Where an impulse response has sound: the echoes of a line arrive as samples that are not zero.
#pragma once

#include <vector>

// Indices in [from, to) whose sample is not zero.
template <typename Sample>
std::vector<int> Arrivals(const std::vector<Sample>& v, int from, int to) {
  std::vector<int> found;
  for (int i = from; i < to && i < static_cast<int>(v.size()); ++i) {
    if (v[i] != Sample(0)) found.push_back(i);
  }
  return found;
}

// The first index at or after `from` whose sample is not zero, or -1.
template <typename Sample>
int FirstArrival(const std::vector<Sample>& v, int from = 1) {
  const std::vector<int> found = Arrivals(v, from, static_cast<int>(v.size()));
  return found.empty() ? -1 : found.front();
}
