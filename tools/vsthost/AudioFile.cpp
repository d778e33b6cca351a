/*
 * Reads and writes vsthost's audio files through libsndfile, reporting file failures as HostError
 * and bad options as UsageError. AudioReader opens its file in the constructor, keeps it open
 * until destruction and exposes rate, channels and frames; Read pulls interleaved float frames.
 * ChooseOutputFormat picks container and bit width from --format or the OUT extension, plus
 * --bits, using kTypes, and OutputFormat turns that into a libsndfile format code and a text for
 * messages. AudioWriter checks that this libsndfile can write the format before opening; Write and
 * Close throw on failure, while the destructor closes silently.
 */
#include "tools/vsthost/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/vsthost/HostError.h"

namespace vsthost {

AudioReader::AudioReader(const std::string& path) : mPath(path) {
  std::error_code error;
  // Passing an error_code keeps a failed status check from throwing; such a path falls through to
  // the fopen probe.
  if (std::filesystem::is_directory(path, error)) {
    throw HostError("cannot read audio file '" + path + "': it is a directory");
  }
  // Tell a missing or unreadable file apart from one libsndfile does not understand.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  // errno from fopen supplies the system's reason, such as a missing file or denied access.
  if (probe == nullptr) throw HostError("cannot read audio file '" + path + "': " + std::strerror(errno));
  std::fclose(probe);

  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (mFile == nullptr) {
    // With a null handle, sf_strerror reports the error of the failed open.
    throw HostError("cannot read audio file '" + path + "': " + sf_strerror(nullptr));
  }
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  mFrames = info.frames;
}

AudioReader::~AudioReader() {
  if (mFile != nullptr) sf_close(mFile);
}

int64_t AudioReader::Read(float* interleaved, int64_t frames) {
  // Returns the frames actually read, fewer than asked at the end of the file.
  return sf_readf_float(mFile, interleaved, frames);
}

namespace {

struct TypeInfo {
  OutputFormat::Type type;
  const char* name;        // for --format
  const char* title;       // for messages
  int container;           // SF_FORMAT_*
  // A defaultBits of 32 also marks the types that accept 32-bit float.
  int defaultBits;         // 0: no choice
  const char* bitsChoice;  // the widths it takes, for the error message
};

const TypeInfo kTypes[] = {
    {OutputFormat::Type::Wav, "wav", "WAV", SF_FORMAT_WAV, 32, "16, 24 or 32"},
    {OutputFormat::Type::Aiff, "aiff", "AIFF", SF_FORMAT_AIFF, 32, "16, 24 or 32"},
    {OutputFormat::Type::Flac, "flac", "FLAC", SF_FORMAT_FLAC, 24, "16 or 24"},
    {OutputFormat::Type::Ogg, "ogg", "Ogg Vorbis", SF_FORMAT_OGG, 0, ""},
};

const TypeInfo& Info(OutputFormat::Type type) {
  for (const TypeInfo& info : kTypes) {
    if (info.type == type) return info;
  }
  // An unknown type falls back to the WAV entry.
  return kTypes[0];
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const TypeInfo* FromName(const std::string& name) {
  const std::string lower = Lower(name);
  for (const TypeInfo& info : kTypes) {
    if (lower == info.name) return &info;
  }
  // Aliases are matched case-insensitively too, so ".AIF" names AIFF.
  if (lower == "aif") return &Info(OutputFormat::Type::Aiff);
  if (lower == "oga") return &Info(OutputFormat::Type::Ogg);
  return nullptr;
}

// Whether this libsndfile writes the format: its list of file types lacks the codecs it was built without
// (FLAC and Ogg need external libraries), which sf_format_check alone does not tell.
bool CanWrite(const SF_INFO& info) {
  // Walks the major formats this libsndfile lists; once the container is among them,
  // sf_format_check judges the full subtype, channel and rate combination, and an unlisted
  // container gives false.
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO major{};
    major.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major) == 0 &&
        major.format == (info.format & SF_FORMAT_TYPEMASK)) {
      return sf_format_check(&info) != 0;
    }
  }
  return false;
}

}  // namespace

