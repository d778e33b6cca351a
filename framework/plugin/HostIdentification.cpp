/*
 * Maps a host's product text to a HostCode by a case-folded substring search over a fixed table,
 * and converts the packed 0xMMMMmmpp version word to its decimal and printed forms and back.
 */
#include "framework/plugin/HostIdentification.h"

#include <cstdio>
#include <cstring>

namespace {
struct HostEntry {
  const char* substring;
  int code;
};

// Tested in this order; the first substring found decides.
constexpr HostEntry kHostTable[] = {
    {"cubase", kHostCubase},
    {"reaper", kHostReaper},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},
    {"samplitude", kHostSamplitude},
    {"fruity", kHostFL},
    {"live", kHostAbletonLive},
    {"melodyne", kHostMelodyne},
    {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"sawstudio", kHostSAWStudio},
    {"logic", kHostLogic},
    {"digital", kHostDigitalPerformer},
};
}  // namespace

int MatchHostName(const char* productText) {
  if (!productText) return kHostUnknown;
  char lower[256];
  // Text past 255 characters is cut, so a name appearing only beyond that point never matches.
  size_t n = strnlen(productText, sizeof lower - 1);
  for (size_t i = 0; i < n; ++i) {
    char c = productText[i];
    // Only A-Z is folded; every other byte passes unchanged.
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lower[n] = '\0';
  // Example: "Ableton Live" folds to "ableton live" and matches "live".
  for (const HostEntry& entry : kHostTable) {
    if (std::strstr(lower, entry.substring)) return entry.code;
  }
  return kHostUnknown;
}

// Example: 0x00020103 gives 2 * 10000 + 1 * 100 + 3 = 20103.
int VersionDecimal(int versionWord) {
  int major = (versionWord >> 16) & 0xFFFF;
  int minor = (versionWord >> 8) & 0xFF;
  int patch = versionWord & 0xFF;
  return major * 10000 + minor * 100 + patch;
}

// Example: 20103 gives 2 * 65536 + 1 * 256 + 3 = 0x00020103.
int VersionWordFromDecimal(int decimal) {
  int major = decimal / 10000;
  int minor = (decimal % 10000) / 100;
  int patch = decimal % 100;
  return major * 65536 + minor * 256 + patch;
}

// The patch part is left out: 0x00020103 prints "v2.01".
void VersionText(int versionWord, char* out, int outSize) {
  std::snprintf(out, static_cast<size_t>(outSize), "v%d.%02d", (versionWord >> 16) & 0xFFFF,
                (versionWord >> 8) & 0xFF);
}
