/*
 * Defines parameters and maps between plain and normalised values through the shape exponent. Only
 * the first Define call sets the kind, so DefineInt, DefineEnum and DefineBool fix theirs before
 * forwarding to DefineContinuous. Incoming values are clamped, and stepped kinds are rounded.
 * FormatForHost prefers a display text, then an integer, then a fixed-decimal number.
 */
#include "framework/plugin/IParameter.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/plugin/FixedText.h"

void IParameter::DefineContinuous(const char* name, double defaultValue, double min, double max, double step,
                                  const char* label) {
  // This is how DefineInt's KindInt survives its call into here.
  if (mKind == KindNone) mKind = KindContinuous;
  CopyFixedText(mName, name);
  CopyFixedText(mLabel, label);
  mValue = defaultValue;
  mMin = min;
  // Example: min 0, max 0, step 1 gives max 1, so max - min is never zero in GetNormalized's
  // division.
  mMax = (min + step > max) ? min + step : max;
  mStep = step;

  // Enough decimals to show one step: 1 -> 0, 0.5 -> 1, 0.25 -> 2, 0.001 -> 3, never more than 6.
  mDisplayPrecision = 0;
  double s = step;
  // The cap ends the loop for steps that never become whole in floating point.
  while (std::floor(s) != s && mDisplayPrecision < 6) {
    ++mDisplayPrecision;
    s *= 10.0;
  }
}

void IParameter::DefineInt(const char* name, int defaultValue, int min, int max, const char* label) {
  if (mKind == KindNone) mKind = KindInt;
  DefineContinuous(name, defaultValue, min, max, 1.0, label);
}

void IParameter::DefineEnum(const char* name, int defaultValue, int count) {
  if (mKind == KindNone) mKind = KindEnum;
  DefineContinuous(name, defaultValue, 0.0, count - 1, 1.0, "");
}

void IParameter::DefineBool(const char* name, bool defaultValue) {
  if (mKind == KindNone) mKind = KindBool;
  DefineContinuous(name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, "");
  SetDisplayText(0, "off");
  SetDisplayText(1, "on");
}

void IParameter::SetShape(double shape) {
  if (shape != 0.0) mShape = shape;
}

void IParameter::SetDisplayText(int value, const char* text) {
  DisplayTextEntry entry;
  entry.value = value;
  CopyFixedText(entry.text, text);
  mDisplayTexts.push_back(entry);
}

double IParameter::GetNormalized(double plainValue) const {
  double v = plainValue;
  if (!(v >= mMin)) v = mMin;  // also catches NaN
  if (v > mMax) v = mMax;
  // Example: range 0..100, shape 2, plain 25 gives 0.25^(1/2) = 0.5; GetPlain(0.5) gives 0.5^2 *
  // 100 = 25 again.
  return std::pow((v - mMin) / (mMax - mMin), 1.0 / mShape);
}

double IParameter::GetPlain(double normalizedValue) const {
  return std::pow(normalizedValue, mShape) * (mMax - mMin) + mMin;
}

void IParameter::SetFromNormalized(double normalizedValue) {
  double x = normalizedValue;
  if (!(x >= 0.0)) x = 0.0;  // NaN and negative values
  // Only +inf is limited to 1; finite values above 1 pass to GetPlain and are capped at max below.
  if (x > 1.0 && std::isinf(x)) x = 1.0;
  double v = GetPlain(x);
  // Rounds to the nearest multiple of the step: step 1, plain 2.6 gives floor(3.1) = 3. Continuous
  // values stay unrounded.
  if (mKind != KindContinuous) v = std::floor(v / mStep + 0.5) * mStep;
  // The cap comes after rounding because rounding can land above max.
  if (v > mMax) v = mMax;
  mValue = v;
}

void IParameter::SetClamped(double plainValue) {
  double v = plainValue;
  if (!(v >= mMin)) v = mMin;  // NaN counts as min
  if (v > mMax) v = mMax;
  mValue = v;
}

const char* IParameter::GetDisplayText(int value) const {
  for (const DisplayTextEntry& entry : mDisplayTexts) {
    if (entry.value == value) return entry.text;
  }
  return "";
}

bool IParameter::FindDisplayValue(const char* text, int* value) const {
  if (!text) return false;
  for (const DisplayTextEntry& entry : mDisplayTexts) {
    if (std::strcmp(entry.text, text) == 0) {
      if (value) *value = entry.value;
      return true;
    }
  }
  return false;
}

namespace {
// Truncation toward zero that stays defined for values outside the int range.
int TruncateToInt(double v) {
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}
}  // namespace

void IParameter::FormatForHost(double value, bool normalized, char* out) const {
  if (!out) return;
  double v = value;
  // A normalised value is sanitised as in SetFromNormalized (NaN and negatives to 0, +inf to 1),
  // but is not rounded to a step.
  if (normalized) v = GetPlain(std::isnan(v) || v < 0.0 ? 0.0 : (std::isinf(v) ? 1.0 : v));
  // A plain NaN falls back to min so the integer conversion and printing stay defined.
  if (std::isnan(v)) v = mMin;

  // The display-text lookup uses the value truncated toward zero: 1.9 finds the text for 1.
  int n = TruncateToInt(v);
  const char* text = GetDisplayText(n);
  if (*text) {
    CopyFixedText(out, kTextBytes, text);
  } else if (v == 0.0) {
    CopyFixedText(out, kTextBytes, "0");
  } else if (mDisplayPrecision == 0) {
    std::snprintf(out, kTextBytes, "%d", n);
  } else {
    char format[16];
    // Builds e.g. "%.2f" for precision 2.
    std::snprintf(format, sizeof format, "%%.%df", mDisplayPrecision);
    std::snprintf(out, kTextBytes, format, v);
  }
}
