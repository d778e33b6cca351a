// Audio files through libsndfile: any format it reads in, WAV out.
#pragma once

#include <cstdint>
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

  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  int64_t Frames() const { return frames_; }
  /// Reads up to frames frames into interleaved; returns the number read (0 at the end).
  int64_t Read(float* interleaved, int64_t frames);

 private:
  std::string path_;
  sf_private_tag* file_ = nullptr;
  int sampleRate_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
};

/// Writes a WAV file: 32-bit float, or 16/24-bit PCM (clipped, not wrapped).
class AudioWriter {
 public:
  /// bits: 32 (float), 24 or 16. Throws HostError naming the file when it cannot be created.
  AudioWriter(const std::string& path, int sampleRate, int channels, int bits);
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void Write(const float* interleaved, int64_t frames);
  /// Flushes and closes; throws HostError when the data could not be written completely.
  void Close();

 private:
  std::string path_;
  sf_private_tag* file_ = nullptr;
};

}  // namespace vsthost