int OutputFormat::SndfileFormat() const {
  const int container = Info(type).container;
  // Ogg is always Vorbis; bits plays no part.
  if (type == Type::Ogg) return container | SF_FORMAT_VORBIS;
  // 16 and 24 map to PCM; any other width, in practice 32, maps to float, so FLAC's default 24
  // becomes PCM_24.
  return container | (bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
}

std::string OutputFormat::Describe() const {
  const std::string title = Info(type).title;
  if (type == Type::Ogg) return title;
  // For example FLAC at 16 bits reads "FLAC, 16-bit PCM", WAV at 32 "WAV, 32-bit float".
  return title + ", " + (bits == 32 ? "32-bit float" : std::to_string(bits) + "-bit PCM");
}

OutputFormat ChooseOutputFormat(const std::string& path, const std::optional<std::string>& formatName,
                                const std::optional<std::string>& bits) {
  const TypeInfo* info = nullptr;
  if (formatName) {
    info = FromName(*formatName);
    if (info == nullptr) {
      throw UsageError("--format expects wav, aiff, flac or ogg, got '" + *formatName + "'");
    }
  } else {
    const std::string extension = std::filesystem::path(path).extension().string();
    // extension() keeps the dot, which substr(1) drops: "out.FLAC" gives "FLAC", then FLAC; a path
    // with no extension gets the usage error.
    info = extension.empty() ? nullptr : FromName(extension.substr(1));
    if (info == nullptr) {
      throw UsageError("cannot tell the format of OUT '" + path + "' from its extension: use .wav, .aiff, " +
                       ".flac or .ogg, or name the format with --format");
    }
  }
  OutputFormat format;
  format.type = info->type;
  format.bits = info->defaultBits;
  // Ogg refuses any --bits, and "32" passes only for WAV and AIFF. Exact string matching rejects
  // "024", so stoi only ever sees 16, 24 or 32.
  if (bits) {
    if (info->defaultBits == 0) throw UsageError(std::string("--bits does not apply to ") + info->title);
    const bool wide = *bits == "32" && info->defaultBits == 32;
    if (*bits != "16" && *bits != "24" && !wide) {
      throw UsageError(std::string("--bits expects ") + info->bitsChoice + " for " + info->title + ", got '" +
                       *bits + "'");
    }
    format.bits = std::stoi(*bits);
  }
  return format;
}

AudioWriter::AudioWriter(const std::string& path, int sampleRate, int channels, const OutputFormat& format)
    : mPath(path) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format.SndfileFormat();
  // Checked before sf_open, so an unwritable format gives a message naming format, channels and
  // rate, and sf_open is never attempted.
  if (!CanWrite(info)) {
    throw HostError("cannot write audio file '" + path + "': this vsthost cannot write " + format.Describe() +
                    " with " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                    " Hz");
  }
  mFile = sf_open(path.c_str(), SFM_WRITE, &info);
  if (mFile == nullptr) throw HostError("cannot write audio file '" + path + "': " + sf_strerror(nullptr));
  // Integer output saturates at full scale instead of wrapping round.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter() {
  if (mFile != nullptr) sf_close(mFile);
}

void AudioWriter::Write(const float* interleaved, int64_t frames) {
  // A short write counts as failure.
  if (sf_writef_float(mFile, interleaved, frames) != frames) {
    throw HostError("cannot write audio file '" + mPath + "': " + sf_strerror(mFile));
  }
}

void AudioWriter::Close() {
  // mFile is cleared before sf_close, so the destructor does not close the file again, even when
  // this throws.
  SNDFILE* file = mFile;
  mFile = nullptr;
  if (sf_close(file) != 0) throw HostError("cannot write audio file '" + mPath + "': closing failed");
}

}  // namespace vsthost
