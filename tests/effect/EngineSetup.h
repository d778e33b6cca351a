#pragma once

#include "effect/dsp/ReverbEngine.h"

// Brings an engine into the state the effect gives it at `rate` with every parameter at its default:
// Initialise, size type 8, then one setter per parameter in parameter order.
inline void SetUpDefaultEngine(ReverbEngine& engine, float rate = 44100.0f) {
  engine.Initialise(rate, 4.0f);
  engine.SetSizeType(8);
  const float combs[8] = {0.186f, 0.198f, 0.212833f, 0.226f, 0.237f, 0.2485f, 0.2595f, 0.2695f};
  for (int i = 0; i < 8; ++i) engine.SetCombPosition(combs[i], i);
  const float allpasses[4] = {0.1853334f, 0.147f, 0.1136666f, 0.075f};
  for (int k = 0; k < 4; ++k) engine.SetAllpassPosition(allpasses[k], k);
  engine.SetCombScale(0.1f);
  engine.SetCombMin(0.05f);
  engine.SetRoomTime(0.8f);
  engine.SetDamp(0.5f);
  engine.SetWidth(0.6f);
  engine.SetMix(0.6f);
  engine.SetLevel(static_cast<float>(0.8 * 1.5));
  engine.SetPreDelay(0.0f);
  engine.SetSizeType(11);
  engine.MuteAll();
  engine.SetNumCombs(8);
  engine.SetNumAllpasses(4);
  engine.MuteAllpasses();
  engine.SetEnabled(true);
  engine.SetGateMode(false);
  engine.SetBassCut(true);
}
