/*
 * Implements the plug-in base. Construction parses the channel string into layouts and gives each
 * channel a slot pointing into mInData or mOutData. SetBlockSize later sizes a scratch buffer per
 * channel, which the slot points at while the channel is unconnected. The default hooks only take
 * and release the instance lock. An editor change is stored, reported to the host, then passed to
 * OnParameterChange, all under that lock. SetHost records the host's identity, and GetHostId and
 * GetHostVersion read it back.
 */
#include "framework/plugin/IPluginBase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "framework/plugin/FixedText.h"
#include "framework/plugin/FrameworkAssert.h"
#include "framework/plugin/Trace.h"

namespace {
// Source name that QM_CHECK reports when the channel string is malformed.
constexpr const char* kSource = "framework/IPluginBase";

// "%Y%m%d %H:%M " followed by the upper-case letters of the local time-zone name.
void LocalTimeStamp(char* out, size_t outSize) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // n is the count strftime wrote, or 0 when out was too small; the zone letters are appended from
  // there.
  size_t n = std::strftime(out, outSize, "%Y%m%d %H:%M ", &local);
  char zone[64] = "";
  std::strftime(zone, sizeof zone, "%Z", &local);
  // n + 1 < outSize keeps room for the terminator; a zone named "Central European Time" adds
  // "CET".
  for (const char* z = zone; *z && n + 1 < outSize; ++z) {
    if (std::isupper(static_cast<unsigned char>(*z))) out[n++] = *z;
  }
  out[n] = '\0';
}
}  // namespace

IPluginBase::IPluginBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                         const char* productName, const char* vendorName, int versionWord, int uniqueId,
                         int vendorId, int latency, bool /*doesMidi: kept by the binding*/, bool doesChunks,
                         bool isInstrument)
    : mUniqueId(uniqueId),
      mVendorId(vendorId),
      mVersion(versionWord),
      mDoesChunks(doesChunks),
      mIsInstrument(isInstrument),
      mLatency(latency) {
  char timeStamp[96];
  LocalTimeStamp(timeStamp, sizeof timeStamp);
  QM_TRACE("IPluginBase::IPluginBase", "%s:%s", effectName, timeStamp);

  // Parameters stay KindNone with range 0..1 until the effect's constructor defines them.
  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParameter>());
  for (int i = 0; i < nPresets; ++i) {
    auto slot = std::make_unique<IProgramSlot>();
    // Placeholder names "- 1 -", "- 2 -", ... until presets are made.
    std::snprintf(slot->name, sizeof slot->name, "- %d -", i + 1);
    mPresets.push_back(std::move(slot));
  }

  CopyFixedText(mEffectName, effectName);
  CopyFixedText(mProductName, productName);
  CopyFixedText(mVendorName, vendorName);

  int maxIn = 0, maxOut = 0;
  // Each pass parses one "in-out" pair, then moves to the character after the next blank; no blank
  // ends the loop. Example: "1-1 2-2" gives layouts (1,1) and (2,2) with maxIn 2 and maxOut 2. A
  // null string gives no layouts and no channels.
  for (const char* token = channelIOStr; token;) {
    int nIn = 0, nOut = 0;
    // A token that does not read as two integers stops the program.
    QM_CHECK(std::sscanf(token, "%d-%d", &nIn, &nOut) == 2,
             "sscanf(channelIOStr, \"%d-%d\", &nIn, &nOut) == 2", kSource);
    mChannelLayouts.push_back({nIn, nOut});
    if (nIn > maxIn) maxIn = nIn;
    if (nOut > maxOut) maxOut = nOut;
    token = std::strchr(token, ' ');
    if (token) ++token;
  }

  // Channels are sized for the widest layout. The slots hold addresses inside mInData and
  // mOutData, so resizing these vectors would invalidate every slot.
  mInData.assign(static_cast<size_t>(maxIn), nullptr);
  mOutData.assign(static_cast<size_t>(maxOut), nullptr);
  mInChannels.resize(static_cast<size_t>(maxIn));
  mOutChannels.resize(static_cast<size_t>(maxOut));
  for (int i = 0; i < maxIn; ++i) mInChannels[i].slot = &mInData[i];
  for (int i = 0; i < maxOut; ++i) mOutChannels[i].slot = &mOutData[i];
}

// The editor is released before the parameters, presets and channels; the lock, a member, outlives
// them all.
IPluginBase::~IPluginBase() {
  mGraphics.reset();
  mParams.clear();
  mPresets.clear();
  mInChannels.clear();
  mOutChannels.clear();
  mChannelLayouts.clear();
}

// The default hooks only take and release the instance lock.
void IPluginBase::OnReset() {
  IPluginLockGuard guard(mLock);
}

void IPluginBase::OnParameterChange(int /*paramIdx*/) {
  IPluginLockGuard guard(mLock);
}

void IPluginBase::OnActivate(bool /*active*/) {
  IPluginLockGuard guard(mLock);
}

void IPluginBase::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  int nIn = NInChannels(), nOut = NOutChannels();
  // Output j copies input j, and outputs past the input count are zeroed: with 1 in and 2 out,
  // output 1 is silent.
  for (int j = 0; j < nOut; ++j) {
    if (j < nIn) {
      std::memcpy(outputs[j], inputs[j], sizeof(double) * static_cast<size_t>(nFrames));
    } else {
      std::memset(outputs[j], 0, sizeof(double) * static_cast<size_t>(nFrames));
    }
  }
}

void IPluginBase::OnMidiEvent(IMidiEvent* event) {
  SendMidiEvent(event);
}

bool IPluginBase::GetMidiNoteName(int /*noteNumber*/, char* text) {
  if (text) *text = '\0';
  return false;
}

