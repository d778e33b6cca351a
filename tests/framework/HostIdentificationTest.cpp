/*
 * Checks that product texts map to host codes by case-insensitive substring search, with the first
 * matching table entry winning: "reaper live" gives REAPER's 1, and "deliverance" matches on
 * "live". Unmatched, empty or null text gives 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/plugin/HostIdentification.h"

namespace {

TEST(HostIdentificationTest, ProductTextsMapToHostCodesInTableOrder) {
  struct Case {
    const char* product;
    int code;
  };
  for (const Case& c :
       {Case{"Cubase VST", 3}, Case{"REAPER", 1}, Case{"Ableton Live", 9}, Case{"Digital Performer", 22},
        Case{"reaper live", 1}, Case{"Nuendo with cubase inside", 3}, Case{"deliverance", 9},
        Case{"SAWSTUDIO", 20}, Case{"Logic Pro", 21}, Case{"Adobe Audition", 17}, Case{"Cakewalk SONAR", 5},
        Case{"Fruity Loops", 7}, Case{"vsthost", 0}, Case{"", 0}}) {
    EXPECT_EQ(MatchHostName(c.product), c.code) << c.product;
  }
  EXPECT_EQ(MatchHostName(nullptr), 0);
}

TEST(HostIdentificationTest, OnlyTheFirst255CharactersAreSearched) {
  std::string product(255, 'x');
  // Here the word starts at character 255, just past the search. With 249 x's, its last letter is
  // the 255th character.
  EXPECT_EQ(MatchHostName((product + "reaper").c_str()), 0);
  EXPECT_EQ(MatchHostName((std::string(249, 'x') + "reaper").c_str()), 1);
}

TEST(HostIdentificationTest, VersionWordsAndTheirTexts) {
  EXPECT_EQ(VersionWordFromDecimal(10203), 0x00010203);
  EXPECT_EQ(VersionDecimal(0x00010203), 10203);
  // Every two decimal digits fill one byte, so 10203 packs 1, 2 and 3, and 2400 puts 24 (0x18) in
  // the minor byte.
  EXPECT_EQ(VersionWordFromDecimal(2400), 0x00001800);  // major 0, minor 24
  EXPECT_EQ(VersionDecimal(0x00010000), 10000);
  char text[16];
  VersionText(0x00010203, text, sizeof text);
  EXPECT_STREQ(text, "v1.02");
  VersionText(0x000A0B00, text, sizeof text);
  EXPECT_STREQ(text, "v10.11");
}

}  // namespace
