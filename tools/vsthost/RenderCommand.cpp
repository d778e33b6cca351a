// vsthost render: an audio file through a plug-in into an audio file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/vsthost/AudioFile.h"
#include "tools/vsthost/CommandLine.h"
#include "tools/vsthost/Commands.h"
#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginInstance.h"

namespace vsthost {

const char* const kRenderHelp =
    "usage: vsthost render PLUGIN IN OUT [options]\n"
    "\n"
    "Runs the audio file IN (any format libsndfile reads) through PLUGIN and writes OUT at IN's sample\n"
    "rate, which the plug-in is set to. A mono file feeds every input of the plug-in; otherwise IN must\n"
    "have as many channels as the plug-in has inputs. OUT has one channel per plug-in output; its type\n"
    "follows its extension: .wav, .aiff (or .aif), .flac, .ogg (Ogg Vorbis).\n"
    "\n"
    "  --program N|NAME     select a program by index (from 0) or name\n"
    "  --set NAME=VALUE     set a parameter (name or index) to a display text (\"HALL 2\", \"on\", "
    "\"2.50\")\n"
    "                       or a normalised number 0..1; a display text match wins; repeatable\n"
    "  --state FILE         load a state first: a chunk from 'vsthost state save', an .fxp or an .fxb\n"
    "  --tail SECONDS       append this much silence so reverbs and delays ring out (default 0)\n"
    "  --format TYPE        write wav, aiff, flac or ogg whatever OUT's extension\n"
    "  --bits 16|24|32      sample width: 32-bit float (the default for WAV and AIFF) or 16/24-bit\n"
    "                       PCM, clipped; FLAC takes 16 or 24 (default 24); not for Ogg Vorbis\n"
    "  --block N            block size in frames (default 512)\n"
    "  --double             process in double precision (processDoubleReplacing)\n"
    "  --quiet              no progress or summary\n"
    "\n"
    "Options apply in the order --state, --program, --set. Progress is shown on long files.\n";

namespace {

constexpr double kProgressAboveSeconds = 20.0;

class Progress {
 public:
  Progress(int64_t total, bool enabled) : mTotal(total), mEnabled(enabled), mTerminal(IsTerminal(2)) {}
  void Update(int64_t done) {
    if (!mEnabled || mTotal <= 0) return;
    const int percent = static_cast<int>(done * 100 / mTotal);
    const int step = mTerminal ? 1 : 10;
    if (percent / step == mShown / step) return;
    mShown = percent;
    if (mTerminal) {
      std::fprintf(stderr, "\rrendering %3d%%", percent);
      if (percent == 100) std::fputc('\n', stderr);
    } else {
      std::fprintf(stderr, "rendering %d%%\n", percent / step * step);
    }
    std::fflush(stderr);
  }

