// vsthost render: an audio file through a plug-in into an audio file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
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

/// What a render does, from its command line.
struct RenderOptions {
  std::string pluginPath, inPath, outPath;
  double tailSeconds = 0.0;  // silence appended after IN
  OutputFormat format;
  int block = 512;  // frames per process call
  bool useDouble = false;
  bool quiet = false;
};

/// Reads the render's arguments; throws UsageError naming a missing argument or a bad value.
RenderOptions ParseRenderOptions(const CommandLine& line) {
  line.ExpectPositional({"PLUGIN", "IN", "OUT"});
  RenderOptions options;
  options.pluginPath = line.Positional()[0];
  options.inPath = line.Positional()[1];
  options.outPath = line.Positional()[2];
  options.tailSeconds = line.DoubleValue("--tail", 0.0, 0.0, 3600.0);
  options.format = ChooseOutputFormat(options.outPath, line.Value("--format"), line.Value("--bits"));
  options.block = line.IntValue("--block", 512, 1, 1 << 20);
  options.useDouble = line.Has("--double");
  options.quiet = line.Has("--quiet");
  return options;
}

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

/// The plug-in set to IN's sample rate and the block size, checked against IN, with --state, --program and
/// --set applied.
std::unique_ptr<PluginInstance> LoadPluginFor(const RenderOptions& options, const AudioReader& reader,
                                              const CommandLine& line) {
  HostSettings settings;
  settings.sampleRate = reader.SampleRate();
  settings.blockSize = options.block;
  settings.doublePrecision = options.useDouble;
  auto plugin = PluginInstance::Load(options.pluginPath, settings);
  CheckChannels(*plugin, reader.Channels(), options.inPath);
  if (options.useDouble && !plugin->CanDoubleReplacing()) {
    throw HostError("plug-in '" + options.pluginPath + "' cannot process double precision (drop --double)");
  }
  ApplyPluginOptions(*plugin, line);
  return plugin;
}

/// One block on its way from IN through the plug-in to OUT: the interleaved file frames, the plug-in's
/// channels (in double precision too when it runs so) and the interleaved output frames.
class ChannelBuffers {
 public:
  ChannelBuffers(int fileChannels, int ins, int outs, int block, bool useDouble)
      : mFileChannels(fileChannels),
        mUseDouble(useDouble),
        mFileBlock(static_cast<size_t>(block) * fileChannels),
        mOutBlock(static_cast<size_t>(block) * outs),
        mIn(ins, std::vector<float>(block)),
        mOut(outs, std::vector<float>(block)) {
    if (useDouble) {
      mInD.assign(ins, std::vector<double>(block));
      mOutD.assign(outs, std::vector<double>(block));
    }
    for (auto& c : mIn) mInPtr.push_back(c.data());
    for (auto& c : mOut) mOutPtr.push_back(c.data());
    for (auto& c : mInD) mInPtrD.push_back(c.data());
    for (auto& c : mOutD) mOutPtrD.push_back(c.data());
  }

  /// Where the file's frames are read to.
  float* FileBlock() { return mFileBlock.data(); }

  /// Fills the plug-in's inputs with the first got frames of the file block (a mono file feeds every
  /// input), then silence up to n frames.
  void SpreadInput(int64_t got, int n) {
    for (size_t c = 0; c < mIn.size(); ++c) {
      const size_t source = mFileChannels == 1 ? 0 : c;
      for (int i = 0; i < n; ++i)
        mIn[c][i] = i < got ? mFileBlock[static_cast<size_t>(i) * mFileChannels + source] : 0.0f;
    }
  }

  /// Runs n frames through the plug-in, in double precision when asked (the output rounded to float).
  void Process(PluginInstance& plugin, int n) {
    if (mUseDouble) {
      for (size_t c = 0; c < mIn.size(); ++c) std::copy(mIn[c].begin(), mIn[c].begin() + n, mInD[c].begin());
      plugin.ProcessDouble(mInPtrD.data(), mOutPtrD.data(), n);
      for (size_t c = 0; c < mOut.size(); ++c) {
        for (int i = 0; i < n; ++i) mOut[c][i] = static_cast<float>(mOutD[c][i]);
      }
    } else {
      plugin.Process(mInPtr.data(), mOutPtr.data(), n);
    }
  }

  /// The plug-in's last n output frames, interleaved for the file.
  const float* InterleaveOutput(int n) {
    const size_t outs = mOut.size();
    for (int i = 0; i < n; ++i) {
      for (size_t c = 0; c < outs; ++c) mOutBlock[static_cast<size_t>(i) * outs + c] = mOut[c][i];
    }
    return mOutBlock.data();
  }

