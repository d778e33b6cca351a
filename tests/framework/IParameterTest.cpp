/*
 * Pins down how a parameter takes its definition, maps plain values to and from the normalised 0
 * to 1 range a host sees, rounds stepped kinds, keeps bad input in range and builds display text.
 * Each test defines a parameter, sets it, then reads back its value, normalised value or text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/plugin/IParameter.h"

namespace {

// Formats one value into a buffer of the text size the parameter declares.
std::string Display(const IParameter& param, double value, bool normalized) {
  char text[IParameter::kTextBytes];
  param.FormatForHost(value, normalized, text);
  return text;
}

TEST(IParameterTest, DefinitionKeepsTheFirstKindAndWidensAnEmptyRange) {
  IParameter p;
  // A range narrower than one step (0.0005 against a step of 0.001) is widened, so the max sits
  // one step above the min.
  p.DefineContinuous("Tiny", 0.0, 0.0, 0.0005, 0.001, "");
  EXPECT_EQ(p.GetKind(), IParameter::KindContinuous);
  EXPECT_DOUBLE_EQ(p.GetMax(), 0.001);

  IParameter b;
  b.DefineBool("Switch", true);
  // The second definition does not change the kind, so the bool keeps its off and on texts, yet
  // its default of 0.25 still lands.
  b.DefineContinuous("Switch", 0.25, 0.0, 1.0, 0.01, "");
  EXPECT_EQ(b.GetKind(), IParameter::KindBool);
  EXPECT_STREQ(b.GetDisplayText(0), "off");
  EXPECT_STREQ(b.GetDisplayText(1), "on");
  EXPECT_EQ(b.Value(), 0.25) << "the default is stored unrounded";
}

TEST(IParameterTest, DisplayPrecisionFollowsTheStep) {
  struct Case {
    double step;
    int precision;
  };
  // Precision is the number of decimals the step needs, capped at 6 for a tiny step; steps of 1 or
  // more give 0.
  for (const Case& c : {Case{1.0, 0}, Case{0.5, 1}, Case{0.25, 2}, Case{0.01, 2}, Case{0.001, 3},
                        Case{1e-9, 6}, Case{10.0, 0}}) {
    IParameter p;
    p.DefineContinuous("p", 0.0, 0.0, 100.0, c.step, "");
    EXPECT_EQ(p.GetDisplayPrecision(), c.precision) << "step " << c.step;
  }
}

TEST(IParameterTest, SteppedKindsRoundHalvesUpAndStopAtMax) {
  IParameter p;
  p.DefineInt("Count", 3, 0, 7, "");
  struct Case {
    double normalized;
    double value;
  };
  // Over 0 to 7, a normalised value is scaled by 7 and rounded half up: 0.5 gives 3.5 and so 4,
  // 0.07 gives 0.49 and so 0, 0.08 gives 0.56 and so 1, and 3.0 stops at 7.
  for (const Case& c :
       {Case{0.5, 4.0}, Case{1.0, 7.0}, Case{0.0, 0.0}, Case{0.07, 0.0}, Case{0.08, 1.0}, Case{3.0, 7.0}}) {
    p.SetFromNormalized(c.normalized);
    EXPECT_EQ(p.Value(), c.value) << "normalised " << c.normalized;
  }
  p.SetFromNormalized(1.0);
  EXPECT_EQ(p.GetNormalized(), 1.0);
}

TEST(IParameterTest, ShapeBendsTheCurveBothWays) {
  IParameter p;
  p.DefineContinuous("Shaped", 0.0, 0.0, 1.0, 0.001, "");
  // With shape 2, normalised 0.5 gives 0.25, and reading the normalised value back returns 0.5
  // again.
  p.SetShape(2.0);
  p.SetFromNormalized(0.5);
  EXPECT_DOUBLE_EQ(p.Value(), 0.25) << "continuous values are not rounded";
  EXPECT_DOUBLE_EQ(p.GetNormalized(), 0.5);
  p.SetShape(0.0);
  EXPECT_EQ(p.GetShape(), 2.0) << "a shape of 0 is ignored";
}

TEST(IParameterTest, NormalisationClampsIntoTheRange) {
  IParameter p;
  p.DefineContinuous("Range", 5.0, -10.0, 10.0, 0.1, "dB");
  // Over -10 to 10, the default 5 sits at (5 + 10) / 20 = 0.75. Values beyond either end land at 1
  // or 0, and NaN lands at 0.
  EXPECT_EQ(p.GetNormalized(50.0), 1.0);
  EXPECT_EQ(p.GetNormalized(-50.0), 0.0);
  EXPECT_DOUBLE_EQ(p.GetNormalized(), 0.75);
  EXPECT_EQ(p.GetNormalized(std::nan("")), 0.0);
}

TEST(IParameterTest, NonFiniteAndNegativeNormalisedValuesStayInRange) {
  IParameter p;
  p.DefineContinuous("Range", 5.0, -10.0, 10.0, 0.1, "");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double normalized;
    double value;
  };
  // NaN, negative and minus-infinite normalised values all give the min, and plus infinity gives
  // the max. SetClamped also sends NaN to the min.
  for (const Case& c : {Case{std::nan(""), -10.0}, Case{-0.5, -10.0}, Case{-inf, -10.0}, Case{inf, 10.0}}) {
    p.SetFromNormalized(c.normalized);
    EXPECT_EQ(p.Value(), c.value) << c.normalized;
  }
  p.SetClamped(std::nan(""));
  EXPECT_EQ(p.Value(), -10.0);
}

TEST(IParameterTest, FormatForHost) {
  IParameter continuous;
  continuous.DefineContinuous("c", 0.186, 0.0, 1.0, 0.001, "");
  IParameter coarse;
  coarse.DefineContinuous("s", 2.7, 0.0, 10.0, 1.0, "");
  IParameter negative;
  negative.DefineContinuous("n", -2.7, -10.0, 10.0, 0.5, "");
  IParameter enumeration;
  enumeration.DefineEnum("e", 0, 8);
  const char* names[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN"};
  for (int i = 0; i < 8; ++i) enumeration.SetDisplayText(i, names[i]);
  IParameter toggle;
  toggle.DefineBool("b", false);

  struct Case {
    const IParameter* param;
    double value;
    bool normalized;
    const char* text;
  };
  for (const Case& c : {
           // Text is not rounded to the step: 2.7 with a step of 1 shows 2, normalised 0.5 over
           // eight entries (3.5) names THREE, a toggle at 0.6 shows off, and an enum value past
           // its texts shows its number.
           Case{&continuous, 0.186, false, "0.186"},
           Case{&continuous, 0.0, false, "0"},
           Case{&continuous, 0.5, true, "0.500"},
           Case{&coarse, 2.7, false, "2"},
           Case{&negative, -2.7, false, "-2.7"},
           Case{&enumeration, 0.5, true, "THREE"},
           Case{&enumeration, 7.0, false, "SEVEN"},
           Case{&enumeration, 9.0, false, "9"},
           Case{&toggle, 0.6, true, "off"},
           Case{&toggle, 1.0, true, "on"},
       }) {
    EXPECT_EQ(Display(*c.param, c.value, c.normalized), c.text) << c.param->GetName() << " " << c.value;
  }
}

TEST(IParameterTest, DisplayTextsAreCutAndFoundExactly) {
  IParameter p;
  p.DefineEnum("e", 0, 3);
  p.SetDisplayText(0, "HALL");
  p.SetDisplayText(1, "ROOM");
  // Texts are cut to 31 characters, and an index past them reads as empty. Lookup matches only the
  // exact text, so a change of case or a trailing space fails.
  p.SetDisplayText(2, "A text that is far longer than thirty-one characters");
  EXPECT_EQ(std::string(p.GetDisplayText(2)).size(), 31u);
  EXPECT_STREQ(p.GetDisplayText(5), "");
  int value = -1;
  EXPECT_TRUE(p.FindDisplayValue("ROOM", &value));
  EXPECT_EQ(value, 1);
  value = -1;
  EXPECT_FALSE(p.FindDisplayValue("room", &value));
  EXPECT_FALSE(p.FindDisplayValue("ROOM ", &value));
  EXPECT_EQ(value, -1) << "an unknown text leaves the output untouched";
  EXPECT_EQ(p.NDisplayTexts(), 3);

  IParameter longName;
  // Names and labels are cut to 31 characters as well.
  longName.DefineContinuous("A parameter name longer than thirty-one", 0, 0, 1, 1,
                            "a label that is also far too long");
  EXPECT_EQ(std::string(longName.GetName()).size(), 31u);
  EXPECT_EQ(std::string(longName.GetLabel()).size(), 31u);
}

}  // namespace
