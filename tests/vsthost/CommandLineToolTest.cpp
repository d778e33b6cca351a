// The vsthost executable as users run it: help, info, exact renders through the gain plug-in, state and
// preset files, and every error with its message and exit status.
#include <gtest/gtest.h>

#include "tests/vsthost/TestFiles.h"

namespace {

using vsthost_test::Audio;
using vsthost_test::ReadBytes;
using vsthost_test::ReadWav;
using vsthost_test::RunHost;
using vsthost_test::RunResult;
using vsthost_test::TempPath;
using vsthost_test::TestSignal;
using vsthost_test::WriteWav;

// Returns true when part occurs anywhere in text, so every check below matches a fragment of the
// output rather than the whole of it. An empty part always matches.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The tool's own --help and each command's --help exit with 0 and print their usage line. Running
// with no arguments, or with a command the tool does not know ("play"), exits with 2, the status
// used for usage errors.
TEST(VsthostCli, HelpForTheToolAndEachCommand) {
  const RunResult main = RunHost({"--help"});
  EXPECT_EQ(main.status, 0);
  EXPECT_TRUE(Contains(main.out, "usage: vsthost COMMAND"));
  EXPECT_EQ(RunHost({}).status, 2);
  EXPECT_EQ(RunHost({"play", "x.so"}).status, 2);
  for (const char* command : {"info", "render", "state", "bench"}) {
    const RunResult help = RunHost({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_TRUE(Contains(help.out, std::string("usage: vsthost ") + command)) << help.out;
  }
}

TEST(VsthostCli, InfoDescribesThePlugin) {
  const RunResult text = RunHost({"info", GAIN_PLUGIN});
  ASSERT_EQ(text.status, 0) << text.err;
  // Compared character for character, so any change to column widths, label spacing, number
  // precision or row order in the info text breaks this test. The values are the gain plug-in's
  // defaults: program 0, Gain 0.5 shown as 1.000 x, Polarity normal.
  EXPECT_EQ(text.out, std::string("plug-in      ") + GAIN_PLUGIN +
                          "\n"
                          "effect       Test Gain\n"
                          "vendor       Quillmarrow tests\n"
                          "product      vsthost test gain\n"
                          "unique id    'QmGn' (0x516D476E)\n"
                          "version      1234 (vendor version 1234)\n"
                          "VST version  2400\n"
                          "category     effect (1)\n"
                          "flags        0x1030 CanReplacing ProgramChunks CanDoubleReplacing\n"
                          "channels     2 in, 2 out\n"
                          "latency      0 samples\n"
                          "parameters   2\n"
                          "  index  name      value     display  label\n"
                          "      0  Gain      0.500000  1.000    x\n"
                          "      1  Polarity  0.000000  normal\n"
                          "programs     3 (current 0)\n"
                          "      0  Unity\n"
                          "      1  Half\n"
                          "      2  Inverted\n");

  // Selecting "Inverted" by name makes program 2 current, so Polarity reads back as display
  // "invert" with value 1. The JSON is checked only by fragments, but each fragment fixes key
  // order, spacing and the closing indentation.
  const RunResult json = RunHost({"info", GAIN_PLUGIN, "--json", "--program", "Inverted"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(Contains(json.out, "\"uniqueId\": \"QmGn\",\n")) << json.out;
  EXPECT_TRUE(
      Contains(json.out, "\"flagNames\": [\"CanReplacing\", \"ProgramChunks\", \"CanDoubleReplacing\"]"));
  EXPECT_TRUE(Contains(
      json.out,
      "{\"index\": 1, \"name\": \"Polarity\", \"label\": \"\", \"display\": \"invert\", \"value\": 1}"));
  EXPECT_TRUE(Contains(json.out, "\"currentProgram\": 2,"));
  EXPECT_TRUE(Contains(json.out, "{\"index\": 2, \"name\": \"Inverted\"}\n  ]\n}\n"));

  // The --programs option may come before the plug-in path. It prints only tab-separated index and
  // name lines.
  const RunResult programs = RunHost({"info", "--programs", GAIN_PLUGIN});
  EXPECT_EQ(programs.out, "0\tUnity\n1\tHalf\n2\tInverted\n");
}

// One render run. The gain field is the factor every output sample must equal exactly: out = dry *
// gain.
struct RenderCase {
  const char* what;
  int inputChannels;
  std::vector<std::string> options;
  float gain;
};

// Each case reaches its gain a different way. For example, "Half" gives 0.5; "--program=2" selects
// Inverted, which gives -1; "Polarity=invert" plus "Gain=0.5" gives -0.5; "0=0.3" sets parameter 0
// through its display value, so the gain is 0.3 rather than a normalised 0.3.
TEST(VsthostCli, RendersExactlyTheGainPluginsOutput) {
  const RenderCase cases[] = {
      {"defaults", 2, {}, 1.0f},
      {"program by name", 2, {"--program", "Half"}, 0.5f},
      {"program by index", 2, {"--program=2"}, -1.0f},
      {"settings by display text", 2, {"--set", "Polarity=invert", "--set", "Gain=0.5"}, -0.5f},
      {"setting by index and display value", 2, {"--set", "0=0.3"}, 0.3f},
      {"setting by normalised number", 2, {"--set", "Polarity=1"}, -1.0f},
      {"double precision", 2, {"--double", "--set", "Gain=1.5"}, 1.5f},
      {"odd block size", 2, {"--block", "7", "--set", "Gain=0.75"}, 0.75f},
      {"mono file feeds both inputs", 1, {"--set", "Gain=1.25"}, 1.25f},
  };
  for (const RenderCase& c : cases) {
    const Audio in = TestSignal(c.inputChannels, 1000, 48000);
    // Both paths are the same for every case, so each run overwrites the previous files.
    const std::string inPath = TempPath("in.wav"), outPath = TempPath("out.wav");
    WriteWav(inPath, in);
    std::vector<std::string> args = {"render", GAIN_PLUGIN, inPath, outPath, "--quiet"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = RunHost(args);
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    const Audio out = ReadWav(outPath);
    EXPECT_EQ(out.sampleRate, 48000) << c.what;
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT) << c.what;
    ASSERT_EQ(out.channels, 2) << c.what;
    ASSERT_EQ(out.Frames(), 1000u) << c.what;
    for (size_t i = 0; i < 1000; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        // Input samples are interleaved. A stereo file reads index i*2+ch, while a mono file reads
        // i*1+0 for both output channels, because the tool feeds its single channel to both
        // plug-in inputs.
        const float dry = in.samples[i * c.inputChannels + (c.inputChannels == 1 ? 0 : ch)];
        // Exact equality holds only if the output is the input times the gain with no extra
        // rounding. This is true for the float WAV output even with --double and with a block size
        // of 7 that does not divide 1000.
        ASSERT_EQ(out.samples[i * 2 + ch], dry * c.gain) << c.what << " frame " << i << " channel " << ch;
      }
    }
  }
}

// The 1000 input frames at 48000 Hz last 0.0208 s, printed as 0.021. A 0.5 s tail adds 24000
// frames, so 25000 frames are written, which is 0.521 s.
TEST(VsthostCli, RenderAppendsTheTailAndReports) {
  const std::string inPath = TempPath("in.wav"), outPath = TempPath("out.wav");
  WriteWav(inPath, TestSignal(2, 1000, 48000));
  const RunResult run = RunHost({"render", GAIN_PLUGIN, inPath, outPath, "--tail", "0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "(0.021 s, 2 ch, 48000 Hz) through 'Test Gain'")) << run.out;
  EXPECT_TRUE(Contains(run.out, "(0.521 s, 2 ch, WAV, 32-bit float)")) << run.out;
  const Audio out = ReadWav(outPath);
  ASSERT_EQ(out.Frames(), 1000u + 24000u);
  // Index 2000 is the first sample after the 1000 stereo input frames. Everything the tail adds
  // must be silence from the gain plug-in.
  for (size_t i = 2000; i < out.samples.size(); ++i) ASSERT_EQ(out.samples[i], 0.0f) << i;
}

TEST(VsthostCli, RenderShowsProgressOnLongFilesOnly) {
  const std::string inPath = TempPath("long.wav"), outPath = TempPath("out.wav");
  WriteWav(inPath, TestSignal(1, 25000, 1000));  // 25 s at a low rate: long, yet quick to render
  const RunResult run = RunHost({"render", GAIN_PLUGIN, inPath, outPath});
  ASSERT_EQ(run.status, 0) << run.err;
  // Progress goes to stderr in ten steps of 10%.
  EXPECT_EQ(run.err,
            "rendering 10%\nrendering 20%\nrendering 30%\nrendering 40%\nrendering 50%\nrendering 60%\n"
            "rendering 70%\nrendering 80%\nrendering 90%\nrendering 100%\n");
  // --quiet removes the progress lines. A 19 s file (19000 frames at 1000 Hz) gets none, so the
  // length threshold for progress lies between 19 and 25 s.
  EXPECT_EQ(RunHost({"render", GAIN_PLUGIN, inPath, outPath, "--quiet"}).err, "");
  WriteWav(inPath, TestSignal(1, 19000, 1000));
  EXPECT_EQ(RunHost({"render", GAIN_PLUGIN, inPath, outPath}).err, "");
}

TEST(VsthostCli, RenderWritesClippedIntegerWav) {
  // Holds two stereo frames. With Gain=2 they become 0.5, -0.5, 1.8 and -1.8, and the last two
  // exceed full scale.
  Audio in{44100, 2, 0, {0.25f, -0.25f, 0.9f, -0.9f}};
  const std::string inPath = TempPath("in.wav"), outPath = TempPath("out.wav");
  WriteWav(inPath, in, SF_FORMAT_WAV | SF_FORMAT_PCM_24);  // any input format libsndfile reads
  for (const int bits : {16, 24}) {
    const RunResult run =
        RunHost({"render", GAIN_PLUGIN, inPath, outPath, "--bits", std::to_string(bits), "--set", "Gain=2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "(clipped in the file)")) << run.out;
    const Audio out = ReadWav(outPath);
    EXPECT_EQ(out.format, SF_FORMAT_WAV | (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24));
    ASSERT_EQ(out.samples.size(), 4u);
    EXPECT_NEAR(out.samples[0], 0.5f, 1e-4f);
    EXPECT_NEAR(out.samples[1], -0.5f, 1e-4f);
    // Integer output must saturate at full scale. The margin allows for the PCM steps at 16 and 24
    // bits.
    EXPECT_GT(out.samples[2], 0.999f);  // saturated, not wrapped round to negative
    EXPECT_LE(out.samples[3], -0.999f);
  }
}

// Whether the libsndfile linked here lists the file type (builds without codec libraries leave FLAC and
// Ogg out).
bool LibsndfileWrites(int format) {
  // Asks libsndfile how many major formats it has. A null file handle makes these commands
  // library-wide queries.
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO major{};
    major.format = i;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major);
    // Only the major type bits are compared, so the subtype (PCM_24, VORBIS) is not checked for
    // support.
    if (major.format == (format & SF_FORMAT_TYPEMASK)) return true;
  }
  return false;
}

TEST(VsthostCli, RenderWritesTheFormatOfTheExtensionOrOfFormat) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    int format;
    const char* summary;
    // A zero tolerance demands bit-exact output, which only float formats can give. The PCM
    // tolerances follow the quantisation step of each bit depth, and Ogg Vorbis gets 0.25 because
    // it is lossy.
    float tolerance;  // 0: bit for bit
  } cases[] = {
      {"out.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV, 32-bit float", 0.0f},
      {"out.WAV", {"--bits", "16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV, 16-bit PCM", 1e-4f},
      {"out.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF, 32-bit float", 0.0f},
      {"out.aif", {"--bits", "24"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF, 24-bit PCM", 1e-6f},
      {"out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC, 24-bit PCM", 1e-6f},
      {"out.flac", {"--bits=16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "FLAC, 16-bit PCM", 1e-4f},
      {"out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis", 0.25f},  // lossy
      {"out.wav", {"--format", "flac"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC, 24-bit PCM", 1e-6f},
      {"out.audio",
       {"--format", "AIFF", "--bits", "16"},
       SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
       "AIFF, 16-bit PCM",
       1e-4f},
  };
  // 4800 frames at 48000 Hz is the "0.100 s" that the summary line must show.
  const Audio in = TestSignal(2, 4800, 48000);
  const std::string inPath = TempPath("in.wav");
  WriteWav(inPath, in);
  for (const auto& c : cases) {
    const std::string outPath = TempPath(c.name);
    std::vector<std::string> args = {"render", GAIN_PLUGIN, inPath, outPath, "--set", "Gain=0.5"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = RunHost(args);
    // When the linked libsndfile lacks the major type, the tool must fail with exit 1 and name the
    // format summary, instead of writing nothing or writing another format.
    if (!LibsndfileWrites(c.format)) {  // a libsndfile built without the codec: a clear error
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_TRUE(Contains(run.err, std::string("this vsthost cannot write ") + c.summary)) << run.err;
      continue;
    }
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_TRUE(Contains(run.out, std::string("(0.100 s, 2 ch, ") + c.summary + ")")) << run.out;
    const Audio out = ReadWav(outPath);
    EXPECT_EQ(out.format, c.format) << c.name << " " << c.summary;
    EXPECT_EQ(out.sampleRate, 48000) << c.name;
    // With no tail option the output has as many samples as the input, so samples compare index by
    // index against the input times the 0.5 gain set above.
    ASSERT_EQ(out.samples.size(), in.samples.size()) << c.name;
    float worst = 0.0f;
    for (size_t i = 0; i < in.samples.size(); ++i) {
      worst = std::max(worst, std::fabs(out.samples[i] - in.samples[i] * 0.5f));
    }
    EXPECT_LE(worst, c.tolerance) << c.name << " " << c.summary;
  }
}

TEST(VsthostCli, StateFilesRoundTripAndFeedRender) {
  // GAIN_PARAMS_PLUGIN has no state chunk, so only .fxp and .fxb are tried with it. The error test
  // below expects exit 1 for its state.bin.
  for (const char* plugin : {GAIN_PLUGIN, GAIN_PARAMS_PLUGIN}) {
    for (const char* name : {"state.bin", "preset.fxp", "bank.fxb"}) {
      if (plugin == std::string(GAIN_PARAMS_PLUGIN) && name == std::string("state.bin"))
        continue;  // no chunk
      const std::string first = TempPath(std::string("1-") + name),
                        second = TempPath(std::string("2-") + name);
      // Program "Half" is selected first and Gain is then set to 0.3. The saved state therefore
      // holds a program named Half whose Gain differs from its preset.
      RunResult save = RunHost({"state", "save", plugin, first, "--program", "Half", "--set", "Gain=0.3"});
      ASSERT_EQ(save.status, 0) << save.err;
      // Load into a fresh instance that was changed first, save again: the same bytes.
      save = RunHost({"state", "save", plugin, second, "--state", first});
      ASSERT_EQ(save.status, 0) << save.err;
      // Byte equality shows that loading restores everything the save wrote: program, parameters
      // and chunk.
      EXPECT_EQ(ReadBytes(first), ReadBytes(second)) << plugin << " " << name;

      const RunResult load = RunHost({"state", "load", plugin, first});
      ASSERT_EQ(load.status, 0) << load.err;
      // A bank restores the selected program; a program file loads into the current one.
      EXPECT_TRUE(Contains(load.out, std::string(name) == "bank.fxb" || std::string(name) == "state.bin"
                                         ? "program 1 'Half'"
                                         : "program 0 'Half'"))
          << load.out;
      EXPECT_TRUE(Contains(load.out, "Gain                     0.300 x")) << load.out;

      const std::string inPath = TempPath("in.wav"), outPath = TempPath("out.wav");
      WriteWav(inPath, Audio{44100, 2, 0, {0.5f, -0.25f}});
      const RunResult render = RunHost({"render", plugin, inPath, outPath, "--state", first, "--quiet"});
      ASSERT_EQ(render.status, 0) << render.err;
      // The factor is 0.3 from the saved Gain, not Half's own value, so rendering with --state
      // applies exactly the saved parameters.
      EXPECT_EQ(ReadWav(outPath).samples, (std::vector<float>{0.5f * 0.3f, -0.25f * 0.3f})) << name;
    }
  }
  const std::string fxp = TempPath("kind.fxp");
  ASSERT_EQ(RunHost({"state", "save", GAIN_PLUGIN, fxp}).status, 0);
  // The file's own header marks it as a program, so asking for a bank fails with exit 1 rather
  // than loading it.
  const RunResult wrongKind = RunHost({"state", "load", GAIN_PLUGIN, fxp, "--fxb"});
  EXPECT_EQ(wrongKind.status, 1);
  EXPECT_TRUE(Contains(wrongKind.err, "is a program file (.fxp), not a bank file (.fxb)")) << wrongKind.err;
}

TEST(VsthostCli, BenchReportsCpuTimeAndPairs) {
  const RunResult single = RunHost({"bench", GAIN_PLUGIN, "--seconds", "0.2"});
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_TRUE(Contains(single.out, "realtime factor")) << single.out;
  // A paired run alternates the two plug-ins. Three pairs give rows numbered 1 to 3 and a median
  // A/B ratio line.
  const RunResult pairs = RunHost({"bench", GAIN_PLUGIN, "--vs", GAIN_PARAMS_PLUGIN, "--seconds", "0.1",
                                   "--pairs", "3", "--program", "Half", "--double"});
  ASSERT_EQ(pairs.status, 0) << pairs.err;
  for (const char* row : {"\n     1  ", "\n     2  ", "\n     3  ", "median A/B: "}) {
    EXPECT_TRUE(Contains(pairs.out, row)) << row << " in\n" << pairs.out;
  }
}

// Exit status 1 marks failures found at run time: missing files, unusable plug-ins, unknown names
// or values. Status 2 marks malformed command lines. Messages are matched as fragments of stderr.
TEST(VsthostCli, ErrorsNameTheFileOrValueAndExitNonZero) {
  const std::string stereo = TempPath("stereo.wav"), threeChannels = TempPath("three.wav");
  const std::string notAudio = TempPath("notes.txt"), out = TempPath("out.wav");
  WriteWav(stereo, TestSignal(2, 100, 44100));
  WriteWav(threeChannels, TestSignal(3, 100, 44100));
  vsthost_test::WriteBytes(notAudio, {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
  const std::string otherPluginFxp = TempPath("other.fxp");
  {
    ASSERT_EQ(RunHost({"state", "save", GAIN_PARAMS_PLUGIN, otherPluginFxp}).status, 0);
    std::vector<uint8_t> bytes = ReadBytes(otherPluginFxp);
    // Byte 16 is the first byte of the plug-in id in the saved file. Changing it makes the file
    // claim 'XmGn' instead of 'QmGn'.
    bytes[16] = 'X';  // the unique id of another plug-in
    vsthost_test::WriteBytes(otherPluginFxp, bytes);
  }
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"info", "/no/such.so"}, 1, "cannot read plug-in '/no/such.so': No such file or directory"},
      {{"info", stereo}, 1, "cannot load plug-in '" + stereo + "'"},
      {{"info", NO_ENTRY_LIBRARY}, 1, "exports no VSTPluginMain (nor main) entry point"},
      {{"info", NULL_ENTRY_PLUGIN}, 1, "returned no effect (null)"},
      {{"info", BAD_MAGIC_PLUGIN}, 1, "bad magic 0x12345678"},
      {{"render", GAIN_PLUGIN, "/no/in.wav", out}, 1, "cannot read audio file '/no/in.wav': No such file"},
      {{"render", GAIN_PLUGIN, notAudio, out}, 1, "cannot read audio file '" + notAudio + "'"},
      {{"render", GAIN_PLUGIN, stereo, "/no/dir/out.wav"}, 1, "cannot write audio file '/no/dir/out.wav'"},
      {{"render", GAIN_PLUGIN, threeChannels, out}, 1, "has 3 channels but plug-in"},
      {{"render", GAIN_NO_INPUTS_PLUGIN, stereo, out}, 1, "has no audio inputs"},
      {{"render", GAIN_PLUGIN, stereo, out, "--set", "Volume=1"}, 1, "unknown parameter 'Volume'"},
      {{"render", GAIN_PLUGIN, stereo, out, "--set", "Polarity=sideways"},
       1,
       "unknown value 'sideways' for parameter 'Polarity'"},
      {{"render", GAIN_PLUGIN, stereo, out, "--program", "Loud"}, 1, "unknown program 'Loud'"},
      {{"render", GAIN_PLUGIN, stereo, out, "--state", "/no/state.bin"},
       1,
       "cannot read state file '/no/state.bin'"},
      {{"render", GAIN_PARAMS_PLUGIN, stereo, out, "--state", otherPluginFxp},
       1,
       "was saved from plug-in 'XmGn', not from this one ('QmGn')"},
      {{"render", GAIN_PLUGIN, stereo, out, "--set", "Gain"}, 2, "--set expects NAME=VALUE"},
      {{"render", GAIN_PLUGIN, stereo, out, "--bits", "12"},
       2,
       "--bits expects 16, 24 or 32 for WAV, got '12'"},
      {{"render", GAIN_PLUGIN, stereo, TempPath("out.flac"), "--bits", "32"},
       2,
       "--bits expects 16 or 24 for FLAC, got '32'"},
      {{"render", GAIN_PLUGIN, stereo, TempPath("out.ogg"), "--bits", "16"},
       2,
       "--bits does not apply to Ogg"},
      {{"render", GAIN_PLUGIN, stereo, TempPath("out.mp3")},
       2,
       "cannot tell the format of OUT '" + TempPath("out.mp3") + "' from its extension: use .wav"},
      {{"render", GAIN_PLUGIN, stereo, TempPath("out")}, 2, "cannot tell the format of OUT"},
      {{"render", GAIN_PLUGIN, stereo, out, "--format", "mp3"}, 2, "--format expects wav, aiff, flac or ogg"},
      {{"render", GAIN_PLUGIN, stereo, out, "--block", "0"}, 2, "--block expects a whole number"},
      {{"render", GAIN_PLUGIN, stereo, out, "--tail", "-1"}, 2, "--tail expects a number"},
      {{"render", GAIN_PLUGIN, stereo, out, "--loud"}, 2, "unknown option '--loud'"},
      {{"render", GAIN_PLUGIN, stereo}, 2, "missing OUT"},
      {{"render", GAIN_PLUGIN, stereo, stereo}, 2, "is the input file"},
      {{"state", "copy", GAIN_PLUGIN, out}, 2, "expects save or load"},
      {{"state", "save", GAIN_PARAMS_PLUGIN, out},
       1,
       "gives no state chunk; save a .fxp or .fxb file instead"},
      {{"state", "load", GAIN_PLUGIN, notAudio},
       1,
       "the plug-in refused the state chunk in '" + notAudio + "'"},
      {{"state", "load", GAIN_PLUGIN, "/no/preset.fxp"}, 1, "cannot read state file '/no/preset.fxp'"},
      {{"bench", GAIN_PLUGIN, "--vs", "/no/other.so"}, 1, "cannot read plug-in '/no/other.so'"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunHost(c.args);
    std::string command;
    // Rebuilds the command line only so that a failure message shows which case went wrong.
    for (const std::string& arg : c.args) command += arg + " ";
    EXPECT_EQ(run.status, c.status) << command << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << command << "\nstderr: " << run.err;
  }
}

}  // namespace
