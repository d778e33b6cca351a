// One automatable parameter: kind, range, step, shape, display precision, name, unit label and display texts.
// Hosts and the editor see it as a normalised value 0..1; the effect reads the plain value.
#pragma once

#include <vector>

class IParameter {
 public:
  enum Kind { KindNone = 0, KindBool = 1, KindInt = 2, KindEnum = 3, KindContinuous = 4 };
  static constexpr int kTextBytes = 32;  // names, labels and display texts, terminator included

  /// Defines a continuous range. Keeps an earlier kind (int, enum, bool). The default is stored as given;
  /// max is raised to min + step when the range would be shorter than one step.
  void DefineContinuous(const char* name, double defaultValue, double min, double max, double step,
                        const char* label);
  void DefineInt(const char* name, int defaultValue, int min, int max, const char* label);
  /// An enumeration 0 .. count - 1; add one display text per value afterwards.
  void DefineEnum(const char* name, int defaultValue, int count);
  /// 0/1 with the display texts "off" and "on".
  void DefineBool(const char* name, bool defaultValue);
  /// Exponent of the normalisation curve; 0 is ignored so the curve never degenerates.
  void SetShape(double shape);
  /// Adds a text shown instead of the number for an integer value (cut to 31 characters).
  void SetDisplayText(int value, const char* text);

  Kind GetKind() const { return mKind; }
  double Value() const { return mValue; }
  /// Stores a plain value as it is (callers clamp where they need to).
  void Set(double value) { mValue = value; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetShape() const { return mShape; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  const char* GetName() const { return mName; }
  const char* GetLabel() const { return mLabel; }

  /// Normalised form (0..1) of the current value / of a plain value (clamped into the range first).
  double GetNormalized() const { return GetNormalized(mValue); }
  double GetNormalized(double plainValue) const;
  /// Plain value of a normalised value: x^shape * (max - min) + min, no rounding or clamping.
  double GetPlain(double normalizedValue) const;
  /// Sets the value from a normalised one; stepped kinds round to the nearest step, the result is limited
  /// to max. NaN and values below 0 count as 0, +inf as 1: hosts send such values and a non-finite or
  /// negative value must never reach the effect.
  void SetFromNormalized(double normalizedValue);
  /// Clamps a plain value into the range (NaN counts as min) and stores it.
  void SetClamped(double plainValue);

  /// The text of the first display entry for value, or "" when there is none.
  const char* GetDisplayText(int value) const;
  /// Finds the first display entry whose text equals text exactly; sets value and returns true.
  bool FindDisplayValue(const char* text, int* value) const;
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  /// Display text of a plain (normalized false) or normalised value into out (kTextBytes bytes).
  void FormatForHost(double value, bool normalized, char* out) const;
  /// Display text of the current value.
  void FormatForHost(char* out) const { FormatForHost(mValue, false, out); }

 private:
  struct DisplayTextEntry {
    int value;
    char text[kTextBytes];
  };

  Kind mKind = KindNone;
  double mValue = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mShape = 1.0;
  int mDisplayPrecision = 0;
  char mName[kTextBytes] = "";
  char mLabel[kTextBytes] = "";
  std::vector<DisplayTextEntry> mDisplayTexts;
};