 private:
  int64_t mTotal;
  bool mEnabled;
  bool mTerminal;
  int mShown = 0;
};

void CheckChannels(const PluginInstance& plugin, int fileChannels, const std::string& inPath) {
  if (plugin.NumOutputs() < 1) {
    throw HostError("plug-in '" + plugin.Path() + "' has no audio outputs; there is nothing to render");
  }
  if (plugin.NumInputs() < 1) {
    throw HostError("plug-in '" + plugin.Path() +
                    "' has no audio inputs (an instrument?); render runs effects");
  }
  if (fileChannels != 1 && fileChannels != plugin.NumInputs()) {
    throw HostError("'" + inPath + "' has " + std::to_string(fileChannels) + " channels but plug-in '" +
                    plugin.Path() + "' takes " + std::to_string(plugin.NumInputs()) +
                    " inputs (a mono file feeds every input)");
  }
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
  std::set<std::string> valued = kPluginOptions;
  valued.insert({"--tail", "--bits", "--block", "--format"});
  const CommandLine line(args, "render", {"--double", "--quiet"}, valued);
  line.ExpectPositional({"PLUGIN", "IN", "OUT"});
  const std::string& pluginPath = line.Positional()[0];
  const std::string& inPath = line.Positional()[1];
  const std::string& outPath = line.Positional()[2];
  const double tailSeconds = line.DoubleValue("--tail", 0.0, 0.0, 3600.0);
  const OutputFormat format = ChooseOutputFormat(outPath, line.Value("--format"), line.Value("--bits"));
  const int block = line.IntValue("--block", 512, 1, 1 << 20);
  const bool useDouble = line.Has("--double");
  const bool quiet = line.Has("--quiet");

  AudioReader reader(inPath);
  std::error_code sameError;
  if (std::filesystem::equivalent(inPath, outPath, sameError)) {
    throw UsageError("OUT '" + outPath + "' is the input file; rendering over it would destroy it");
  }
  HostSettings settings;
  settings.sampleRate = reader.SampleRate();
  settings.blockSize = block;
  settings.doublePrecision = useDouble;
  auto plugin = PluginInstance::Load(pluginPath, settings);
  CheckChannels(*plugin, reader.Channels(), inPath);
  if (useDouble && !plugin->CanDoubleReplacing()) {
    throw HostError("plug-in '" + pluginPath + "' cannot process double precision (drop --double)");
  }
  ApplyPluginOptions(*plugin, line);

  const int ins = plugin->NumInputs(), outs = plugin->NumOutputs(), fileChannels = reader.Channels();
  const int64_t tailFrames = std::llround(tailSeconds * reader.SampleRate());
  const int64_t total = reader.Frames() + tailFrames;
  AudioWriter writer(outPath, reader.SampleRate(), outs, format);

  std::vector<float> fileBlock(static_cast<size_t>(block) * fileChannels);
  std::vector<float> outBlock(static_cast<size_t>(block) * outs);
  std::vector<std::vector<float>> in(ins, std::vector<float>(block)), out(outs, std::vector<float>(block));
  std::vector<std::vector<double>> inD, outD;
  if (useDouble) {
    inD.assign(ins, std::vector<double>(block));
    outD.assign(outs, std::vector<double>(block));
  }
  std::vector<float*> inPtr, outPtr;
  std::vector<double*> inPtrD, outPtrD;
  for (auto& c : in) inPtr.push_back(c.data());
  for (auto& c : out) outPtr.push_back(c.data());
  for (auto& c : inD) inPtrD.push_back(c.data());
  for (auto& c : outD) outPtrD.push_back(c.data());

  Progress progress(total, !quiet && total > kProgressAboveSeconds * reader.SampleRate());
  int64_t fileFramesRead = 0, written = 0, tailLeft = tailFrames, nonFinite = 0;
  float peak = 0.0f;
  bool fileEnded = false;
  while (true) {
    int64_t got = 0;
    if (!fileEnded) {
      got = reader.Read(fileBlock.data(), block);
      if (got < block) fileEnded = true;
      fileFramesRead += got;
    }
    // After the file: silence for the tail.
    const int64_t silence = fileEnded ? std::min<int64_t>(block - got, tailLeft) : 0;
    tailLeft -= silence;
    const int n = static_cast<int>(got + silence);
    if (n == 0) break;
    for (int c = 0; c < ins; ++c) {
      const int source = fileChannels == 1 ? 0 : c;
      for (int i = 0; i < n; ++i)
        in[c][i] = i < got ? fileBlock[static_cast<size_t>(i) * fileChannels + source] : 0.0f;
    }
    if (useDouble) {
      for (int c = 0; c < ins; ++c) std::copy(in[c].begin(), in[c].begin() + n, inD[c].begin());
      plugin->ProcessDouble(inPtrD.data(), outPtrD.data(), n);
      for (int c = 0; c < outs; ++c) {
        for (int i = 0; i < n; ++i) out[c][i] = static_cast<float>(outD[c][i]);
      }
    } else {
      plugin->Process(inPtr.data(), outPtr.data(), n);
    }
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < outs; ++c) {
        const float v = out[c][i];
        if (!std::isfinite(v))
          ++nonFinite;
        else
          peak = std::max(peak, std::fabs(v));
        outBlock[static_cast<size_t>(i) * outs + c] = v;
      }
    }
    writer.Write(outBlock.data(), n);
    written += n;
    progress.Update(written);
  }
  writer.Close();

  if (!quiet) {
    const double rate = reader.SampleRate();
    std::printf("rendered '%s' (%.3f s, %d ch, %d Hz) through '%s' into '%s' (%.3f s, %d ch, %s)\n",
                inPath.c_str(), static_cast<double>(fileFramesRead) / rate, fileChannels, reader.SampleRate(),
                plugin->EffectName().c_str(), outPath.c_str(), static_cast<double>(written) / rate, outs,
                format.Describe().c_str());
    const bool clips = format.bits == 16 || format.bits == 24;
    std::printf("output peak %.2f dBFS%s\n", peak > 0.0f ? 20.0 * std::log10(peak) : -INFINITY,
                peak > 1.0f && clips ? " (clipped in the file)" : "");
  }
  if (nonFinite > 0) {
    std::fprintf(stderr, "vsthost render: warning: the plug-in produced %lld non-finite samples\n",
                 static_cast<long long>(nonFinite));
  }
  return 0;
}

}  // namespace vsthost
