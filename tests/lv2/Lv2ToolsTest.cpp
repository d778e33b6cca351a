// Debian's LV2 tools (lilv-utils) against the built bundle: lv2ls finds it, lv2info describes its ports
// and presets, lv2apply renders a file through it sample for sample as vsthost renders the VST 2 plug-in,
// and lv2bench runs it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kUri = "urn:orvantil:quillmarrow2";

struct Result {
  int status;
  std::string output;
};

/// Runs a shell command with the build's LV2 folder as the only one searched; stdout and stderr together.
Result RunTool(const std::string& command, bool lv2Tool = true) {
  std::string line = std::string("LV2_PATH='") + QM_LV2_DIR + "' ";
#ifdef QM_TOOLS_PRELOAD
  // The tools are not built with the sanitizers; the bundle's modules are.
  if (lv2Tool) line += "LD_PRELOAD='" QM_TOOLS_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#else
  (void)lv2Tool;
#endif
  line += command + " 2>&1";
  Result result{-1, ""};
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

/// A stereo float WAV: a tone on the left and noise on the right for 0.1 s, then silence.
void WriteInput(const std::string& path, int rate, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<size_t>(frames) * 2, 0.0f);
  unsigned seed = 7;
  for (int i = 0; i < rate / 10; ++i) {
    seed = seed * 1664525u + 1013904223u;
    samples[2 * i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / rate));
    samples[2 * i + 1] = 0.3f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
  }
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
}

std::vector<float> ReadSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

TEST(Lv2Tools, Lv2lsListsThePlugin) {
  const Result r = RunTool("lv2ls");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, std::string(kUri) + "\n");
}

TEST(Lv2Tools, Lv2infoShowsPortsAndPresets) {
  const Result r = RunTool(std::string("lv2info ") + kUri);
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* expected :
       {"Name:              Quillmarrow2", "Author:            Orvantil",
        "Has latency:       yes, reported by port 32", "Class:  http://lv2plug.in/ns/extensions/ui#X11UI",
        "http://lv2plug.in/ns/ext/state#interface",
        // 28 controls, four audio ports, latency and two meters: ports 0 .. 34.
        "Symbol:      comb_1", "Symbol:      max_size", "Symbol:      pre_delay", "Symbol:      limit",
        "Symbol:      in_l", "Symbol:      out_r", "Symbol:      latency", "Symbol:      meter_right",
        "Port 34:",
        // Stepped parameters list their texts; switches are toggles.
        "11 = \"HALL 1\"", "19 = \"DELAYS 4\"", "0 = \"1 x COMB\"", "0 = \"NONE\"", "Combs 1",
        "Comb Sequencer 120bpm", "Echoes", "Marrow 2"}) {
    EXPECT_TRUE(Contains(r.output, expected)) << "missing: " << expected << "\n" << r.output;
  }
  EXPECT_FALSE(Contains(r.output, "Port 35:"));
  // The five switches are toggles (lv2info lists port properties in no fixed order).
  int toggles = 0;
  for (size_t at = 0; (at = r.output.find("lv2core#toggled", at)) != std::string::npos; ++at) ++toggles;
  EXPECT_EQ(toggles, 5);
}

struct RenderCase {
  const char* lv2Controls;
  const char* vstSettings;
};

TEST(Lv2Tools, Lv2applyRendersWhatVsthostRendersThroughTheVst2Plugin) {
  const std::string input = "lv2-tools-in.wav";
  WriteInput(input, 44100, 44100);
  // lv2apply runs one frame at a time, so vsthost renders with a block of 1 frame: the effect's sleep and
  // meters count blocks.
  const RenderCase cases[] = {
      {"", ""},
      {"-c mix 0.5 -c max_size 12 -c limit 0 -c bass_cut 0",
       "--set Mix=0.5 --set 'Max Size=HALL 2' --set Limit=off --set 'Bass Cut=off'"},
      {"-c damp 0.25 -c num_comb_filters 2 -c width 1",
       "--set Damp=0.25 --set 'Num Comb Filters=3 x COMBS' --set Width=1"},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.lv2Controls);
    const Result lv2 =
        RunTool(std::string("lv2apply -i ") + input + " -o lv2-tools-lv2.wav " + c.lv2Controls + " " + kUri);
    ASSERT_EQ(lv2.status, 0) << lv2.output;
    const Result vst = RunTool(std::string("'") + QM_VSTHOST_PATH + "' render '" + QM_PLUGIN_PATH + "' " +
                                   input + " lv2-tools-vst.wav --block 1 --quiet " + c.vstSettings,
                               false);
    ASSERT_EQ(vst.status, 0) << vst.output;
    const std::vector<float> fromLv2 = ReadSamples("lv2-tools-lv2.wav");
    const std::vector<float> fromVst = ReadSamples("lv2-tools-vst.wav");
    ASSERT_EQ(fromLv2.size(), 2u * 44100u);
    EXPECT_TRUE(fromLv2 == fromVst) << "the LV2 rendering differs from the VST 2 rendering";
    float tail = 0.0f;
    for (size_t i = 2 * 8820; i < fromLv2.size(); ++i) tail = std::max(tail, std::fabs(fromLv2[i]));
    EXPECT_GT(tail, 1e-4f) << "no reverb tail: the rendering says nothing";
  }
}

TEST(Lv2Tools, Lv2benchRunsIt) {
  const Result r = RunTool(std::string("lv2bench -n 88200 -b 512 ") + kUri);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, kUri)) << r.output;
}

}  // namespace
