#include "tools/vsthost/AudioFile.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/vsthost/HostError.h"

namespace vsthost {

AudioReader::AudioReader(const std::string& path) : path_(path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw HostError("cannot read audio file '" + path + "': it is a directory");
  }
  // Tell a missing or unreadable file apart from one libsndfile does not understand.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe == nullptr) throw HostError("cannot read audio file '" + path + "': " + std::strerror(errno));
  std::fclose(probe);

  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    throw HostError("cannot read audio file '" + path + "': " + sf_strerror(nullptr));
  }
  sampleRate_ = info.samplerate;
  channels_ = info.channels;
  frames_ = info.frames;
}

AudioReader::~AudioReader() {
  if (file_ != nullptr) sf_close(file_);
}

int64_t AudioReader::Read(float* interleaved, int64_t frames) {
  return sf_readf_float(file_, interleaved, frames);
}

AudioWriter::AudioWriter(const std::string& path, int sampleRate, int channels, int bits) : path_(path) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (bits == 16   ? SF_FORMAT_PCM_16
                                 : bits == 24 ? SF_FORMAT_PCM_24
                                              : SF_FORMAT_FLOAT);
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) throw HostError("cannot write audio file '" + path + "': " + sf_strerror(nullptr));
  // Integer output saturates at full scale instead of wrapping round.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter() {
  if (file_ != nullptr) sf_close(file_);
}

void AudioWriter::Write(const float* interleaved, int64_t frames) {
  if (sf_writef_float(file_, interleaved, frames) != frames) {
    throw HostError("cannot write audio file '" + path_ + "': " + sf_strerror(file_));
  }
}

void AudioWriter::Close() {
  SNDFILE* file = file_;
  file_ = nullptr;
  if (sf_close(file) != 0) throw HostError("cannot write audio file '" + path_ + "': closing failed");
}

}  // namespace vsthost
