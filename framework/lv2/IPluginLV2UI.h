// The LV2 UI of an effect: its own editor, embedded in the host's X11 parent window, talking to the
// plug-in only through ports. The UI keeps a private instance of the effect that never processes audio: it
// holds the parameter values the editor shows and edits. Port values from the host are applied to it and
// shown; values the editor changes (drags, switches, randomise, program arrows) are written back to the
// ports on the host's idle calls. The meter ports feed the editor's meters.
#pragma once

#include <lv2/ui/ui.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/lv2/Lv2Effect.h"

class IPluginVST;

class IPluginLV2UI {
 public:
  /// The descriptor of the effect's UI (the module's only one).
  static const LV2UI_Descriptor* Descriptor();

  /// Closes the editor window and destroys the private instance.
  ~IPluginLV2UI();

 private:
  IPluginLV2UI(const Lv2Effect& effect, LV2UI_Write_Function write, LV2UI_Controller controller,
               const LV2UI_Touch* touch);

  static LV2UI_Handle Instantiate(const LV2UI_Descriptor* descriptor, const char* pluginUri,
                                  const char* bundlePath, LV2UI_Write_Function writeFunction,
                                  LV2UI_Controller controller, LV2UI_Widget* widget,
                                  const LV2_Feature* const* features);
  static void Cleanup(LV2UI_Handle handle);
  static void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format,
                        const void* buffer);
  static int Idle(LV2UI_Handle handle);
  static const void* ExtensionData(const char* uri);
  /// The editor's edit gestures, reported through the private instance's host callback (editor thread).
  static VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);

  struct Gesture {
    int paramIdx;
    bool begin;
  };

  /// Tells the host a new editor size, then writes the parameters whose values differ from their ports,
  /// inside the gestures' touch brackets.
  void FlushEdits();

  const Lv2Effect& mEffect;
  LV2UI_Write_Function mWrite;
  LV2UI_Controller mController;
  const LV2UI_Touch* mTouch;
  const LV2UI_Resize* mResize = nullptr;
  std::unique_ptr<IPluginVST> mPlugin;
  Lv2PortLayout mLayout;
  std::vector<float> mPortValues;  // what the ports hold as far as the UI knows, one per parameter
  std::mutex mGestureLock;
  std::vector<Gesture> mGestures;
  std::pair<int, int> mPendingSize{0, 0};  // a size the editor asked for, not yet told to the host
};
