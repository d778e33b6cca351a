// The Quillmarrow 2 editor: a 400 x 300 panel of images, 41 controls over a background and the hidden
// information panel, built from the panel's layout table (effect/editor/PanelLayout.h).
#pragma once

#include "effect/editor/PanelLayout.h"
#include "framework/plugin/RelaxedAtomic.h"

class IPluginBase;
class IGraphics;

/// The levels (linear, 0 .. 1) the two output meters show: published by the effect, read by the meters on
/// the editor's timer. Not owned; they outlive the editor.
struct PanelMeterLevels {
  const RelaxedAtomic<double>* left = nullptr;
  const RelaxedAtomic<double>* right = nullptr;
};

/// Builds the editor with moduleInstance for its image resources at a zoom of percent (one of
/// kPanelScales; anything else gives 100) and attaches it to plugin (which owns it from then on). Returns the
/// editor.
IGraphics* MakeQuillmarrow2Editor(IPluginBase& plugin, void* moduleInstance, const PanelMeterLevels& meters,
                                  int percent = 100);

/// Lays plugin's editor out again at a zoom of percent, keeping what its controls show, and remembers the
/// zoom for the editors the process opens later. The window and the host are told the new size. False, and
/// nothing changes, without an editor or for a zoom not in kPanelScales.
/// remember false lays out without recording a choice (the desktop's zoom).
bool ZoomQuillmarrow2Editor(IPluginBase& plugin, const PanelMeterLevels& meters, int percent,
                            bool remember = true);

/// The part of an editor button's command (-99 .. -88) that belongs to the panel: random or default values
/// for the command's parameter ranges, the information panel, and stepping through the programs. The effect
/// does the rest (what the command does to the sound). Called under the instance lock.
void RunQuillmarrow2EditorCommand(IPluginBase& plugin, int command);

/// The zoom last chosen in this process, 0 before any choice.
int Quillmarrow2ChosenScale();
/// Forgets the choice, as in a new process (tests).
void Quillmarrow2ForgetChosenScale();
/// The zoom a new editor is made at: the one last chosen, else the one the desktop asks for before any
/// window exists (asked once per process; an open window asks again for its own).
int Quillmarrow2StartScale();

/// Whether percent is one of kPanelScales, and the one of them nearest to percent.
bool IsPanelScale(int percent);
int NearestPanelScale(int percent);

/// A random value in [lo, hi] from the process-wide generator (MT19937 seeded from the time at load, the
/// first 37 outputs discarded). Thread-safe.
float Quillmarrow2RandomValue(float lo, float hi);

/// Re-seeds the process-wide generator (tests), discarding the first 37 outputs as at load.
void Quillmarrow2SeedRandom(unsigned seed);

/// Where the preset dump goes: "c:dumpfile.txt" on Windows, dumpfile.txt in the user's home folder
/// elsewhere; empty when there is no such folder.
const char* Quillmarrow2DumpPath();
