#pragma once

/// Silence detector: counts consecutive values below a threshold and trips after more than `limit` of them.
/// Used as the reverb's input gate and as the effect's sleep detector. Its users clear it.
class LevelDetector {
 public:
  LevelDetector(double thresholdDb, int limit) : mThresholdDb(thresholdDb), mLimit(limit) {}

  /// Feeds one value (linear; negative values count as silence). Trips on the (limit + 2)-th consecutive
  /// value whose level 20 * log10(0.1 * x) lies below the threshold; returns whether it is tripped.
  bool Update(double x);

  /// Counter 0, not tripped.
  void Clear() {
    mCounter = 0;
    mTripped = false;
  }

  bool IsTripped() const { return mTripped; }
  double GetThresholdDb() const { return mThresholdDb; }
  int GetLimit() const { return mLimit; }
  void SetLimit(int limit) { mLimit = limit; }
  int GetCounter() const { return mCounter; }

 private:
  double mThresholdDb;
  int mLimit;
  int mCounter = 0;
  bool mTripped = false;
};
