/*
 * Runs an effect's editor as an LV2 UI. Instantiate creates a private effect whose host callback
 * is HostCallback, opens its editor in the host's parent window and hands the host that window.
 * Host port events set parameters and refresh the editor, or feed meters. Edit gestures and size
 * requests arrive on the editor's thread and are queued under mGestureLock; each idle call drains
 * them, tells the host a new size, and writes every parameter whose value differs from mPortValues
 * inside touch begin/end brackets.
 */
#include "framework/lv2/IPluginLV2UI.h"

#include <cstring>

#include "framework/plugin/IPluginLock.h"
#include "framework/vst2/IPluginVST.h"

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

// Serialises creating the private effect in Instantiate and destroying it in the destructor.
std::mutex gCreationLock;

const void* FeatureData(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i) {
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  }
  return nullptr;
}

/// The editor's window: the newest child of the host's parent window (the editor has just created it).
Window NewestChild(Window parent) {
  // A separate display connection, closed before returning; with no display the result is window
  // 0.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  Window root = 0, parentOfParent = 0, newest = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // A failed query or a parent without children leaves the result 0.
  if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) && count > 0) {
    newest = children[count - 1];  // children come bottom to top: the newest one is last
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return newest;
}

// Compares bits, so a NaN equals itself and -0 differs from +0.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

IPluginLV2UI::IPluginLV2UI(const Lv2Effect& effect, LV2UI_Write_Function write, LV2UI_Controller controller,
                           const LV2UI_Touch* touch)
    : mEffect(effect), mWrite(write), mController(controller), mTouch(touch), mLayout{0} {}

IPluginLV2UI::~IPluginLV2UI() {
  if (!mPlugin) return;
  {
    // The window is closed under the plug-in lock, then the instance is destroyed under the
    // creation lock, as it was created.
    IPluginLockGuard guard(mPlugin->Lock());
    if (IEditorView* editor = mPlugin->GetEditorView()) editor->CloseWindow();
  }
  std::lock_guard<std::mutex> guard(gCreationLock);
  mPlugin.reset();
}

const LV2UI_Descriptor* IPluginLV2UI::Descriptor() {
  static const LV2UI_Descriptor descriptor = {QmLv2Effect().uiUri, Instantiate, Cleanup, PortEvent,
                                              ExtensionData};
  return &descriptor;
}

VstIntPtr VSTCALLBACK IPluginLV2UI::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                 VstIntPtr value, void*, float) {
  auto* self = effect ? static_cast<IPluginLV2UI*>(effect->user) : nullptr;
  if (opcode == audioMasterVersion) return 2400;
  if (!self) return 0;
  if (opcode == audioMasterSizeWindow) {
    // A new zoom chosen in the editor (on its own thread): the host hears of it on its next idle call.
    std::lock_guard<std::mutex> guard(self->mGestureLock);
    // index is the width and value the height; the reply is 1 only when the host offered the
    // resize feature.
    self->mPendingSize = {index, static_cast<int>(value)};
    return self->mResize ? 1 : 0;
  }
  if (opcode != audioMasterBeginEdit && opcode != audioMasterEndEdit) return 0;
  try {
    std::lock_guard<std::mutex> guard(self->mGestureLock);
    // push_back may throw on allocation; the catch keeps exceptions out of the callback.
    self->mGestures.push_back({index, opcode == audioMasterBeginEdit});
  } catch (...) {
  }
  return 0;
}

LV2UI_Handle IPluginLV2UI::Instantiate(const LV2UI_Descriptor*, const char*, const char*,
                                       LV2UI_Write_Function writeFunction, LV2UI_Controller controller,
                                       LV2UI_Widget* widget, const LV2_Feature* const* features) {
  void* parent = const_cast<void*>(FeatureData(features, LV2_UI__parent));
  // Parent window, write function and widget are required; resize and touch are optional.
  if (!parent || !writeFunction || !widget) return nullptr;
  const auto* resize = static_cast<const LV2UI_Resize*>(FeatureData(features, LV2_UI__resize));
  const auto* touch = static_cast<const LV2UI_Touch*>(FeatureData(features, LV2_UI__touch));
  const Lv2Effect& effect = QmLv2Effect();
  try {
    // Held in a unique_ptr so every early return deletes the half-built UI.
    std::unique_ptr<IPluginLV2UI> self(new IPluginLV2UI(effect, writeFunction, controller, touch));
    self->mResize = resize;
    {
      std::lock_guard<std::mutex> guard(gCreationLock);
      self->mPlugin.reset(effect.create(HostCallback));
    }
    IPluginVST* plugin = self->mPlugin.get();
    if (!plugin || !plugin->GetEditorView()) return nullptr;
    // Lets HostCallback find this UI from the AEffect it receives.
    plugin->GetAEffect()->user = self.get();
    self->mLayout = Lv2PortLayout{plugin->NParams()};
    // Starting from the current values means the first idle writes only what the editor has
    // changed since.
    for (int i = 0; i < plugin->NParams(); ++i)
      self->mPortValues.push_back(static_cast<float>(plugin->GetParam(i)->Value()));

    IEditorView* editor = plugin->GetEditorView();
    {
      IPluginLockGuard guard(plugin->Lock());
      if (!editor->OpenWindow(parent)) return nullptr;
    }
    // The widget is the editor's window found as the parent's newest child.
    const Window window = NewestChild(Window(reinterpret_cast<uintptr_t>(parent)));
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(window));
    if (resize) resize->ui_resize(resize->handle, editor->Width(), editor->Height());
    return self.release();
  } catch (...) {
    return nullptr;
  }
}

