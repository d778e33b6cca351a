// Audio files through libsndfile: any format it reads in; WAV, AIFF, FLAC or Ogg Vorbis out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sf_private_tag;

namespace vsthost {

/// Reads interleaved float frames from any file libsndfile understands.
class AudioReader {
 public:
  /// Throws HostError naming the file when it is missing, unreadable or not audio.
  explicit AudioReader(const std::string& path);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  int64_t Frames() const { return mFrames; }
  /// Reads up to frames frames into interleaved; returns the number read (0 at the end).
  int64_t Read(float* interleaved, int64_t frames);

 private:
  std::string mPath;
  sf_private_tag* mFile = nullptr;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = 0;
};

/// The file type and sample encoding of an output file.
struct OutputFormat {
  enum class Type { Wav, Aiff, Flac, Ogg };
  Type type = Type::Wav;
  /// 16 or 24 (PCM), 32 (float); 0 for Ogg Vorbis, which has no sample width.
  int bits = 32;

  /// The libsndfile format code (SF_FORMAT_*).
  int SndfileFormat() const;
  /// "WAV, 32-bit float", "FLAC, 24-bit", "Ogg Vorbis".
  std::string Describe() const;
};

/// The output format from formatName (wav, aiff, flac, ogg) when given, otherwise from the extension of
/// path (.wav, .aif/.aiff, .flac, .ogg/.oga, in any case), with bits when given or the type's default (32-bit
/// float for WAV and AIFF, 24 for FLAC). Throws UsageError for an unknown format or extension and for a
/// width the type cannot hold.
OutputFormat ChooseOutputFormat(const std::string& path, const std::optional<std::string>& formatName,
                                const std::optional<std::string>& bits);

/// Writes an audio file; integer samples are clipped at full scale, not wrapped.
class AudioWriter {
 public:
  /// Throws HostError naming the file when it cannot be created or this libsndfile cannot write the format.
  AudioWriter(const std::string& path, int sampleRate, int channels, const OutputFormat& format);
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void Write(const float* interleaved, int64_t frames);
  /// Flushes and closes; throws HostError when the data could not be written completely.
  void Close();

 private:
  std::string mPath;
  sf_private_tag* mFile = nullptr;
};

}  // namespace vsthost
