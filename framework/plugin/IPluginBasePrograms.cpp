// Programs and state: parameter serialisation, the host chunk header, factory presets and program switching.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/plugin/FixedText.h"
#include "framework/plugin/FrameworkAssert.h"
#include "framework/plugin/IPluginBase.h"
#include "framework/plugin/Trace.h"

namespace {
constexpr const char* kSource = "framework/IPluginBase";
// Marks a preset table entry that was not given; such parameters keep their current value.
constexpr double kUnsetPresetValue = 9.999e-8;
}  // namespace

// Appends each parameter's current value as a double, in parameter order, under the instance lock;
// UnserializeParams reads this layout back. It always returns true.
bool IPluginBase::SerializeParams(IStateChunk* chunk) {
  IPluginLockGuard guard(mLock);
  for (const auto& param : mParams) chunk->Put(param->Value());
  return true;
}

int IPluginBase::UnserializeParams(const IStateChunk* chunk, int pos) {
  IPluginLockGuard guard(mLock);
  // A state that ends early is refused whole: applying the values before its end would change the sound
  // of a load that the caller then reports as failed.
  const int64_t needed = static_cast<int64_t>(sizeof(double)) * NParams();
  // The byte count is computed in 64 bits so it cannot overflow. With 10 parameters, 80 bytes are
  // needed: a 79-byte chunk read from pos 0 returns -1, and no parameter is touched.
  if (pos < 0 || pos + needed > chunk->Size()) return -1;
  for (int j = 0; j < NParams(); ++j) {
    IParameter* param = mParams[j].get();
    QM_TRACE("IPluginBase::UnserializeParams", "%d %s", j, param->GetName());
    double v = 0.0;
    // This read cannot fail because the size was checked above, and SetClamped keeps the value
    // inside the parameter's range.
    pos = chunk->Get(&v, pos);
    param->SetClamped(v);
  }
  // A single notification after all values are set, so the effect only ever sees a complete state.
  NotifyAllParamsChanged();
  // The position after the last value lets the caller read whatever follows.
  return pos;
}

void IPluginBase::WriteChunkHeader(IStateChunk* chunk) {
  chunk->Clear();
  chunk->Put(ChunkMagic);
  chunk->Put(ChunkVersion);
}

// Returns the version, or 0 when pos is negative or the magic is missing; in that case pos is left
// unchanged, so the caller can read a headerless state from the same place. When the magic is
// present but the version bytes are missing, pos becomes -1.
int IPluginBase::ReadChunkHeader(const IStateChunk* chunk, int* pos) {
  int32_t magic = 0;
  if (*pos < 0 || chunk->Get(&magic, *pos) < 0 || magic != ChunkMagic) return 0;
  int32_t version = 0;
  // The version follows the four-byte magic.
  int next = chunk->Get(&version, *pos + 4);
  if (next < 0) {
    *pos = -1;
    return 0;
  }
  *pos = next;
  return version;
}

// Returns the first slot that has never been filled, or null when every slot is in use.
IProgramSlot* IPluginBase::FindFreePresetSlot() {
  for (auto& slot : mPresets) {
    if (!slot->initialised) return slot.get();
  }
  return nullptr;
}

void IPluginBase::MakePresetFromNamedParams(const char* name, int count, const IPresetValue* values) {
  IProgramSlot* slot = FindFreePresetSlot();
  if (!slot) return;
  slot->initialised = true;
  CopyFixedText(slot->name, name);

  const int n = NParams();
  // Every entry starts as the marker, so parameters the list leaves out can be recognised below.
  std::vector<double> preset(static_cast<size_t>(n), kUnsetPresetValue);
  for (int i = 0; i < count; ++i) {
    int paramIdx = values[i].paramIdx;
    QM_CHECK(paramIdx >= 0 && paramIdx < n, "paramIdx >= 0 && paramIdx < n", kSource);
    IParameter::Kind kind = mParams[paramIdx]->GetKind();
    bool integral =
        kind == IParameter::KindBool || kind == IParameter::KindInt || kind == IParameter::KindEnum;
    // Bool, int and enum values are truncated toward zero, so 2.7 becomes 2 and -1.5 becomes -1.
    preset[paramIdx] = integral ? std::trunc(values[i].value) : values[i].value;
  }
  for (int i = 0; i < n; ++i) {
    if (preset[i] == kUnsetPresetValue) preset[i] = mParams[i]->Value();
    // The values are written in the same layout as SerializeParams, so LoadPreset can read them
    // back.
    slot->state.Put(preset[i]);
  }
}