void IPluginLV2UI::Cleanup(LV2UI_Handle handle) {
  delete static_cast<IPluginLV2UI*>(handle);
}

void IPluginLV2UI::PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format,
                             const void* buffer) {
  auto* self = static_cast<IPluginLV2UI*>(handle);
  // Only float control events are taken: format 0 and four bytes.
  if (format != 0 || bufferSize != sizeof(float) || !buffer) return;
  float value;
  std::memcpy(&value, buffer, sizeof value);
  IPluginVST& plugin = *self->mPlugin;
  IPluginLockGuard guard(plugin.Lock());
  try {
    const int p = static_cast<int>(port);
    if (p >= 0 && p < self->mLayout.nParams) {
      // Recording the port value first keeps idle from echoing it back, unless clamping changes
      // it: port 1.5 on a 0..1 parameter leaves 1.0, which idle then writes.
      self->mPortValues[p] = value;
      plugin.GetParam(p)->SetClamped(value);
      plugin.OnParameterChange(p);
      plugin.PushParamsToEditor();
      return;
    }
    // A port that is neither a parameter nor a meter is ignored.
    for (int m = 0; m < self->mEffect.nMeters; ++m) {
      if (p == self->mLayout.Meter(m)) self->mEffect.showMeterLevel(plugin, m, value);
    }
  } catch (...) {
  }
}

int IPluginLV2UI::Idle(LV2UI_Handle handle) {
  try {
    // Exceptions are swallowed; returning 0 tells the host the UI is still open.
    static_cast<IPluginLV2UI*>(handle)->FlushEdits();
  } catch (...) {
  }
  return 0;
}

void IPluginLV2UI::FlushEdits() {
  std::vector<Gesture> gestures;
  std::pair<int, int> size{0, 0};
  {
    std::lock_guard<std::mutex> guard(mGestureLock);
    // Swapping empties the queue under the lock; the work then runs without it.
    gestures.swap(mGestures);
    // The pending size is reset to 0x0, so each request reaches the host once.
    std::swap(size, mPendingSize);
  }
  if (mResize && size.first > 0 && size.second > 0)
    mResize->ui_resize(mResize->handle, size.first, size.second);
  std::vector<std::pair<int, float>> edits;
  {
    IPluginLockGuard guard(mPlugin->Lock());
    for (int i = 0; i < mLayout.nParams; ++i) {
      // The parameter's value as a float, compared with what the port last held.
      const float value = static_cast<float>(mPlugin->GetParam(i)->Value());
      if (SameBits(value, mPortValues[i])) continue;
      mPortValues[i] = value;
      edits.emplace_back(i, value);
    }
  }
  // Host calls happen without the lock: the host may answer with a port event at once.
  if (mTouch) {
    for (const Gesture& gesture : gestures) {
      // All begin touches go first and all end touches last, so every write lies inside its
      // brackets.
      if (gesture.begin) mTouch->touch(mTouch->handle, static_cast<uint32_t>(gesture.paramIdx), true);
    }
  }
  for (const auto& edit : edits) {
    // Format 0 with a float buffer is a plain control port value.
    mWrite(mController, static_cast<uint32_t>(edit.first), sizeof(float), 0, &edit.second);
  }
  if (mTouch) {
    for (const Gesture& gesture : gestures) {
      if (!gesture.begin) mTouch->touch(mTouch->handle, static_cast<uint32_t>(gesture.paramIdx), false);
    }
  }
}

const void* IPluginLV2UI::ExtensionData(const char* uri) {
  // Only the idle interface is offered; other URIs get null.
  static const LV2UI_Idle_Interface idle = {Idle};
  return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &idle : nullptr;
}
