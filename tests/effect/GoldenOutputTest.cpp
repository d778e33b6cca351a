// Any change of sound shows here: a fixed input rendered through several factory programs is compared with
// the stored output in golden/. Regenerate on purpose only: QM_REGENERATE_GOLDEN=1 ./quillmarrow2_tests
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/Quillmarrow2.h"

namespace {

constexpr int kFrames = 32768;
constexpr int kBlock = 512;
constexpr int kDecimation = 16;  // every 16th frame is stored

// A noise burst with a decaying envelope on the left, a tone on the right, then silence for the tail.
void FixedInput(std::vector<double>& left, std::vector<double>& right) {
  left.assign(kFrames, 0.0);
  right.assign(kFrames, 0.0);
  std::uint32_t seed = 12345;
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / (1 << 24) * 2.0 - 1.0;
    left[i] = noise * std::exp(-i / 800.0);
    right[i] = 0.4 * std::sin(i * 0.031);
  }
}

std::vector<float> Render(int program) {
  auto plugin = std::make_unique<Quillmarrow2>(nullptr);
  AEffect* effect = plugin->GetAEffect();
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
  effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
  std::vector<double> inLeft, inRight, outLeft(kFrames), outRight(kFrames);
  FixedInput(inLeft, inRight);
  for (int start = 0; start < kFrames; start += kBlock) {
    double* inputs[2] = {inLeft.data() + start, inRight.data() + start};
    double* outputs[2] = {outLeft.data() + start, outRight.data() + start};
    effect->processDoubleReplacing(effect, inputs, outputs, kBlock);
  }
  std::vector<float> stored;
  for (int i = 0; i < kFrames; i += kDecimation) {
    stored.push_back(static_cast<float>(outLeft[i]));
    stored.push_back(static_cast<float>(outRight[i]));
  }
  return stored;
}

std::string GoldenPath(int program) {
  return std::string(QM_GOLDEN_DIR) + "/program" + std::to_string(program) + ".f32";
}

// Little-endian float32, interleaved left/right.
bool ReadGolden(const std::string& path, std::vector<float>& values) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  values.resize(bytes.size() / 4);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::uint32_t bits = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                               static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
    std::memcpy(&values[i], &bits, 4);
  }
  return true;
}

void WriteGolden(const std::string& path, const std::vector<float>& values) {
  std::ofstream file(path, std::ios::binary);
  for (float v : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16),
                                    static_cast<unsigned char>(bits >> 24)};
    file.write(reinterpret_cast<const char*>(bytes), 4);
  }
}

class GoldenOutput : public ::testing::TestWithParam<int> {};

TEST_P(GoldenOutput, MatchesStoredRendering) {
  const int program = GetParam();
  const std::vector<float> rendered = Render(program);
  const char* regenerate = std::getenv("QM_REGENERATE_GOLDEN");
  if (regenerate && std::strcmp(regenerate, "1") == 0) {
    WriteGolden(GoldenPath(program), rendered);
    GTEST_SKIP() << "regenerated " << GoldenPath(program);
  }
  std::vector<float> golden;
  ASSERT_TRUE(ReadGolden(GoldenPath(program), golden)) << GoldenPath(program);
  ASSERT_EQ(golden.size(), rendered.size());
  // Every target computes the same single-precision arithmetic; the tolerance only absorbs last-bit
  // differences of the C library's exp/tan/pow in the coefficients.
  double worst = 0.0;
  double energy = 0.0;
  for (size_t i = 0; i < golden.size(); ++i) {
    worst = std::max(worst, std::fabs(double(golden[i]) - rendered[i]));
    energy += double(golden[i]) * golden[i];
  }
  EXPECT_LT(worst, 1e-6) << "program " << program;
  EXPECT_GT(energy, 0.0);
}

// Default, a single-comb program, a dense eight-comb reverb, long delays with pre-delay, and the program
// with sleep off.
INSTANTIATE_TEST_SUITE_P(FactoryPrograms, GoldenOutput, ::testing::Values(0, 3, 11, 13, 19));

}  // namespace
