// The built plug-in as the fuzzers see it: its library opened once by path, instances made through its
// exported entry point and driven only through the VST 2 descriptor, as a host drives them.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/vst2/VstAbi.h"
#include "fuzz/FuzzInput.h"

namespace fuzz {

/// Opens the plug-in library (QM_FUZZ_PLUGIN_PATH) once per process; LLVMFuzzerInitialize (defined with
/// these functions) calls it before fuzzing starts, so that the library's coverage counters are registered.
/// Ends the process with a message when it cannot.
void LoadPluginLibrary();

/// A new instance through VSTPluginMain, started as hosts do (open, 44.1 kHz, block size 512, resume).
/// The host callback answers time, product and version queries and records nothing.
AEffect* CreateInstance();
/// Suspends and closes the instance (effMainsChanged 0, effClose).
void CloseInstance(AEffect* effect);

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.0f);

enum class ProcessEntry { Replacing, Accumulating, Double };

/// Runs frames of the given finite input (cycled when shorter) through one processing entry, in host
/// buffers of exactly frames samples, and traps unless every output sample is finite.
void ProcessChecked(AEffect* effect, ProcessEntry entry, int frames, const std::vector<float>& input);

/// The instance's chunk (effGetChunk), copied; empty when it gives none.
std::vector<uint8_t> GetChunk(AEffect* effect, bool bank);
/// effSetChunk with a copy of the bytes in memory of exactly their size; the plug-in's answer.
VstIntPtr SetChunk(AEffect* effect, bool bank, const std::vector<uint8_t>& bytes);

}  // namespace fuzz
