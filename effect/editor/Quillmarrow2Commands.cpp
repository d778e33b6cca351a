// The commands of the editor's buttons (-99 .. -88): their part in the panel and the parameters.
#include "effect/editor/APList.h"
#include "effect/editor/Quillmarrow2Editor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IPluginBase.h"

namespace {

/// Applies the command's rows of the panel's range table: random values through the editor's path, or the
/// controls bound to the parameters back to their defaults (in control order).
void ApplyParamRanges(IPluginBase& plugin, IGraphics* editor, int command) {
  for (int r = 0; r < kNumPanelParamRanges; ++r) {
    const PanelParamRange& range = kPanelParamRanges[r];
    if (range.command != command) continue;
    if (!range.reset) {
      for (int i = range.first; i <= range.last; ++i)
        plugin.SetParameterFromGUI(i, Quillmarrow2RandomValue(range.lo, range.hi));
    } else if (editor) {
      for (int c = 0; c < editor->NControls(); ++c) {
        IControl* control = editor->GetControl(c);
        if (control->ParamIdx() >= range.first && control->ParamIdx() <= range.last)
          control->ResetToDefault();
      }
    }
  }
}

}  // namespace

void RunQuillmarrow2EditorCommand(IPluginBase& plugin, int command) {
  IGraphics* editor = plugin.GetGUI();
  ApplyParamRanges(plugin, editor, command);
  switch (command) {
    case kCmdShowInfoAndDump:
      if (editor) editor->HideControl(kCmdHideInfo, false);
      break;
    case kCmdHideInfo:
      if (editor) editor->HideGroup(kInfoPanelGroup, true);
      break;
    case kCmdToggleInfo:
      if (editor) editor->HideGroup(kInfoPanelGroup, !editor->IsGroupHidden(kInfoPanelGroup));
      break;
    case kCmdPreviousProgram:
      StepPreset(plugin, false);
      break;
    case kCmdNextProgram:
      StepPreset(plugin, true);
      break;
    default:
      break;
  }
}
