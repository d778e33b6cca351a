// The commands of the editor's buttons (-99 .. -88).
#include "effect/APList.h"
#include "effect/Quillmarrow2.h"
#include "effect/Quillmarrow2Editor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

namespace {

/// Sets parameters first .. last to random normalised values in [lo, hi], each through the editor's path.
void Randomise(IPluginBase& plugin, int first, int last, float lo, float hi) {
  // The range is inclusive, so first == last sets a single parameter, as the single-parameter
  // calls in kCmdRandomAll do.
  for (int i = first; i <= last; ++i) plugin.SetParameterFromGUI(i, Quillmarrow2RandomValue(lo, hi));
}

/// ResetToDefault on editor controls first .. last: each writes its default value to its parameter.
void ResetControls(IGraphics* editor, int first, int last) {
  // Without an open editor there are no controls to reset, so reset commands change no parameter
  // and only mute.
  if (!editor) return;
  for (int i = first; i <= last; ++i) {
    // An index with no control is skipped.
    if (IControl* control = editor->GetControl(i)) control->ResetToDefault();
  }
}

}  // namespace

// Dispatches an editor button. Randomise and reset commands first change the length parameters,
// then mute the lines those lengths set, so no line replays samples stored at its old length.
void Quillmarrow2::OnEditorCommand(int command) {
  IGraphics* editor = GetGUI();
  switch (command) {
    case kCmdRandomCombs:
      Randomise(*this, kComb01, kComb08, 0.01f, 0.9f);
      mEngine.MuteCombs();
      break;
    case kCmdResetCombs:
      // These are control indices 1 .. 8, as many as there are comb parameters kComb01 .. kComb08.
      ResetControls(editor, 1, 8);
      mEngine.MuteCombs();
      break;
    case kCmdRandomAllpasses:
      Randomise(*this, kAllpass01, kAllpass04, 0.01f, 0.4f);
      mEngine.MuteAllpasses();
      break;
    case kCmdResetAllpasses:
      ResetControls(editor, 9, 12);
      mEngine.MuteAllpasses();
      break;
    case kCmdRandomAll:
      // Randomises the filter lengths and the room controls, each within its own normalised range.
      // Unlike the comb and allpass commands, nothing is muted here.
      Randomise(*this, kAllpass01, kAllpass04, 0.01f, 0.4f);
      Randomise(*this, kComb01, kComb08, 0.01f, 0.9f);
      Randomise(*this, kComb_scale, kComb_scale, 0.01f, 0.6f);
      Randomise(*this, kComb_min, kComb_min, 0.01f, 0.6f);
      Randomise(*this, kQMtime, kQMtime, 0.1f, 0.65f);
      Randomise(*this, kQMdamp, kQMdamp, 0.1f, 0.9f);
      Randomise(*this, kQMwidth, kQMwidth, 0.3f, 0.65f);
      Randomise(*this, kQMmix, kQMmix, 0.4f, 0.8f);
      Randomise(*this, kQMpreDelay, kQMpreDelay, 0.0f, 0.1f);
      break;
    case kCmdResetAll:
      // Every parameter's control but LIMIT's.
      ResetControls(editor, 1, 27);
      // Muting after the reset leaves every line to start again from silence at its default
      // length.
      mEngine.MuteAll();
      break;
    case kCmdRandomFilters:
      // These are the same filter ranges as kCmdRandomAll, without the room controls. As there,
      // nothing is muted.
      Randomise(*this, kAllpass01, kAllpass04, 0.01f, 0.4f);
      Randomise(*this, kComb01, kComb08, 0.01f, 0.9f);
      Randomise(*this, kComb_scale, kComb_scale, 0.01f, 0.6f);
      Randomise(*this, kComb_min, kComb_min, 0.01f, 0.6f);
      break;
    case kCmdShowInfoAndDump:
      if (editor) editor->HideControl(kCmdHideInfo, false);
      // The dump runs whether or not an editor is open; an empty dump path skips it.
      if (*Quillmarrow2DumpPath()) DumpPresetSource(Quillmarrow2DumpPath(), kQuillmarrow2ParamIdentifiers);
      break;
    case kCmdHideInfo:
      if (editor) editor->HideGroup(kInfoPanelGroup, true);
      break;
    case kCmdToggleInfo:
      // Toggles the info panel group between hidden and shown.
      if (editor) editor->HideGroup(kInfoPanelGroup, !editor->IsGroupHidden(kInfoPanelGroup));
      break;
    case kCmdPreviousProgram:
      // Passing false steps back a program and true steps forward.
      StepPreset(*this, false);
      break;
    case kCmdNextProgram:
      StepPreset(*this, true);
      break;
    default:
      break;
  }
}
