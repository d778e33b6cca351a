// Identifying the host program from its product text, and the version word shared by the effect's own
// version and the host's: 0xMMMMmmpp (major in the upper 16 bits, minor in bits 8..15, patch in 0..7).
#pragma once

/// Known host programs; -1 means the host was not asked yet, 0 an unknown host.
enum HostCode {
  kHostNotAsked = -1,
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostSonar = 5,
  kHostFL = 7,
  kHostSamplitude = 8,
  kHostAbletonLive = 9,
  kHostMelodyne = 12,
  kHostVSTScanner = 13,
  kHostAULab = 14,
  kHostForte = 15,
  kHostChainer = 16,
  kHostAudition = 17,
  kHostOrion = 18,
  kHostSAWStudio = 20,
  kHostLogic = 21,
  kHostDigitalPerformer = 22,
};

/// Looks the lower-cased product text (its first 255 characters) up in the host table; first match wins.
int MatchHostName(const char* productText);

/// major * 10000 + minor * 100 + patch.
int VersionDecimal(int versionWord);
/// The version word of a decimal form major * 10000 + minor * 100 + patch.
int VersionWordFromDecimal(int decimal);
/// "v%d.%02d" with major and minor into out (at least 16 bytes).
void VersionText(int versionWord, char* out, int outSize);
