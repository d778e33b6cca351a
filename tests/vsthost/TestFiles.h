// Helpers shared by the host tests: temporary files, audio files and running the vsthost executable.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vsthost_test {

/// A fresh path in the test's temporary folder. The name carries a token of this run, so that the same test
/// running in two build trees at once (release and sanitizer, or two checkouts) never shares a file.
inline std::string TempPath(const std::string& name) {
  static const std::string runToken =
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : test) {
    if (c == '/') c = '_';
  }
  const std::string path = ::testing::TempDir() + "vsthost_" + runToken + "_" + test + "_" + name;
  std::remove(path.c_str());
  return path;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string text = ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Interleaved float audio.
struct Audio {
  int sampleRate = 0;
  int channels = 0;
  int format = 0;
  std::vector<float> samples;
  size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

inline void WriteWav(const std::string& path, const Audio& audio,
                     int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path;
  sf_writef_float(file, audio.samples.data(), static_cast<sf_count_t>(audio.Frames()));
  sf_close(file);
}

inline Audio ReadWav(const std::string& path) {
  Audio audio;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return audio;
  audio.sampleRate = info.samplerate;
  audio.channels = info.channels;
  audio.format = info.format;
  audio.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

/// A test signal: a different ramp-and-sine mix on each channel, within +-0.9.
inline Audio TestSignal(int channels, int frames, int sampleRate) {
  Audio audio{sampleRate, channels, 0, {}};
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const float ramp = static_cast<float>(i % 200) / 250.0f - 0.4f;
      audio.samples.push_back(ramp + 0.5f * static_cast<float>(std::sin(0.01 * i * (c + 1))));
    }
  }
  return audio;
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

/// Sets (or, with an empty value, clears) an environment variable of this process and its children.
inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
#endif
}

/// Runs the vsthost executable with the given arguments and collects its exit status and output.
inline RunResult RunHost(const std::vector<std::string>& args) {
  const std::string outPath = TempPath("stdout.txt"), errPath = TempPath("stderr.txt");
#ifdef _WIN32
  auto quote = [](const std::string& arg) { return "\"" + arg + "\""; };
  const char* noInput = "NUL";
#else
  auto quote = [](const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  };
  const char* noInput = "/dev/null";
#endif
  std::string command = quote(VSTHOST_EXE);
  for (const std::string& arg : args) command += " " + quote(arg);
  command += " >" + quote(outPath) + " 2>" + quote(errPath) + " <" + noInput;
  RunResult result;
#ifdef _WIN32
  // cmd.exe strips the outermost quotes of the whole line: add a pair for it to take.
  result.status = std::system(("\"" + command + "\"").c_str());
#else
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  // Windows writes text output with CRLF line ends.
  auto lines = [](std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  };
  result.out = lines(ReadText(outPath));
  result.err = lines(ReadText(errPath));
  return result;
}

}  // namespace vsthost_test
