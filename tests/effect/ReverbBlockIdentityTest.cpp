// The block path processes stage by stage over a chunk; it must give every sample bit for bit as the
// per-sample path does, across settings that stress its chunking (short lines, wraps, shrinking lengths).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "effect/dsp/ReverbEngine.h"
#include "tests/effect/EngineSetup.h"

namespace {

// One draw of every engine setting. Apply sends the same draw to both engines, so their states can
// differ only through the processing path.
struct Settings {
  int sizeType;
  float combScale, combMin, time, damp, width, mix, preDelay;
  int numCombs, numAllpasses;
  bool bassCut;
  float combs[8];
  float allpasses[4];
};

// Both engines get identical calls in identical order, so any dependence on call order affects
// both alike.
void Apply(ReverbEngine& engine, const Settings& s) {
  for (int i = 0; i < 8; ++i) engine.SetCombPosition(s.combs[i], i);
  for (int k = 0; k < 4; ++k) engine.SetAllpassPosition(s.allpasses[k], k);
  engine.SetCombScale(s.combScale);
  engine.SetCombMin(s.combMin);
  engine.SetRoomTime(s.time);
  engine.SetDamp(s.damp);
  engine.SetWidth(s.width);
  engine.SetMix(s.mix);
  engine.SetPreDelay(s.preDelay);
  engine.SetSizeType(s.sizeType);
  engine.SetNumCombs(s.numCombs);
  engine.SetNumAllpasses(s.numAllpasses);
  engine.SetBassCut(s.bassCut);
}

Settings RandomSettings(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // With chance 0.3 this returns a value below 0.002, otherwise one in [0, 1). The small values
  // push comb and all-pass lengths and the spread toward their shortest, where a chunk holds many
  // wraps of a line.
  auto tiny = [&]() { return unit(rng) < 0.3f ? unit(rng) * 0.002f : unit(rng); };
  Settings s;
  s.sizeType = static_cast<int>(rng() % 20);
  s.combScale = tiny();
  s.combMin = tiny();
  s.time = 0.5f + 0.5f * unit(rng);
  s.damp = unit(rng);
  s.width = tiny();
  s.mix = unit(rng);
  // Half the rounds run without pre-delay; the rest stay at or below 0.2 of the full range.
  s.preDelay = unit(rng) < 0.5f ? 0.0f : tiny() * 0.2f;
  s.numCombs = 1 + static_cast<int>(rng() % 8);
  // Counts cover 1 to 8 combs and 0 to 4 all-passes.
  s.numAllpasses = static_cast<int>(rng() % 5);
  s.bassCut = rng() % 2 == 0;
  for (float& c : s.combs) c = tiny();
  for (float& a : s.allpasses) a = tiny() * 0.5f;
  return s;
}

TEST(ReverbBlockIdentity, BlockPathMatchesPerSamplePathBitForBit) {
  auto blockOwner = std::make_unique<ReverbEngine>();
  auto referenceOwner = std::make_unique<ReverbEngine>();
  ReverbEngine& block = *blockOwner;
  ReverbEngine& reference = *referenceOwner;
  SetUpDefaultEngine(block);
  SetUpDefaultEngine(reference);

  // A fixed seed makes a failing round repeat exactly on the next run.
  std::mt19937 rng(20261212);
  std::uniform_real_distribution<float> audio(-1.0f, 1.0f);
  std::vector<float> left, right, refLeft, refRight;
  long compared = 0;
  for (int round = 0; round < 60; ++round) {
    // Round 0 keeps the default program; later rounds switch settings between blocks, so lines shrink
    // and grow under running positions, as a host's automation does.
    if (round > 0) {
      const Settings s = RandomSettings(rng);
      Apply(block, s);
      Apply(reference, s);
      // Rounds 7, 14, …, 56 also clear the lines of both engines between blocks.
      if (round % 7 == 0) {
        block.MuteAll();
        reference.MuteAll();
      }
    }
    // A block holds 1 to 3000 frames. In about a third of the blocks the input goes silent after
    // the first quarter: with 400 frames, samples 101 onward are zero.
    const int frames = 1 + static_cast<int>(rng() % 3000);
    const bool quietTail = rng() % 3 == 0;
    left.resize(frames);
    right.resize(frames);
    for (int i = 0; i < frames; ++i) {
      const bool silent = quietTail && i > frames / 4;
      left[i] = silent ? 0.0f : audio(rng);
      // The right input stays 1000 times quieter than the left.
      right[i] = silent ? 0.0f : audio(rng) * 1e-3f;
    }
    refLeft = left;
    refRight = right;
    for (int i = 0; i < frames; ++i) reference.ProcessSample(refLeft[i], refRight[i]);
    for (int start = 0; start < frames;) {
      // Chunks hold 1 to 700 frames, cut short at the block's end, so chunk edges fall at
      // arbitrary points relative to the line wraps.
      const int count = std::min(frames - start, 1 + static_cast<int>(rng() % 700));
      block.ProcessBlock(left.data() + start, right.data() + start, count);
      start += count;
    }
    // memcmp compares bit patterns, so it also tells -0.0 from 0.0, which == would not.
    ASSERT_EQ(0, std::memcmp(left.data(), refLeft.data(), sizeof(float) * frames)) << "round " << round;
    ASSERT_EQ(0, std::memcmp(right.data(), refRight.data(), sizeof(float) * frames)) << "round " << round;
    compared += frames;
  }
  EXPECT_GT(compared, 10000);
}

TEST(ReverbBlockIdentity, LongDenormalTailsFlushIdentically) {
  // A long decay into the denormal range exercises every flush on both paths.
  auto blockOwner = std::make_unique<ReverbEngine>();
  auto referenceOwner = std::make_unique<ReverbEngine>();
  SetUpDefaultEngine(*blockOwner);
  SetUpDefaultEngine(*referenceOwner);
  std::vector<float> left(44100 * 6, 0.0f), right(44100 * 6, 0.0f);
  // Six seconds of silence follow, long enough for the tail to decay far down.
  left[0] = 1e-30f;
  right[0] = 1.0f;
  std::vector<float> refLeft = left, refRight = right;
  for (size_t i = 0; i < left.size(); ++i) referenceOwner->ProcessSample(refLeft[i], refRight[i]);
  // 264600 frames in blocks of 512 leave a last block of 408.
  for (size_t start = 0; start < left.size(); start += 512) {
    const int count = static_cast<int>(std::min<size_t>(512, left.size() - start));
    blockOwner->ProcessBlock(left.data() + start, right.data() + start, count);
  }
  EXPECT_EQ(0, std::memcmp(left.data(), refLeft.data(), sizeof(float) * left.size()));
  EXPECT_EQ(0, std::memcmp(right.data(), refRight.data(), sizeof(float) * right.size()));
}

}  // namespace