void IPluginBase::AttachEditor(IEditorView* editor) {
  if (!editor) return;
  IPluginLockGuard guard(mLock);
  // The editor receives normalised values before it creates its surfaces.
  for (int i = 0; i < NParams(); ++i) editor->ShowParameterValue(i, mParams[i]->GetNormalized(), true);
  editor->PrepareDrawing();
  // Attaching the editor already held must not reset it, because that would delete the editor just
  // used.
  if (mGraphics.get() != editor) mGraphics.reset(editor);
}

void IPluginBase::SetBlockSize(int n) {
  // A zero or negative block size would leave no room to process in; hosts that send one keep the old size.
  if (n < 1) return;
  n = std::min(n, kMaxBlockSize);
  // An unchanged size leaves the buffers and their contents alone.
  if (n == mBlockSize) return;
  // Allocate everything first so a failed allocation leaves every buffer as it was.
  std::vector<std::vector<double>> inBuffers(mInChannels.size()), outBuffers(mOutChannels.size());
  for (auto& buffer : inBuffers) buffer.assign(static_cast<size_t>(n), 0.0);
  for (auto& buffer : outBuffers) buffer.assign(static_cast<size_t>(n), 0.0);
  for (size_t i = 0; i < mInChannels.size(); ++i) {
    // swap moves the old buffer into the local vector, which frees it on return. Unconnected slots
    // are therefore repointed at the new scratch, while connected slots keep the host's pointer.
    mInChannels[i].scratch.swap(inBuffers[i]);
    if (!mInChannels[i].connected) *mInChannels[i].slot = mInChannels[i].scratch.data();
  }
  for (size_t i = 0; i < mOutChannels.size(); ++i) {
    mOutChannels[i].scratch.swap(outBuffers[i]);
    if (!mOutChannels[i].connected) *mOutChannels[i].slot = mOutChannels[i].scratch.data();
  }
  mBlockSize = n;
}

IParameter* IPluginBase::GetParam(int idx) const {
  return (idx >= 0 && idx < NParams()) ? mParams[idx].get() : nullptr;
}

void IPluginBase::SetParameterFromGUI(int paramIdx, double normalizedValue) {
  QM_TRACE("IPluginBase::SetParameterFromGUI", "%d:%f", paramIdx, normalizedValue);
  IPluginLockGuard guard(mLock);
  IParameter* param = GetParam(paramIdx);
  if (!param) return;
  param->SetFromNormalized(normalizedValue);
  // The host gets the normalised value as received, not the stepped value just stored.
  ReportParameterToHost(paramIdx, normalizedValue);
  OnParameterChange(paramIdx);
}

void IPluginBase::NotifyAllParamsChanged() {
  // No lock is taken here; the default hook takes it on each call.
  for (int i = 0; i < NParams(); ++i) OnParameterChange(i);
}

void IPluginBase::PushParamsToEditor() {
  if (!mGraphics) return;
  // These are plain values, unlike AttachEditor's normalised ones; ShowParameterValue normalises
  // them itself.
  for (int i = 0; i < NParams(); ++i) mGraphics->ShowParameterValue(i, mParams[i]->Value(), false);
}

bool IPluginBase::LegalIO(int nIn, int nOut) const {
  bool legal = false;
  for (const IChannelLayout& layout : mChannelLayouts) {
    // A negative count matches anything: LegalIO(-1, 2) asks whether any layout has two outputs.
    if ((nIn < 0 || nIn == layout.nIn) && (nOut < 0 || nOut == layout.nOut)) {
      legal = true;
      break;
    }
  }
  QM_TRACE("IPluginBase::LegalIO", "%d:%d:%s", nIn, nOut, legal ? "legal" : "illegal");
  return legal;
}

namespace {
template <typename Channel>
void ConnectChannels(std::vector<Channel>& channels, int start, int count, bool connected) {
  // 64-bit sums keep start + count from overflowing int. A negative start is raised to 0 and the
  // end is clipped: with 2 channels, start 1 and count 5 touch only channel 1.
  int64_t n = static_cast<int64_t>(channels.size());
  int64_t end = std::min<int64_t>(static_cast<int64_t>(start) + count, n);
  for (int64_t i = start < 0 ? 0 : start; i < end; ++i) {
    channels[i].connected = connected;
    // A disconnected channel's slot goes back to its own scratch, so it no longer holds the host's
    // pointer.
    if (!connected) *channels[i].slot = channels[i].scratch.data();
  }
}
}  // namespace

void IPluginBase::ConnectInputs(int start, int count, bool connected) {
  ConnectChannels(mInChannels, start, count, connected);
}

void IPluginBase::ConnectOutputs(int start, int count, bool connected) {
  ConnectChannels(mOutChannels, start, count, connected);
}

bool IPluginBase::IsInChannelConnected(int idx) const {
  return idx >= 0 && idx < NInChannels() && mInChannels[idx].connected;
}

bool IPluginBase::IsOutChannelConnected(int idx) const {
  return idx >= 0 && idx < NOutChannels() && mOutChannels[idx].connected;
}

int IPluginBase::GetHostVersion(bool decimal) {
  // Called only so that a binding which has not asked the host yet does so before mHostVersion is
  // read.
  GetHostId();
  return decimal ? VersionDecimal(mHostVersion) : mHostVersion;
}

void IPluginBase::SetHost(const char* productText, int versionWord) {
  mHostCode = MatchHostName(productText);
  mHostVersion = versionWord;
  char versionText[32];
  VersionText(versionWord, versionText, sizeof versionText);
  // Traces "host_known" or "host_unknown", then the product text and "vM.mm".
  QM_TRACE("IPluginBase::SetHost", "host_%sknown:%s:%s", mHostCode == kHostUnknown ? "un" : "",
           productText ? productText : "", versionText);
}
