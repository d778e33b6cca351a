// State files: raw chunks and the "CcnK" program and bank files, their exact layout, round trips, and
// malformed files that must be refused without changing the plug-in.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/vsthost/HostError.h"
#include "tools/vsthost/StateFile.h"

namespace vsthost {
namespace {

// What a state file must restore: the selected program, all program names and every program's
// parameter values.
struct Snapshot {
  int program;
  std::vector<std::string> names;
  std::vector<std::vector<float>> values;  // per program
  bool operator==(const Snapshot& o) const {
    return program == o.program && names == o.names && values == o.values;
  }
};

// Selects each program in turn to read its values, then selects the original program again.
Snapshot Take(PluginInstance& plugin) {
  Snapshot s{plugin.Program(), plugin.ProgramNames(), {}};
  for (int p = 0; p < plugin.NumPrograms(); ++p) {
    plugin.SetProgram(p);
    std::vector<float> values;
    for (int i = 0; i < plugin.NumParams(); ++i) values.push_back(plugin.GetParam(i));
    s.values.push_back(values);
  }
  plugin.SetProgram(s.program);
  return s;
}

// Program 1 selected, renamed and changed; program 2 changed too.
void ConfigureA(PluginInstance& plugin) {
  // Program 2 is changed first so that program 1 ends up selected.
  plugin.SetProgram(2);
  plugin.SetParam(0, 0.125f);
  plugin.SetProgram(1);
  plugin.SetParam(0, 0.3f);
  plugin.SetParam(1, 0.9f);
  plugin.SetProgramName("Saved");
}

// Overwrites all three programs with other values and the name Other, then selects program 0, so
// every field differs from ConfigureA.
void ConfigureB(PluginInstance& plugin) {
  for (int p = 0; p < 3; ++p) {
    plugin.SetProgram(p);
    plugin.SetParam(0, 0.9f);
    plugin.SetParam(1, 0.1f);
    plugin.SetProgramName("Other");
  }
  plugin.SetProgram(0);
}

// Reads four bytes most significant first, the byte order the preset headers use.
uint32_t BigEndianAt(const std::vector<uint8_t>& bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

std::string TextAt(const std::vector<uint8_t>& bytes, size_t at, size_t length) {
  return std::string(bytes.begin() + at, bytes.begin() + at + length);
}

struct RoundTripCase {
  const char* plugin;
  StateFormat format;
  // True for program files, which hold only the current program.
  bool restoresOnlyCurrentProgram;
};

class StateRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(StateRoundTrip, SaveChangeLoadGivesTheSameStateAndBytes) {
  const RoundTripCase& c = GetParam();
  auto plugin = PluginInstance::Load(c.plugin);
  ConfigureA(*plugin);
  const Snapshot before = Take(*plugin);
  const std::vector<uint8_t> saved = SaveState(*plugin, c.format);
  const std::vector<uint8_t> chunkBefore = plugin->GetChunk(true);

  ConfigureB(*plugin);
  if (c.restoresOnlyCurrentProgram) plugin->SetProgram(1);  // a program file loads into the current program
  LoadState(*plugin, saved, "saved state");

  // Saving after the load must reproduce the exact bytes.
  EXPECT_EQ(SaveState(*plugin, c.format), saved);
  if (c.restoresOnlyCurrentProgram) {
    EXPECT_EQ(plugin->ProgramName(), "Saved");
    EXPECT_EQ(plugin->GetParam(0), 0.3f);
    EXPECT_EQ(plugin->GetParam(1), 0.9f);
  } else {
    EXPECT_EQ(Take(*plugin), before);
    // The plug-in's own bank chunk must also match byte for byte.
    EXPECT_EQ(plugin->GetChunk(true), chunkBefore);
  }
}

// The chunk plug-in covers the raw and chunk-based forms, and the parameter plug-in covers the
// forms that store values.
INSTANTIATE_TEST_SUITE_P(
    Formats, StateRoundTrip,
    ::testing::Values(RoundTripCase{GAIN_PLUGIN, StateFormat::Chunk, false},
                      RoundTripCase{GAIN_PLUGIN, StateFormat::Fxb, false},          // FBCh
                      RoundTripCase{GAIN_PLUGIN, StateFormat::Fxp, true},           // FPCh
                      RoundTripCase{GAIN_PARAMS_PLUGIN, StateFormat::Fxb, false},   // FxBk
                      RoundTripCase{GAIN_PARAMS_PLUGIN, StateFormat::Fxp, true}));  // FxCk

TEST(StateFile, ProgramFileOfParametersHasThePublishedBigEndianLayout) {
  auto plugin = PluginInstance::Load(GAIN_PARAMS_PLUGIN);
  plugin->SetProgram(1);  // "Half": gain 0.25, polarity 0
  const std::vector<uint8_t> fxp = SaveState(*plugin, StateFormat::Fxp);
  // A 56-byte header, then one 4-byte value for each parameter.
  ASSERT_EQ(fxp.size(), 56u + 2 * 4);
  EXPECT_EQ(TextAt(fxp, 0, 4), "CcnK");
  // The size field counts every byte after the magic and the size field itself.
  EXPECT_EQ(BigEndianAt(fxp, 4), fxp.size() - 8);
  EXPECT_EQ(TextAt(fxp, 8, 4), "FxCk");
  EXPECT_EQ(BigEndianAt(fxp, 12), 1u);     // format version
  EXPECT_EQ(TextAt(fxp, 16, 4), "QmGn");   // unique id
  EXPECT_EQ(BigEndianAt(fxp, 20), 1234u);  // plug-in version
  EXPECT_EQ(BigEndianAt(fxp, 24), 2u);     // parameters
  // The name field is 28 bytes, padded with zeros after Half.
  EXPECT_EQ(TextAt(fxp, 28, 28), std::string("Half") + std::string(24, '\0'));
  EXPECT_EQ(BigEndianAt(fxp, 56), 0x3E800000u);  // 0.25f
  EXPECT_EQ(BigEndianAt(fxp, 60), 0u);
}

TEST(StateFile, BankFileOfAChunkHasThePublishedLayout) {
  auto plugin = PluginInstance::Load(GAIN_PLUGIN);
  plugin->SetProgram(2);
  const std::vector<uint8_t> chunk = plugin->GetChunk(true);
  const std::vector<uint8_t> fxb = SaveState(*plugin, StateFormat::Fxb);
  // A 160-byte header, then the chunk exactly as the plug-in returned it.
  ASSERT_EQ(fxb.size(), 160u + chunk.size());
  EXPECT_EQ(TextAt(fxb, 0, 4), "CcnK");
  EXPECT_EQ(BigEndianAt(fxb, 4), fxb.size() - 8);
  EXPECT_EQ(TextAt(fxb, 8, 4), "FBCh");
  EXPECT_EQ(BigEndianAt(fxb, 12), 2u);  // version 2: with the current program
  EXPECT_EQ(TextAt(fxb, 16, 4), "QmGn");
  EXPECT_EQ(BigEndianAt(fxb, 24), 3u);  // programs
  EXPECT_EQ(BigEndianAt(fxb, 28), 2u);  // current program
  // Bytes 32 to 155 are all zero.
  EXPECT_EQ(std::vector<uint8_t>(fxb.begin() + 32, fxb.begin() + 156), std::vector<uint8_t>(124, 0));
  // The chunk's byte count sits just before the chunk.
  EXPECT_EQ(BigEndianAt(fxb, 156), chunk.size());
  EXPECT_EQ(std::vector<uint8_t>(fxb.begin() + 160, fxb.end()), chunk);
}

TEST(StateFile, MalformedFilesAreRefusedAndChangeNothing) {
  auto params = PluginInstance::Load(GAIN_PARAMS_PLUGIN);
  auto chunks = PluginInstance::Load(GAIN_PLUGIN);
  params->SetProgram(1);
  // All files are saved before ConfigureB, so loading any of them would visibly change the
  // plug-in.
  const std::vector<uint8_t> fxb = SaveState(*params, StateFormat::Fxb);
  const std::vector<uint8_t> fxp = SaveState(*params, StateFormat::Fxp);
  const std::vector<uint8_t> chunkFxp = SaveState(*chunks, StateFormat::Fxp);
  ConfigureB(*params);
  ConfigureB(*chunks);
  const Snapshot paramsBefore = Take(*params), chunksBefore = Take(*chunks);

  // Overwrites four bytes at an offset in a copy of the file.
  auto with = [](std::vector<uint8_t> bytes, size_t at, const char* text) {
    std::memcpy(bytes.data() + at, text, 4);
    return bytes;
  };
  // Keeps only the first size bytes of a copy.
  auto cut = [](std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  // Offsets follow the layouts above: 8 the kind, 16 the unique id, 24 the parameter or program
  // count, 56 the chunk size and 60 the chunk start in a chunk program file, and 156 the first
  // entry after a bank's header.
  const struct {
    const char* what;
    PluginInstance* plugin;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", params.get(), {}, "is empty"},
      {"header only", params.get(), cut(fxp, 6), "is truncated"},
      {"program cut in its values", params.get(), cut(fxp, fxp.size() - 1), "is truncated"},
      {"bank cut in its last program", params.get(), cut(fxb, fxb.size() - 3), "is truncated"},
      {"other plug-in", params.get(), with(fxp, 16, "Abcd"), "was saved from plug-in 'Abcd'"},
      {"unknown kind", params.get(), with(fxp, 8, "FxZz"), "unknown preset kind 'FxZz'"},
      {"bad entry magic", params.get(), with(fxb, 156, "XXXX"), "no 'CcnK' magic"},
      {"wrong parameter count", params.get(), with(fxp, 24, "\0\0\0\x09"), "holds 9 parameters"},
      {"too many programs", params.get(), with(fxb, 24, "\0\0\0\x40"), "holds 64 programs"},
      {"negative chunk size", chunks.get(), with(chunkFxp, 56, "\xff\xff\xff\xfe"), "negative chunk size"},
      {"chunk refused", chunks.get(), with(chunkFxp, 60, "JUNK"), "refused"},
      {"raw chunk refused", chunks.get(), {1, 2, 3, 4, 5}, "refused the state chunk"},
  };
  // Every refusal must name both the cause and the source name passed to LoadState.
  for (const auto& c : cases) {
    try {
      LoadState(*c.plugin, c.bytes, "preset.fxb");
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.what << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find("preset.fxb"), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
  // Refused files must leave both plug-ins exactly as they were.
  EXPECT_EQ(Take(*params), paramsBefore);
  EXPECT_EQ(Take(*chunks), chunksBefore);
}

}  // namespace
}  // namespace vsthost