// Each of up to n free slots gets the current sound; the loop stops early once no slot is free.
void IPluginBase::FillDefaultPresets(const char* name, int n) {
  for (int i = 0; i < n; ++i) {
    IProgramSlot* slot = FindFreePresetSlot();
    if (!slot) return;
    slot->initialised = true;
    CopyFixedText(slot->name, name ? name : DefaultPresetName);
    SerializeParams(&slot->state);
  }
}

void IPluginBase::EnsureOnePreset() {
  if (!mPresets.empty()) return;
  auto slot = std::make_unique<IProgramSlot>();
  std::snprintf(slot->name, sizeof slot->name, "- %d -", 1);
  mPresets.push_back(std::move(slot));
  // The slot pushed above is still uninitialised, so FillDefaultPresets takes it and replaces the
  // name "- 1 -" with DefaultPresetName.
  FillDefaultPresets(nullptr, 1);
}

bool IPluginBase::LoadPreset(int idx) {
  if (idx < 0 || idx >= NPresets()) return false;
  IProgramSlot* slot = mPresets[idx].get();
  bool success;
  if (slot->initialised) {
    // A stored state counts as loaded only when the read returns a positive position.
    success = UnserializeParams(&slot->state, 0) > 0;
  } else {
    // A program never used before starts as a copy of the current sound.
    slot->initialised = true;
    MakeUserPresetName(slot->name, sizeof slot->name);
    success = SerializeParams(&slot->state);
  }
  if (success) {
    // The current index and the editor change only when the load succeeded.
    mCurrentPresetIdx = idx;
    PushParamsToEditor();
  }
  return success;
}

// Overwrites the current program with the current values. A null or empty name keeps the old name,
// and an index outside the programs does nothing.
void IPluginBase::StoreCurrentPreset(const char* newName) {
  if (mCurrentPresetIdx < 0 || mCurrentPresetIdx >= NPresets()) return;
  IProgramSlot* slot = mPresets[mCurrentPresetIdx].get();
  slot->state.Clear();
  SerializeParams(&slot->state);
  if (newName && *newName) CopyFixedText(slot->name, newName);
}

void IPluginBase::MakeUserPresetName(char* out, int outSize) const {
  int n = 0;
  for (const auto& slot : mPresets) {
    // Counts every slot whose name contains the text anywhere; with two such names the new one is
    // "user preset 3".
    if (std::strstr(slot->name, "user preset")) ++n;
  }
  std::snprintf(out, static_cast<size_t>(outSize), "%s %d", "user preset", n + 1);
}

const char* IPluginBase::GetPresetName(int idx) const {
  // An index outside the programs gives an empty name rather than failing.
  return (idx >= 0 && idx < NPresets()) ? mPresets[idx]->name : "";
}

bool IPluginBase::IsPresetInitialised(int idx) const {
  return idx >= 0 && idx < NPresets() && mPresets[idx]->initialised;
}

void IPluginBase::DumpPresetSource(const char* path, const char* const* paramIdentifiers) {
  // The file is opened for appending, so each call adds text after what earlier calls wrote.
  std::FILE* file = path ? std::fopen(path, "a+") : nullptr;
  if (!file) return;
  const int n = NParams();
  std::fprintf(file, "  MakePresetFromNamedParams(\"");
  std::fprintf(file, "%s\", %d", GetPresetName(mCurrentPresetIdx), n - 1);
  for (int i = 0; i < n - 1; ++i) {
    const IParameter* param = mParams[i].get();
    char valueText[64];
    // Bools are written as true or false with a threshold of 0.5, ints and enums truncated toward
    // zero, and all other kinds with two decimals.
    switch (param->GetKind()) {
      case IParameter::KindBool:
        std::snprintf(valueText, sizeof valueText, "%s", param->Value() >= 0.5 ? "true" : "false");
        break;
      case IParameter::KindInt:
      case IParameter::KindEnum:
        std::snprintf(valueText, sizeof valueText, "%d", static_cast<int>(param->Value()));
        break;
      default:
        std::snprintf(valueText, sizeof valueText, "%.2f", param->Value());
        break;
    }
    std::fprintf(file, ",\n    %s, %s", paramIdentifiers[i], valueText);
  }
  std::fprintf(file, ");\n");
  std::fclose(file);
}