 private:
  int mFileChannels;
  bool mUseDouble;
  std::vector<float> mFileBlock, mOutBlock;
  std::vector<std::vector<float>> mIn, mOut;
  std::vector<std::vector<double>> mInD, mOutD;
  std::vector<float*> mInPtr, mOutPtr;
  std::vector<double*> mInPtrD, mOutPtrD;
};

/// What a render read and wrote.
struct RenderStats {
  int64_t fileFrames = 0;  // read from IN
  int64_t written = 0;     // written to OUT, the tail included
  int64_t nonFinite = 0;   // NaN or infinite output samples
  float peak = 0.0f;       // the largest finite output magnitude

  void Measure(const float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (!std::isfinite(samples[i]))
        ++nonFinite;
      else
        peak = std::max(peak, std::fabs(samples[i]));
    }
  }
};

/// Runs IN and then the tail's silence through the plug-in block by block into writer.
RenderStats RenderBlocks(PluginInstance& plugin, AudioReader& reader, AudioWriter& writer,
                         const RenderOptions& options) {
  const int block = options.block, outs = plugin.NumOutputs();
  ChannelBuffers buffers(reader.Channels(), plugin.NumInputs(), outs, block, options.useDouble);
  const int64_t tailFrames = std::llround(options.tailSeconds * reader.SampleRate());
  const int64_t total = reader.Frames() + tailFrames;
  Progress progress(total, !options.quiet && total > kProgressAboveSeconds * reader.SampleRate());
  RenderStats stats;
  int64_t tailLeft = tailFrames;
  bool fileEnded = false;
  while (true) {
    int64_t got = 0;
    if (!fileEnded) {
      got = reader.Read(buffers.FileBlock(), block);
      if (got < block) fileEnded = true;
      stats.fileFrames += got;
    }
    // After the file: silence for the tail.
    const int64_t silence = fileEnded ? std::min<int64_t>(block - got, tailLeft) : 0;
    tailLeft -= silence;
    const int n = static_cast<int>(got + silence);
    if (n == 0) break;
    buffers.SpreadInput(got, n);
    buffers.Process(plugin, n);
    const float* outBlock = buffers.InterleaveOutput(n);
    stats.Measure(outBlock, static_cast<size_t>(n) * outs);
    writer.Write(outBlock, n);
    stats.written += n;
    progress.Update(stats.written);
  }
  return stats;
}

/// The summary on standard output (unless --quiet) and a warning about non-finite output on standard error.
void ReportRender(const RenderOptions& options, const AudioReader& reader, PluginInstance& plugin,
                  const RenderStats& stats) {
  if (!options.quiet) {
    const double rate = reader.SampleRate();
    std::printf("rendered '%s' (%.3f s, %d ch, %d Hz) through '%s' into '%s' (%.3f s, %d ch, %s)\n",
                options.inPath.c_str(), static_cast<double>(stats.fileFrames) / rate, reader.Channels(),
                reader.SampleRate(), plugin.EffectName().c_str(), options.outPath.c_str(),
                static_cast<double>(stats.written) / rate, plugin.NumOutputs(),
                options.format.Describe().c_str());
    const bool clips = options.format.bits == 16 || options.format.bits == 24;
    std::printf("output peak %.2f dBFS%s\n", stats.peak > 0.0f ? 20.0 * std::log10(stats.peak) : -INFINITY,
                stats.peak > 1.0f && clips ? " (clipped in the file)" : "");
  }
  if (stats.nonFinite > 0) {
    std::fprintf(stderr, "vsthost render: warning: the plug-in produced %lld non-finite samples\n",
                 static_cast<long long>(stats.nonFinite));
  }
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
  std::set<std::string> valued = kPluginOptions;
  valued.insert({"--tail", "--bits", "--block", "--format"});
  const CommandLine line(args, "render", {"--double", "--quiet"}, valued);
  const RenderOptions options = ParseRenderOptions(line);

  AudioReader reader(options.inPath);
  std::error_code sameError;
  if (std::filesystem::equivalent(options.inPath, options.outPath, sameError)) {
    throw UsageError("OUT '" + options.outPath + "' is the input file; rendering over it would destroy it");
  }
  auto plugin = LoadPluginFor(options, reader, line);
  AudioWriter writer(options.outPath, reader.SampleRate(), plugin->NumOutputs(), options.format);
  const RenderStats stats = RenderBlocks(*plugin, reader, writer, options);
  writer.Close();
  ReportRender(options, reader, *plugin, stats);
  return 0;
}

}  // namespace vsthost
